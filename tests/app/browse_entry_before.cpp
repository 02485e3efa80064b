/*
 * Loads and enters browsing mode the old way and draws an uncut frame. load reads a mesh list and
 * calls enter, which counts the loaded meshes, splits every blurred surface into two shells offset
 * along the vertex normals, prepares the scene, builds the cut input and places the camera and
 * slab from the scene box. draw_uncut_frame uses the noise-free program when noise is off and that
 * program exists, otherwise the noise program.
 */
#include "browse_entry_before.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <utility>
#include <vector>

#include "app/core.h"
#include "app/drawing/browse_drawing.h"
#include "app/gl_startup.h"
#include "app/states/state_browse.h"
#include "browsing/files/mesh_list_files.h"
#include "browsing/scene.h"

namespace browse_entry_before {

namespace {

MeshPoint offset_normal(const Mesh0& mesh, Mesh0::VertexHandle vh) {
    // A missing or non-finite normal gives a zero offset, so the vertex keeps its point instead of
    // becoming non-finite.
    if (!mesh.has_vertex_normals())
        return MeshPoint(0.0, 0.0, 0.0);
    const MeshPoint n = mesh.normal(vh);
    if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2]))
        return MeshPoint(0.0, 0.0, 0.0);
    return n;
}

void make_shell(Mesh0& shell, const Mesh0& old, double sign, bool front) {
    // The shell is a one-sided, unblurred copy, so a later split leaves it alone; old's handles
    // are used on shell because shell was copied from old.
    shell.set_two_sided(false);
    shell.hasBlur = false;
    for (const auto vh : old.vertices()) {
        const auto& record = old.data(vh);
        // With blur 0.2 and normal (0, 1, 0), the front shell (sign 1) moves the vertex up by 0.2
        // and the back shell moves it down by 0.2.
        shell.set_point(vh, old.point(vh) + offset_normal(old, vh) * (sign * record.blur));
        auto& out = shell.edit(vh);
        const Tamb::Vec3d color = front ? record.frontColor : record.backColor;
        out.frontColor = color;
        out.backColor = color;
        out.blur = 0.0;
    }
    // Normals are refreshed only where present, because the points have moved.
    if (shell.has_face_normals())
        shell.update_face_normals();
    if (shell.has_vertex_normals())
        shell.update_vertex_normals();
}

void place_camera_and_slab(const BoundingBox& box, Tamb::GLViewer& viewer, CutParam& param) {
    const double diagonal = box.diagonal();
    // An empty, non-finite or zero-size box leaves the camera and slab as they were.
    if (!std::isfinite(diagonal) || !(diagonal > 0.0))
        return;
    const Tamb::Vec3d center = box.center();
    viewer.camera.center = center;
    viewer.camera.eye = center + Tamb::Vec3d{0.0, 0.0, 2.0 * diagonal};
    viewer.camera.up = {0.0, 1.0, 0.0};
    viewer.setCamera();
    const double hi = std::max({box.max[0], box.max[1], box.max[2]});
    const double lo = std::min({box.min[0], box.min[1], box.min[2]});
    // lo and hi range over all three axes; with lo 0 and hi 10, the slab runs from -1 (a tenth
    // below lo) up to 5 (midway).
    param.slice_top = 0.5 * (lo + hi);
    param.slice_bottom = 1.1 * lo - 0.1 * hi;
}

} // namespace

void split_blurred_surfaces(Scene& scene) {
    std::vector<Surface> old = std::move(scene.surfaces);
    std::vector<Surface>& surfaces = scene.surfaces;
    surfaces.clear();
    surfaces.reserve(2 * old.size());
    for (Surface& surface : old) {
        Mesh0& mesh = surface.mesh;
        if (!mesh.hasBlur) {
            // Each new Surface starts at its defaults; only the mesh is carried over.
            surfaces.emplace_back();
            surfaces.back().mesh = std::move(mesh);
            continue;
        }
        // The offsets need vertex normals, so they are computed if missing.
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

void prepare(Scene& scene) {
    // The split runs first so that prepare sees the shells.
    split_blurred_surfaces(scene);
    scene.prepare();
}

void enter(StateBrowse& mode) {
    Core& core = Core::instance();
    Scene& scene = core.scene;
    mode.selected = -1;
    if (!scene.surfaces.empty()) {
        std::size_t vertices = 0;
        std::size_t faces = 0;
        for (const Surface& surface : scene.surfaces) {
            vertices += surface.mesh.n_vertices();
            faces += surface.mesh.n_faces();
        }
        // These counts are of the loaded meshes, taken before the blurred ones are split.
        std::cout << "total number of vertices/faces: " << vertices << "/" << faces << std::endl;
        prepare(scene);
        core.viewer.makeCurrent();
        core.cut.pmvcInput.build(scene.surfaces, scene.box);
        place_camera_and_slab(scene.box, core.viewer, core.cut.param);
    }
    scene.cutDone = false;
    scene.renderer.clear();
    if (mode.showStrokes)
        mode.needsUpdate = true;
    core.browseDisplay.changed();
    mode.restore_gl_settings();
}

void load(const std::string& path, const std::string& ext, StateBrowse& mode) {
    Scene& scene = Core::instance().scene;
    // Only the extension xml reads XML; any other extension is read as lmv.
    const bool read =
        ext == "xml" ? load_mesh_list_xml(path, scene) : load_mesh_list_lmv(path, scene);
    // A failed read returns without touching the cut data and without re-entering.
    if (!read)
        return;
    scene.cutFace.clear();
    scene.cutMesh.clear();
    enter(mode);
}

void draw_uncut_frame(const StateBrowse& mode) {
    Core& core = Core::instance();
    Scene& scene = core.scene;
    core.viewer.beginDraw();
    std::array<GLdouble, 4> colour{};
    glGetDoublev(GL_CURRENT_COLOR, colour.data());
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glLineWidth(1.0f);
    Tamb::ProgramObject* program = nullptr;
    if (ensure_noise_program() && core.noiseProgram.handle != 0) {
        // The noise-free program needs no noise inputs, so only the noise program gets them.
        Tamb::ProgramObject* noiseFree = mode.flagNoise ? nullptr : ensure_noise_free_program();
        program = noiseFree ? noiseFree : &core.noiseProgram;
        program->enable();
        if (!noiseFree)
            bind_noise_inputs(*program, mode.flagNoise, scene.noise.textures[0],
                              scene.noise.textures[1]);
    }
    const double alpha = mode.transparent ? 0.75 : 1.0;
    if (mode.transparent) {
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
    }
    for (const Surface& surface : scene.surfaces) {
        if (program)
            set_program_int(*program, "u_flagLighting", 1);
        draw_mesh0_front(core.viewer.modelView(), core.meshBuffers, surface.mesh, alpha);
    }
    if (program)
        release_noise_inputs();
    glPopAttrib();
    glColor4dv(colour.data());
    // Waits until the frame's drawing has completed before returning.
    glFinish();
}

} // namespace browse_entry_before
