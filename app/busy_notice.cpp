/*
 * Begins Core's indicator when shown and one is registered, and ends that same indicator when
 * destroyed.
 */
#include "app/busy_notice.h"

#include "app/core.h"

BusyNotice::BusyNotice(const std::string& what, bool shown) {
    if (!shown)
        return;
    indicator = Core::instance().busy;
    if (indicator)
        indicator->begin(what);
}

BusyNotice::~BusyNotice() {
    if (indicator)
        indicator->end();
}

bool long_grain_placement(double predictedGrains, std::size_t templateVertices) {
    // 2000 predicted grains times a 500-vertex template is exactly 1e6, so that placement counts
    // as long.
    return predictedGrains * static_cast<double>(templateVertices) >= LongPlacementVertices;
}
