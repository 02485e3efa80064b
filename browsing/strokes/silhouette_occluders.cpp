#include <GL/glew.h>

#include "browsing/strokes/silhouette_occluders.h"

#include "browsing/scene.h"

namespace {

// One batch of every face for which keep(face) holds, each by the points of
// the to-vertices of its halfedge loop from the face's halfedge.
// placement, when given, multiplies the modelview matrix first.
template <class MeshT, class Keep>
void draw_faces(const MeshT& mesh, Keep keep, const Placement* placement = nullptr) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (placement) {
        const Tamb::Vec3d& t = placement->translation;
        glTranslated(t[0], t[1], t[2]);
        glScaled(placement->scale, placement->scale, placement->scale);
        glMultMatrixd(placement->glRotation.data());
    }
    // Begun at the first kept face: no empty glBegin/glEnd pair, after which
    // llvmpipe drops the next line strip.
    bool begun = false;
    for (const auto fh : mesh.faces()) {
        if (!keep(fh)) continue;
        if (!begun) {
            glBegin(GL_TRIANGLES);
            begun = true;
        }
        const auto first = mesh.halfedge_handle(fh);
        auto heh = first;
        do {
            glVertex3dv(mesh.point(mesh.to_vertex_handle(heh)).data());
            heh = mesh.next_halfedge_handle(heh);
        } while (heh != first);
    }
    if (begun)
        glEnd();
    glPopMatrix();
}

} // namespace

void draw_surface_occluders(const Mesh0& mesh) {
    draw_faces(mesh, [](Mesh0::FaceHandle) { return true; });
}

void draw_surface_occluders(const Mesh3& mesh) {
    draw_faces(mesh, [](Mesh3::FaceHandle) { return true; });
}

void draw_cut_face_occluders(const Mesh2& cutFace) {
    draw_faces(cutFace, [&](Mesh2::FaceHandle fh) { return cutFace.data(fh).region != -1; });
}

void draw_placed_mesh_occluders(const Placement& placement, const Mesh3& mesh) {
    draw_faces(mesh, [](Mesh3::FaceHandle) { return true; }, &placement);
}

void draw_piece_occluders(const Placement& placement, const Mesh2& cutFace) {
    draw_faces(cutFace, [&](Mesh2::FaceHandle fh) { return cutFace.data(fh).region != -1; }, &placement);
}

void Scene::draw_occluders() const {
    for (const Surface& surface : surfaces) {
        if (uses_clipped(surface))
            draw_surface_occluders(surface.clipped);
        else
            draw_surface_occluders(surface.mesh);
    }
    draw_cut_face_occluders(cutFace);
}
