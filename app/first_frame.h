#pragma once
// Finishes the OpenGL start-up once the view's first frame is on screen (its
// window composed and swapped): with the view's context current,
// view_gl_first_frame_shown (core_bridge.h) makes what the first frame does
// not need. The work runs inside the toolkit's notification of that frame, so
// before any input event is handled.

class QWidget;

// Installed by the main window on its view; each new view context (the first
// frame after a re-created context too) is finished the same way.
void finish_gl_startup_after_first_frame(QWidget& window);
