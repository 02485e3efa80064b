#pragma once
// The real program driven through the X server with every input awaited:
// the program runs with its frame probe (app/frame_probe.h), and after each
// pointer move, button, key or drop the driver waits (bounded) until the
// program says, at an idle moment, that it has read all the input sent so
// far. By then it has handled it and every frame it led to is on screen, so
// a test judges the screen with no sleep and no guess at a quiet moment.
//
// Coordinates are device pixels of the X screen relative to the program's
// main window, as in x_session.h. Input must go to the program's windows
// (the main window, its menus and dialogs): the server sends nothing of
// input elsewhere, and the wait for it would fail.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "x_probe_log.h"
#include "x_session.h"

namespace xtest {

class Driver {
  public:
    // How long one input may take the program to handle by default; the
    // heavy ones (a cut, a synthesis) are given their own bound.
    static constexpr std::chrono::milliseconds InputPatience{20000};

    Driver() = default;
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    bool ok() const { return x_.ok(); }
    // Starts the program at path (with the extra environment and its probe)
    // and waits for its main window, titled title.
    bool start(const std::string& path, std::vector<std::pair<std::string, std::string>> env,
               const std::string& title, std::chrono::milliseconds timeout);
    Program& program() { return *program_; }
    bool started() const { return program_ != nullptr; }
    Session& session() { return x_; }
    const Session& session() const { return x_; }

    Window window() const { return x_.window(); }
    Rect geometry(Window w) const { return x_.geometry(w); }
    Rect screen() const { return x_.screen(); }
    Shot shot() const { return x_.shot(); }
    Shot shot(const Rect& area) const { return x_.shot(area); }
    Window findOtherWindow(Window except) const;
    bool isMapped(Window w) const { return x_.isMapped(w); }
    bool hasFocus(Window w) const { return x_.hasFocus(w); }
    // The window's new size is awaited too: true once the program has shown
    // a frame at it.
    bool moveResize(Window w, int x, int y, int width, int height);
    void close(Window w) { x_.close(w); }

    // Input, each awaited with the given patience; false (and a test failure
    // saying what was not taken in) when the program did not say it had it.
    bool move(int x, int y, std::chrono::milliseconds patience = InputPatience);
    bool button(unsigned number, bool down, std::chrono::milliseconds patience = InputPatience);
    bool key(unsigned long keysym, bool down, std::chrono::milliseconds patience = InputPatience);
    bool tap(unsigned long keysym, std::chrono::milliseconds patience = InputPatience);
    // Two clicks where the pointer is, sent in quick succession and awaited
    // together: awaiting the first could take longer than a double-click may.
    bool doubleClick(unsigned number, std::chrono::milliseconds patience = InputPatience);
    // A file dropped on the point as a file manager drops it (x_drop.h).
    bool drop(const std::string& path, int x, int y,
              std::chrono::milliseconds patience = InputPatience);

    // Waits until the program's last idle report matches what was sent.
    bool awaitInput(const std::string& what, std::chrono::milliseconds patience = InputPatience);
    // The screen once it shows what wanted accepts, polled up to the timeout
    // (a test failure naming what when it never does); the last shot taken.
    Shot awaitPicture(const std::function<bool(const Shot&)>& wanted, const std::string& what,
                      std::chrono::milliseconds timeout = InputPatience);

    // The draws counted for each frame shown so far.
    const std::vector<int>& drawsPerFrame();
    // What has been sent so far, as the program should count it.
    const InputTally& sent() const { return sent_; }
    // The program's console as read so far (polled now).
    const ProbeLog& log();

  private:
    Session x_;
    std::unique_ptr<Program> program_;
    std::unique_ptr<ProbeLog> log_;
    InputTally sent_;
};

} // namespace xtest
