/*
 * Turns meshes into MeshBatch arrays of positions, normals and colours and draws them with
 * client-side vertex arrays. The gather functions each build a batch for one kind of mesh:
 * two-sided colours for Mesh0 and Mesh3, one-sided colours for Mesh2 cut faces, and offset shells
 * for blur. Each draw_ variant gathers and then draws at once, so its batch lives only for that
 * call. All drawing goes through draw_arrays, which saves and restores the current attributes and
 * the client array state around the draw.
 */
#include "app/states/mesh_display.h"

#include <GL/glew.h>

namespace {

// Client arrays of the batch, restored afterwards with the current colour and
// normal, which drawing from a colour or normal array leaves undefined.
void draw_arrays(GLenum mode, const MeshBatch& batch) {
    glPushAttrib(GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, batch.positions.data());
    if (batch.normals.empty()) {
        glDisableClientState(GL_NORMAL_ARRAY);
    } else {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, batch.normals.data());
    }
    if (batch.colors.empty()) {
        glDisableClientState(GL_COLOR_ARRAY);
    } else {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, batch.colors.data());
    }
    // Disabled so that a texture-coordinate array a caller left enabled is not read for these
    // corners.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // cornerCount is the number of vertices: GL_TRIANGLES takes them three at a time and GL_LINES
    // two at a time.
    glDrawArrays(mode, 0, static_cast<GLsizei>(batch.cornerCount()));
    glPopClientAttrib();
    glPopAttrib();
}

} // namespace

void draw_triangle_batch(const MeshBatch& batch) {
    draw_arrays(GL_TRIANGLES, batch);
}

void draw_line_batch(const MeshBatch& batch) {
    draw_arrays(GL_LINES, batch);
}

void draw_edge_batch(const MeshBatch& batch) {
    // Pushing GL_ENABLE_BIT gives the caller's polygon-offset setting back after the edges are
    // drawn.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_POLYGON_OFFSET_FILL);
    draw_line_batch(batch);
    glPopAttrib();
}

MeshBatch gather_mesh_colored(const Mesh0& mesh, double alpha) {
    return gather_two_sided(
        mesh, alpha, [&mesh](Mesh0::VertexHandle v) { return mesh.data(v).frontColor; },
        [&mesh](Mesh0::VertexHandle v) { return mesh.data(v).backColor; });
}

void draw_mesh_colored(const Mesh0& mesh, double alpha) {
    draw_triangle_batch(gather_mesh_colored(mesh, alpha));
}

MeshBatch gather_mesh3_colored(const Mesh3& mesh, double alpha) {
    return gather_two_sided(
        mesh, alpha, [&mesh](Mesh3::VertexHandle v) { return mesh.data(v).frontColor; },
        [&mesh](Mesh3::VertexHandle v) { return mesh.data(v).backColor; });
}

void draw_mesh3_colored(const Mesh3& mesh, double alpha) {
    draw_triangle_batch(gather_mesh3_colored(mesh, alpha));
}

MeshBatch gather_cut_face_colored(const Mesh2& mesh, double alpha) {
    return gather_one_sided(mesh, alpha,
                            [&mesh](Mesh2::VertexHandle v) { return mesh.data(v).color; });
}

void draw_cut_face_colored(const Mesh2& mesh, double alpha) {
    draw_triangle_batch(gather_cut_face_colored(mesh, alpha));
}

MeshBatch gather_blur_shell(const Mesh0& mesh, int kind, bool flipNormals) {
    MeshBatch batch;
    // A kind outside 0 to 2 gives an empty batch, which draws nothing.
    if (kind < 0 || kind > 2)
        return batch;
    for (const auto f : mesh.faces())
        for (const auto v : face_loop_corners(mesh, f)) {
            const Tamb::Vec3d n = mesh_batch_detail::normal_of(mesh, v);
            const Tamb::Vec3d p = toVec3d(mesh.point(v));
            // With blur 0.1 and normal (0,0,1), kind 1 draws this corner at p + (0,0,0.1) in the
            // front colour, and kind 2 draws it at p - (0,0,0.1) in the back colour.
            const Tamb::Vec3d offset = mesh.data(v).blur * n;
            switch (kind) {
            case 0:
                batch.addColor({0.8, 0.8, 0.8}, 0.5);
                batch.addPosition(p);
                break;
            case 1:
                batch.addColor(mesh.data(v).frontColor, 0.5);
                batch.addPosition(p + offset);
                break;
            default:
                batch.addColor(mesh.data(v).backColor, 0.5);
                batch.addPosition(p - offset);
                break;
            }
            // flipNormals negates only the lit normal; the offset above was already taken along
            // the unflipped n.
            batch.addNormal(flipNormals ? -n : n);
        }
    return batch;
}

void draw_blur_shell(const Mesh0& mesh, int kind, bool flipNormals) {
    draw_triangle_batch(gather_blur_shell(mesh, kind, flipNormals));
}
