/*
 * Runs the cut stages over a scene in a fixed order: an optional freeform stroke rebuild, the
 * distance pass, the cut face, normals on the displayed cut face, clipping of each surface and,
 * for a wedge, the crease. The viewer overload only turns the viewer into a ViewProjection and
 * forwards to the other.
 */
#include "browsing/cut/cut_driver.h"

#include <iostream>

#include "browsing/cut/cut_context.h"
#include "browsing/cut/cut_distances.h"
#include "browsing/cut/cut_face.h"
#include "browsing/scene.h"
#include "browsing/cut/surface_clipping.h"
#include "browsing/cut/wedge_crease.h"
#include "util/view_projection.h"

bool update_cut(CutContext& cut, Scene& scene, const Tamb::GLViewer& viewer) {
    return update_cut(cut, scene, Tamb::ViewProjection::of(viewer));
}

bool update_cut(CutContext& cut, Scene& scene, const Tamb::ViewProjection& projection) {
    CutParam& param = cut.param;
    // Only freeform mode uses the projection. A refused stroke returns here, before distances, the
    // cut face or the renderer are touched.
    if (param.mode == 0 && !param.build_freeform(projection))
        return false;

    compute_cut_distances(scene, cut);
    scene.cutFace.clear();
    if (!build_cut_face(param, scene, cut)) {
        // A failed triangulation has printed its own line.
        if (scene.cutMesh.n_vertices() == 0)
            std::cout << "The cut crosses no surface: the cut face is empty." << std::endl;
        else if (!cut.tri.outPoints.empty())
            std::cout << "no face: the cut face is empty." << std::endl;
    }
    Mesh2& cutFace = scene.cutFace;
    // The normal properties are requested only when missing, but they are recomputed on every cut
    // because cutFace was cleared and rebuilt above.
    if (!cutFace.has_face_normals())
        cutFace.request_face_normals();
    if (!cutFace.has_vertex_normals())
        cutFace.request_vertex_normals();
    cutFace.update_face_normals();
    cutFace.update_vertex_normals();

    // The renderer is emptied before clipping, since clipping hands it this cut's outlines.
    scene.renderer.clear();
    for (Surface& surface : scene.surfaces)
        clip_surface(surface.clipped, surface, scene);
    scene.cutDone = true;
    // The crease comes last because it follows the clipping of every surface.
    if (param.mode == 4)
        extract_wedge_crease(scene);
    return true;
}
