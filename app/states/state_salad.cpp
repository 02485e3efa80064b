/*
 * Runs Salad mode through the one StateSalad, whose handlers change the selection, the selected
 * piece's placement, the display switches and the stroke flags, which draw then renders. Each draw
 * first lets strokeFollow choose between a full stroke update and a re-projection. It then draws
 * every piece with the noise program or a noise-free one, and draws the strokes last when
 * autoUpdate is on. needsUpdate is the shared request: keys, resizes and the end of a camera drag
 * set it, and before_draw clears it after an update. lastX and lastY are set at a left press and
 * after each drag step, so drag_piece always sees the previous point.
 */
#include "app/states/state_salad.h"

// GLEW first: it must precede every other GL header.
#include <GL/glew.h>

#include <iostream>
#include <optional>
#include <utility>

#include "app/core.h"
#include "app/dialogs.h"
#include "app/gl_startup.h"
#include "app/states/salad_drags.h"
#include "browsing/files/mesh_import.h"
#include "browsing/files/piece_files.h"
#include "browsing/salad/salad_scene.h"
#include "util/noise_textures.h"
#include "util/program_object.h"
#include "util/viewer_window.h"

namespace {

// A uniform of the program in use, looked up at each use: a missing one
// prints the program's message and the value is ignored.
void set_int(const Tamb::ProgramObject& program, const char* uniform, int value) {
    glUniform1iARB(program.getUniformLocation(uniform), value);
}

// The inputs every piece shares: time, the noise switch, the lookup
// textures on units 0 and 1 and the units of the two weight volumes.
void bind_shared_noise_inputs(const Tamb::ProgramObject& program, bool flagNoise) {
    // Time is fixed at 0.0 for every frame of this mode.
    glUniform1fARB(program.getUniformLocation("u_time"), 0.0f);
    set_int(program, "u_flagNoise", flagNoise ? 1 : 0);
    Tamb::bind_perm_texture(program);
    Tamb::bind_grad_texture(program);
    set_int(program, "u_texWeight0", 2);
    set_int(program, "u_texWeight1", 3);
}

// Units 2 and 3 match u_texWeight0 and u_texWeight1; unit 0 is made active again so later 2D binds
// land there.
void bind_piece_volumes(const NoiseVolume& noise) {
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_3D, noise.textures[0]);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_3D, noise.textures[1]);
    glActiveTexture(GL_TEXTURE0);
}

// Undoes the binds in reverse unit order: the 3D volumes on units 3 and 2, then the 2D lookup
// textures on units 1 and 0, with 2D texturing disabled there; unit 0 is left active and no
// program in use.
void release_noise_inputs() {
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

// Faces when displayMode is odd, edges in the piece's edge colour when it
// is 2 or more; modelView includes the piece's placement.
void draw_shown(const Tamb::ProgramObject& program, int displayMode, bool isSelected,
                const PieceMeshBuffers& buffers, const Tamb::Matrix4& modelView) {
    // Mode 1 draws only faces, 2 only edges, 3 both (3 % 2 == 1 and 3 >= 2). Edges are drawn
    // unlit, red for the selected piece and black otherwise.
    if (displayMode % 2 == 1) {
        set_int(program, "u_flagLighting", 1);
        draw_piece_faces(modelView, buffers);
    }
    if (displayMode >= 2) {
        glColor3d(isSelected ? 1.0 : 0.0, 0.0, 0.0);
        set_int(program, "u_flagLighting", 0);
        draw_piece_edges(modelView, buffers);
    }
}

// Gives 0 when the viewer has no window, so the drag helpers get a zero size rather than reading
// through a null window.
int client_width(const Tamb::GLViewer& viewer) {
    return viewer.wnd ? viewer.wnd->clientWidth() : 0;
}
int client_height(const Tamb::GLViewer& viewer) {
    return viewer.wnd ? viewer.wnd->clientHeight() : 0;
}

} // namespace

// Built on the first call; every later call returns the same object, so its switches outlive each
// visit.
StateSalad& StateSalad::instance() {
    static StateSalad state;
    return state;
}

