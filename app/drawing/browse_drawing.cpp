/*
 * Draws Browsing mode's surfaces and cut face and prepares the noise program around them. An
 * opposite Mesh0 is gathered and drawn from client arrays on each call. The plain two-sided, front
 * and grouped front drawings use MeshBufferCache's kept buffers. Every draw places its points with
 * a RelativeModelView of the data's origin. The cut-face gatherers skip the faces cut_face_shown
 * rejects. bind_noise_inputs and release_noise_inputs bracket each use of the noise program, and
 * the release also returns to fixed-function state.
 */
#include "app/drawing/browse_drawing.h"

// GLEW first: it must precede every other GL header.
#include <GL/glew.h>

#include <cstddef>
#include <cstdint>

#include "app/drawing/mesh_display.h"
#include "app/drawing/relative_drawing.h"
#include "browsing/scene.h"
#include "util/noise_textures.h"
#include "util/program_object.h"

void draw_two_sided_arrays(const Tamb::Matrix4& modelView, const MeshArrays& arrays) {
    // An empty index list draws nothing and skips the state pushes.
    if (arrays.twoSided.empty())
        return;
    const RelativeModelView frame(modelView, arrays.origin);
    // The pushes restore the current colour and the client array state after the draw, so the
    // pointers set below do not carry over into later drawing.
    glPushAttrib(GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    set_record_pointers(reinterpret_cast<std::uintptr_t>(arrays.vertices.data()), true, true, true);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(arrays.twoSided.size()), GL_UNSIGNED_INT,
                   arrays.twoSided.data());
    glPopClientAttrib();
    glPopAttrib();
}

void draw_mesh0_two_sided(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh,
                          bool opposite) {
    // opposite is gathered anew on every call; only the plain side comes from the kept buffers.
    if (opposite) {
        draw_two_sided_arrays(modelView, gather_two_sided_arrays(mesh, true));
        return;
    }
    // Drawn opaque, with alpha 1.0; only the twoSided range of the kept index list is drawn.
    const MeshBuffers& b = buffers.surface(mesh, 1.0, true);
    const RelativeModelView frame(modelView, b.origin);
    draw_record_elements(GL_TRIANGLES, b.vertexBuffer, b.indexBuffer, b.twoSidedFirst,
                         b.twoSidedCount, true, true, true);
}

void draw_mesh0_front(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh, double alpha) {
    const MeshBuffers& b = buffers.surface(mesh, alpha, true);
    const RelativeModelView frame(modelView, b.origin);
    draw_record_elements(GL_TRIANGLES, b.vertexBuffer, b.indexBuffer, b.loopFirst,
                         b.loopCount, true, true, true);
}

void draw_surfaces_front(const Tamb::Matrix4& modelView, MeshBufferCache& buffers,
                         const std::vector<Surface>& surfaces, double alpha) {
    // Pointers are collected in surface order; an empty list returns before the cache is asked.
    std::vector<const Mesh0*> meshes;
    meshes.reserve(surfaces.size());
    for (const Surface& surface : surfaces)
        meshes.push_back(&surface.mesh);
    if (meshes.empty())
        return;
    // Keyed by the surfaces vector's address, so one entry serves the whole list.
    const MeshBuffers& b = buffers.front_group(&surfaces, meshes, alpha);
    const RelativeModelView frame(modelView, b.origin);
    draw_record_elements(GL_TRIANGLES, b.vertexBuffer, b.indexBuffer, b.loopFirst, b.loopCount,
                         true, true, true);
}

bool cut_face_shown(const Mesh2& cutFace, Mesh2::FaceHandle f, const std::vector<Surface>& surfaces) {
    // With three surfaces, regions 3 and -1 are not shown, and region 1 shows only when
    // surfaces[1].visible is set.
    const int region = cutFace.data(f).region;
    return region >= 0 && static_cast<std::size_t>(region) < surfaces.size() &&
           surfaces[static_cast<std::size_t>(region)].visible;
}

MeshBatch gather_cut_face(const Mesh2& cutFace, const std::vector<Surface>& surfaces) {
    MeshBatch batch;
    batch.origin = mesh_drawing_origin(cutFace);
    for (const auto f : cutFace.faces()) {
        if (!cut_face_shown(cutFace, f, surfaces))
            continue;
        // Three corners per shown face, each adding its colour with alpha 1, then its normal, then
        // its position.
        for (const auto v : face_loop_corners(cutFace, f)) {
            batch.addColor(cutFace.data(v).color, 1.0);
            batch.addNormal(mesh_batch_detail::normal_of(cutFace, v));
            batch.addPosition(mesh_batch_detail::point_of(cutFace, v));
        }
    }
    return batch;
}

MeshBatch gather_cut_face_outlines(const Mesh2& cutFace, const std::vector<Surface>& surfaces) {
    MeshBatch batch;
    batch.origin = mesh_drawing_origin(cutFace);
    for (const auto f : cutFace.faces()) {
        if (!cut_face_shown(cutFace, f, surfaces))
            continue;
        const auto c = face_loop_corners(cutFace, f);
        // At k = 2 the index wraps to corner 0, which closes the outline.
        for (std::size_t k = 0; k < 3; ++k) {
            batch.addPosition(mesh_batch_detail::point_of(cutFace, c[k]));
            batch.addPosition(mesh_batch_detail::point_of(cutFace, c[(k + 1) % 3]));
        }
    }
    return batch;
}

void set_program_int(const Tamb::ProgramObject& program, const char* uniform, int value) {
    // Location -1 (reported by the lookup) makes the call a no-op.
    glUniform1iARB(program.getUniformLocation(uniform), value);
}

void bind_noise_inputs(const Tamb::ProgramObject& program, bool flagNoise, unsigned weights0, unsigned weights1) {
    // u_time is fixed at 0, so the noise does not vary over time.
    glUniform1fARB(program.getUniformLocation("u_time"), 0.0f);
    set_program_int(program, "u_flagNoise", flagNoise ? 1 : 0);
    Tamb::bind_perm_texture(program);
    Tamb::bind_grad_texture(program);
    // The weight samplers name units 2 and 3, matching the 3D binds that follow.
    set_program_int(program, "u_texWeight0", 2);
    set_program_int(program, "u_texWeight1", 3);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_3D, weights0);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_3D, weights1);
}

void release_noise_inputs() {
    // Units are cleared in reverse, ending on unit 0 so that it is active when the program is
    // dropped.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_3D, 0);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_3D, 0);
    // On units 1 and then 0, the lookup textures' 2D bindings are removed and 2D texturing is
    // turned off.
    for (const GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    // Program 0 returns drawing to the fixed-function pipeline.
    glUseProgramObjectARB(0);
}
