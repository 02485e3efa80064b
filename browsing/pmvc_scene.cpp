#include <GL/glew.h>

#include "browsing/pmvc_scene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "browsing/scene.h"

namespace {

void emit(const Mesh0& mesh, Mesh0::VertexHandle v, bool front) {
    const Tamb::Vec3d& c = front ? mesh.data(v).frontColor : mesh.data(v).backColor;
    glColor3d(c[0], c[1], c[2]);
    const MeshPoint& p = mesh.point(v);
    glVertex3d(p[0], p[1], p[2]);
}

} // namespace

void PmvcScene::build(const Scene& scene) {
    if (displayList == 0)
        displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    double shortest = std::numeric_limits<double>::max();
    for (const Surface& surface : scene.surfaces) {
        const Mesh0& mesh = surface.mesh;
        for (const auto f : mesh.faces()) {
            const auto h = mesh.halfedge_handle(f);
            // Own winding with the front colours, reversed with the back colours:
            // back-face culling then shows each side only its own colour.
            emit(mesh, mesh.to_vertex_handle(h), true);
            emit(mesh, mesh.to_vertex_handle(mesh.next_halfedge_handle(h)), true);
            emit(mesh, mesh.to_vertex_handle(mesh.next_halfedge_handle(mesh.next_halfedge_handle(h))), true);
            emit(mesh, mesh.to_vertex_handle(h), false);
            emit(mesh, mesh.to_vertex_handle(mesh.prev_halfedge_handle(h)), false);
            emit(mesh, mesh.to_vertex_handle(mesh.prev_halfedge_handle(mesh.prev_halfedge_handle(h))), false);
        }
        for (const auto e : mesh.edges()) {
            const double length = mesh.calc_edge_length(e);
            // Duplicate points make zero-length edges; they say nothing of the
            // scene's scale.
            if (length > 0.0)
                shortest = std::min(shortest, length);
        }
    }
    glEnd();
    glEndList();
    dirty = false;

    const double diagonal = scene.box.diagonal();
    if (shortest == std::numeric_limits<double>::max() || !std::isfinite(diagonal) || !(diagonal > 0.0)) {
        zNear = ZNearFloor;
        zFar = 1.0;
        return;
    }
    zFar = diagonal;
    zNear = std::max(0.01 * shortest, ZNearFloor * zFar);
}
