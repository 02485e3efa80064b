#pragma once
// Step 3's faint shadow of the whole solid behind the layer being cut: every
// layer's surface as plain triangles in (0, 0, 0, 0.2), blended, with depth
// test and lighting off, `copies` times (once in a plain model, once per
// wedge in a folded one), each copy turned a further 360 / copies degrees
// about the y axis, under the caller's modelView (relative_drawing.h).
//
// `covered`, when given, is the surface drawn right after over every pixel of
// its own faces, opaque (the layer being cut, whose wedge is not turned): the
// shadow's unturned copy of it would not show anywhere, so it is left out.
// That saves one copy in copies x layers; the vertex and set-up work of the
// other copies is the cost of a view change on a software renderer.
//
// Depth test, lighting and blending are left on, off and off afterwards, as
// the surface that follows wants them. No OpenGL header here.

#include <cstddef>
#include <vector>

#include "app/drawing/mesh_buffer_cache.h"
#include "modeling/layer.h"
#include "modeling/mesh0.h"
#include "util/matrix.h"

void draw_fold_shadow(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const std::vector<Layer>& layers,
                      std::size_t copies, const Mesh0* covered);
