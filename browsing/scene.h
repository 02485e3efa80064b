#pragma once
// The browsing scene: the coloured surfaces of the result (Step 7's variations
// or a loaded mesh list), the meshes of the current cut face and the box of the
// whole solid. Browsing mode prepares it on entry (split blurred surfaces,
// measure the box, find the outermost surface, choose what each surface shows);
// the cut machinery then works on the prepared scene.
//
// One Scene exists, a member of Core. Nothing here but draw_occluders makes an
// OpenGL call, so it may outlive the context. The interior-colour input built
// from the surfaces lives with the cut machinery (CutContext), not here.

#include <vector>

#include "browsing/mesh1.h"
#include "browsing/mesh2.h"
#include "browsing/salad/noise_volume.h"
#include "browsing/strokes/silhouette_renderer.h"
#include "browsing/surface.h"
#include "modeling/bounding_box.h"
#include "util/polyline.h"
#include "util/vector.h"

struct Piece;

class Scene {
  public:
    // In synthesis or file order.
    std::vector<Surface> surfaces;
    // The displayed cut face.
    Mesh2 cutFace;
    // The cut face's triangulation in cut coordinates.
    Mesh1 cutMesh;
    // Of all surfaces, set by prepare; empty until then.
    BoundingBox box;
    // A cut was made since Browsing mode was entered.
    bool cutDone = false;
    // Sampled by the noise shader while drawing; replaced by ".noise" files.
    // Empty until the OpenGL start-up names it and sets the default; pieces
    // made from the scene share its texture names.
    NoiseVolume noise;
    // The brush strokes of Browsing mode; its featureLines receive the cut
    // outlines. GL objects from the OpenGL start-up to its shut-down.
    SilhouetteRendererT<Scene> renderer;

    // Browsing mode's preparation, in this order: split_blurred_surfaces; then
    // every mesh's boundary data and box are recomputed and box becomes their
    // union; the last surface that raised box.max by 2^-52 or more in some
    // component is marked isOutermost (none when no surface raised it); every
    // surface shows MESH3 when outermost or a hole, NONE otherwise, and is
    // visible unless it is a hole. The interior-colour input is neither built
    // nor dropped here: CutContext::prepare wraps this call for that.
    void prepare();

    // Replaces every surface with hasBlur by two one-sided shells in its
    // place: A (points p + blur * n, both colours the old front colour) and
    // then B (p - blur * n, both colours the old back colour), both without
    // blur; n is the old vertex normal (a missing or non-finite normal counts
    // as no offset). Other surfaces are kept as new Surface records (show
    // NONE, invisible, clipped empty). Done in place: B is the one copy of
    // a blurred mesh, A the mesh itself changed where it lies; surfaces after a blurred one
    // are relocated one at a time (a Mesh0 cannot be moved without copying
    // its connectivity). Whoever fills surfaces reserves one record more per
    // blurred mesh; without that room every mesh is relocated once first.
    void split_blurred_surfaces();

    // Whether the silhouettes and occluders of surface come from its clipped
    // mesh: once a cut is done, unless it shows MESH0 or MESH0_OPPOSITE.
    bool uses_clipped(const Surface& surface) const;

    // Appends the silhouette lines of every surface in order (hidden and
    // invisible ones included) to lines, on the mesh uses_clipped chooses;
    // eye is the camera's eye at the time of the call. Overwrites the
    // surfaces' silhouette fields (browsing/strokes/silhouette_lines.h).
    void extract_silhouettes(const Tamb::Vec3d& eye, std::vector<Tamb::Polyline3d>& lines);

    // The occluders of the silhouette visibility pass: each surface's mesh as
    // chosen by uses_clipped, then the cut face without its region -1 faces.
    // Geometry only; needs the view's context current. Defined with the other
    // occluder drawing in browsing/strokes/silhouette_occluders.cpp, the one OpenGL
    // call of the scene itself.
    void draw_occluders() const;

    // The piece of the current cut (defined in browsing/salad/piece.cpp): the cut
    // face's vertices all, in index order with their whole records, and its
    // faces whose region is not -1 and whose surface is visible (same vertex
    // indices, face order); per surface in order by show: NONE nothing, MESH3
    // a copy of clipped, MESH3_OPPOSITE that copy with the two colours
    // exchanged, MESH0 / MESH0_OPPOSITE the points and faces of mesh with
    // front / back colour (back / front) and no normals; the renderer's
    // featureLines as outlines; noise copied (names shared); default placement.
    Piece make_piece() const;
};
