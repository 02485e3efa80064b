#include "app/states/state_grain.h"
#include "app/states/state_color.h"

StateGrain& StateGrain::instance() {
    static StateGrain state;
    return state;
}

std::string StateGrain::message() {
    return "Step 4: Distribute grains";
}

State* StateGrain::next() {
    return &StateColor::instance();
}

bool StateGrain::has_next() {
    return always_has_next();
}
