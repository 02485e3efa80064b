#include "app/states/state_cs_vrt.h"
#include "app/states/state_cs_hrz.h"
#include "app/states/state_delete_face.h"
#include "app/states/state_color.h"
bool StateCsVrt::has_next() { return false; }
bool StateCsHrz::has_next() { return true; }
State* StateDeleteFace::next() { return &StateColor::instance(); }
