#pragma once
// The bytes a test program holds through operator new, for bounds on what a
// loader costs. Linking allocation_counter.cpp into a test program replaces
// its global operator new and delete with counting ones (so such a program is
// never sanitized); every allocation of the process is counted, the loaders'
// and their libraries' alike, and expat's, which the XML reader takes from
// operator new.

#include <cstddef>

namespace Tamb::testing {

// What is held now.
std::size_t live_bytes();

// The most held above what was live when it was made, until it goes (one
// at a time).
class PeakAbove {
  public:
    PeakAbove();
    std::size_t bytes() const;

  private:
    std::size_t base_;
};

} // namespace Tamb::testing
