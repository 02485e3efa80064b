#pragma once
// The application object: the first State, the mode-switching commands of
// the menu and the toolbar and their update rules. It holds no data of the
// model; it records itself in Core.

#include <functional>

#include "app/step_order.h"

class State;

// What a menu item or toolbar button shows.
struct CommandUi {
    bool enabled = false;
    bool checked = false;
    friend bool operator==(const CommandUi&, const CommandUi&) = default;
};

class App {
  public:
    // Constructed after Core (Core's constructor must not depend on it).
    // Makes Step 1 current unless Core already has a State.
    static App& instance();

    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Step > Next, the toolbar's Next and Tab: to the current State's next Step
    // in steps, when it has one and Next is enabled there.
    void OnStepNext();
    // Step > Home and Mode > Modeling: to Step 1, which starts a new, empty model.
    void OnModeModeling();
    void OnModeBrowsing();
    void OnModeSalad();

    CommandUi OnUpdateStepNext() const;
    CommandUi OnUpdateStepHome() const;
    CommandUi OnUpdateModeModeling() const;
    CommandUi OnUpdateModeBrowsing() const;
    CommandUi OnUpdateModeSalad() const;

    // The one switching sequence: make the view's context current, leave the
    // current State, choose the new one (asked after the leave), store it,
    // enter it, redraw. Ignored while a switch is under way or while a State
    // runs a modal dialog, so the sequence is never re-entered.
    void switch_state(const std::function<State*()>& choose);

    // Runs at the end of every switch: the shell gives its view the keyboard
    // focus there, so the next key reaches the State just entered whatever
    // had the focus before. Empty without a shell.
    std::function<void()> onStateEntered;

    // Where Next goes from each Step and when it may.
    StepOrder steps = StepOrder::modelling();

  private:
    App();
    bool switching_ = false;
};
