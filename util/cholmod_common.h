#pragma once
// The process-wide CHOLMOD common block shared by every sparse operation.
//
// The application starts it once at start-up and finishes it at shut-down;
// test programs start their own. All sparse work runs on one thread.

struct cholmod_common_struct;

namespace Tamb {

// cholmod_start with CHOLMOD's default parameters. A second call while the
// block is running does nothing.
void startCholmod();

// cholmod_finish. Matrices still alive afterwards can be destroyed safely; new
// sparse operations need another startCholmod().
void finishCholmod();

bool cholmodStarted();

// The block for CHOLMOD calls. Throws "CHOLMOD is not started." when it is not
// running, so a missing start-up is an error rather than a crash.
cholmod_common_struct* cholmodCommon();

// The same block without the check, for freeing matrices (which may outlive
// finishCholmod() during shut-down).
cholmod_common_struct* cholmodCommonForRelease();

} // namespace Tamb
