// Layer::distribute_grains and the placement of one grain copy.

#include "modeling/grain_placement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "modeling/grain_budget.h"
#include "modeling/layer.h"
#include "modeling/poisson_disk_sample.h"

namespace {

using Tamb::Vec3d;

// v / |v|, or false when v has no usable length.
bool normalized(const Vec3d& v, Vec3d& unit) {
    const double len = Tamb::length(v);
    if (!(len > 0.0) || !std::isfinite(len))
        return false;
    unit = v / len;
    return Tamb::is_finite(unit);
}

// The part of axis perpendicular to the unit vector n, normalised.
bool tangent_part(const Vec3d& axis, const Vec3d& n, Vec3d& unit) {
    const Vec3d w = axis - Tamb::dot(n, axis) * n;
    // A vertical normal leaves only rounding noise of up.
    if (!(Tamb::length(w) >= 1e-12))
        return false;
    return normalized(w, unit);
}

// The working mesh of distribute_grains: every vertex of mesh (point, record
// and normal, same indices) and only its marked faces, corners in loop order.
Mesh0 marked_region(const Mesh0& mesh) {
    Mesh0 region;
    region.request_vertex_normals();
    const bool normals = mesh.has_vertex_normals();
    for (const auto v : mesh.vertices()) {
        const auto w = region.add_vertex(mesh.point(v));
        region.data(w) = mesh.data(v);
        region.set_normal(w, normals ? mesh.normal(v) : MeshPoint(0.0, 0.0, 0.0));
    }
    for (const auto f : mesh.faces()) {
        if (!mesh.data(f).grainMark)
            continue;
        auto h = mesh.halfedge_handle(f);
        const auto a = mesh.to_vertex_handle(h);
        h = mesh.next_halfedge_handle(h);
        const auto b = mesh.to_vertex_handle(h);
        const auto c = mesh.to_vertex_handle(mesh.next_halfedge_handle(h));
        region.add_face(Mesh0::VertexHandle(a.idx()), Mesh0::VertexHandle(b.idx()),
                        Mesh0::VertexHandle(c.idx()));
    }
    return region;
}

GrainPrediction predict(const Mesh0& region, const Mesh0& grainTemplate, double spacing) {
    GrainPrediction p;
    if (!std::isfinite(spacing) || !(spacing > 0.0)) {
        p.grains = p.bytes = std::numeric_limits<double>::infinity();
        return p;
    }
    p.grains = std::ceil(predicted_sample_count(region, spacing));
    p.bytes = p.grains * placed_grain_bytes(grainTemplate);
    return p;
}

std::string whole_number_text(double value) {
    if (!std::isfinite(value) || value > 1e18)
        return "unbounded";
    return std::to_string(static_cast<long long>(value));
}

MeshPoint rotated(const GrainFrame& frame, const MeshPoint& p) {
    return toMeshPoint(p[0] * frame.x + p[1] * frame.y + p[2] * frame.z);
}

// place_grain of a template that has current face and vertex normals, the
// normals turned with the points instead of computed again.
// The prototype holds no operator, so a whole copy is a copy of its mesh
// part and flags, made without building an empty mesh first.
Mesh0 place_rotated(const Mesh0& prototype, const GrainFrame& frame, const Vec3d& origin) {
    Mesh0 copy(prototype);
    const MeshPoint shift = toMeshPoint(origin);
    for (const auto v : copy.vertices()) {
        copy.set_point(v, rotated(frame, copy.point(v)) + shift);
        copy.set_normal(v, rotated(frame, copy.normal(v)));
    }
    for (const auto f : copy.faces())
        copy.set_normal(f, rotated(frame, copy.normal(f)));
    return copy;
}

} // namespace

GrainFrame grain_frame(const Vec3d& normal) {
    GrainFrame frame;
    Vec3d n;
    if (!normalized(normal, n))
        return frame;
    Vec3d y;
    if (!tangent_part({0.0, 1.0, 0.0}, n, y) && !tangent_part({1.0, 0.0, 0.0}, n, y))
        return frame;
    frame.x = n;
    frame.y = y;
    frame.z = Tamb::cross(n, y);
    return frame;
}

