/*
 * Counts every makeCurrent call, and makes the attached test context current when there is one.
 */
#include "tests/support/test_viewer_window.h"

#include "tests/support/gl_test_context.h"

namespace Tamb::testing {

void TestViewerWindow::makeCurrent() {
    ++makeCurrentCalls;
    if (context)
        context->makeCurrent();
}

} // namespace Tamb::testing
