#include "app/drawing/faces_with_edges.h"

#include <GL/glew.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "app/drawing/mesh_display.h"
#include "app/drawing/relative_drawing.h"

namespace {

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

enum class Sides { Two, One };

GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// The loop-list ranges of the faces whose two-sided ranges can meet `only`
// (or the viewport): face k is corners [6k, 6k + 6) there and [3k, 3k + 3)
// in the loop list.
Ranges loop_ranges_in_view(const MeshBuffers& b, const PixelRect* only) {
    const ScreenProjection view = current_screen_projection();
    const PixelRect viewport{view.viewport[0], view.viewport[1], view.viewport[0] + view.viewport[2],
                             view.viewport[1] + view.viewport[3]};
    Ranges ranges;
    for (const auto& [first, count] : ranges_touching(b.twoSidedBoxes, view, only ? *only : viewport))
        ranges.emplace_back(b.loopFirst + (first - b.twoSidedFirst) / 2, count / 2);
    return ranges;
}

// Whether every back face of the closed meshes of b is hidden by their front
// faces in the current view: the eye (perspective only) is outside every
// mesh's box widened by the near plane's reach.
bool back_faces_hidden(const MeshBuffers& b) {
    if (!b.closed)
        return false;
    double m[16] = {}, p[16] = {};
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    if (p[11] != -1.0 || p[15] != 0.0 || p[10] == 1.0)
        return false;
    // The eye in model coordinates: -A^-1 t for the modelview's linear part A.
    const auto a = [&m](int row, int column) { return m[4 * column + row]; };
    const double det = a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
                       a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
                       a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
    if (!(std::abs(det) > 1e-12) || m[3] != 0.0 || m[7] != 0.0 || m[11] != 0.0)
        return false;
    const double t[3] = {m[12], m[13], m[14]};
    Tamb::Vec3d eye;
    for (int k = 0; k < 3; ++k) {
        // Cramer's rule: column k of A replaced by -t.
        double c[3][3];
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                c[r][col] = col == k ? -t[r] : a(r, col);
        eye[k] = (c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) - c[0][1] * (c[1][0] * c[2][2] - c[1][2] * c[2][0]) +
                  c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0])) /
                 det;
    }
    const double near = p[14] / (p[10] - 1.0);
    const double reach = std::abs(near) * (1.0 + 1.0 / std::abs(p[0]) + 1.0 / std::abs(p[5])) / std::cbrt(std::abs(det));
    for (const RangeBox& box : b.closedBoxes) {
        bool inside = true;
        for (int k = 0; k < 3; ++k)
            inside = inside && eye[k] >= box.lo[k] - reach && eye[k] <= box.hi[k] + reach;
        if (inside)
            return false;
    }
    return true;
}

