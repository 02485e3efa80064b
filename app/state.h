#pragma once
// The interface of the interaction modes. Exactly one State is current; the
// view hands it every mouse and keyboard event, dropped file and paint.
// Points are window pixels (x right, y down); flags are the MK_ bits and key
// codes the VK_ numbers of win_codes.h.

#include <string>

#include "app/win_codes.h"

class State {
  public:
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    virtual void draw() {}
    virtual void OnLButtonDown(unsigned /*flags*/, const Point& /*point*/) {}
    virtual void OnLButtonUp(unsigned /*flags*/, const Point& /*point*/) {}
    virtual void OnRButtonDown(unsigned /*flags*/, const Point& /*point*/) {}
    virtual void OnRButtonUp(unsigned /*flags*/, const Point& /*point*/) {}
    virtual void OnMButtonDown(unsigned /*flags*/, const Point& /*point*/) {}
    virtual void OnMButtonUp(unsigned /*flags*/, const Point& /*point*/) {}
    virtual void OnMouseMove(unsigned /*flags*/, const Point& /*point*/) {}
    // The text drawn over the picture.
    virtual std::string message() { return {}; }
    virtual void enter() {}
    // The OpenGL switches enter sets for this mode; run again when a new
    // OpenGL context replaces the one enter ran in, without starting over.
    virtual void restore_gl_settings() {}
    virtual void leave() {}
    // The view's size changed; viewport, projection and the renderers'
    // targets already follow it. Modes that keep pictures in window pixels
    // (brush strokes) have them recomputed.
    virtual void view_resized() {}
    virtual void OnKeyDown(unsigned /*nChar*/, unsigned /*nRepCnt*/, unsigned /*nFlags*/) {}
    // A dropped file: its full path and its extension, already lower-cased.
    virtual void load(const std::string& /*path*/, const std::string& /*ext*/) {}
    // Never called by the view (the wheel reaches no State); kept for the interface.
    virtual void OnMouseWheel(unsigned /*flags*/, short /*delta*/, Point /*point*/) {}
    virtual void OnLButtonDblClk(unsigned /*flags*/, Point /*point*/) {}

  protected:
    State() = default;
    // States live until process exit and are never deleted through the base.
    ~State() = default;

    // Shared bodies of several modes. Starts an orbit / pan / zoom drag of the
    // viewer (the right button in Steps 3 to 7, Browsing and Salad mode).
    static void begin_camera_drag(unsigned flags, const Point& point);
    // Ends the drag when the view holds the mouse capture; otherwise nothing.
    static void end_camera_drag();
};
