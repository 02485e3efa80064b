#pragma once
// The one operation that cuts the scene with the current cut parameters:
// signed distances, the coloured cut face, every surface clipped to the kept
// side into its clipped mesh, and the cut outlines (then, for a wedge, the
// crease where its two half-planes meet) handed to the scene's renderer as
// feature lines, in that order.
//
// Needs a prepared Scene (Scene::prepare, then its interior-colour input
// built). The cut-face colours come from Pmvc, on the graphics card or by
// ray casting on the CPU: it makes the view it was initialised with current
// itself; without one the caller keeps a context current. Everything else is
// plain computation.

class Scene;
struct CutContext;

namespace Tamb {
class GLViewer;
class ViewProjection;
} // namespace Tamb

// Performs the whole cut and returns true; cutDone is then true. In freeform
// mode the stroke is first rebuilt under projection (CutParam::build_freeform):
// when it is refused (it prints why) nothing else happens, the previous cut
// results and cutDone stay, and the result is false. A cut that leaves no
// cut face (an empty scene, a slab or wedge holding nothing, a failed
// triangulation) still clips every surface and sets cutDone, with the cut
// face empty and one console line saying so.
bool update_cut(CutContext& cut, Scene& scene, const Tamb::ViewProjection& projection);
// The same with the viewer's camera and window for the freeform stroke.
bool update_cut(CutContext& cut, Scene& scene, const Tamb::GLViewer& viewer);
