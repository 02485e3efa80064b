#pragma once
// The one application-wide object. It owns the viewer, the mouse-button flags,
// the current interaction mode and the modelling, browsing and salad data, and
// knows the shell's window objects, which record themselves here. Members
// are constructed in declaration order and destroyed in reverse.

#include "modeling/modeler.h"
#include "util/gl_viewer.h"
#include "util/program_object.h"

class App;
class Dialogs;
class MainWindow;
class State;
class View;

class Core {
  public:
    // The one Core, constructed on the first call and alive until process exit.
    static Core& instance();

    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    App* app = nullptr;
    View* view = nullptr;
    MainWindow* frame = nullptr;
    Tamb::GLViewer viewer;
    // Set by the view's button handlers before the State is called.
    bool lButtonDown = false;
    bool rButtonDown = false;
    bool mButtonDown = false;
    // The current interaction mode; changed only by the switching sequence.
    State* state = nullptr;
    // Linked at OpenGL start-up; its GL object goes with the context.
    Tamb::ProgramObject noiseProgram;
    // The model the seven modelling steps edit.
    Modeler modeler;

    // The shell's modal dialogs (null without a shell: every dialog is cancelled).
    Dialogs* dialogs = nullptr;
    // Raised while a State's modal dialog is open.
    int modalDepth = 0;

  private:
    Core();
    ~Core();
};
