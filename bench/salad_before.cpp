/*
 * Draws every salad piece with the noise program from indexed arrays built on the CPU and handed
 * to OpenGL as client arrays on every call. A static ArrayCache builds each mesh's arrays once and
 * keeps them until the salad's revision changes. draw_pieces sets the program's uniforms and
 * shared textures once, then for each piece binds its two 3D noise volumes, applies its placement
 * and draws its surfaces and cut face through draw_shown. draw_shown chooses lit faces, unlit
 * edges or both from the display mode. All GL state the function changes is unbound or popped
 * before it returns.
 */
#include "bench/salad_before.h"

// GLEW first: it must precede every other GL header.
#include <GL/glew.h>

#include <unordered_map>
#include <vector>

#include "app/core.h"
#include "app/drawing/mesh_arrays.h"
#include "app/gl_startup.h"
#include "browsing/salad/salad_scene.h"
#include "util/noise_textures.h"
#include "util/program_object.h"

namespace salad_before {
namespace {

// Keyed by mesh address; the arrays of a mesh are gathered once per revision and reused on later
// frames.
class ArrayCache {
  public:
    const MeshArrays& surface(const Mesh3& mesh, std::uint64_t revision) {
        follow(revision);
        // try_emplace leaves an existing entry alone, so gathering runs only the first time this
        // address is seen since the last clear.
        auto [at, fresh] = entries.try_emplace(&mesh);
        if (fresh)
            at->second = gather_mesh_arrays(
                mesh, 1.0, [&mesh](Mesh3::VertexHandle v) { return mesh.data(v).frontColor; },
                [&mesh](Mesh3::VertexHandle v) { return mesh.data(v).backColor; });
        return at->second;
    }
    const MeshArrays& cut_face(const Mesh2& mesh, std::uint64_t revision) {
        follow(revision);
        auto [at, fresh] = entries.try_emplace(&mesh);
        if (fresh) {
            const auto color = [&mesh](Mesh2::VertexHandle v) { return mesh.data(v).color; };
            // A cut face has one colour, used for both sides.
            at->second = gather_mesh_arrays(mesh, 1.0, color, color);
        }
        return at->second;
    }

  private:
    // Any change of revision drops every entry, so all meshes are gathered again on their next
    // use. The flag makes the first call adopt its revision even when that revision is 0.
    void follow(std::uint64_t revision) {
        if (any && revision == kept)
            return;
        entries.clear();
        kept = revision;
        any = true;
    }
    std::uint64_t kept = 0;
    bool any = false;
    std::unordered_map<const void*, MeshArrays> entries;
};

void draw_list(GLenum mode, const MeshArrays& arrays, const std::vector<std::uint32_t>& list, bool shaded) {
    if (list.empty())
        return;
    // Vertices are interleaved records of FloatsPerVertex floats: the position comes first, and
    // the normal and colour sit at their offsets.
    constexpr auto stride = static_cast<GLsizei>(MeshArrays::FloatsPerVertex * sizeof(float));
    const float* records = arrays.vertices.data();
    // Drawing from a colour array leaves the current colour undefined, so it is pushed and
    // restored along with the client array enables.
    glPushAttrib(GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, records);
    // Edges go unshaded: positions only, coloured by the glColor3d set in draw_shown.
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

void draw_edges(const MeshArrays& arrays) {
    glPushAttrib(GL_ENABLE_BIT);
    // Both are restored by the pop below.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_LINE_SMOOTH);
    draw_list(GL_LINES, arrays, arrays.edges, false);
    glPopAttrib();
}

void set_int(const Tamb::ProgramObject& program, const char* uniform, int value) {
    glUniform1iARB(program.getUniformLocation(uniform), value);
}

void draw_shown(const Tamb::ProgramObject& program, int displayMode, bool isSelected, const MeshArrays& arrays,
                const std::vector<std::uint32_t>& faces) {
    // Mode 1 draws faces, 2 draws edges, 3 draws both (3 % 2 == 1 and 3 >= 2).
    if (displayMode % 2 == 1) {
        set_int(program, "u_flagLighting", 1);
        draw_list(GL_TRIANGLES, arrays, faces, true);
    }
    if (displayMode >= 2) {
        // Red edges on the selected piece, black on all others.
        glColor3d(isSelected ? 1.0 : 0.0, 0.0, 0.0);
        set_int(program, "u_flagLighting", 0);
        draw_edges(arrays);
    }
}

} // namespace

void draw_pieces(const StateSalad& mode) {
    // Static, so the cache outlives the frame and later frames reuse its arrays.
    static ArrayCache arrays;
    Core& core = Core::instance();
    SaladScene& salad = core.salad;
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_NORMALIZE);
    // Without the noise program nothing is drawn; only the attribute push and pop run.
    if (ensure_noise_program()) {
        const Tamb::ProgramObject& program = core.noiseProgram;
        core.noiseProgram.enable();
        glUniform1fARB(program.getUniformLocation("u_time"), 0.0f);
        set_int(program, "u_flagNoise", mode.flagNoise ? 1 : 0);
        Tamb::bind_perm_texture(program);
        Tamb::bind_grad_texture(program);
        // These samplers name units 2 and 3, which take each piece's two noise volumes below.
        set_int(program, "u_texWeight0", 2);
        set_int(program, "u_texWeight1", 3);
        for (std::size_t i = 0; i < salad.pieces.size(); ++i) {
            const Piece& piece = salad.pieces[i];
            const bool isSelected = static_cast<int>(i) == mode.selected;
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_3D, piece.noise.textures[0]);
            glActiveTexture(GL_TEXTURE3);
            glBindTexture(GL_TEXTURE_3D, piece.noise.textures[1]);
            glActiveTexture(GL_TEXTURE0);
            glPushMatrix();
            const Tamb::Vec3d& t = piece.placement.translation;
            glTranslated(t[0], t[1], t[2]);
            glScaled(piece.placement.scale, piece.placement.scale, piece.placement.scale);
            // Vertices are rotated, then scaled uniformly, then translated.
            glMultMatrixd(piece.placement.glRotation.data());
            for (const Mesh3& surface : piece.surfaces) {
                const MeshArrays& a = arrays.surface(surface, salad.revision());
                // Surfaces draw their twoSided list, the cut face its loop list.
                draw_shown(program, mode.displayMode, isSelected, a, a.twoSided);
            }
            const MeshArrays& a = arrays.cut_face(piece.cutFace, salad.revision());
            draw_shown(program, mode.displayMode, isSelected, a, a.loop);
            glPopMatrix();
        }
        // Unbinds the 3D volumes from units 3 and 2, and unbinds and disables 2D texturing on
        // units 1 and 0. Unit 0 is left active and no program is in use.
        for (const GLenum unit : {GL_TEXTURE3, GL_TEXTURE2}) {
            glActiveTexture(unit);
            glBindTexture(GL_TEXTURE_3D, 0);
        }
        for (const GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
            glActiveTexture(unit);
            glBindTexture(GL_TEXTURE_2D, 0);
            glDisable(GL_TEXTURE_2D);
        }
        glActiveTexture(GL_TEXTURE0);
        glUseProgramObjectARB(0);
    }
    glPopAttrib();
}

} // namespace salad_before
