/*
 * Builds the cut face in stages that share the scene's cutMesh and the context's CutTriangulation.
 * Crossing vertices go into cutMesh, their uv and the crossed faces' vertex pairs fill tri's
 * input, and close outline points merge. The triangulator then fills tri's output, and its new
 * points and triangles go back into cutMesh. The order matters because a cutMesh vertex index
 * doubles as a triangulation point index, and later stages check counts recorded by earlier ones.
 * Once faces exist, the displayed face gets its normals, sides, regions and colours.
 */
#include "browsing/cut/cut_face.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "browsing/cut/cut_coordinates.h"
#include "browsing/cut/cut_crossing.h"
#include "browsing/cut/cut_face_parts.h"
#include "browsing/cut/cut_face_sides.h"
#include "browsing/cut/outline_merging.h"
#include "browsing/cut/pslg_triangulation.h"
#include "browsing/scene.h"
#include "util/random.h"

namespace {

// Sideways jitter of the wedge axis points, relative to the scene diagonal.
constexpr double AxisJitter = 0.005;

// Reads point i from a flat x, y array: i = 3 reads xy[6] and xy[7].
Tamb::Vec2d point_at(const std::vector<double>& xy, int i) {
    const auto k = static_cast<std::size_t>(i);
    return {xy[2 * k], xy[2 * k + 1]};
}

} // namespace

bool build_cut_face(const CutParam& param, Scene& scene, CutContext& cut) {
    // Clearing first makes vertex indices start at 0, so cutMesh vertex i stays input point i.
    scene.cutMesh.clear();
    make_cut_vertices(scene, param);
    collect_cut_segments(cut, scene, param);
    // No crossing edge means no outline point, so there is nothing to triangulate.
    if (scene.cutMesh.n_vertices() == 0)
        return false;
    merge_outline_points(cut, scene);
    if (!triangulate_cut(cut))
        return false;
    add_cut_faces(scene.cutMesh, cut, param);
    // Zero faces also results when add_cut_faces returns early on a count mismatch, or when the
    // mesh rejects every triangle.
    if (scene.cutMesh.n_faces() == 0)
        return false;
    compute_segment_normals(cut, scene, param);
    split_cut_sides(scene);
    flood_fill_regions(scene);
    compute_cut_colors(cut, scene);
    return true;
}

void make_cut_vertices(Scene& scene, const CutParam& param) {
    Mesh1& cutMesh = scene.cutMesh;
    for (Surface& surface : scene.surfaces) {
        Mesh0& mesh = surface.mesh;
        for (const auto e : mesh.edges()) {
            auto& edge = mesh.data(e);
            // Reset on every edge, so an edge that no longer crosses keeps no index from an
            // earlier cut.
            edge.cutVertex = -1;
            if (!edge.crossesCut)
                continue;
            // The clipped surfaces' cut points, to the bit.
            const CutCrossing crossing = cut_crossing(mesh, e);
            const auto v = cutMesh.add_vertex(toMeshPoint(crossing.point));
            auto& vertex = cutMesh.data(v);
            vertex.uv = to_cut_uv(crossing.point, param);
            // Kind 2 marks a crossing on an interior edge of a two-sided surface; a one-sided
            // surface or a border edge gives 1.
            vertex.kind = (!mesh.isTwoSided || edge.boundary) ? 1 : 2;
            vertex.frontColor = crossing.frontColor;
            vertex.backColor = crossing.backColor;
            edge.cutVertex = v.idx();
        }
    }
}

