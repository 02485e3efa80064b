#include "app/states/state_cs_hrz.h"
#include "app/states/state_delete_face.h"

StateCsHrz& StateCsHrz::instance() {
    static StateCsHrz state;
    return state;
}

std::string StateCsHrz::message() {
    return "Step 2: Sketch horizontal profiles";
}

State* StateCsHrz::next() {
    return &StateDeleteFace::instance();
}
