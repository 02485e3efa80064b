#pragma once
// The one application-wide object. It owns the viewer, the mouse-button flags,
// the current interaction mode and the modelling, browsing and salad data, and
// knows the shell's window objects, which record themselves here.

class App;
class View;
class MainWindow;
class State;

class Core {
public:
    // The one Core, constructed on the first call and alive until process exit.
    static Core& instance();

    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    App* app = nullptr;
    View* view = nullptr;
    MainWindow* frame = nullptr;
    // Set by the view's button handlers before the State is called.
    bool lButtonDown = false;
    bool rButtonDown = false;
    bool mButtonDown = false;
    // The current interaction mode; changed only by the switching sequence.
    State* state = nullptr;

private:
    Core();
    ~Core();
};
