#pragma once
// Salad mode's frame as it was drawn before the pieces kept GL buffers
// (salad_before.cpp): the indexed arrays of every mesh kept on the CPU side
// and handed to OpenGL as client arrays on every frame, each face's two
// triangles one after the other, always with the noise program (whose noise a
// software renderer computes even when it is switched off).

#include "app/states/state_salad.h"

namespace salad_before {

// What StateSalad::draw draws, strokes aside, for the salad of Core.
void draw_pieces(const StateSalad& mode);

} // namespace salad_before
