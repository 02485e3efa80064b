#pragma once
// The solid-angle table of the interior colours: the solid angle of every
// cell of a cube face cut into n x n cells (the face z = 1 of [-1, 1]^3, row
// major), as seen from the cube's centre, in single precision; symmetric in
// both axes and the diagonal, summing to 4 pi / 6. The card and the CPU
// evaluator weigh with the same numbers. No OpenGL.

#include <vector>

std::vector<float> pmvc_solid_angle_table(int n);
