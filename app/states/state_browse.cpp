#include "app/states/state_browse.h"

// GLEW first: it must precede every other GL header.
#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/busy_indicator.h"
#include "app/core.h"
#include "app/dialogs.h"
#include "app/drawing/browse_drawing.h"
#include "app/drawing/mesh_display.h"
#include "app/gl_startup.h"
#include "browsing/cut/cut_driver.h"
#include "browsing/cut/cut_param.h"
#include "browsing/files/mesh_list_files.h"
#include "browsing/salad/piece.h"
#include "browsing/files/piece_files.h"
#include "browsing/scene.h"

namespace {

constexpr double TranslucentAlpha = 0.75;
constexpr float FrameLineWidth = 1.0f;
constexpr float FanLineWidth = 5.0f;

void print_scene_size(const Scene& scene) {
    std::size_t vertices = 0;
    std::size_t faces = 0;
    for (const Surface& surface : scene.surfaces) {
        vertices += surface.mesh.n_vertices();
        faces += surface.mesh.n_faces();
    }
    std::cout << "total number of vertices/faces: " << vertices << "/" << faces << std::endl;
}

// The camera looks down -z at the box's centre from twice the diagonal away;
// the slab's top halves the box's coordinate range and its bottom lies a tenth
// of the range below it. An empty box (no points) or a box of one point gives
// no view: camera and slab stay as they were.
void place_camera_and_slab(const BoundingBox& box, Tamb::GLViewer& viewer, CutParam& param) {
    const double diagonal = box.diagonal();
    if (!std::isfinite(diagonal) || !(diagonal > 0.0))
        return;
    const Tamb::Vec3d center = box.center();
    viewer.camera.center = center;
    viewer.camera.eye = center + Tamb::Vec3d{0.0, 0.0, 2.0 * diagonal};
    viewer.camera.up = {0.0, 1.0, 0.0};
    viewer.setCamera();
    const double hi = std::max({box.max[0], box.max[1], box.max[2]});
    const double lo = std::min({box.min[0], box.min[1], box.min[2]});
    param.slice_top = 0.5 * (lo + hi);
    param.slice_bottom = 1.1 * lo - 0.1 * hi;
}

// "u_flagLighting" of the program in use, if any.
void set_lighting(const Tamb::ProgramObject* program, int value) {
    if (program)
        set_program_int(*program, "u_flagLighting", value);
}

bool is_opposite(ShowFlag::Srf show) {
    return show == ShowFlag::MESH0_OPPOSITE || show == ShowFlag::MESH3_OPPOSITE;
}

} // namespace

bool StateBrowse::long_load(const std::string& path, const std::string& ext) {
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    if (error)
        return false;
    return bytes >= (ext == "xml" ? LongXmlLoadBytes : LongLmvLoadBytes);
}

StateBrowse& StateBrowse::instance() {
    static StateBrowse state;
    return state;
}

std::string StateBrowse::message() {
    return "Browsing mode";
}

Surface* StateBrowse::selected_surface() {
    std::vector<Surface>& surfaces = Core::instance().scene.surfaces;
    if (selected < 0 || static_cast<std::size_t>(selected) >= surfaces.size())
        return nullptr;
    return &surfaces[static_cast<std::size_t>(selected)];
}

void StateBrowse::enter() {
    Core& core = Core::instance();
    Scene& scene = core.scene;
    // Always, so that a stale index can never name a surface of a new scene.
    selected = -1;
    if (!scene.surfaces.empty()) {
        print_scene_size(scene);
        // The interior-colour input waits for the first cut that needs it.
        core.cut.prepare(scene);
        place_camera_and_slab(scene.box, core.viewer, core.cut.param);
    }
    scene.cutDone = false;
    // The previous cut is not shown, so neither are its outlines; the view
    // moved, so the strokes are recomputed when shown.
    scene.renderer.clear();
    if (showStrokes)
        needsUpdate = true;
    core.browseDisplay.changed();
    restore_gl_settings();
}

