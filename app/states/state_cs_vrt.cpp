#include "app/states/state_cs_vrt.h"
#include "app/states/state_cs_hrz.h"

StateCsVrt& StateCsVrt::instance() {
    static StateCsVrt state;
    return state;
}

std::string StateCsVrt::message() {
    return "Step 1: Sketch vertical profiles";
}

State* StateCsVrt::next() {
    return &StateCsHrz::instance();
}
