#include "browsing/scene.h"

#include "browsing/strokes/silhouette_lines.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <utility>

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

// Turns a copy of a blurred surface into one of its shells, in place: the
// points moved by sign * blur along the normals, both sides coloured with the
// front (or back) colour. Each vertex reads its own record and normal before
// writing them, and the normals are recomputed only at the end, so the copy
// serves as its own source.
void make_shell(Mesh0& shell, double sign, bool front) {
    shell.set_two_sided(false);
    shell.hasBlur = false;
    for (const auto vh : shell.vertices()) {
        const auto& record = shell.data(vh);
        const MeshPoint offset = offset_normal(shell, vh) * (sign * record.blur);
        const Tamb::Vec3d color = front ? record.frontColor : record.backColor;
        shell.set_point(vh, shell.point(vh) + offset);
        auto& out = shell.edit(vh);
        out.frontColor = color;
        out.backColor = color;
        out.blur = 0.0;
    }
    update_normals(shell);
}

// OpenMesh's meshes cannot be moved, only copied: the mesh is copied to `to`
// and `from` freed at once (clear gives back its storage; assigning an empty
// mesh would keep the connectivity's), so that only one mesh exists twice
// at a time.
void relocate(Mesh0& to, Mesh0& from) {
    to = std::move(from);
    from.clear();
}

// At least `total` records of room, for the split to work in place. Growing
// the vector would copy every mesh at once; here they are relocated one by
// one into the larger vector instead. Only the meshes are kept: the caller
// resets everything else.
void make_room(std::vector<Surface>& surfaces, std::size_t total) {
    if (surfaces.capacity() >= total)
        return;
    std::vector<Surface> grown;
    grown.reserve(total);
    for (Surface& surface : surfaces)
        relocate(grown.emplace_back().mesh, surface.mesh);
    surfaces = std::move(grown);
}

} // namespace

void Scene::split_blurred_surfaces() {
    // In place: a surface without blur that no blurred surface precedes stays
    // where it is, and a blurred one becomes its front shell where it lies,
    // so that the split copies each blurred mesh once (into its back shell).
    // Callers that fill the surfaces reserve a record more per blurred one;
    // without that room the meshes are relocated one by one first.
    const std::size_t count = surfaces.size();
    const std::size_t blurred = static_cast<std::size_t>(std::count_if(
        surfaces.begin(), surfaces.end(), [](const Surface& s) { return s.mesh.hasBlur; }));
    make_room(surfaces, count + blurred);
    for (Surface& surface : surfaces) {
        surface.clipped = Mesh3();
        surface.show = ShowFlag::NONE;
        surface.visible = false;
    }
    surfaces.resize(count + blurred);
    // From the back, so that every surface moves (if at all) into a slot
    // already emptied.
    std::size_t to = count + blurred;
    for (std::size_t i = count; i-- > 0;) {
        Mesh0& mesh = surfaces[i].mesh;
        if (!mesh.hasBlur) {
            --to;
            if (to != i)
                relocate(surfaces[to].mesh, mesh);
            continue;
        }
        to -= 2;
        // Without vertex normals the shells would have nothing to move along;
        // compute them first (the points are not changed).
        if (!mesh.has_vertex_normals()) {
            mesh.request_face_normals();
            mesh.request_vertex_normals();
            mesh.update_face_normals();
            mesh.update_vertex_normals();
        }
        Mesh0& back = surfaces[to + 1].mesh;
        back = mesh;
        make_shell(back, -1.0, false);
        if (to != i)
            relocate(surfaces[to].mesh, mesh);
        make_shell(surfaces[to].mesh, 1.0, true);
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
