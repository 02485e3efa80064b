#pragma once
// The cut machinery Core holds: the interior-colour evaluator, the cut-face
// triangulation and the cut parameters, built in this order and destroyed in
// reverse without an OpenGL call. The cut driver takes the whole context.
// The members are added by the parts that define their types.

#include "browsing/cut_param.h"
#include "browsing/cut_triangulation.h"

struct CutContext {
    CutTriangulation tri;
    CutParam param;
};