void collect_cut_segments(CutContext& cut, Scene& scene, const CutParam& param) {
    CutTriangulation& tri = cut.tri;
    // Assigning a fresh object drops both the input and the output of the previous cut.
    tri = CutTriangulation();
    const Mesh1& cutMesh = scene.cutMesh;
    const std::size_t n = cutMesh.n_vertices();
    // Two numbers per point; the segment reserve is only a size guess.
    tri.inPoints.reserve(2 * n);
    tri.inSegments.reserve(3 * n);
    for (const auto v : cutMesh.vertices()) {
        tri.inPoints.push_back(cutMesh.data(v).uv[0]);
        tri.inPoints.push_back(cutMesh.data(v).uv[1]);
    }

    for (std::size_t s = 0; s < scene.surfaces.size(); ++s) {
        const Mesh0& mesh = scene.surfaces[s].mesh;
        for (const auto f : mesh.faces()) {
            int ends[3] = {-1, -1, -1};
            int crossings = 0;
            for (const auto h : mesh.fh_range(f)) {
                const auto& edge = mesh.data(mesh.edge_handle(h));
                // The count guard keeps ends from overflowing on a face with a third crossing;
                // that face is then skipped below.
                if (edge.crossesCut && crossings < 3)
                    ends[crossings++] = edge.cutVertex;
            }
            // Only two crossings make a segment; anything else would shift
            // every later pair of indices against its source.
            if (crossings != 2 || ends[0] < 0 || ends[1] < 0)
                continue;
            tri.inSegments.push_back(ends[0]);
            tri.inSegments.push_back(ends[1]);
            // segmentSources stays parallel to the index pairs: entry k describes segment k.
            tri.segmentSources.push_back({static_cast<int>(s), f.idx()});
        }
    }
    // Recorded before the wedge axis points are appended, so later stages know where the outline
    // points end and can check cutMesh against it.
    tri.cutVertexCount = static_cast<int>(n);

    if (param.mode == 4) {
        const BoundingBox& box = scene.box;
        const double diagonal = Tamb::length(box.max - box.min);
        for (int i = 0; i < WedgeAxisPoints; ++i) {
            // lambda runs from 0 to 1 over the axis points, so i = 0 sits at box.min[1] and i = 49
            // at box.max[1].
            const double lambda = static_cast<double>(i) / (WedgeAxisPoints - 1);
            const double y = (1.0 - lambda) * box.min[1] + lambda * box.max[1];
            const double r = Tamb::rand();
            // r = 0 gives x = +0.005 diagonal and r = RandMax gives -0.005 diagonal, so every axis
            // point lies within that band around u = 0.
            const double x = AxisJitter * diagonal * (1.0 - 2.0 * r / Tamb::RandMax);
            tri.inPoints.push_back(x);
            tri.inPoints.push_back(y);
        }
    }

    // Markers are 1-based: a marker m in 1..segmentCount names segment m - 1, which add_cut_faces
    // relies on.
    tri.segmentCount = static_cast<int>(tri.inSegments.size() / 2);
    tri.inSegmentMarkers.resize(static_cast<std::size_t>(tri.segmentCount));
    for (int k = 0; k < tri.segmentCount; ++k)
        tri.inSegmentMarkers[static_cast<std::size_t>(k)] = k + 1;
}

int merge_outline_points(CutContext& cut, const Scene& scene) {
    // One tolerance per surface, so each surface's points merge within their own scale.
    const std::vector<double> tolerances = outline_merge_tolerances(cut.tri, scene, cut.param);
    const int merged = merge_close_outline_points(cut.tri, scene, tolerances);
    // Each surface merges within its own tolerance; the largest bounds them all.
    double largest = 0.0;
    for (const double t : tolerances)
        largest = std::max(largest, t);
    if (merged > 0)
        std::cout << "Cut face: " << merged << " outline points within " << largest
                  << " of another merged." << std::endl;
    return merged;
}

bool triangulate_cut(CutContext& cut) {
    CutTriangulation& tri = cut.tri;
    // Clearing the output first means a failure leaves it empty.
    tri.outPoints.clear();
    tri.outPointMarkers.clear();
    tri.outTriangles.clear();
    tri.outSegments.clear();
    tri.outSegmentMarkers.clear();
    PslgTriangulation result;
    std::string error;
    if (!triangulate_cut_parts(tri, result, error)) {
        std::cout << "Couldn't triangulate the cut face: " << error << std::endl;
        return false;
    }
    tri.outPoints = std::move(result.points);
    tri.outPointMarkers = std::move(result.pointMarkers);
    tri.outTriangles = std::move(result.triangles);
    tri.outSegments = std::move(result.segments);
    tri.outSegmentMarkers = std::move(result.segmentMarkers);
    std::cout << "Cut face: " << tri.inPoints.size() / 2 << " points, " << tri.segmentCount
              << " segments -> " << tri.outPoints.size() / 2 << " points, "
              << tri.outTriangles.size() / 3 << " triangles, ";
    // A minimum angle of 0 means none was reported; the longest edge is printed instead when that
    // is positive.
    if (result.minimumAngle > 0.0)
        std::cout << "minimum angle " << result.minimumAngle << " degrees" << std::endl;
    else if (result.longestEdge > 0.0)
        std::cout << "no minimum angle, longest edge " << result.longestEdge << std::endl;
    else
        std::cout << "no minimum angle" << std::endl;
    return true;
}