void StateBrowse::restore_gl_settings() {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void StateBrowse::view_resized() {
    // The strokes are window pixels of the old size and projection.
    if (showStrokes)
        needsUpdate = true;
}

bool StateBrowse::cut() {
    Core& core = Core::instance();
    // The cut-face colours: the evaluator gl_init chose (card or CPU).
    core.viewer.makeCurrent();
    ensure_pmvc();
    bool done = false;
    {
        const BusyScope busy("Cutting...");
        done = update_cut(core.cut, core.scene, core.viewer);
    }
    core.browseDisplay.changed();
    if (done && showStrokes)
        needsUpdate = true;
    return done;
}

void StateBrowse::draw() {
    Core& core = Core::instance();
    Scene& scene = core.scene;
    strokeFollow.before_draw(needsUpdate, scene.renderer, core.viewer,
                             [&] { scene.renderer.update(scene, core.viewer); });
    // The current colour is restored by hand as well: drivers that flush the
    // last immediate colour over the popped one would otherwise leave the
    // edge or fan colour behind.
    std::array<GLdouble, 4> colour{};
    glGetDoublev(GL_CURRENT_COLOR, colour.data());
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glLineWidth(FrameLineWidth);

    // Without a usable context there is no program: fixed-function drawing.
    // With the noise off, the noise-free program gives the same picture
    // without its inputs.
    Tamb::ProgramObject* program = nullptr;
    if (ensure_noise_program() && core.noiseProgram.handle != 0) {
        Tamb::ProgramObject* noiseFree = flagNoise ? nullptr : ensure_noise_free_program();
        program = noiseFree ? noiseFree : &core.noiseProgram;
        program->enable();
        if (!noiseFree)
            bind_noise_inputs(*program, flagNoise, scene.noise.textures[0], scene.noise.textures[1]);
    }
    if (scene.cutDone)
        draw_cut(program);
    else
        draw_uncut(program);
    if (program)
        release_noise_inputs();

    if (showStrokes)
        scene.renderer.draw();

    glLineWidth(FanLineWidth);
    const CutParam& param = core.cut.param;
    if (param.mode == 0 && !scene.cutDone && param.fan.size() >= 2) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glColor3d(1.0, 0.0, 0.0);
        glBegin(GL_LINE_STRIP);
        for (const Tamb::Vec3d& p : param.fan)
            glVertex3d(p[0], p[1], p[2]);
        glEnd();
    }
    glPopAttrib();
    glColor4dv(colour.data());
}

void StateBrowse::draw_uncut(const Tamb::ProgramObject* program) {
    Core& core = Core::instance();
    const std::vector<Surface>& surfaces = core.scene.surfaces;
    const double alpha = transparent ? TranslucentAlpha : 1.0;
    const Tamb::Matrix4& view = core.viewer.modelView();
    if (transparent) {
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
    }
    if (!showEdges) {
        // All faces in one draw, each mesh uploaded once (front records only).
        if (!surfaces.empty()) {
            set_lighting(program, 1);
            draw_surfaces_front(view, core.meshBuffers, surfaces, alpha);
        }
        return;
    }
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        const Mesh0& mesh = surfaces[i].mesh;
        set_lighting(program, 1);
        draw_mesh0_front(view, core.meshBuffers, mesh, alpha);
        const bool isSelected = selected >= 0 && static_cast<std::size_t>(selected) == i;
        glColor4d(isSelected ? 1.0 : 0.0, 0.0, 0.0, alpha);
        set_lighting(program, 0);
        draw_mesh_edges(view, core.meshBuffers, mesh);
    }
}

void StateBrowse::draw_cut(const Tamb::ProgramObject* program) {
    Core& core = Core::instance();
    const Scene& scene = core.scene;
    const Tamb::Matrix4& view = core.viewer.modelView();
    for (const Surface& surface : scene.surfaces) {
        const bool opposite = is_opposite(surface.show);
        switch (surface.show) {
        case ShowFlag::MESH0:
        case ShowFlag::MESH0_OPPOSITE:
            set_lighting(program, 1);
            if (opposite)
                draw_browse_faces(view, core.browseDisplay.two_sided(surface.mesh, true));
            else
                draw_mesh0_two_sided(view, core.meshBuffers, surface.mesh, false);
            if (showEdges) {
                glColor3d(0.0, 0.0, 0.0);
                set_lighting(program, 0);
                draw_mesh_edges(view, core.meshBuffers, surface.mesh);
            }
            break;
        case ShowFlag::MESH3:
        case ShowFlag::MESH3_OPPOSITE: {
            set_lighting(program, 1);
            const BrowseBuffers& clipped = core.browseDisplay.two_sided(surface.clipped, opposite);
            draw_browse_faces(view, clipped);
            if (showEdges) {
                glColor3d(0.0, 0.0, 0.0);
                set_lighting(program, 0);
                draw_browse_lines(view, clipped);
            }
            break;
        }
        case ShowFlag::NONE:
            break;
        }
    }
    set_lighting(program, 1);
    const BrowseBuffers& cutFace = core.browseDisplay.cut_face(scene.cutFace, scene.surfaces);
    draw_browse_faces(view, cutFace);
    if (showEdges) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glColor3d(0.0, 0.0, 0.0);
        set_lighting(program, 0);
        draw_browse_lines(view, cutFace);
        glEnable(GL_POLYGON_OFFSET_FILL);
    }
}

