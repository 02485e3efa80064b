#include "browsing/scene.h"

#include "browsing/silhouette_lines.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <utility>

namespace ShowFlag {

std::string_view name(Srf value) {
    static constexpr std::array<std::string_view, SrfCount> names = {
        "MESH0", "MESH3", "MESH0_OPPOSITE", "MESH3_OPPOSITE", "NONE"};
    const int i = static_cast<int>(value);
    if (i < 0 || i >= SrfCount) return "?";
    return names[static_cast<std::size_t>(i)];
}

} // namespace ShowFlag

namespace {

// The offset direction of a vertex: its normal, or none when that is not finite.
MeshPoint offset_normal(const Mesh0& mesh, Mesh0::VertexHandle vh) {
    if (!mesh.has_vertex_normals()) return MeshPoint(0.0, 0.0, 0.0);
    const MeshPoint n = mesh.normal(vh);
    if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2]))
        return MeshPoint(0.0, 0.0, 0.0);
    return n;
}

void update_normals(Mesh0& mesh) {
    if (mesh.has_face_normals()) mesh.update_face_normals();
    if (mesh.has_vertex_normals()) mesh.update_vertex_normals();
}

// One shell of a blurred surface: the points moved by sign * blur along the
// normals of old, both sides coloured with the front (or back) colour.
void make_shell(Mesh0& shell, const Mesh0& old, double sign, bool front) {
    shell.set_two_sided(false);
    shell.hasBlur = false;
    for (const auto vh : old.vertices()) {
        const auto& record = old.data(vh);
        shell.set_point(vh, old.point(vh) + offset_normal(old, vh) * (sign * record.blur));
        auto& out = shell.edit(vh);
        const Tamb::Vec3d color = front ? record.frontColor : record.backColor;
        out.frontColor = color;
        out.backColor = color;
        out.blur = 0.0;
    }
    update_normals(shell);
}

} // namespace

void Scene::split_blurred_surfaces() {
    // The old records are moved out, not copied: layers of 1e5 vertices would
    // otherwise be copied three times each.
    std::vector<Surface> old = std::move(surfaces);
    surfaces.clear();
    surfaces.reserve(2 * old.size());
    for (Surface& surface : old) {
        Mesh0& mesh = surface.mesh;
        if (!mesh.hasBlur) {
            surfaces.emplace_back();
            surfaces.back().mesh = std::move(mesh);
            continue;
        }
        // Without vertex normals the shells would have nothing to move along;
        // compute them on the old mesh first (its points are not changed).
        if (!mesh.has_vertex_normals()) {
            mesh.request_face_normals();
            mesh.request_vertex_normals();
            mesh.update_face_normals();
            mesh.update_vertex_normals();
        }
        surfaces.emplace_back();
        Mesh0& a = surfaces.back().mesh;
        a = mesh;
        make_shell(a, mesh, 1.0, true);
        surfaces.emplace_back();
        Mesh0& b = surfaces.back().mesh;
        b = mesh;
        make_shell(b, mesh, -1.0, false);
    }
}

void Scene::prepare() {
    split_blurred_surfaces();
    box = BoundingBox();
    int candidate = -1;
    constexpr double raiseThreshold = 0x1p-52;
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        Mesh0& mesh = surfaces[i].mesh;
        mesh.isOutermost = false;
        mesh.update_boundary();
        bool raised = false;
        for (std::size_t c = 0; c < 3; ++c) {
            const double grown = std::max(box.max[c], mesh.bbox.max[c]);
            if (std::fabs(grown - box.max[c]) >= raiseThreshold) raised = true;
            box.max[c] = grown;
            box.min[c] = std::min(box.min[c], mesh.bbox.min[c]);
        }
        if (raised) candidate = static_cast<int>(i);
    }
    if (candidate >= 0) surfaces[static_cast<std::size_t>(candidate)].mesh.isOutermost = true;
    for (Surface& surface : surfaces) {
        const Mesh0& mesh = surface.mesh;
        surface.show = (mesh.isOutermost || mesh.isHole) ? ShowFlag::MESH3 : ShowFlag::NONE;
        surface.visible = !mesh.isHole;
    }
}

bool Scene::uses_clipped(const Surface& surface) const {
    return cutDone && surface.show != ShowFlag::MESH0 && surface.show != ShowFlag::MESH0_OPPOSITE;
}

void Scene::extract_silhouettes(const Tamb::Vec3d& eye, std::vector<Tamb::Polyline3d>& lines) {
    for (Surface& surface : surfaces) {
        if (uses_clipped(surface))
            extract_silhouette_lines(surface.clipped, eye, lines);
        else
            extract_silhouette_lines(surface.mesh, eye, lines);
    }
}
