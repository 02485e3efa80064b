#pragma once
// "Unbind the framebuffer" for every user of framebuffer objects. Binding a
// literal 0 is wrong when the view renders into a framebuffer object of its
// toolkit: the rest of the frame would go nowhere. Instead this binds the
// framebuffer that the active view window reports as default at the moment of
// the call.
//
// The active window is the one of the viewer that last made its context
// current (GLViewer::init and every GLViewer operation that draws). Without
// one, framebuffer 0 is bound.

namespace Tamb {

class ViewerWindow;

// Binds the current default framebuffer to GL_FRAMEBUFFER_EXT.
void bindDefaultFramebuffer();

// Called by GLViewer whenever it makes its window's context current; null
// forgets the window (a viewer being destroyed or detached).
void setActiveViewerWindow(const ViewerWindow* window);
const ViewerWindow* activeViewerWindow();

} // namespace Tamb