void StateBrowse::OnLButtonDown(unsigned /*flags*/, const Point& point) {
    Core& core = Core::instance();
    CutParam& param = core.cut.param;
    const Tamb::Vec3d far = core.viewer.unproject(point.x, point.y);
    param.stroke.clear();
    param.fan.clear();
    param.mode = 0;
    param.stroke.push_back({static_cast<double>(point.x), static_cast<double>(point.y)});
    param.fan.push_back(far);
    core.scene.cutDone = false;
    core.scene.renderer.clear();
    if (showStrokes)
        needsUpdate = true;
    core.viewer.redraw();
}

void StateBrowse::OnLButtonUp(unsigned /*flags*/, const Point& /*point*/) {
    Core& core = Core::instance();
    CutParam& param = core.cut.param;
    // Too short, of zero length (a press without motion), or refused by the
    // cut (a stroke that turns back on itself): discarded, no cut.
    const bool done = param.mode == 0 && param.can_cut() && cut();
    if (!done) {
        param.stroke.clear();
        param.fan.clear();
    }
    core.viewer.redraw();
}

void StateBrowse::OnRButtonDown(unsigned flags, const Point& point) {
    begin_camera_drag(flags, point);
}

void StateBrowse::OnRButtonUp(unsigned /*flags*/, const Point& /*point*/) {
    end_camera_drag();
    settle_strokes();
}

void StateBrowse::OnMButtonDown(unsigned /*flags*/, const Point& point) {
    // The middle button pans even in the zoom strip.
    Core::instance().viewer.startDrag(point.x, point.y, Tamb::GLViewer::DragMode::Pan);
}

void StateBrowse::OnMButtonUp(unsigned /*flags*/, const Point& /*point*/) {
    end_camera_drag();
    settle_strokes();
}

void StateBrowse::settle_strokes() {
    Core& core = Core::instance();
    if (!showStrokes || core.viewer.dragging || !strokeFollow.behind(core.scene.renderer))
        return;
    needsUpdate = true;
    core.viewer.redraw();
}

void StateBrowse::OnMouseMove(unsigned /*flags*/, const Point& point) {
    Core& core = Core::instance();
    if (core.lButtonDown) {
        CutParam& param = core.cut.param;
        param.stroke.push_back({static_cast<double>(point.x), static_cast<double>(point.y)});
        param.fan.push_back(core.viewer.unproject(point.x, point.y));
        core.viewer.redraw();
        return;
    }
    if (core.rButtonDown || core.mButtonDown) {
        // Each step redraws: the shown strokes follow the camera there.
        if (showStrokes)
            strokeFollow.camera_moved();
        core.viewer.mouseMove(point.x, point.y);
        return;
    }
    // A drag whose release went elsewhere ended without its button-up.
    settle_strokes();
}

void StateBrowse::save_cut() {
    Core& core = Core::instance();
    if (!core.dialogs)
        return;
    const std::optional<SaveFileChoice> choice =
        core.dialogs->save_file("cutinfo", "*.cutinfo", "cutinfo files|*.cutinfo||");
    if (!choice)
        return;
    // Reports a file it cannot create or write; the save replaces an old file in one step.
    save_cut_file(choice->path, core.cut.param, core.viewer.camera);
}

void StateBrowse::save_piece_of_cut() {
    Core& core = Core::instance();
    // Only a cut on screen makes a piece: after a press, an entry or a list
    // load the scene still holds the old cut face and clipped surfaces,
    // without their outlines.
    if (!core.scene.cutDone) {
        std::cout << "No piece saved: no cut is shown" << std::endl;
        return;
    }
    // The piece shares the scene's noise texture names; dropping it releases none.
    const Piece piece = core.scene.make_piece();
    // A cut that removed everything would make a file Salad mode shows as
    // nothing at all.
    if (piece_is_empty(piece)) {
        std::cout << "No piece saved: the cut leaves nothing" << std::endl;
        return;
    }
    if (!core.dialogs)
        return;
    const std::optional<SaveFileChoice> choice =
        core.dialogs->save_file("piece", "*.piece", "piece files|*.piece||");
    if (!choice)
        return;
    save_piece(choice->path, piece);
}

