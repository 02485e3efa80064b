#include "app/states/state_blur.h"

// GLEW first: it must precede every other GL header.
#include <GL/glew.h>

#include <GL/freeglut.h>

#include <cmath>
#include <functional>

#include "app/core.h"
#include "app/drawing/mesh_display.h"
#include "app/drawing/relative_drawing.h"
#include "app/gl_startup.h"
#include "app/states/mesh_numbering.h"
#include "app/states/step_file_commands.h"
#include "app/states/vertex_pick.h"
#include "modeling/bounding_box.h"
#include "util/viewer_window.h"

namespace {

// Fractions of the mesh's size d.
constexpr double NewConstraintBlur = 0.005;
constexpr double DragBlurPerWidth = 0.1;
constexpr double LeastBlur = 0.001;

constexpr double MarkerRadius = 0.025;
constexpr int MarkerSlices = 12;
constexpr int MarkerStacks = 12;

Mesh0* edited_mesh(unsigned k) {
    return current_mesh(Core::instance().modeler, k);
}

// d: the diagonal of the box of the mesh's points as they are now. The stored
// box can be stale (Step 4's Offset and Scale move a grain template's points
// without updating it).
double mesh_size(const Mesh0& mesh) {
    BoundingBox box;
    for (const auto v : mesh.vertices())
        box.grow(toVec3d(mesh.point(v)));
    return box.diagonal();
}

// Every layer surface, and the grain template of every layer that has one.
void for_each_edited_mesh(const std::function<void(Mesh0&)>& visit) {
    for (Layer& layer : Core::instance().modeler.layers) {
        visit(layer.surface);
        if (layer.hasGrain)
            visit(layer.grain.surface);
    }
}

void draw_marker(const Mesh0& mesh, Mesh0::VertexHandle v, bool dragged) {
    const Tamb::Vec3d p = toVec3d(mesh.point(v));
    if (dragged)
        glColor3d(1.0, 0.0, 0.0);
    else
        glColor3d(0.0, 1.0, 0.0);
    // Moved to the vertex in double: a small sphere keeps its place and shape
    // far from the origin.
    const RelativeModelView at(Core::instance().viewer.modelView(), p);
    ensure_glut();
    glutSolidSphere(MarkerRadius, MarkerSlices, MarkerStacks);
}

} // namespace

StateBlur& StateBlur::instance() {
    static StateBlur state;
    return state;
}

std::string StateBlur::message() {
    return "Step 6: Paint blur values";
}

void StateBlur::enter() {
    for_each_edited_mesh([](Mesh0& mesh) {
        for (const auto v : mesh.vertices())
            mesh.edit(v).frontFixed = false;
        mesh.hasBlur = false;
    });
    currentMesh = 0;
    picked = -1;
    Core& core = Core::instance();
    core.viewer.makeCurrent();
    glLineWidth(1.0f);
}

void StateBlur::leave() {
    picked = -1;
    for_each_edited_mesh([](Mesh0& mesh) {
        if (!mesh.hasBlur)
            return;
        const double least = LeastBlur * mesh_size(mesh);
        // Written so that a NaN blur is raised too.
        for (const auto v : mesh.vertices())
            if (!(mesh.data(v).blur >= least))
                mesh.edit(v).blur = least;
    });
}

void StateBlur::OnLButtonDblClk(unsigned /*flags*/, Point point) {
    Mesh0* mesh = edited_mesh(currentMesh);
    if (!mesh)
        return;
    const int v = pick_vertex(*mesh, point.x, point.y);
    if (v < 0)
        return;
    auto& d = mesh->edit(Mesh0::VertexHandle(v));
    d.frontFixed = !d.frontFixed;
    if (d.frontFixed)
        d.blur = NewConstraintBlur * mesh_size(*mesh);
    mesh->diffuse_blur();
}

void StateBlur::OnLButtonDown(unsigned /*flags*/, const Point& point) {
    Mesh0* mesh = edited_mesh(currentMesh);
    if (!mesh)
        return;
    const int v = pick_vertex(*mesh, point.x, point.y);
    if (v < 0 || !mesh->data(Mesh0::VertexHandle(v)).frontFixed)
        return;
    picked = v;
    lastX = point.x;
    lastY = point.y;
    Core::instance().viewer.redraw();
}

void StateBlur::OnMouseMove(unsigned /*flags*/, const Point& point) {
    Core& core = Core::instance();
    Mesh0* mesh = edited_mesh(currentMesh);
    if (picked >= 0 && mesh && picked < static_cast<int>(mesh->n_vertices())) {
        const double d = mesh_size(*mesh);
        const int width = core.viewer.wnd ? core.viewer.wnd->clientWidth() : 0;
        auto& data = mesh->edit(Mesh0::VertexHandle(picked));
        if (width > 0)
            data.blur += (point.x - lastX) * DragBlurPerWidth * d / width;
        if (!(data.blur >= LeastBlur * d))
            data.blur = LeastBlur * d;
        // The constraint set is that of the press: the solve reuses its factors.
        mesh->diffuse_blur();
        lastX = point.x;
        lastY = point.y;
        core.viewer.redraw();
    }
    core.viewer.mouseMove(point.x, point.y);
}

void StateBlur::OnLButtonUp(unsigned /*flags*/, const Point& /*point*/) {
    picked = -1;
    Core::instance().viewer.redraw();
}

void StateBlur::OnRButtonDown(unsigned flags, const Point& point) {
    begin_camera_drag(flags, point);
}

void StateBlur::OnRButtonUp(unsigned /*flags*/, const Point& /*point*/) {
    end_camera_drag();
}

void StateBlur::OnKeyDown(unsigned nChar, unsigned /*nRepCnt*/, unsigned /*nFlags*/) {
    if (nChar == VK_SPACE) {
        // A drag in progress belongs to the mesh being left.
        picked = -1;
        Core& core = Core::instance();
        currentMesh = next_mesh(core.modeler, currentMesh);
        core.viewer.redraw();
    } else if (nChar == 'S') {
        save_step_file(6);
    }
}

void StateBlur::load(const std::string& path, const std::string& ext) {
    if (ext != "step6")
        return;
    // The loaded flags replace the constraint being dragged.
    picked = -1;
    load_step_file(6, path);
}

void StateBlur::draw() {
    const Mesh0* mesh = edited_mesh(currentMesh);
    glEnable(GL_LIGHTING);
    if (!mesh)
        return;
    Core& core = Core::instance();
    const Tamb::Matrix4& view = core.viewer.modelView();
    if (!mesh->hasBlur) {
        draw_mesh_colored(view, core.meshBuffers, *mesh, 1.0);
        glColor3d(0.0, 0.0, 0.0);
        draw_mesh_edges(view, core.meshBuffers, *mesh);
        return;
    }
    for (const auto v : mesh->vertices())
        if (mesh->data(v).frontFixed)
            draw_marker(*mesh, v, v.idx() == picked);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    for (const int kind : {2, 0, 1})
        draw_blur_shell(view, *mesh, kind, true);
    glCullFace(GL_BACK);
    for (const int kind : {2, 0, 1})
        draw_blur_shell(view, *mesh, kind, false);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
}
