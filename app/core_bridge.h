#pragma once
// The view's OpenGL sequence (start-up, paint, resize, shut-down), for the Qt
// view: the steps call GL through GLEW, which may not follow the Qt OpenGL
// headers the view includes, so they live here, in a file without Qt. The
// view calls them with its context current. Everything else of Core the Qt
// files reach through app/core.h.

namespace Tamb {
class ViewerWindow;
}

// Attaches the viewer to the window and runs the OpenGL start-up and the
// fixed-function defaults. False when OpenGL could not be started (the
// program then runs on without drawing).
bool view_gl_startup(Tamb::ViewerWindow* window);

// The paint sequence up to the buffer swap, which the toolkit does.
void view_gl_paint();

// The rest of the OpenGL start-up (ensure_pmvc, ensure_glut,
// ensure_noise_program), with the view's context current, once the first frame
// is on screen; pending while it has not run in the current context.
bool view_gl_first_frame_pending();
void view_gl_first_frame_shown();

// Viewport and projection, then the off-screen buffers of the renderers; the
// current State then hears of the new size.
void view_gl_resize(int width, int height);

// Releases every OpenGL object while the context still exists.
void view_gl_shutdown();
