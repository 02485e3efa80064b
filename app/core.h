#pragma once
// The one application-wide object. It owns the viewer, the mouse-button flags,
// the current interaction mode and the modelling, browsing and salad data, and
// knows the shell's window objects, which record themselves here. Members
// are constructed in declaration order and destroyed in reverse.

#include "app/drawing/browse_display_cache.h"
#include "app/drawing/mesh_buffer_cache.h"
#include "app/drawing/model_image.h"
#include "app/drawing/salad_display.h"
#include "browsing/cut/cut_context.h"
#include "browsing/salad/salad_scene.h"
#include "browsing/scene.h"
#include "modeling/modeler.h"
#include "util/gl_viewer.h"
#include "util/program_object.h"

class App;
class BusyIndicator;
class Dialogs;
class MainWindow;
class PmvcWorkerFactory;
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
    // The current interaction mode: Step 1 from App's construction on, then
    // changed only by the switching sequence.
    State* state = nullptr;
    // The cut machinery of Browsing mode and the cut driver.
    CutContext cut;
    // The coloured surfaces Step 7 makes and Browsing mode cuts.
    Scene scene;
    // The pieces Salad mode arranges; their texture names go at OpenGL shut-down.
    SaladScene salad;
    // Linked at OpenGL start-up; its GL object goes with the context.
    Tamb::ProgramObject noiseProgram;
    // Its shading without the noise, for drawing with the noise off
    // (ensure_noise_free_program, app/gl_startup.h); goes with the context too.
    Tamb::ProgramObject noiseFreeProgram;
    // The kept GL buffers of the drawn surfaces; released at OpenGL shut-down.
    MeshBufferCache meshBuffers;
    // Browsing mode's kept GL buffers of the cut scene; released at OpenGL shut-down.
    BrowseDisplayCache browseDisplay;
    // The kept GL buffers of the salad's pieces; released at OpenGL shut-down.
    SaladDisplayCache saladDisplay;
    // The kept picture of the model under Step 3's stroke and Step 5's cursor;
    // released at OpenGL shut-down.
    ModelImage modelImage;
    // The model the seven modelling steps edit.
    Modeler modeler;

    // The shell's worker contexts for the interior colours (null without a
    // shell: Pmvc then computes on the view's context alone).
    PmvcWorkerFactory* pmvcWorkers = nullptr;
    // The shell's modal dialogs (null without a shell: every dialog is cancelled).
    Dialogs* dialogs = nullptr;
    // The shell's wait cursor and status text for long work (null without a shell).
    BusyIndicator* busy = nullptr;
    // Raised while a State's modal dialog is open: view input and mode
    // commands are then ignored (painting goes on).
    int modalDepth = 0;

    // The shell's view records itself here (null to forget it; without a
    // window the viewer's redraws and make-currents do nothing).
    void set_view(View* view);
    // The window system's worker contexts of the interior colours (null to
    // forget them; that also ends running workers). The OpenGL start-up
    // hands them to the cut's Pmvc.
    void set_pmvc_workers(PmvcWorkerFactory* factory);

  private:
    Core();
    ~Core();
};