Mesh0 place_grain(const Mesh0& grainTemplate, const GrainFrame& frame, const Vec3d& origin) {
    Mesh0 copy;
    // The mesh part only: the template's operator is not copied.
    static_cast<Mesh0::Base&>(copy) = grainTemplate;
    copy.set_two_sided(grainTemplate.isTwoSided);
    copy.set_hole(grainTemplate.isHole);
    copy.closed = grainTemplate.closed;
    copy.isOutermost = grainTemplate.isOutermost;
    copy.hasBlur = grainTemplate.hasBlur;
    copy.bbox = grainTemplate.bbox;
    for (const auto v : copy.vertices()) {
        const Vec3d p = toVec3d(copy.point(v));
        copy.set_point(v, toMeshPoint(p[0] * frame.x + p[1] * frame.y + p[2] * frame.z + origin));
    }
    copy.request_face_normals();
    copy.request_vertex_normals();
    copy.update_normals();
    return copy;
}

GrainPrediction predict_grain_placement(const Mesh0& mesh, const Mesh0& grainTemplate, double spacing) {
    return predict(marked_region(mesh), grainTemplate, spacing);
}

bool Layer::distribute_grains(const Mesh0& mesh, double byteBudget) {
    const Mesh0& grainTemplate = grain.surface;
    if (grainTemplate.n_vertices() == 0) {
        std::cout << "Layer::distribute_grains(): the grain template is empty; no grain placed"
                  << std::endl;
        return false;
    }
    const Mesh0 region = marked_region(mesh);
    const GrainPrediction predicted = predict(region, grainTemplate, grain.spacing);
    const bool fits = std::isfinite(grain.spacing) && grain.spacing > 0.0 &&
                      predicted.grains <= MaxGrainCount && predicted.bytes <= byteBudget;
    if (!fits) {
        std::cout << "Layer::distribute_grains(): spacing " << grain.spacing
                  << " refused (it must be positive and finite and ask for at most "
                  << MaxGrainCount << " grains and " << byte_size_text(byteBudget)
                  << "); it asks for up to " << whole_number_text(predicted.grains) << " grains of "
                  << grainTemplate.n_vertices() << " vertices, " << byte_size_text(predicted.bytes)
                  << "; no grain placed" << std::endl;
        return false;
    }
    std::vector<int> faces;
    std::vector<Vec3d> bary;
    poisson_disk_sample(region, grain.spacing, faces, bary);
    // The template with its normals computed once: a copy's normals are
    // those of its placed points, which for a rotation are the rotated ones.
    Mesh0 prototype;
    static_cast<Mesh0::Base&>(prototype) = grainTemplate;
    prototype.isTwoSided = grainTemplate.isTwoSided;
    prototype.isHole = grainTemplate.isHole;
    prototype.closed = grainTemplate.closed;
    prototype.isOutermost = grainTemplate.isOutermost;
    prototype.hasBlur = grainTemplate.hasBlur;
    prototype.bbox = grainTemplate.bbox;
    prototype.request_face_normals();
    prototype.request_vertex_normals();
    prototype.update_normals();
    grainInstances.clear();
    grainInstances.reserve(faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const Mesh0::FaceHandle f(faces[i]);
        Vec3d P{0.0, 0.0, 0.0};
        Vec3d N{0.0, 0.0, 0.0};
        Vec3d corner[3];
        auto h = region.halfedge_handle(f);
        for (std::size_t j = 0; j < 3; ++j) {
            const auto v = region.to_vertex_handle(h);
            corner[j] = toVec3d(region.point(v));
            P += bary[i][j] * corner[j];
            N += bary[i][j] * toVec3d(region.normal(v));
            h = region.next_halfedge_handle(h);
        }
        // Opposite corner normals cancel: the face's own normal instead.
        Vec3d unit;
        if (!normalized(N, unit))
            N = Tamb::cross(corner[1] - corner[0], corner[2] - corner[0]);
        grainInstances.push_back(place_rotated(prototype, grain_frame(N), P));
    }
    return true;
}

void place_variation_grains(Layer& layer, std::vector<Mesh0>& meshes) {
    if (!layer.hasGrain || meshes.empty())
        return;
    // The variation's meshes so far share the budget with its grains.
    double used = 0.0;
    for (const Mesh0& mesh : meshes)
        used += mesh_bytes(mesh);
    if (!layer.distribute_grains(meshes.back(), std::max(grain_memory_budget() - used, 0.0)))
        return;
    // The copies go over one by one, each freed as soon as it is over (a Mesh0
    // move copies the OpenMesh part), so they exist twice only one at a time.
    std::vector<Mesh0>& grains = layer.grainInstances;
    const std::size_t first = meshes.size();
    meshes.resize(first + grains.size());
    while (!grains.empty()) {
        meshes[first + grains.size() - 1] = std::move(grains.back());
        grains.pop_back();
    }
}
