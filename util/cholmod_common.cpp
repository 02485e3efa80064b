#include "util/cholmod_common.h"

#include <suitesparse/cholmod.h>

namespace Tamb {
namespace {

// The one block of the process; it outlives every matrix, so matrices
// destroyed after finishCholmod() still find it.
cholmod_common block;
bool running = false;

} // namespace

void startCholmod() {
    if (running) return;
    cholmod_start(&block);
    running = true;
}

void finishCholmod() {
    if (!running) return;
    cholmod_finish(&block);
    running = false;
}

bool cholmodStarted() { return running; }

cholmod_common_struct* cholmodCommon() {
    if (!running) throw "CHOLMOD is not started.";
    return &block;
}

cholmod_common_struct* cholmodCommonForRelease() { return &block; }

} // namespace Tamb
