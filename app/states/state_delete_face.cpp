#include "app/states/state_delete_face.h"


StateDeleteFace& StateDeleteFace::instance() {
    static StateDeleteFace state;
    return state;
}

std::string StateDeleteFace::message() { return "Step 3: Delete unwanted surface regions"; }

bool StateDeleteFace::has_next() { return always_has_next(); }