// The faces of `ranges` (loop list) with their edges through the surface
// program; false, with nothing drawn, when it cannot reproduce the state.
bool draw_in_one_pass(MeshBufferCache& buffers, const MeshBuffers& b, Sides sides, double faceAlpha,
                      const Tamb::Vec3d& edgeColor, const Ranges& ranges) {
    if (b.cornerTexture == 0 || b.loopCount > static_cast<std::size_t>(integer(GL_MAX_TEXTURE_BUFFER_SIZE)))
        return false;
    const bool culling = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    if ((culling && integer(GL_CULL_FACE_MODE) != GL_BACK) || (sides == Sides::Two && !culling))
        return false;
    // Smoothed lines blended over the faces: the pass mixes them in, which
    // needs opaque faces and the usual blend function.
    const bool blended = glIsEnabled(GL_BLEND) == GL_TRUE;
    const bool smooth = glIsEnabled(GL_LINE_SMOOTH) == GL_TRUE;
    if (blended && (faceAlpha != 1.0 || integer(GL_BLEND_SRC_RGB) != GL_SRC_ALPHA ||
                    integer(GL_BLEND_DST_RGB) != GL_ONE_MINUS_SRC_ALPHA || integer(GL_BLEND_SRC_ALPHA) != GL_SRC_ALPHA ||
                    integer(GL_BLEND_DST_ALPHA) != GL_ONE_MINUS_SRC_ALPHA || integer(GL_BLEND_EQUATION_RGB) != GL_FUNC_ADD ||
                    integer(GL_BLEND_EQUATION_ALPHA) != GL_FUNC_ADD))
        return false;
    MeshPrograms::Lighting lighting;
    if (!MeshPrograms::fixed_lighting(lighting))
        return false;
    // Faces the caller culls are drawn for their edges unless none can show.
    // A closed mesh seen from outside needs neither its back sides nor the
    // edges of its culled faces.
    const bool hidden = back_faces_hidden(b);
    const bool culledEdges = sides == Sides::One && culling && !hidden;
    const MeshPrograms::Surface* program = buffers.programs().surface(lighting, sides == Sides::Two, culledEdges);
    if (!program)
        return false;

    const GLint previousProgram = integer(GL_CURRENT_PROGRAM);
    glUseProgram(program->program);
    GLfloat lineWidth = 1.0f;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    const float smoothing = smooth ? 0.5f : 0.0f;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    constexpr auto stride = static_cast<GLsizei>(MeshArrays::FloatsPerVertex * sizeof(float));
    glUniform1i(program->blendedEdges, blended && smooth ? 1 : 0);
    glUniform1i(program->corners, 0);
    glUniform4f(program->viewport, static_cast<float>(viewport[0]), static_cast<float>(viewport[1]),
                static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
    glUniform1f(program->halfWidth, 0.5f * lineWidth + smoothing);
    glUniform4f(program->edgeColor, static_cast<float>(edgeColor[0]), static_cast<float>(edgeColor[1]),
                static_cast<float>(edgeColor[2]), 1.0f);

    const GLint activeUnit = integer(GL_ACTIVE_TEXTURE);
    glActiveTexture(GL_TEXTURE0);
    const GLint previousTexture = integer(GL_TEXTURE_BINDING_BUFFER);
    glBindTexture(GL_TEXTURE_BUFFER, b.cornerTexture);

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    if ((sides == Sides::Two && !hidden) || culledEdges)
        glDisable(GL_CULL_FACE);
    glBindBuffer(GL_ARRAY_BUFFER, b.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indexBuffer);
    set_record_pointers(0, true, sides == Sides::Two, false);
    if (sides == Sides::Two) {
        // The back records follow the front ones.
        const std::size_t backColor =
            (b.recordCount / 2 * MeshArrays::FloatsPerVertex + MeshArrays::ColorOffset) * sizeof(float);
        glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
        glSecondaryColorPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(backColor));
    }
    for (const auto& [first, count] : ranges) {
        if (count == 0)
            continue;
        glUniform1i(program->firstFace, static_cast<GLint>((first - b.loopFirst) / 3));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();

    glBindTexture(GL_TEXTURE_BUFFER, static_cast<GLuint>(previousTexture));
    glActiveTexture(static_cast<GLenum>(activeUnit));
    glUseProgram(static_cast<GLuint>(previousProgram));
    return true;
}

double current_alpha() {
    GLfloat color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glGetFloatv(GL_CURRENT_COLOR, color);
    return color[3];
}

// The edges as draw_mesh_edges draws them after the faces: unlit, in the
// edge colour; lighting and the current colour restored.
template <class DrawEdges> void draw_edges_after(const Tamb::Vec3d& edgeColor, DrawEdges drawEdges) {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glColor3d(edgeColor[0], edgeColor[1], edgeColor[2]);
    drawEdges();
    glPopAttrib();
}

} // namespace

// The one pass reads the model-view matrix for the view's ranges and the eye;
// it draws, and the matrix is read, with the buffers' origin in force.
void draw_mesh_colored_with_edges(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh,
                                  double alpha, const Tamb::Vec3d& edgeColor, const PixelRect* only) {
    const MeshBuffers& b = buffers.surface(mesh, alpha, true);
    {
        const RelativeModelView frame(modelView, b.origin);
        if (draw_in_one_pass(buffers, b, Sides::Two, alpha, edgeColor, loop_ranges_in_view(b, only)))
            return;
    }
    draw_mesh_colored(modelView, buffers, mesh, alpha, only);
    draw_edges_after(edgeColor, [&] { draw_mesh_edges(modelView, buffers, mesh, only); });
}

void draw_mesh_shaded_with_edges(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh,
                                 const Tamb::Vec3d& edgeColor) {
    const MeshBuffers& b = buffers.surface(mesh, 1.0, false);
    {
        const RelativeModelView frame(modelView, b.origin);
        if (draw_in_one_pass(buffers, b, Sides::One, current_alpha(), edgeColor, {{b.loopFirst, b.loopCount}}))
            return;
    }
    draw_mesh_shaded(modelView, buffers, mesh);
    draw_edges_after(edgeColor, [&] { draw_mesh_edges(modelView, buffers, mesh); });
}

void draw_meshes_shaded_with_edges(const Tamb::Matrix4& modelView, MeshBufferCache& buffers,
                                   const std::vector<Mesh0>& meshes, const Tamb::Vec3d& edgeColor) {
    if (meshes.empty())
        return;
    const MeshBuffers& b = buffers.group(meshes);
    {
        const RelativeModelView frame(modelView, b.origin);
        if (draw_in_one_pass(buffers, b, Sides::One, current_alpha(), edgeColor, {{b.loopFirst, b.loopCount}}))
            return;
    }
    draw_meshes_shaded(modelView, buffers, meshes);
    draw_edges_after(edgeColor, [&] { draw_meshes_edges(modelView, buffers, meshes); });
}