void add_cut_faces(Mesh1& cutMesh, CutContext& cut, const CutParam& param) {
    const CutTriangulation& tri = cut.tri;
    const int pointCount = static_cast<int>(tri.outPoints.size() / 2);
    // Output index = vertex index holds only on the cutMesh the input came from.
    if (static_cast<int>(cutMesh.n_vertices()) != tri.cutVertexCount ||
        tri.outPointMarkers.size() != static_cast<std::size_t>(pointCount))
        return;
    // Output points from cutVertexCount on, wedge axis points included, have no cutMesh vertex
    // yet. Each is added in turn, so its vertex index equals its output index.
    for (int i = tri.cutVertexCount; i < pointCount; ++i) {
        const Tamb::Vec2d uv = point_at(tri.outPoints, i);
        const int marker = tri.outPointMarkers[static_cast<std::size_t>(i)];
        Mesh1::VertexHandle v;
        // A marker naming a segment means the point lies on that outline segment, so its position,
        // colours and kind come from the segment's two ends. For example, x = 0.25 gives 0.75 of
        // end0 plus 0.25 of end1.
        if (marker >= 1 && marker <= tri.segmentCount) {
            const auto k = static_cast<std::size_t>(marker - 1);
            const Mesh1::VertexHandle e0(tri.inSegments[2 * k]);
            const Mesh1::VertexHandle e1(tri.inSegments[2 * k + 1]);
            const auto& end0 = cutMesh.data(e0);
            const auto& end1 = cutMesh.data(e1);
            // x is measured in uv, where the point was made, and then applied to the ends' 3D
            // points so the point stays on the 3D segment.
            const double x = segment_barycentric(end0.uv, end1.uv, uv, 1.0)[1];
            const Tamb::Vec3d p =
                (1.0 - x) * toVec3d(cutMesh.point(e0)) + x * toVec3d(cutMesh.point(e1));
            const Tamb::Vec3d front = (1.0 - x) * end0.frontColor + x * end1.frontColor;
            const Tamb::Vec3d back = (1.0 - x) * end0.backColor + x * end1.backColor;
            const int kind = (end0.kind == 2 || end1.kind == 2) ? 2 : 1;
            v = cutMesh.add_vertex(toMeshPoint(p));
            auto& vertex = cutMesh.data(v);
            vertex.frontColor = front;
            vertex.backColor = back;
            vertex.kind = kind;
        } else {
            // A point on no segment is lifted through the mode's inverse mapping and gets kind 0.
            v = cutMesh.add_vertex(toMeshPoint(from_cut_uv(uv, param)));
            cutMesh.data(v).kind = 0;
        }
        cutMesh.data(v).uv = uv;
    }

    std::cout << "adding faces... " << std::flush;
    int lost = 0;
    for (std::size_t t = 0; t + 2 < tri.outTriangles.size(); t += 3) {
        const Mesh1::VertexHandle a(tri.outTriangles[t]);
        const Mesh1::VertexHandle b(tri.outTriangles[t + 1]);
        const Mesh1::VertexHandle c(tri.outTriangles[t + 2]);
        // Faces go in as (c, b, a), the reverse of the triangulator's order; a face the mesh
        // rejects is counted rather than stopping the loop.
        if (!cutMesh.add_face(c, b, a).is_valid())
            ++lost;
    }
    if (lost > 0)
        std::cout << "(" << lost << " faces could not be added) " << std::flush;
}
