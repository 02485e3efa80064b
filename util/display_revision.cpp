#include "util/display_revision.h"

#include <atomic>

namespace Tamb {

// Meshes are built on worker threads too (loaders, tests), hence atomic.
std::uint64_t DisplayRevision::next() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

} // namespace Tamb
