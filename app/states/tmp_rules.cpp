/*
 * Fixed has_next answers: false for StateCsVrt, true for StateCsHrz.
 */
#include "app/states/state_cs_hrz.h"
#include "app/states/state_cs_vrt.h"
bool StateCsVrt::has_next() {
    return false;
}
bool StateCsHrz::has_next() {
    return true;
}
