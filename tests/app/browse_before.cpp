/*
 * Draws browsing mode's frame the old way for comparison. draw picks the cut or the uncut path,
 * using the noise program when it is available. The cut path feeds two-sided surfaces, clipped
 * edges and the cut face from caches kept in Frames; each cache is filled from Core's scene on
 * first request and then reused unchanged.
 */
#include "browse_before.h"

#include <GL/glew.h>

#include <array>
#include <cstdint>

#include "app/core.h"
#include "app/drawing/browse_drawing.h"
#include "app/drawing/mesh_display.h"
#include "app/gl_startup.h"
#include "app/states/state_browse.h"
#include "tests/support/gl_test_context.h"

namespace browse_before {

namespace {

// Only the program has a lighting uniform; without it the call does nothing.
void set_lighting(bool program, int value) {
    if (program)
        set_program_int(Core::instance().noiseProgram, "u_flagLighting", value);
}

void draw_client_two_sided(const MeshArrays& arrays) {
    // An empty index list is also what two_sided returns for a mesh not found in the scene, so
    // such a mesh draws nothing.
    if (arrays.twoSided.empty())
        return;
    const RelativeModelView frame(Tamb::testing::currentModelView(), arrays.origin);
    // The current colour and the client vertex array state are pushed so that the pointers and
    // enables set below do not reach later draws.
    glPushAttrib(GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // The records' address is passed as a plain integer, so the pointers refer to client memory.
    set_record_pointers(reinterpret_cast<std::uintptr_t>(arrays.vertices.data()), true, true, true);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(arrays.twoSided.size()), GL_UNSIGNED_INT,
                   arrays.twoSided.data());
    glPopClientAttrib();
    glPopAttrib();
}

} // namespace

const MeshArrays& Frames::two_sided(const void* mesh, bool opposite) {
    // Keyed by mesh address and orientation, so the two orientations of one mesh are gathered and
    // cached separately.
    const auto key = std::make_pair(mesh, opposite);
    auto found = arrays.find(key);
    if (found != arrays.end())
        return found->second;
    for (const Surface& s : Core::instance().scene.surfaces) {
        if (mesh == &s.mesh)
            return arrays[key] = gather_two_sided_arrays(s.mesh, opposite);
        if (mesh == &s.clipped)
            return arrays[key] = gather_two_sided_arrays(s.clipped, opposite);
    }
    // No surface owns this address: an empty entry is cached and returned, and because map nodes
    // do not move the returned reference stays valid.
    return arrays[key];
}

void Frames::draw(const StateBrowse& mode) {
    Core& core = Core::instance();
    std::array<GLdouble, 4> colour{};
    // The current colour is saved here and set back after the attribute pop.
    glGetDoublev(GL_CURRENT_COLOR, colour.data());
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glLineWidth(1.0f);
    const bool program = ensure_noise_program() && core.noiseProgram.handle != 0;
    if (program) {
        core.noiseProgram.enable();
        bind_noise_inputs(core.noiseProgram, mode.flagNoise, core.scene.noise.textures[0],
                          core.scene.noise.textures[1]);
    }
    if (core.scene.cutDone)
        draw_cut(mode, program);
    else
        draw_uncut(mode, program);
    if (program)
        release_noise_inputs();
    glPopAttrib();
    glColor4dv(colour.data());
}

void Frames::draw_uncut(const StateBrowse& mode, bool program) {
    Core& core = Core::instance();
    const std::vector<Surface>& surfaces = core.scene.surfaces;
    // Transparency draws at alpha 0.75 with blending on and depth testing off, so hidden surfaces
    // show through; the GL_ENABLE_BIT pop undoes both.
    const double alpha = mode.transparent ? 0.75 : 1.0;
    if (mode.transparent) {
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
    }
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        set_lighting(program, 1);
        draw_mesh0_front(Tamb::testing::currentModelView(), core.meshBuffers, surfaces[i].mesh, alpha);
        if (!mode.showEdges)
            continue;
        // mode.selected of -1 selects none; the sign check comes before the cast to size_t.
        const bool isSelected = mode.selected >= 0 && static_cast<std::size_t>(mode.selected) == i;
        glColor4d(isSelected ? 1.0 : 0.0, 0.0, 0.0, alpha);
        set_lighting(program, 0);
        draw_mesh_edges(Tamb::testing::currentModelView(), core.meshBuffers, surfaces[i].mesh);
    }
}

void Frames::draw_cut(const StateBrowse& mode, bool program) {
    Core& core = Core::instance();
    const Scene& scene = core.scene;
    for (const Surface& surface : scene.surfaces) {
        const bool opposite = surface.show == ShowFlag::MESH0_OPPOSITE || surface.show == ShowFlag::MESH3_OPPOSITE;
        switch (surface.show) {
        case ShowFlag::MESH0:
        case ShowFlag::MESH0_OPPOSITE:
            set_lighting(program, 1);
            // Only the opposite orientation goes through client arrays; the other uses the kept
            // mesh buffers.
            if (opposite)
                draw_client_two_sided(two_sided(&surface.mesh, true));
            else
                draw_mesh0_two_sided(Tamb::testing::currentModelView(), core.meshBuffers, surface.mesh, false);
            if (mode.showEdges) {
                glColor3d(0.0, 0.0, 0.0);
                set_lighting(program, 0);
                draw_mesh_edges(Tamb::testing::currentModelView(), core.meshBuffers, surface.mesh);
            }
            break;
        case ShowFlag::MESH3:
        case ShowFlag::MESH3_OPPOSITE:
            set_lighting(program, 1);
            draw_client_two_sided(two_sided(&surface.clipped, opposite));
            if (mode.showEdges) {
                glColor3d(0.0, 0.0, 0.0);
                set_lighting(program, 0);
                auto found = edges.find(&surface.clipped);
                // Edge batches are gathered once per clipped mesh address.
                if (found == edges.end())
                    found = edges.emplace(&surface.clipped, gather_edges(surface.clipped)).first;
                draw_edge_batch(Tamb::testing::currentModelView(), found->second);
            }
            break;
        case ShowFlag::NONE:
            break;
        }
    }
    if (!cutFaceGathered) {
        cutFace = gather_cut_face(scene.cutFace, scene.surfaces);
        outlines = gather_cut_face_outlines(scene.cutFace, scene.surfaces);
        cutFaceGathered = true;
    }
    set_lighting(program, 1);
    draw_batch_arrays(Tamb::testing::currentModelView(), GL_TRIANGLES, cutFace, true);
    if (mode.showEdges) {
        // Polygon offset fill is off only while the outlines are drawn, then turned back on.
        glDisable(GL_POLYGON_OFFSET_FILL);
        glColor3d(0.0, 0.0, 0.0);
        set_lighting(program, 0);
        draw_batch_arrays(Tamb::testing::currentModelView(), GL_LINES, outlines, false);
        glEnable(GL_POLYGON_OFFSET_FILL);
    }
}

} // namespace browse_before