void StateBrowse::OnKeyDown(unsigned nChar, unsigned /*nRepCnt*/, unsigned /*nFlags*/) {
    Core& core = Core::instance();
    Scene& scene = core.scene;
    CutParam& param = core.cut.param;
    switch (nChar) {
    case VK_RETURN:
        if (param.mode == 0)
            return;
        cut();
        core.viewer.redraw();
        break;
    case VK_SPACE: {
        // A selection at or past the last surface wraps to none.
        const auto count = static_cast<long>(scene.surfaces.size());
        selected = selected + 1 >= count ? -1 : selected + 1;
        core.viewer.redraw();
        break;
    }
    case VK_LEFT:
    case VK_RIGHT:
        paramDelta = std::clamp(paramDelta * (nChar == VK_LEFT ? 0.1 : 10.0), MinParamDelta, MaxParamDelta);
        std::cout << "paramDelta: " << paramDelta << std::endl;
        break;
    case VK_UP:
    case VK_DOWN: {
        if (param.mode == 0)
            return;
        const bool wedge = param.mode == 4;
        double& limit = wedge ? param.wedge_end : param.slice_top;
        limit += nChar == VK_UP ? paramDelta : -paramDelta;
        std::cout << "CutParam " << (wedge ? "wedge_end" : "slice_top") << ": " << limit << std::endl;
        break;
    }
    case 'U':
        param.mode = (param.mode + 1) % CutParam::ModeCount;
        std::cout << "CutParam mode: " << cut_mode_name(param.mode) << std::endl;
        break;
    case 'C':
        save_cut();
        break;
    case 'S':
        save_piece_of_cut();
        break;
    case 'Q':
        if (!showStrokes)
            needsUpdate = true;
        showStrokes = !showStrokes;
        core.viewer.redraw();
        break;
    case 'W':
        flagNoise = !flagNoise;
        core.viewer.redraw();
        break;
    case 'E':
        transparent = !transparent;
        core.viewer.redraw();
        break;
    case 'R':
        showEdges = !showEdges;
        core.viewer.redraw();
        break;
    case 'T':
        if (Surface* surface = selected_surface()) {
            surface->show = static_cast<ShowFlag::Srf>((surface->show + 1) % ShowFlag::SrfCount);
            std::cout << "ShowFlag::Srf = " << ShowFlag::name(surface->show) << std::endl;
            core.viewer.makeCurrent();
            scene.renderer.update(scene, core.viewer);
            core.viewer.redraw();
        }
        break;
    case 'Y':
        if (Surface* surface = selected_surface()) {
            surface->visible = !surface->visible;
            // The cut face shows the regions of visible surfaces only.
            core.browseDisplay.changed();
            core.viewer.redraw();
        }
        break;
    default:
        break;
    }
}

void StateBrowse::load(const std::string& path, const std::string& ext) {
    Core& core = Core::instance();
    Scene& scene = core.scene;
    if (ext == "xml" || ext == "lmv") {
        // Up to the picture: the read, the entry and the first frame.
        const BusyScope busy("Loading " + std::filesystem::path(path).filename().string() + "...",
                             long_load(path, ext));
        // A list that is refused has printed why; the scene, the cut and the
        // view stay as they were.
        const bool read = ext == "xml" ? load_mesh_list_xml(path, scene) : load_mesh_list_lmv(path, scene);
        if (!read)
            return;
        // The old cut belongs to surfaces that are gone (its regions name them).
        scene.cutFace.clear();
        scene.cutMesh.clear();
        enter();
        core.viewer.redraw();
    } else if (ext == "noise") {
        scene.noise.load(path, &core.viewer);
        core.viewer.redraw();
    } else if (ext == "cutinfo") {
        // Prints why a file cannot be opened or is refused; nothing changes then.
        if (!load_cut_file(path, core.cut.param, core.viewer))
            return;
        // A freeform cut of fewer than five points (as a save after U gives)
        // is applied without cutting, as Enter in freeform mode.
        if (core.cut.param.can_cut())
            cut();
        core.viewer.redraw();
    }
}
