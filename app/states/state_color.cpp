/*
 * Step 5 colour painting. A left-button stroke picks vertices of the current mesh. Paint fixes a
 * colour on the sides the stroke reaches, and Erase frees those sides; the vertex's twin gets the
 * same change, and release spreads the fixed colours with diffuse_colors. Colour pickup shows a
 * dropped RGB image and copies the pixel under the cursor into paintColor. Each paint records its
 * vertices and the revision span in damage, so draw can patch just those vertices' buffers and
 * redraw only their window box of the kept model picture. Keys switch the mode and mesh, choose a
 * colour, toggle two-sided and hole, swap the sides and save.
 */
#include "app/states/state_color.h"

// GLEW first: it must precede every other GL header.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "app/core.h"
#include "app/dialogs.h"
#include "app/drawing/faces_with_edges.h"
#include "app/drawing/marker_spheres.h"
#include "app/drawing/mesh_display.h"
#include "app/drawing/model_image.h"
#include "app/states/mesh_numbering.h"
#include "app/states/step_file_commands.h"
#include "app/states/vertex_pick.h"
#include "modeling/decoded_image.h"
#include "util/viewer_window.h"

namespace {

// pickupPixels goes to the texture upload through data() as GL_RGB bytes, so each element must be
// exactly three bytes with no padding.
static_assert(sizeof(std::array<unsigned char, 3>) == 3, "pickup pixels must be tightly packed");

// Side in pixels of the paint-colour square drawn at the bottom-left corner in pickup mode.
constexpr double SwatchSize = 100.0;

Mesh0* painted_mesh(unsigned k) { return current_mesh(Core::instance().modeler, k); }

// Zero when the viewer has no window, which gives an empty pixel projection.
int client_width() {
    const Tamb::GLViewer& viewer = Core::instance().viewer;
    return viewer.wnd ? viewer.wnd->clientWidth() : 0;
}
int client_height() {
    const Tamb::GLViewer& viewer = Core::instance().viewer;
    return viewer.wnd ? viewer.wnd->clientHeight() : 0;
}

// The vertex normal, or none when the mesh carries no vertex normals.
std::optional<Tamb::Vec3d> vertex_normal(const Mesh0& mesh, Mesh0::VertexHandle v) {
    if (!mesh.has_vertex_normals())
        return std::nullopt;
    return toVec3d(mesh.normal(v));
}

// Which sides of vertex v a stroke changes, seen along the ray direction.
struct Sides {
    bool front = false;
    bool back = false;
};

// A one-sided mesh or a boundary vertex changes both sides. Otherwise a normal pointing against
// the ray picks the front: normal (0,0,1) and direction (0,0,-1) give dot -1, so front only. A
// mesh without normals gets back only.
Sides sides_under(const Mesh0& mesh, Mesh0::VertexHandle v, const Tamb::Vec3d& direction) {
    if (!mesh.isTwoSided || mesh.data(v).boundary)
        return {true, true};
    const std::optional<Tamb::Vec3d> n = vertex_normal(mesh, v);
    // Facing the viewer means the front; anything else (NaN too) the back.
    const bool facing = n && Tamb::dot(*n, direction) < 0.0;
    return {facing, !facing};
}

void change_sides(Mesh0::VertexData& d, Sides sides, int mode, const Tamb::Vec3d& color) {
    // Paint sets and fixes the colour. Every other mode (Erase) only frees the side and keeps its
    // last colour.
    if (mode == StateColor::Paint) {
        if (sides.front) {
            d.frontColor = color;
            d.frontFixed = true;
        }
        if (sides.back) {
            d.backColor = color;
            d.backFixed = true;
        }
    } else {
        if (sides.front)
            d.frontFixed = false;
        if (sides.back)
            d.backFixed = false;
    }
}

// The window box of everything a change of these vertices' colours and
// constraints can touch: their faces (both sides, edges included) and their
// marker spheres (within twice the marker radius of the point), widened for
// smoothed lines. False when part of it lies behind the eye.
bool painted_bounds(const Mesh0& mesh, const std::vector<int>& vertices, const ScreenProjection& view,
                    PixelRect& rect) {
    // Margin widens the box in pixels. reach puts the eight corners of a cube of half-side twice
    // the marker radius around each point, so the whole sphere lies inside. Indices outside the
    // mesh are skipped.
    constexpr int Margin = 3;
    const double reach = 2.0 * MarkerSpheres::MarkerRadius;
    std::vector<Tamb::Vec3d> points;
    for (const int i : vertices) {
        if (i < 0 || i >= static_cast<int>(mesh.n_vertices()))
            continue;
        const Mesh0::VertexHandle v(i);
        const Tamb::Vec3d p = toVec3d(mesh.point(v));
        for (int c = 0; c < 8; ++c)
            points.push_back(p + Tamb::Vec3d{(c & 1) ? reach : -reach, (c & 2) ? reach : -reach,
                                             (c & 4) ? reach : -reach});
        for (const auto f : mesh.vf_range(v))
            for (const auto u : mesh.fv_range(f))
                points.push_back(toVec3d(mesh.point(u)));
    }
    return project_bounds(view, points, Margin, rect);
}

// Clamps, then truncates: 1.0 gives 255 and 0.5 gives 127.
unsigned char to_byte(double c) { return static_cast<unsigned char>(std::clamp(c, 0.0, 1.0) * 255.0); }

// Projection and modelview of the client area in pixels, origin bottom left.
void push_pixel_matrices() {
    // Matches the flipped cursor: with a client height of 600, a mouse y of 10 is drawn at y 590.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, client_width(), 0.0, client_height(), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void pop_pixel_matrices() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

} // namespace

StateColor& StateColor::instance() {
    static StateColor state;
    return state;
}

std::string StateColor::message() {
    const char* name = mode == Paint ? "Paint" : mode == Erase ? "Erase" : "Color pickup";
    return std::string("Step 5: Paint colors\nMode: ") + name;
}

// The average operators of every layer's surface, and of its grain surface when there is one, are
// built on each entry. The mode and the mesh index are reset; paintColor and the pickup image are
// kept.
void StateColor::enter() {
    Core& core = Core::instance();
    for (Layer& layer : core.modeler.layers) {
        layer.surface.build_average_operator();
        if (layer.hasGrain)
            layer.grain.surface.build_average_operator();
    }
    mode = Paint;
    currentMesh = 0;
    core.viewer.makeCurrent();
    restore_gl_settings();
}

void StateColor::restore_gl_settings() {
    glLineWidth(1.0f);
    // The cursor dot in Paint mode is a 15-pixel point.
    glPointSize(15.0f);
}

void StateColor::OnLButtonDown(unsigned flags, const Point& point) {
    // A press paints or picks at once, as if the mouse had moved.
    OnMouseMove(flags, point);
}

void StateColor::OnMouseMove(unsigned /*flags*/, const Point& point) {
    Core& core = Core::instance();
    // The y axis is flipped to the bottom-left origin used by the pixel matrices and by the pickup
    // rows.
    cursor = {static_cast<double>(point.x), static_cast<double>(client_height() - point.y)};
    if (core.lButtonDown) {
        if (mode == Paint || mode == Erase) {
            Mesh0* mesh = painted_mesh(currentMesh);
            Tamb::Vec3d direction;
            const int v = mesh ? pick_vertex(*mesh, point.x, point.y, &direction) : -1;
            // With no vertex under the cursor the event ends here, before the viewer sees the
            // move.
            if (v < 0)
                return;
            painted = true;
            const Mesh0::VertexHandle vh(v);
            const Sides sides = sides_under(*mesh, vh, direction);
            // The revision before this edit lets note_damage join it to the previous paint of the
            // same stroke.
            const std::uint64_t before = mesh->displayRevision.value();
            change_sides(mesh->edit(vh), sides, mode, paintColor);
            // The twin gets the same sides, but only when its index names a vertex of the mesh.
            const int twin = mesh->data(vh).twin;
            const bool hasTwin = twin >= 0 && twin < static_cast<int>(mesh->n_vertices());
            if (hasTwin)
                change_sides(mesh->edit(Mesh0::VertexHandle(twin)), sides, mode, paintColor);
            note_damage(*mesh, before, v, hasTwin ? twin : -1);
            core.viewer.redraw();
        } else {
            if (pickupPixels.empty())
                return;
            // The pixel is row j times the width plus i, counted from the bottom row. With width
            // 640 and cursor (10.5, 2.2), i is 10, j is 2 and the index is 1290.
            const auto i = static_cast<long long>(std::floor(cursor[0]));
            const auto j = static_cast<long long>(std::floor(cursor[1]));
            if (i < 0 || j < 0 || i >= pickupImage.width || j >= pickupImage.height)
                return;
            const std::size_t index = static_cast<std::size_t>(j) * static_cast<std::size_t>(pickupImage.width) +
                                      static_cast<std::size_t>(i);
            if (index >= pickupPixels.size())
                return;
            const auto& rgb = pickupPixels[index];
            // Bytes are scaled to the 0 to 1 colour range.
            paintColor = Tamb::Vec3d(rgb[0], rgb[1], rgb[2]) * (1.0 / 255.0);
            core.viewer.redraw();
        }
    } else if (mode == Paint) {
        // The cursor point follows the mouse.
        core.viewer.redraw();
    }
    // Every move reaches the viewer, so right-button camera drags keep working in every mode.
    core.viewer.mouseMove(point.x, point.y);
}

// Damage accumulates while nothing else changes the surface between paints.
void StateColor::note_damage(const Mesh0& mesh, std::uint64_t before, int v, int twin) {
    // When another mesh was painted, or the revision moved since the last note, a new record
    // starts at before. Otherwise the vertices append and the span from..to grows.
    if (damage.mesh != &mesh || damage.to != before)
        damage = {&mesh, before, before, {}};
    damage.vertices.push_back(v);
    if (twin >= 0)
        damage.vertices.push_back(twin);
    damage.to = mesh.displayRevision.value();
}

void StateColor::OnLButtonUp(unsigned /*flags*/, const Point& /*point*/) {
    // Only a stroke that changed a vertex solves; the colours spread once per release, not once
    // per move.
    if (!painted)
        return;
    painted = false;
    if (Mesh0* mesh = painted_mesh(currentMesh))
        mesh->diffuse_colors();
    Core::instance().viewer.redraw();
}

void StateColor::OnRButtonDown(unsigned flags, const Point& point) {
    begin_camera_drag(flags, point);
}

void StateColor::OnRButtonUp(unsigned /*flags*/, const Point& /*point*/) {
    end_camera_drag();
}

void StateColor::OnKeyDown(unsigned nChar, unsigned /*nRepCnt*/, unsigned /*nFlags*/) {
    Core& core = Core::instance();
    Mesh0* mesh = painted_mesh(currentMesh);
    switch (nChar) {
    case 'Q':
    case 'W':
    case 'E':
        mode = nChar == 'Q' ? Paint : nChar == 'W' ? Erase : ColorPickup;
        core.viewer.redraw();
        break;
    case VK_SPACE:
        currentMesh = next_mesh(core.modeler, currentMesh);
        core.viewer.redraw();
        break;
    case 'R': {
        if (!core.dialogs)
            break;
        const std::optional<Rgb8> chosen =
            core.dialogs->choose_color({to_byte(paintColor[0]), to_byte(paintColor[1]), to_byte(paintColor[2])});
        if (!chosen)
            break;
        paintColor = Tamb::Vec3d(chosen->r, chosen->g, chosen->b) * (1.0 / 255.0);
        core.viewer.redraw();
        break;
    }
    case 'T':
        toggle_two_sided();
        break;
    case 'S':
        save_step_file(5);
        break;
    case 'H':
        if (!mesh)
            break;
        mesh->set_hole(!mesh->isHole);
        std::cout << "isHole: " << (mesh->isHole ? "yes" : "no") << std::endl;
        break;
    case 'F':
        if (!mesh || !mesh->isTwoSided)
            break;
        // Swaps both colours and both fixed flags of every vertex. A one-sided mesh is left alone.
        for (const auto v : mesh->vertices()) {
            auto& d = mesh->edit(v);
            std::swap(d.frontColor, d.backColor);
            std::swap(d.frontFixed, d.backFixed);
        }
        core.viewer.redraw();
        break;
    default:
        break;
    }
}

// No redraw and no solve: the colours stay as they are until the next release.
void StateColor::toggle_two_sided() {
    Core& core = Core::instance();
    Mesh0* mesh = painted_mesh(currentMesh);
    if (!mesh)
        return;
    if (mesh->isTwoSided) {
        // Leaving two-sided mode asks first. The back sides then copy the front ones, so the
        // single side shows the front colours.
        if (!core.dialogs || !core.dialogs->ok_cancel("Discard all two-sided colors?"))
            return;
        for (const auto v : mesh->vertices()) {
            auto& d = mesh->edit(v);
            d.backColor = d.frontColor;
            d.backFixed = d.frontFixed;
        }
        mesh->set_two_sided(false);
    } else {
        mesh->set_two_sided(true);
    }
    // The markers follow isTwoSided; the picture changes at the next redraw.
    std::cout << "isTwoSided: " << (mesh->isTwoSided ? "yes" : "no") << std::endl;
}

void StateColor::load(const std::string& path, const std::string& ext) {
    if (ext == "step5") {
        if (load_step_file(5, path))
            Core::instance().viewer.redraw();
        return;
    }
    // Other extensions are ignored in this mode.
    if (ext == "jpg" || ext == "png" || ext == "bmp")
        load_pickup_image(path);
}

void StateColor::load_pickup_image(const std::string& path) {
    DecodedImage image;
    if (!decodeImage(path, image)) {
        std::cout << "Couldn't load image file: " << path << std::endl;
        return;
    }
    // The pixels are read as byte triples, so any other channel count is refused before anything
    // changes.
    if (image.channels != 3) {
        std::cout << "Only RGB images are acceptable.\n" << std::flush;
        return;
    }
    // decodeImage already stores the picture's bottom row first.
    const std::size_t count = image.width * image.height;
    pickupPixels.assign(count, {});
    for (std::size_t k = 0; k < count; ++k)
        pickupPixels[k] = {image.pixels[3 * k], image.pixels[3 * k + 1], image.pixels[3 * k + 2]};

    Core& core = Core::instance();
    core.viewer.makeCurrent();
    // The texture is created on the first load and refilled on later ones.
    if (pickupImage.id == 0)
        pickupImage.init(GL_TEXTURE_2D, GL_REPEAT, GL_LINEAR);
    // Rows of 3 * width bytes are not padded to 4.
    GLint alignment = 4;
    // The old unpack alignment is read and put back afterwards, so later uploads see it unchanged.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    pickupImage.allocate(GL_RGB, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), GL_RGB,
                         GL_UNSIGNED_BYTE, pickupPixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    core.viewer.redraw();
}

void StateColor::draw() {
    // The pickup branch pops the attributes itself before returning.
    glPushAttrib(GL_ENABLE_BIT);
    if (mode == ColorPickup) {
        draw_pickup();
        glPopAttrib();
        return;
    }
    // Most frames only move the cursor: the surface is copied from the kept
    // picture unless it, its constraints or the view changed. A paint stroke
    // rewrites the painted vertices' records and redraws only around them.
    Core& core = Core::instance();
    const Tamb::Matrix4& view = core.viewer.modelView();
    const Mesh0* mesh = painted_mesh(currentMesh);
    // A picture is identified by a revision and the current mesh index, so switching meshes also
    // gives a new key.
    const auto keyOf = [this](std::uint64_t revision) {
        return std::vector<double>{static_cast<double>(revision), static_cast<double>(currentMesh)};
    };
    const std::vector<double> key = keyOf(mesh ? mesh->displayRevision.value() : 0);
    std::optional<ModelRepair> repair;
    // Damage is used only when it belongs to this mesh and ends at its current revision. Then the
    // buffers are patched from damage.from, and the picture kept for that revision is repaired
    // only inside the painted vertices' box. Without a box (part of it behind the eye) no repair
    // is passed.
    if (mesh && damage.mesh == mesh && damage.to == mesh->displayRevision.value() && !damage.vertices.empty()) {
        core.meshBuffers.patch_vertices(*mesh, damage.from, damage.vertices);
        PixelRect rect;
        if (painted_bounds(*mesh, damage.vertices, screen_projection(view), rect))
            repair = ModelRepair{keyOf(damage.from), rect};
    }
    // Clearing and moving from to to lets the next paint of the stroke start where this frame
    // ended.
    damage.vertices.clear();
    damage.from = damage.to;
    core.modelImage.draw(
        view, key,
        [&buffers = core.meshBuffers, &view, mesh](const PixelRect* only) {
            if (!mesh)
                return;
            glPushAttrib(GL_ENABLE_BIT);
            glEnable(GL_LIGHTING);
            // The lit faces, then their edges unlit in black, in one pass.
            draw_mesh_colored_with_edges(view, buffers, *mesh, 1.0, {0.0, 0.0, 0.0}, only);
            glColor3d(0.0, 0.0, 0.0);
            draw_constraint_markers(view, buffers, *mesh, only);
            glPopAttrib();
        },
        repair ? &*repair : nullptr);
    glDisable(GL_LIGHTING);
    if (mode == Paint) {
        // The cursor dot goes over the surface in window pixels, so depth testing is off for it.
        glDisable(GL_DEPTH_TEST);
        push_pixel_matrices();
        glColor3d(paintColor[0], paintColor[1], paintColor[2]);
        glBegin(GL_POINTS);
        glVertex2d(cursor[0], cursor[1]);
        glEnd();
        pop_pixel_matrices();
        glEnable(GL_DEPTH_TEST);
    }
    glPopAttrib();
}

// The image at one texel per pixel in the bottom-left corner, and the paint
// colour's swatch over its corner.
void StateColor::draw_pickup() {
    glDisable(GL_DEPTH_TEST);
    push_pixel_matrices();
    // The viewport covers the whole client area so pixel coordinates map one to one.
    glViewport(0, 0, client_width(), client_height());
    glDisable(GL_LIGHTING);
    if (pickupImage.id != 0) {
        const double w = pickupImage.width;
        const double h = pickupImage.height;
        glEnable(GL_TEXTURE_2D);
        pickupImage.bind();
        // Texture coordinates 0 to 1 over a quad of width by height pixels give one texel per
        // pixel.
        glBegin(GL_QUADS);
        glTexCoord2d(0.0, 0.0);
        glVertex2d(0.0, 0.0);
        glTexCoord2d(1.0, 0.0);
        glVertex2d(w, 0.0);
        glTexCoord2d(1.0, 1.0);
        glVertex2d(w, h);
        glTexCoord2d(0.0, 1.0);
        glVertex2d(0.0, h);
        glEnd();
        pickupImage.unbind();
        glDisable(GL_TEXTURE_2D);
    }
    // The swatch is drawn after the image and so covers its bottom-left corner.
    glColor3d(paintColor[0], paintColor[1], paintColor[2]);
    glBegin(GL_QUADS);
    glVertex2d(0.0, 0.0);
    glVertex2d(SwatchSize, 0.0);
    glVertex2d(SwatchSize, SwatchSize);
    glVertex2d(0.0, SwatchSize);
    glEnd();
    pop_pixel_matrices();
    glEnable(GL_DEPTH_TEST);
}
