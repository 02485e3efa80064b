/*
 * Starts the program with its output sent to a temporary file, finds its windows, drives it with
 * XTest input and reads the screen back into Shots. Windows are found by listing the root's
 * children and matching the _NET_WM_PID property and the title. Every request that changes
 * something is followed by XSync, so the server has handled it before the test's next step. move
 * and the shot methods work relative to the window given to setWindow, whose root position
 * geometry looks up on each call. waitUntil, polling every 5 ms, backs the waits for the display,
 * the windows and the exit.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace xtest {
namespace {

// Windows come and go while the test looks at them; a vanished one is no error.
int ignoreErrors(Display*, XErrorEvent*) {
    // Returning instead of letting Xlib's default handler exit the process makes a failed call
    // such as XGetWindowAttributes report failure through its return value.
    return 0;
}

// Counts the zero bits below the mask's lowest set bit: 0xff00 gives 8, and a zero mask gives 0.
int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Counts the run of set bits above that shift: 0xff00 gives 8, and the 5-bit red mask 0xf800 gives
// 5.
int widthOf(unsigned long mask) {
    int bits = 0;
    for (mask >>= shiftOf(mask); mask & 1; mask >>= 1)
        ++bits;
    return bits;
}

// Brings a channel to 0..255: eight or more bits keep their top 8, fewer scale linearly, so a
// 5-bit 31 gives 255 and 16 gives 16*255/31 = 131.
int channel(unsigned long pixel, unsigned long mask) {
    const int bits = widthOf(mask);
    const unsigned long value = (pixel & mask) >> shiftOf(mask);
    return bits >= 8 ? static_cast<int>(value >> (bits - 8))
                     : static_cast<int>(value * 255 / ((1ul << bits) - 1));
}

// Empty when the window has no name or the call fails.
std::string windowName(Display* d, Window w) {
    char* name = nullptr;
    std::string result;
    if (XFetchName(d, w, &name) && name) {
        result = name;
        XFree(name);
    }
    return result;
}

// Gives -1 when the atom was never interned on the server (only_if_exists is True), or when the
// property is missing or is not a single 32-bit CARDINAL. Xlib hands back format-32 data as longs,
// hence the unsigned long read.
long windowPid(Display* d, Window w) {
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    if (pidAtom == None)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

// Lists the root's direct children in XQueryTree's stacking order, bottom first; the list is empty
// if the query fails.
std::vector<Window> topLevels(Display* d) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) && children) {
        result.assign(children, children + count);
        XFree(children);
    }
    return result;
}

} // namespace

// Sizes are compared first, so std::equal runs only over two vectors of equal length.
bool Shot::operator==(const Shot& other) const {
    if (width_ != other.width_ || height_ != other.height_)
        return false;
    return std::equal(
        pixels_.begin(), pixels_.end(), other.pixels_.begin(),
        [](const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; });
}

// A P6 header, then three bytes per pixel, row by row from the top; channels are expected to be
// within 0..255.
void Shot::save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width_ << " " << height_ << "\n255\n";
    for (const Rgb& p : pixels_) {
        const char bytes[3] = {static_cast<char>(p.r), static_cast<char>(p.g),
                               static_cast<char>(p.b)};
        out.write(bytes, 3);
    }
}

Program::Program(const std::string& path,
                 const std::vector<std::pair<std::string, std::string>>& env) {
    char name[] = "/tmp/lumivo-workflow-XXXXXX";
    // The file is made before the fork, so the parent knows its name and the child inherits the
    // open descriptor.
    const int fd = mkstemp(name);
    outputPath_ = name;
    pid_ = fork();
    if (pid_ == 0) {
        for (const auto& [key, value] : env)
            setenv(key.c_str(), value.c_str(), 1);
        // This is removed after the extra entries are set, so it stays unset even when env names
        // it.
        unsetenv("LUMIVO_QUIT_AFTER_MS");
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        // _exit skips the forked copy's exit handlers and stream flushes; 127 marks a failed exec.
        _exit(127);
    }
    // The parent only needs the path; the child keeps its own copy of the descriptor.
    if (fd >= 0)
        ::close(fd);
}

// Only a child still running is killed, and it is then reaped; the output file is removed either
// way.
Program::~Program() {
    if (pid_ > 0 && running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::remove(outputPath_.c_str());
}

// Polls with WNOHANG. The first call that sees the exit records the status (-1 after a signal) and
// sets exited_, so the reaped pid is never waited on again. A waitpid error also counts as not
// running.
bool Program::running() {
    if (pid_ <= 0 || exited_)
        return false;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        exited_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return done == 0;
}

int Program::waitExit(std::chrono::milliseconds timeout) {
    waitUntil([this] { return !running(); }, timeout);
    // Gives -1 both when the child is still running at the timeout and when a signal ended it.
    return exited_ ? status_ : -1;
}

// Reads the whole file on each call, so it shows everything the child has written so far.
std::string Program::output() const {
    std::ifstream in(outputPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Session::Session() {
    XSetErrorHandler(ignoreErrors);
    // A server started without -noreset resets when its last client leaves
    // (the program of the previous test, with this test's own connection)
    // and refuses connections meanwhile.
    waitUntil([this] { return (display_ = XOpenDisplay(nullptr)) != nullptr; },
              std::chrono::seconds(10));
    // Without a display, hasXTest_ stays false and ok() reports the session unusable.
    if (!display_)
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    hasXTest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
}

Session::~Session() {
    if (display_)
        XCloseDisplay(display_);
}

// Scans every top-level window on each poll and takes the first match in stacking order; gives 0
// if none appears within the timeout.
Window Session::findWindow(pid_t pid, const std::string& title, std::chrono::milliseconds timeout) {
    Window found = 0;
    waitUntil(
        [&] {
            for (Window w : topLevels(display_))
                if (isMapped(w) && windowPid(display_, w) == pid &&
                    windowName(display_, w) == title) {
                    found = w;
                    return true;
                }
            return false;
        },
        timeout);
    return found;
}

// One scan with no waiting.
Window Session::findOtherWindow(pid_t pid, Window except) const {
    for (Window w : topLevels(display_)) {
        if (w == except || !isMapped(w) || windowPid(display_, w) != pid)
            continue;
        const Rect r = geometry(w);
        // Menus and tooltips are small; a dialog is not.
        if (r.width >= 150 && r.height >= 100)
            return w;
    }
    return 0;
}

// IsViewable needs every ancestor mapped as well; InputOnly windows are left out, and a window
// that has gone gives false.
bool Session::isMapped(Window w) const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, w, &attributes) && attributes.map_state == IsViewable &&
           attributes.c_class == InputOutput;
}

// The area is in shot coordinates; pixels outside the shot read as black through at, so they count
// only if the ink accepts black.
int countIn(const Shot& shot, const Rect& area, const Ink& ink) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            count += ink(shot.at(x, y)) ? 1 : 0;
    return count;
}

// Channels must match exactly; pixels outside both shots read black in both and so agree.
bool sameIn(const Shot& a, const Shot& b, const Rect& area) {
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const Rgb p = a.at(x, y), q = b.at(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b)
                return false;
        }
    return true;
}

// Walks from the focus window up through its parents until it reaches w or the root. A focus of
// None, PointerRoot or the root itself belongs to no window.
bool Session::hasFocus(Window w) const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    const Window root = DefaultRootWindow(display_);
    while (focus != 0 && focus != PointerRoot && focus != root) {
        if (focus == w)
            return true;
        Window parent = 0, rootReturn = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, focus, &rootReturn, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        focus = parent;
    }
    return false;
}

// The size comes from the attributes and the position from translating the window's origin into
// root coordinates, so it is absolute even inside a parent frame. A zero Rect means the window is
// gone.
Rect Session::geometry(Window w) const {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, w, &attributes))
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

void Session::moveResize(Window w, int x, int y, int width, int height) {
    XMoveResizeWindow(display_, w, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    XSync(display_, False);
}

Rect Session::screen() const {
    const int s = DefaultScreen(display_);
    return {0, 0, DisplayWidth(display_, s), DisplayHeight(display_, s)};
}

// Adds the window's current root position: a window at (100, 50) and move(10, 20) put the pointer
// at root (110, 70).
void Session::move(int x, int y) {
    const Rect r = geometry(window_);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), r.x + x, r.y + y, CurrentTime);
    XSync(display_, False);
}

void Session::button(unsigned number, bool down) {
    XTestFakeButtonEvent(display_, number, down ? True : False, CurrentTime);
    XSync(display_, False);
}

void Session::key(unsigned long keysym, bool down) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    XSync(display_, False);
}

// Sends a press, then a release.
void Session::tap(unsigned long keysym) {
    key(keysym, true);
    key(keysym, false);
}

// A ClientMessage sent with an empty event mask goes to the client that created the window, here
// the program.
void Session::close(Window w) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, w, False, NoEventMask, &event);
    XSync(display_, False);
}

// The whole window, starting from its own top-left corner.
Shot Session::shot() const {
    const Rect w = geometry(window_);
    return shot({0, 0, w.width, w.height});
}

Shot Session::shot(const Rect& area) const {
    // Read from the root so that what lies on top (a dialog) is what is seen,
    // clipped to the screen (a window may reach beyond it).
    const Rect w = geometry(window_);
    const Rect s = screen();
    // Clips to the area, the window and the screen. For a window at root (-20, 10), 200 wide, on a
    // wider screen, the whole area gives x0 = 0 and x1 = 180, and the filling starts at shot
    // column 20.
    const int x0 = std::max({w.x + area.x, w.x, 0}), y0 = std::max({w.y + area.y, w.y, 0});
    const int x1 = std::min({w.x + area.x + area.width, w.x + w.width, s.width});
    const int y1 = std::min({w.y + area.y + area.height, w.y + w.height, s.height});
    // The buffer is always the full window size and zeroed (black); only the clipped part is
    // filled.
    std::vector<Rgb> pixels(static_cast<std::size_t>(std::max(w.width, 0)) * std::max(w.height, 0));
    // Nothing visible: the shot is all black but keeps the window's size.
    if (x1 <= x0 || y1 <= y0)
        return Shot(w.width, w.height, std::move(pixels));
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), x0, y0, static_cast<unsigned>(x1 - x0),
                  static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    if (!image)
        return Shot(w.width, w.height, std::move(pixels));
    // The usual 24-bit TrueColor layout is read directly; anything else pixel by pixel.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                        image->blue_mask == 0xff;
    for (int y = y0; y < y1; ++y) {
        // Rows lie bytes_per_line apart, which may include padding beyond the pixel data.
        const auto* row = reinterpret_cast<const unsigned char*>(image->data) +
                          static_cast<std::size_t>(y - y0) * image->bytes_per_line;
        // out starts at the shot pixel for root (x0, y), converted back to window coordinates.
        Rgb* out = &pixels[static_cast<std::size_t>(y - w.y) * w.width + (x0 - w.x)];
        for (int x = x0; x < x1; ++x, ++out) {
            if (direct) {
                // In this layout each pixel is four bytes: blue, green, red, then an unused byte,
                // so p[2] is red.
                const unsigned char* p = row + 4 * (x - x0);
                *out = {p[2], p[1], p[0]};
                continue;
            }
            // Any other layout goes through XGetPixel, and channel scales each masked value to 8
            // bits.
            const unsigned long p = XGetPixel(image, x - x0, y - y0);
            *out = {channel(p, image->red_mask), channel(p, image->green_mask),
                    channel(p, image->blue_mask)};
        }
    }
    // XDestroyImage frees the pixel data along with the structure.
    XDestroyImage(image);
    return Shot(w.width, w.height, std::move(pixels));
}

// done() is tested before the deadline, so even a zero timeout checks once. A wait can run past
// the timeout by one call of done() plus 5 ms.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace xtest