void StateSalad::draw() {
    Core& core = Core::instance();
    SaladScene& salad = core.salad;
    // When an update is due, before_draw calls the lambda, which rebuilds the strokes from the
    // salad and the current camera.
    strokeFollow.before_draw(needsUpdate, salad.renderer, core.viewer,
                             [&] { salad.renderer.update(salad, core.viewer); });
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_NORMALIZE);
    // Without the noise program no piece is drawn, but the strokes below still are.
    if (ensure_noise_program()) {
        // With the noise off, its inputs and the pieces' volumes are not needed.
        Tamb::ProgramObject* noiseFree = flagNoise ? nullptr : ensure_noise_free_program();
        // With noise on, the noise program is used. With noise off, the noise-free program is used
        // when it exists; otherwise the noise program is used with its inputs bound and
        // u_flagNoise set to 0.
        Tamb::ProgramObject& program = noiseFree ? *noiseFree : core.noiseProgram;
        program.enable();
        if (!noiseFree)
            bind_shared_noise_inputs(program, flagNoise);
        for (std::size_t i = 0; i < salad.pieces.size(); ++i) {
            const Piece& piece = salad.pieces[i];
            // A selected index out of range matches no piece, so then nothing is highlighted.
            const bool isSelected = static_cast<int>(i) == selected;
            if (!noiseFree)
                bind_piece_volumes(piece.noise);
            // Composed in double: a piece far from the origin, or placed far
            // from where it was cut, keeps its shape.
            const Tamb::Matrix4 modelView = core.viewer.modelView() * piece.placement.matrix();
            for (const Mesh3& surface : piece.surfaces)
                draw_shown(program, displayMode, isSelected, core.saladDisplay.surface(surface, salad.revision()),
                           modelView);
            draw_shown(program, displayMode, isSelected, core.saladDisplay.cut_face(piece.cutFace, salad.revision()),
                       modelView);
        }
        // Released once, after all pieces, because every piece draws with the same program.
        release_noise_inputs();
    }
    // Drawn before glPopAttrib, so GL_NORMALIZE is still enabled for the strokes.
    if (autoUpdate)
        salad.renderer.draw();
    glPopAttrib();
}

// Only records the start point. Resetting dragExplained lets the level-eye message appear once in
// each new drag.
void StateSalad::OnLButtonDown(unsigned /*flags*/, const Point& point) {
    lastX = point.x;
    lastY = point.y;
    dragExplained = false;
}

void StateSalad::OnRButtonDown(unsigned flags, const Point& point) {
    begin_camera_drag(flags, point);
}

void StateSalad::OnRButtonUp(unsigned /*flags*/, const Point& /*point*/) {
    end_camera_drag();
    // A camera drag has ended, so strokes that were only re-projected get a full update.
    settle_strokes();
}

void StateSalad::settle_strokes() {
    Core& core = Core::instance();
    // Nothing happens when strokes are off, a camera drag is still running, or the strokes already
    // are a full update's for the camera.
    if (!autoUpdate || core.viewer.dragging || !strokeFollow.behind(core.salad.renderer))
        return;
    needsUpdate = true;
    core.viewer.redraw();
}

void StateSalad::drag_piece(unsigned flags, const Point& point) {
    Core& core = Core::instance();
    std::vector<Piece>& pieces = core.salad.pieces;
    // Guards against a stale selection, for example after Delete or after loading an empty scene.
    if (selected < 0 || static_cast<std::size_t>(selected) >= pieces.size())
        return;
    Placement& placement = pieces[static_cast<std::size_t>(selected)].placement;
    Tamb::GLViewer& viewer = core.viewer;
    const bool shift = (flags & MK_SHIFT) != 0;
    const bool ctrl = (flags & MK_CONTROL) != 0;
    // Ctrl+Shift scales from the vertical motion, Ctrl turns by the step's x and y deltas, Shift
    // moves vertically, and a plain drag moves along the ground.
    if (ctrl && shift) {
        scale_piece(placement, lastY, point.y, client_height(viewer));
    } else if (ctrl) {
        turn_piece(placement, viewer.camera, point.x - lastX, point.y - lastY, client_width(viewer),
                   client_height(viewer));
    } else {
        Tamb::Vec3d origin, direction;
        viewer.eyeRay(point.x, point.y, origin, direction);
        const DragReach reach{viewer.zNear, viewer.zFar};
        if (shift)
            move_vertically(placement, origin, direction, reach);
        else if (!move_on_ground(placement, origin, direction, reach) &&
                 eye_level_with(placement, origin, reach))
            explain_level_drag();
    }
}

