/*
 * Drops a file on the program through the XDND protocol, acting as the drag source from a small
 * window of its own. dropFile moves the pointer and takes XdndSelection with a server time from
 * serverTime. It then finds the innermost aware window under the point and sends Enter and
 * Position. Next it pumps its event queue: it answers selection requests with a uri-list, sends
 * Drop after an accepting Status or Leave after a refusal, and stops at Finished or at the
 * timeout. It returns true only when Finished reports acceptance, and it destroys the source
 * window on every path.
 */
#include "x_drop.h"

#include <X11/Xatom.h>

#include <thread>

namespace xtest {
namespace {

// The stamp atom names a property on the source window that is used only to obtain a server time.
struct Atoms {
    explicit Atoms(Display* d)
        : selection(XInternAtom(d, "XdndSelection", False)), aware(XInternAtom(d, "XdndAware", False)),
          enter(XInternAtom(d, "XdndEnter", False)), position(XInternAtom(d, "XdndPosition", False)),
          status(XInternAtom(d, "XdndStatus", False)), leave(XInternAtom(d, "XdndLeave", False)),
          drop(XInternAtom(d, "XdndDrop", False)), finished(XInternAtom(d, "XdndFinished", False)),
          copy(XInternAtom(d, "XdndActionCopy", False)), uriList(XInternAtom(d, "text/uri-list", False)),
          stamp(XInternAtom(d, "LUMIVO_TEST_STAMP", False)) {}
    Atom selection, aware, enter, position, status, leave, drop, finished, copy, uriList, stamp;
};

// The version is sent in the high byte of Enter's second word (5 << 24).
constexpr long XdndVersion = 5;

// The empty event mask delivers the message to the client that created the target window; XFlush
// sends it at once because the caller then waits for replies.
void sendMessage(Display* d, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = d;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    const long values[5] = {l0, l1, l2, l3, l4};
    for (int i = 0; i < 5; ++i)
        event.xclient.data.l[i] = values[i];
    XSendEvent(d, target, False, NoEventMask, &event);
    XFlush(d);
}

bool isAware(Display* d, Window w, Atom aware) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A window counts as aware if the property exists with any type; only one long is read, and
    // the data is freed either way.
    const bool found = XGetWindowProperty(d, w, aware, 0, 1, False, AnyPropertyType, &type, &format, &count,
                                          &after, &data) == Success &&
                       type != None;
    if (data)
        XFree(data);
    return found;
}

// The innermost window under the root point that announces XDND, from the
// top-level down (toolkits put it on their top-level windows).
Window awareWindowAt(Display* d, Window top, int rootX, int rootY, Atom aware) {
    // The loop descends through the child under the point until there is none, so the deepest
    // aware window wins; the result is 0 if no window is aware.
    Window found = isAware(d, top, aware) ? top : 0;
    Window w = top;
    while (true) {
        int x = 0, y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(d, DefaultRootWindow(d), w, rootX, rootY, &x, &y, &child) || !child)
            return found;
        w = child;
        if (isAware(d, w, aware))
            found = w;
    }
}

// A server time stamp: the time of a property change on our own window.
Time serverTime(Display* d, Window own, Atom stamp) {
    // Appending zero bytes still produces a PropertyNotify that carries the server's time; this
    // needs the PropertyChangeMask selected in dropFile, and falls back to CurrentTime after 2 s.
    XChangeProperty(d, own, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XFlush(d);
    XEvent event{};
    const bool seen = waitUntil(
        [&] { return XCheckTypedWindowEvent(d, own, PropertyNotify, &event) == True; },
        std::chrono::milliseconds(2000));
    return seen ? event.xproperty.time : CurrentTime;
}

// Gives the offered list to a requestor that asks for it.
void answerRequest(Display* d, const XSelectionRequestEvent& request, const Atoms& atoms,
                   const std::string& uriList) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = d;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // A reply with property None tells the requestor its request is refused, which is the answer
    // for anything other than a uri-list from XdndSelection.
    reply.xselection.property = None;
    if (request.selection == atoms.selection && request.target == atoms.uriList) {
        // Under ICCCM, a requestor that names no property gets the data in the property named by
        // the target.
        const Atom property = request.property != None ? request.property : request.target;
        XChangeProperty(d, request.requestor, property, atoms.uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uriList.data()),
                        static_cast<int>(uriList.size()));
        reply.xselection.property = property;
    }
    XSendEvent(d, request.requestor, False, NoEventMask, &reply);
    XFlush(d);
}

} // namespace

bool dropFile(Session& session, const std::string& path, int x, int y, std::chrono::milliseconds timeout) {
    Display* d = session.display();
    const Atoms atoms(d);
    const Rect w = session.geometry(session.window());
    const int rootX = w.x + x, rootY = w.y + y;
    session.move(x, y);

    // The source window is 1x1, placed off screen and never mapped; it owns the selection and
    // receives the target's replies.
    const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(d, source, PropertyChangeMask);
    const Time time = serverTime(d, source, atoms.stamp);
    XSetSelectionOwner(d, atoms.selection, source, time);
    const Window target = awareWindowAt(d, session.window(), rootX, rootY, atoms.aware);
    bool finished = false;
    // Ownership is checked again because XSetSelectionOwner gives no error when it fails; without
    // ownership, no message is sent.
    if (target != 0 && XGetSelectionOwner(d, atoms.selection) == source) {
        const long src = static_cast<long>(source);
        // Enter carries the source, the version (bit 0 clear: the types fit in the message) and
        // uri-list as the only type.
        sendMessage(d, target, atoms.enter, src, XdndVersion << 24, static_cast<long>(atoms.uriList), 0, 0);
        // The root point is packed as x << 16 | y, e.g. (300, 200) gives 19661000; then come the
        // time and the copy action.
        sendMessage(d, target, atoms.position, src, 0, (static_cast<long>(rootX) << 16) | rootY,
                    static_cast<long>(time), static_cast<long>(atoms.copy));
        const std::string uriList = "file://" + path + "\r\n";
        bool dropped = false;
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!finished && std::chrono::steady_clock::now() < end) {
            // Polling with short sleeps lets the timeout be checked even when no event arrives.
            if (!XPending(d)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            XEvent event{};
            XNextEvent(d, &event);
            if (event.type == SelectionRequest) {
                answerRequest(d, event.xselectionrequest, atoms, uriList);
            } else if (event.type == ClientMessage && event.xclient.message_type == atoms.status && !dropped) {
                // Bit 0 of the second word is the target's acceptance; on refusal, Leave is sent
                // and the result stays false.
                if (!(event.xclient.data.l[1] & 1)) {
                    sendMessage(d, target, atoms.leave, src, 0, 0, 0, 0);
                    break;
                }
                sendMessage(d, target, atoms.drop, src, 0, static_cast<long>(time), 0, 0);
                dropped = true;
            } else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished) {
                // Finished's bit 0 says whether the target took the drop; the loop ends either
                // way.
                finished = (event.xclient.data.l[1] & 1) != 0;
                break;
            }
        }
    }
    // Destroying the owner also gives up the selection; XSync completes this before returning.
    XDestroyWindow(d, source);
    XSync(d, False);
    return finished;
}

} // namespace xtest
