#pragma once
// What the Qt files of the shell need of Core and of OpenGL, behind a header
// that includes neither: GLEW must come before any Qt OpenGL header, so the
// Qt files never see a GL header at all. The view calls the GL operations
// with its context current.

class BusyIndicator;
class Dialogs;
class MainWindow;
class PmvcWorkerFactory;
class State;
class View;

namespace Tamb {
class ViewerWindow;
}

// The shell's windows and dialogs record themselves in Core (null to forget).
void register_view(View* view);
void register_frame(MainWindow* frame);
void register_dialogs(Dialogs* dialogs);
Dialogs* registered_dialogs();
void register_busy_indicator(BusyIndicator* indicator);
BusyIndicator* registered_busy_indicator();
// The window system's worker contexts of the interior colours (null to
// forget them; that also ends running workers). The OpenGL start-up hands
// them to Core's Pmvc.
void register_pmvc_workers(PmvcWorkerFactory* factory);

State& current_state();

// Core's three button flags, written before a State is called.
struct MouseButtonFlags {
    bool left = false;
    bool right = false;
    bool middle = false;
};
MouseButtonFlags recorded_mouse_buttons();
void record_mouse_buttons(MouseButtonFlags flags);

// The viewer's camera drag: whether one is under way, and ending it (with the
// capture) when the input that would end it can no longer arrive.
bool viewer_dragging();
void cancel_viewer_drag();

// True while a State runs a modal dialog: view input and mode commands are
// then ignored (painting goes on).
bool input_blocked();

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

// Viewport and projection, then the off-screen buffers of the renderers.
void view_gl_resize(int width, int height);

// Releases every OpenGL object while the context still exists.
void view_gl_shutdown();
