#include "modeling/level_set_clipping.h"

#include <array>
#include <cstddef>
#include <iostream>
#include <utility>
#include <vector>

namespace {

// The result vertex made for the source item a twin field names; -1 when the
// field is -1 or not an index of that table.
int copyOfTwin(const std::vector<int>& copies, int twin) {
    return twin >= 0 && static_cast<std::size_t>(twin) < copies.size() ? copies[twin] : -1;
}

} // namespace

Mesh0 Mesh0::from_level_set(Mesh4& source) {
    Mesh0 result;

    // Edge pass. The edge's start is the from-vertex of its first halfedge.
    std::size_t nCrossings = 0;
    for (const auto eh : source.edges()) {
        const auto heh = source.halfedge_handle(eh, 0);
        const double a = source.data(source.from_vertex_handle(heh)).value;
        const double b = source.data(source.to_vertex_handle(heh)).value;
        auto& d = source.data(eh);
        d.crossesZero = a * b < 0.0;
        d.t = -a / (b - a);
        nCrossings += d.crossesZero;
    }

    // Room for the result: every crossing edge adds a vertex, and a face
    // splits in two only where two of its edges cross.
    std::size_t nVertices = 0;
    for (const auto vh : source.vertices())
        nVertices += !(source.data(vh).value < 0.0);
    const std::size_t nFaces = source.n_faces() + nCrossings;
    result.reserve(nVertices + nCrossings, nVertices + nCrossings + nFaces, nFaces);

    // Kept vertices; a value that is not a number counts as kept.
    std::vector<int> vertexMap(source.n_vertices(), -1);
    for (const auto vh : source.vertices()) {
        const auto& d = source.data(vh);
        if (d.value < 0.0)
            continue;
        const auto copy = result.add_vertex(source.point(vh));
        result.data(copy).tag = d.tag;
        vertexMap[vh.idx()] = copy.idx();
    }
    for (const auto vh : source.vertices())
        if (const int copy = vertexMap[vh.idx()]; copy != -1)
            result.data(VertexHandle(copy)).twin = copyOfTwin(vertexMap, source.data(vh).twin);

    // Crossing vertices.
    std::vector<int> edgeMap(source.n_edges(), -1);
    for (const auto eh : source.edges()) {
        const auto& d = source.data(eh);
        if (!d.crossesZero)
            continue;
        const auto heh = source.halfedge_handle(eh, 0);
        const MeshPoint& start = source.point(source.from_vertex_handle(heh));
        const MeshPoint& end = source.point(source.to_vertex_handle(heh));
        edgeMap[eh.idx()] = result.add_vertex((1.0 - d.t) * start + d.t * end).idx();
    }
    for (const auto eh : source.edges())
        if (const int vertex = edgeMap[eh.idx()]; vertex != -1)
            result.data(VertexHandle(vertex)).twin = copyOfTwin(edgeMap, source.data(eh).twin);

    // Faces. A source without stored face normals (not from a sweep) gets
    // them computed here rather than read from a missing property.
    const bool storedNormals = source.has_face_normals();
    for (const auto fh : source.faces()) {
        std::array<int, 4> corners{};
        int nCorners = 0;
        auto heh = source.halfedge_handle(fh);
        for (int side = 0; side < 3; ++side) {
            const auto from = source.from_vertex_handle(heh);
            const auto eh = source.edge_handle(heh);
            // Sign changes around a triangle are even, so at most 4 corners.
            if (source.data(from).value > 0.0 && nCorners < 4)
                corners[nCorners++] = vertexMap[from.idx()];
            if (source.data(eh).crossesZero && nCorners < 4)
                corners[nCorners++] = edgeMap[eh.idx()];
            heh = source.next_halfedge_handle(heh);
        }

        std::array<std::array<int, 3>, 2> triangles{};
        int nTriangles = 0;
        if (nCorners == 3) {
            triangles[nTriangles++] = {corners[0], corners[1], corners[2]};
        } else if (nCorners == 4) {
            triangles[nTriangles++] = {corners[0], corners[1], corners[2]};
            triangles[nTriangles++] = {corners[3], corners[0], corners[2]};
        }

        const MeshPoint sourceNormal =
            storedNormals ? source.normal(fh) : source.calc_face_normal(fh);
        for (int k = 0; k < nTriangles; ++k) {
            auto q = triangles[k];
            const MeshPoint& p0 = result.point(VertexHandle(q[0]));
            const MeshPoint& p1 = result.point(VertexHandle(q[1]));
            const MeshPoint& p2 = result.point(VertexHandle(q[2]));
            const MeshPoint n = OpenMesh::cross(p1 - p0, p2 - p0);
            if (OpenMesh::dot(n, sourceNormal) < 0.0)
                std::swap(q[0], q[1]);
            // A triangle the kernel refuses is reported by it and left out.
            result.add_face(VertexHandle(q[0]), VertexHandle(q[1]), VertexHandle(q[2]));
        }
    }

    result.request_face_normals();
    result.request_vertex_normals();
    result.update_face_normals();
    result.update_vertex_normals();
    result.update_boundary();
    return result;
}

void copy_vertex_values(Mesh4& target, const Mesh4& source) {
    if (source.n_vertices() < target.n_vertices()) {
        std::cout << "copy_vertex_values: the source has " << source.n_vertices()
                  << " vertices, the target " << target.n_vertices() << "; values left unchanged"
                  << std::endl;
        return;
    }
    for (const auto vh : target.vertices())
        target.data(vh).value = source.data(vh).value;
}
