#pragma once
// Long work on the user-interface thread (a cut computes for seconds) shows
// that it runs: the shell puts up a wait cursor and a status text, on screen
// before the work starts, and takes them down after it. The shell provides
// the Qt one; without a shell nothing is shown.

#include <string>

class BusyIndicator {
  public:
    virtual ~BusyIndicator() = default;

    // Calls nest; only the outermost begin and end show and hide.
    virtual void begin(const std::string& status) = 0;
    virtual void end() = 0;
};

// Shows the registered indicator (if any) for its lifetime; nothing when
// shown is false (work that may or may not be long).
class BusyScope {
  public:
    explicit BusyScope(const std::string& status, bool shown = true);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    BusyIndicator* indicator_;
};
