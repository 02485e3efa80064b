#pragma once
// The cut machinery Core holds: the interior-colour evaluator, the cut-face
// triangulation and the cut parameters, built in this order and destroyed in
// reverse without an OpenGL call. The cut driver takes the whole context.
// Pmvc's OpenGL objects come and go with gl_init / gl_deinit (GL start-up and
// shut-down), never with the context.

#include "browsing/cut_param.h"
#include "browsing/cut_triangulation.h"
#include "browsing/pmvc.h"

struct CutContext {
    Pmvc pmvc;
    CutTriangulation tri;
    CutParam param;
};