void StateSalad::explain_level_drag() {
    if (dragExplained)
        return;
    dragExplained = true;
    std::cout << "Can't move the piece: the eye is level with it (turn the camera with the right button)"
              << std::endl;
}

void StateSalad::OnMouseMove(unsigned flags, const Point& point) {
    Core& core = Core::instance();
    if (core.lButtonDown) {
        drag_piece(flags, point);
        // Updated after the step, so the next step's deltas cover only its own motion.
        lastX = point.x;
        lastY = point.y;
        core.viewer.redraw();
    } else if (core.rButtonDown) {
        // Each step redraws: the strokes follow the camera there.
        if (autoUpdate)
            strokeFollow.camera_moved();
        core.viewer.mouseMove(point.x, point.y);
    } else {
        // A drag whose release went elsewhere ended without its button-up.
        settle_strokes();
    }
}

std::string StateSalad::message() {
    return "Salad mode";
}

void StateSalad::enter() {
    SaladScene& salad = Core::instance().salad;
    // Pieces and strokes are emptied and the selection reset, but autoUpdate, flagNoise and
    // displayMode are kept.
    salad.clear_pieces();
    salad.renderer.clear();
    selected = 0;
    dragExplained = false;
    restore_gl_settings();
}

void StateSalad::view_resized() {
    // The strokes are window pixels of the old size and projection.
    if (autoUpdate)
        needsUpdate = true;
}

void StateSalad::restore_gl_settings() {
    glEnable(GL_DEPTH_TEST);
    glLineWidth(1.0f);
}

void StateSalad::save_scene() {
    Core& core = Core::instance();
    // Without dialogs nothing is saved.
    if (!core.dialogs)
        return;
    const std::optional<SaveFileChoice> choice =
        core.dialogs->save_file("scene", "*.scene", "scene files|*.scene||");
    if (choice)
        core.salad.save(choice->path);
}

void StateSalad::OnKeyDown(unsigned nChar, unsigned /*nRepCnt*/, unsigned /*nFlags*/) {
    Core& core = Core::instance();
    SaladScene& salad = core.salad;
    const int count = static_cast<int>(salad.pieces.size());
    switch (nChar) {
    case VK_ESCAPE:
        enter();
        break;
    case VK_SPACE:
        if (count > 0)
            selected = (selected + 1) % count;
        break;
    case VK_DELETE:
        if (count == 0)
            return;
        // The last piece goes, whichever is selected.
        salad.remove_last_piece();
        // count is the size before removal: with 3 pieces and selected 2, the selection falls back
        // to 0, while 0 or 1 stays. Removing the only piece also sets 0.
        if (selected >= count - 1)
            selected = 0;
        // Strokes are recomputed only when pieces remain and strokes are on.
        if (count - 1 > 0 && autoUpdate)
            needsUpdate = true;
        break;
    case 'E':
        // Cycles 1 → 2 → 3 → 1 (3 % 3 + 1 == 1).
        displayMode = displayMode % 3 + 1;
        break;
    case 'Q':
        // Turning strokes on requests an update, because they were not kept current while off.
        if (!autoUpdate)
            needsUpdate = true;
        autoUpdate = !autoUpdate;
        break;
    case 'W':
        flagNoise = !flagNoise;
        break;
    case 'S':
        save_scene();
        // S and unhandled keys return without the redraw.
        return;
    default:
        return;
    }
    core.viewer.redraw();
}

void StateSalad::load(const std::string& path, const std::string& ext) {
    Core& core = Core::instance();
    SaladScene& salad = core.salad;
    if (ext == "piece" || ext == "obj") {
        Piece piece;
        const bool read = ext == "piece" ? load_piece(path, piece, &core.viewer)
                                         : import_mesh_as_piece(path, piece, &core.viewer);
        if (read) {
            salad.add_piece(std::move(piece));
            // The new piece, now last, becomes the selection. A failed read adds nothing and keeps
            // the selection.
            selected = static_cast<int>(salad.pieces.size()) - 1;
        }
    } else if (ext == "scene") {
        salad.load(path, &core.viewer);
        // A scene replaces the pieces. An empty scene leaves selected unchanged, and drag_piece's
        // range check covers that.
        if (!salad.pieces.empty())
            selected = 0;
    }
    // Redraws even for an extension that loads nothing.
    core.viewer.redraw();
}
