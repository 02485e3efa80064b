#pragma once
// Telling the user that a long operation runs while the event loop waits for
// it: the shell shows a wait cursor and says in its status bar what runs
// (Core::busy, registered by the main window; none without a shell, and then
// a notice shows nothing).
//
// No Qt here: the shell implements BusyIndicator in qt_busy_indicator.h.

#include <cstddef>
#include <string>

class BusyIndicator {
  public:
    virtual ~BusyIndicator() = default;
    // what: one line for the status bar.
    virtual void begin(const std::string& what) = 0;
    virtual void end() = 0;
};

// Shows `what` for its lifetime when `shown`; nothing otherwise.
class BusyNotice {
  public:
    BusyNotice(const std::string& what, bool shown);
    ~BusyNotice();
    BusyNotice(const BusyNotice&) = delete;
    BusyNotice& operator=(const BusyNotice&) = delete;

  private:
    BusyIndicator* indicator = nullptr;
};

// Placements that take about half a second or more: an upper estimate of the
// grain count times the template's vertices at or above this.
inline constexpr double LongPlacementVertices = 1e6;
bool long_grain_placement(double predictedGrains, std::size_t templateVertices);
