#include "app/states/state_blur.h"
#include "app/states/state_synth_hrz.h"

StateBlur& StateBlur::instance() {
    static StateBlur state;
    return state;
}

std::string StateBlur::message() {
    return "Step 6: Paint blur values";
}

State* StateBlur::next() {
    return &StateSynthHrz::instance();
}

bool StateBlur::has_next() {
    return always_has_next();
}
