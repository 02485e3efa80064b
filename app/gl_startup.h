#pragma once
// The program's OpenGL start-up and shut-down, run with the view's context
// current: when the view's GL context is created and before it is destroyed.

namespace Tamb {
struct ProgramObject;
}

// GLEW, back-face culling, then (on the first start-up of the process only)
// the current State's enter. False when no usable context exists (nothing
// else runs then). What the first frame does not need comes right after that
// frame is on screen (view_gl_first_frame_shown, core_bridge.h), always in
// this order, so that the console reads the same on every start (its first
// lines say which renderer limits and which interior-colour evaluator the
// session has, before any shader message): the interior-colour evaluator's
// gl_init (ensure_pmvc), freeglut (ensure_glut), then the noise library, its
// lookup textures and the noise program (ensure_noise_program).
bool gl_startup();

// Core's Pmvc::gl_init in the current context (its programs, its solid-angle
// texture, the view whose context its computations make current), once per
// context. Code that computes interior colours calls it first; it costs
// nothing once done. False when no usable context is current.
bool ensure_pmvc();
// ensure_pmvc has run in the current context (no GL call).
bool pmvc_programs_ready();

// freeglut ready for its shape routines: glutInit once per process (freeglut
// ends the process when a shape routine runs before it, and on a second
// glutInit). Code that draws GLUT shapes calls it first; it costs nothing once
// done. Needs no GL context.
void ensure_glut();

// Makes the noise library, its two lookup textures and the noise program
// (linked from "Noise.frag" and "Noise.vert") in the current context, once per
// context. The program runs it right after the first frame is on screen, before
// any input is handled, so that the compiles do not delay that frame; code
// that draws with the noise program calls it first, which costs nothing once
// done. False when no usable context is current.
bool ensure_noise_program();
// ensure_noise_program has run in the current context (no GL call).
bool noise_program_ready();
// Core's noiseFreeProgram in the current context, linked on first use: the
// noise program's shading without its noise ("Noise.frag" compiled with
// NOISE_FREE defined), the picture the noise program gives with "u_flagNoise"
// 0. A software rasteriser runs both sides of a branch on every fragment, so
// the noise costs its full price there even when switched off. Null when
// "Noise.frag" cannot be read or no usable context is current; callers then
// draw with the noise program.
Tamb::ProgramObject* ensure_noise_free_program();

// The fixed-function defaults, right after gl_startup: they replace the point
// size, line width, lighting and culling that the first enter set.
void init_gl_state();

// After init_gl_state on a re-created context: the current State's own OpenGL
// settings (its enter ran in an earlier context). Nothing on the first start-up.
void restore_state_gl_settings();

// Releases the OpenGL objects the program owns. The noise program and the
// shader objects go with the context.
void gl_shutdown();
