#pragma once
// The program's OpenGL start-up and shut-down, run with the view's context
// current: when the view's GL context is created and before it is destroyed.

// GLEW, the noise library and its lookup textures, the noise program, back-face
// culling, then (on the first start-up of the process only) the current
// State's enter. False when no usable context exists (nothing else runs then).
bool gl_startup();

// The fixed-function defaults, right after gl_startup: they replace the point
// size, line width, lighting and culling that the first enter set.
void init_gl_state();

// Releases the OpenGL objects the program owns. The noise program and the
// shader objects go with the context.
void gl_shutdown();
