#pragma once
// The cut machinery Core holds: the interior-colour evaluator and its input,
// the cut-face triangulation and the cut parameters, built in this order and
// destroyed in reverse without an OpenGL call. The cut driver takes the whole
// context. Pmvc's OpenGL objects come and go with gl_init / gl_deinit (GL
// start-up and shut-down), never with the context; the input only holds
// names of buffers shared with it.

#include "browsing/cut/cut_param.h"
#include "browsing/cut/cut_triangulation.h"
#include "browsing/interior/pmvc.h"
#include "browsing/interior/pmvc_input.h"

class Scene;

struct CutContext {
    Pmvc pmvc;
    // The interior-colour input of the scene's surfaces, built by the first
    // cut that needs it, for the evaluator in use.
    PmvcInput pmvcInput;
    CutTriangulation tri;
    CutParam param;

    // Browsing mode's preparation of the scene (Scene::prepare), which keeps
    // the interior-colour input when the surfaces are those it was built
    // from and drops it otherwise (PmvcInput::follow_preparation).
    void prepare(Scene& scene);
};
