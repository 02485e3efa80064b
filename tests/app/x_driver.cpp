// gtest before the X headers, whose macros (None, Bool) would rename its names.
#include <gtest/gtest.h>

#include "x_driver.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "x_drop.h"

namespace xtest {

namespace {

// Returns the keysym's X name, or its number in decimal when Xlib has no name for it, so failure
// messages can always show some name for the key.
std::string keyName(unsigned long keysym) {
    const char* name = XKeysymToString(keysym);
    return name ? name : std::to_string(keysym);
}

// Formats a duration for failure messages, e.g. 20000 becomes "20000 ms".
std::string milliseconds(std::chrono::milliseconds t) {
    return std::to_string(t.count()) + " ms";
}

} // namespace

// Turns auto-repeat, which start switched off, back on, but only when the session has a display;
// XSync makes the request reach the server now instead of waiting in the output buffer.
Driver::~Driver() {
    if (x_.ok()) {
        XAutoRepeatOn(x_.display());
        XSync(x_.display(), False);
    }
}

bool Driver::start(const std::string& path, std::vector<std::pair<std::string, std::string>> env,
                   const std::string& title, std::chrono::milliseconds timeout) {
    if (!x_.ok())
        return false;
    // A key held down while the test waits would repeat, and the program
    // would read presses nobody sent.
    XAutoRepeatOff(x_.display());
    XSync(x_.display(), False);
    // Turns on the program's frame probe, whose reports ProbeLog reads from the program's output
    // file; env is a by-value copy, so the caller's list is unchanged.
    env.emplace_back("LUMIVO_FRAME_PROBE", "1");
    program_ = std::make_unique<Program>(path, env);
    // The log exists before the window is awaited, so started(), log() and awaitInput work even
    // when no window turns up.
    log_ = std::make_unique<ProbeLog>(program_->outputPath());
    const Window w = x_.findWindow(program_->pid(), title, timeout);
    if (!w)
        return false;
    x_.setWindow(w);
    // Where the pointer is now is where the program will first see it.
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned mask = 0;
    XQueryPointer(x_.display(), DefaultRootWindow(x_.display()), &root, &child, &rootX, &rootY,
                  &winX, &winY, &mask);
    // sent_ keeps the pointer in root coordinates, as move and drop do (window origin plus
    // offset), so the starting point is recorded the same way.
    sent_.x = rootX;
    sent_.y = rootY;
    return true;
}

Window Driver::findOtherWindow(Window except) const {
    // Returns 0 before start.
    return program_ ? x_.findOtherWindow(program_->pid(), except) : 0;
}

bool Driver::moveResize(Window w, int x, int y, int width, int height) {
    // Counting the frames already shown makes the wait require at least one new frame.
    const std::size_t before = drawsPerFrame().size();
    x_.moveResize(w, x, y, width, height);
    // A frame at the new size, and the program idle after it (the toolkit
    // paints more than once for a resize).
    const bool shown = waitUntil(
        [&] {
            const Rect g = x_.geometry(w);
            return g.width == width && g.height == height && drawsPerFrame().size() > before &&
                   log_->idleSinceLastFrame();
        },
        InputPatience);
    if (!shown)
        ADD_FAILURE() << "no frame shown at the size " << width << " x " << height;
    // A resize adds nothing to sent_, so this only confirms that the program's idle report still
    // matches what was sent before.
    return shown && awaitInput("the window's new size");
}

bool Driver::move(int x, int y, std::chrono::milliseconds patience) {
    const Rect g = x_.geometry(x_.window());
    // For example, a window at (100, 50) and move(10, 20) give 110, 70.
    sent_.x = g.x + x;
    sent_.y = g.y + y;
    x_.move(x, y);
    return awaitInput("the pointer's move to " + std::to_string(x) + " " + std::to_string(y),
                      patience);
}

bool Driver::button(unsigned number, bool down, std::chrono::milliseconds patience) {
    // Each press or release counts as one event, counted before it is sent so that the awaited
    // tally includes it.
    ++sent_.events;
    x_.button(number, down);
    return awaitInput("button " + std::to_string(number) + (down ? " down" : " up"), patience);
}

bool Driver::key(unsigned long keysym, bool down, std::chrono::milliseconds patience) {
    ++sent_.events;
    x_.key(keysym, down);
    return awaitInput("key " + keyName(keysym) + (down ? " down" : " up"), patience);
}

bool Driver::tap(unsigned long keysym, std::chrono::milliseconds patience) {
    // A tap is a press and a release, two events.
    sent_.events += 2;
    x_.tap(keysym);
    return awaitInput("a tap of key " + keyName(keysym), patience);
}

bool Driver::doubleClick(unsigned number, std::chrono::milliseconds patience) {
    for (int click = 0; click < 2; ++click) {
        x_.button(number, true);
        x_.button(number, false);
    }
    // Two press/release pairs are four events, counted once after all are sent so that a single
    // wait covers both clicks.
    sent_.events += 4;
    return awaitInput("a double-click of button " + std::to_string(number), patience);
}

bool Driver::drop(const std::string& path, int x, int y, std::chrono::milliseconds patience) {
    const Rect g = x_.geometry(x_.window());
    sent_.x = g.x + x;
    sent_.y = g.y + y;
    // Drops are counted apart from events; the position is set because dropFile moves the pointer
    // to the point.
    ++sent_.drops;
    if (!dropFile(x_, path, x, y, patience)) {
        ADD_FAILURE() << "the drop of " << path << " was not taken";
        return false;
    }
    return awaitInput("the drop of " + path, patience);
}

bool Driver::awaitInput(const std::string& what, std::chrono::milliseconds patience) {
    // Before start there is no log, so this returns false without a test failure.
    if (!log_)
        return false;
    const bool taken = waitUntil(
        [&] {
            log_->poll();
            // The input counts as taken only when the last idle report equals everything in sent_,
            // so a report from before the latest input does not match.
            return log_->lastIdle() == sent_;
        },
        patience);
    if (!taken) {
        const auto& said = log_->lastIdle();
        ADD_FAILURE() << "the program did not take in " << what << " within "
                      << milliseconds(patience) << ": sent " << sent_.text() << "; it last said "
                      << (said ? said->text() : std::string("nothing"));
    }
    return taken;
}

Shot Driver::awaitPicture(const std::function<bool(const Shot&)>& wanted, const std::string& what,
                          std::chrono::milliseconds timeout) {
    // last keeps the latest shot, so a failed wait still returns what the screen last showed.
    Shot last;
    if (!waitUntil(
            [&] {
                last = x_.shot();
                return wanted(last);
            },
            timeout))
        ADD_FAILURE() << "the screen did not show " << what << " within " << milliseconds(timeout);
    return last;
}

const ProbeLog& Driver::log() {
    // A static empty log lets callers keep a reference before start without a null check.
    static const ProbeLog none("");
    if (!log_)
        return none;
    log_->poll();
    return *log_;
}

const std::vector<int>& Driver::drawsPerFrame() {
    // An empty list before start, for the same reason as in log().
    static const std::vector<int> none;
    if (!log_)
        return none;
    log_->poll();
    return log_->drawsPerFrame();
}

} // namespace xtest
