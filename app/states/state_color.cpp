#include "app/states/state_color.h"
#include "app/states/state_blur.h"

StateColor& StateColor::instance() {
    static StateColor state;
    return state;
}

std::string StateColor::message() {
    return "Step 5: Paint colors";
}

State* StateColor::next() {
    return &StateBlur::instance();
}

bool StateColor::has_next() {
    return always_has_next();
}
