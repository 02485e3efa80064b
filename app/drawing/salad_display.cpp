#include "app/drawing/salad_display.h"

// GLEW first: it must precede every other GL header.
#include <GL/glew.h>

#include <vector>

namespace {

void draw_list(GLenum mode, const MeshArrays& arrays, const std::vector<std::uint32_t>& list, bool shaded) {
    if (list.empty())
        return;
    constexpr auto stride = static_cast<GLsizei>(MeshArrays::FloatsPerVertex * sizeof(float));
    const float* records = arrays.vertices.data();
    glPushAttrib(GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, records);
    if (shaded) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, records + MeshArrays::NormalOffset);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, stride, records + MeshArrays::ColorOffset);
    }
    glDrawElements(mode, static_cast<GLsizei>(list.size()), GL_UNSIGNED_INT, list.data());
    glPopClientAttrib();
    glPopAttrib();
}

} // namespace

void SaladDisplayCache::follow(std::uint64_t revision) {
    if (any && revision == kept)
        return;
    entries.clear();
    kept = revision;
    any = true;
}

const MeshArrays& SaladDisplayCache::surface(const Mesh3& mesh, std::uint64_t revision) {
    follow(revision);
    auto [at, fresh] = entries.try_emplace(&mesh);
    if (fresh) {
        at->second = gather_mesh_arrays(
            mesh, 1.0, [&mesh](Mesh3::VertexHandle v) { return mesh.data(v).frontColor; },
            [&mesh](Mesh3::VertexHandle v) { return mesh.data(v).backColor; });
        ++gatherCount;
    }
    return at->second;
}

const MeshArrays& SaladDisplayCache::cut_face(const Mesh2& mesh, std::uint64_t revision) {
    follow(revision);
    auto [at, fresh] = entries.try_emplace(&mesh);
    if (fresh) {
        const auto color = [&mesh](Mesh2::VertexHandle v) { return mesh.data(v).color; };
        at->second = gather_mesh_arrays(mesh, 1.0, color, color);
        ++gatherCount;
    }
    return at->second;
}

void draw_surface_faces(const MeshArrays& arrays) {
    draw_list(GL_TRIANGLES, arrays, arrays.twoSided, true);
}

void draw_cut_face_faces(const MeshArrays& arrays) {
    draw_list(GL_TRIANGLES, arrays, arrays.loop, true);
}

void draw_edges(const MeshArrays& arrays) {
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // With blending off a smoothed line of width 1 only writes its coverage
    // to alpha, which nothing here reads; the software rasterizer draws
    // plain lines several times faster.
    glDisable(GL_LINE_SMOOTH);
    draw_list(GL_LINES, arrays, arrays.edges, false);
    glPopAttrib();
}
