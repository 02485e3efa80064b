#pragma once
// A test's hands and eyes on the X server: the real program started as a child
// process, its top-level window found, pointer and keys sent with XTest as a
// user's mouse and keyboard make them, and the screen read back with XGetImage.
// Nothing here talks to the program except through the X server.
//
// Coordinates are device pixels of the X screen, relative to the program's
// window (x right, y down) unless a name says root.

#include <X11/Xlib.h>

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace xtest {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Pixel {
    int x = 0, y = 0;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

// What the screen shows in a rectangle of the window, at one moment.
class Shot {
  public:
    Shot() = default;
    Shot(int width, int height, std::vector<Rgb> pixels)
        : width_(width), height_(height), pixels_(std::move(pixels)) {}

    int width() const { return width_; }
    int height() const { return height_; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Black outside the shot.
    Rgb at(int x, int y) const {
        return inside(x, y) ? pixels_[static_cast<std::size_t>(y) * width_ + x] : Rgb{};
    }
    bool operator==(const Shot& other) const;
    // Writes a binary PPM, for looking at a failed run.
    void save(const std::string& path) const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgb> pixels_;
};

// A test of a pixel's colour.
using Ink = std::function<bool(const Rgb&)>;
// How many pixels of the area the ink accepts.
int countIn(const Shot& shot, const Rect& area, const Ink& ink);
// Whether two shots agree on every pixel of the area.
bool sameIn(const Shot& a, const Shot& b, const Rect& area);

// The program under test, its standard output going to a file.
class Program {
  public:
    // Starts path in the current directory with the extra environment entries.
    Program(const std::string& path, const std::vector<std::pair<std::string, std::string>>& env);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Waits up to the timeout for the exit; the exit status, or -1 when still
    // running or killed by a signal.
    int waitExit(std::chrono::milliseconds timeout);
    std::string output() const;
    // The file its standard output and error go to.
    const std::string& outputPath() const { return outputPath_; }

  private:
    pid_t pid_ = -1;
    int status_ = -1;
    bool exited_ = false;
    std::string outputPath_;
};

class Session {
  public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool ok() const { return display_ != nullptr && hasXTest_; }
    Display* display() const { return display_; }

    // The mapped top-level window named title that belongs to pid, waiting for it.
    Window findWindow(pid_t pid, const std::string& title, std::chrono::milliseconds timeout);
    // Another mapped top-level window of the same process (a dialog), or 0.
    Window findOtherWindow(pid_t pid, Window except) const;
    bool isMapped(Window w) const;
    // Whether the keyboard focus is on w or on a window inside it.
    bool hasFocus(Window w) const;
    // The window's rectangle in root coordinates.
    Rect geometry(Window w) const;
    void moveResize(Window w, int x, int y, int width, int height);
    Rect screen() const;

    void setWindow(Window w) { window_ = w; }
    Window window() const { return window_; }

    // Pointer moves, buttons (1 left, 3 right) and keys, each flushed to the server.
    void move(int x, int y);
    void button(unsigned number, bool down);
    void key(unsigned long keysym, bool down);
    void tap(unsigned long keysym);
    // Asks the window to close the way a window manager's close button does.
    void close(Window w);

    // The window's rectangle as the screen shows it (dialogs on top included).
    Shot shot() const;
    // Only the area (window coordinates) is read; the rest of the shot is black.
    Shot shot(const Rect& area) const;

  private:
    Display* display_ = nullptr;
    bool hasXTest_ = false;
    Window window_ = 0;
};

// Polls until done() or the timeout; true when done.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

} // namespace xtest
