#include "app/states/state_synth_hrz.h"
#include "app/states/state_browse.h"

StateSynthHrz& StateSynthHrz::instance() {
    static StateSynthHrz state;
    return state;
}

std::string StateSynthHrz::message() {
    return "Step 7: Synthesize random variations";
}

State* StateSynthHrz::next() {
    return &StateBrowse::instance();
}

bool StateSynthHrz::has_next() {
    return always_has_next();
}
