#include "app/states/state_delete_face.h"

#include <algorithm>

#include "app/core.h"
#include "app/states/state_color.h"
#include "app/states/state_grain.h"

StateDeleteFace& StateDeleteFace::instance() {
    static StateDeleteFace state;
    return state;
}

std::string StateDeleteFace::message() {
    return "Step 3: Delete unwanted surface regions";
}

bool StateDeleteFace::has_next() {
    return always_has_next();
}

// Step 4 only when some layer carries a grain.
State* StateDeleteFace::next() {
    const auto& layers = Core::instance().modeler.layers;
    const bool anyGrain = std::any_of(layers.begin(), layers.end(),
                                      [](const Layer& layer) { return layer.hasGrain; });
    if (anyGrain)
        return &StateGrain::instance();
    return &StateColor::instance();
}
