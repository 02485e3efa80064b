/*
 * Builds the modelling Step table and answers lookups on it by State pointer. Each entry pairs a
 * State singleton with a next callable and a hasNext callable. The first two next callables run
 * their State's finish_step() before naming the following State. has_next and next both go through
 * find, so a State absent from the table yields false and null. The callables read Core and the
 * singletons only when called.
 */
#include "app/step_order.h"

#include <algorithm>
#include <utility>

#include "app/core.h"
#include "app/states/state_blur.h"
#include "app/states/state_browse.h"
#include "app/states/state_color.h"
#include "app/states/state_cs_hrz.h"
#include "app/states/state_cs_vrt.h"
#include "app/states/state_delete_face.h"
#include "app/states/state_grain.h"
#include "app/states/state_synth_hrz.h"

namespace {

bool always() {
    return true;
}

// Checked at each Next out of Step 3 rather than when the table is built, so a grain set during
// Step 3 still routes to StateGrain; no layers gives false.
bool any_layer_has_grain() {
    const auto& layers = Core::instance().modeler.layers;
    return std::any_of(layers.begin(), layers.end(),
                       [](const Layer& layer) { return layer.hasGrain; });
}

} // namespace

StepOrder::StepOrder(std::vector<StepLink> links) : links_(std::move(links)) {}

StepOrder StepOrder::modelling() {
    return StepOrder({
        {&StateCsVrt::instance(),
         [] {
             StateCsVrt::instance().finish_step();
             return &StateCsHrz::instance();
         },
         [] { return !Core::instance().modeler.layers.empty(); }},
        {&StateCsHrz::instance(),
         [] {
             StateCsHrz::instance().finish_step();
             return &StateDeleteFace::instance();
         },
         [] { return StateCsHrz::instance().has_next(); }},
        {&StateDeleteFace::instance(),
         []() -> State* {
             if (any_layer_has_grain())
                 return &StateGrain::instance();
             return &StateColor::instance();
         },
         always},
        {&StateGrain::instance(), [] { return &StateColor::instance(); }, always},
        {&StateColor::instance(), [] { return &StateBlur::instance(); }, always},
        {&StateBlur::instance(), [] { return &StateSynthHrz::instance(); }, always},
        {&StateSynthHrz::instance(), [] { return &StateBrowse::instance(); }, always},
    });
}

// Linear search by pointer identity; with two entries for one State the first wins.
const StepLink* StepOrder::find(const State* state) const {
    const auto link = std::find_if(links_.begin(), links_.end(),
                                   [state](const StepLink& l) { return l.state == state; });
    return link == links_.end() ? nullptr : &*link;
}

bool StepOrder::has_next(const State* state) const {
    const StepLink* link = find(state);
    return link && link->hasNext();
}

State* StepOrder::next(const State* state) const {
    const StepLink* link = find(state);
    return link ? link->next() : nullptr;
}
