#include "app/app.h"

#include "app/core.h"
#include "app/state.h"
#include "app/states/state_browse.h"
#include "app/states/state_cs_vrt.h"
#include "app/states/state_salad.h"

App& App::instance() {
    static App app;
    return app;
}

App::App() {
    Core& core = Core::instance();
    core.app = this;
    // Step 1 is where the program starts; a State made current before App
    // existed (one driven on its own) stays.
    if (!core.state)
        core.state = &StateCsVrt::instance();
}

void App::switch_state(const std::function<State*()>& choose) {
    Core& core = Core::instance();
    if (switching_ || core.modalDepth > 0)
        return;
    switching_ = true;
    core.viewer.makeCurrent();
    State* old = core.state;
    old->leave();
    State* chosen = choose();
    // A State without a successor stays current rather than leaving Core
    // with no State at all.
    core.state = chosen ? chosen : old;
    core.state->enter();
    switching_ = false;
    core.viewer.redraw();
    if (onStateEntered)
        onStateEntered();
}

void App::OnStepNext() {
    State* current = Core::instance().state;
    // A disabled command can still be triggered programmatically; keep the rule.
    if (!steps.has_next(current))
        return;
    switch_state([this, current] { return steps.next(current); });
}

void App::OnModeModeling() {
    switch_state([] { return &StateCsVrt::instance(); });
}

void App::OnModeBrowsing() {
    switch_state([] { return &StateBrowse::instance(); });
}

void App::OnModeSalad() {
    switch_state([] { return &StateSalad::instance(); });
}

CommandUi App::OnUpdateStepNext() const {
    return {steps.has_next(Core::instance().state), false};
}

CommandUi App::OnUpdateStepHome() const {
    const State* s = Core::instance().state;
    const bool outsideModelling = s == &StateCsVrt::instance() || s == &StateBrowse::instance() ||
                                  s == &StateSalad::instance();
    return {!outsideModelling, false};
}

CommandUi App::OnUpdateModeModeling() const {
    const State* s = Core::instance().state;
    return {true, s != &StateBrowse::instance() && s != &StateSalad::instance()};
}

CommandUi App::OnUpdateModeBrowsing() const {
    return {true, Core::instance().state == &StateBrowse::instance()};
}

CommandUi App::OnUpdateModeSalad() const {
    return {true, Core::instance().state == &StateSalad::instance()};
}
