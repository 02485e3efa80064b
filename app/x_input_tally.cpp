#include "app/x_input_tally.h"

#include <cstdint>
#include <cstring>

#include <xcb/xcb.h>

namespace {

// The X Input 2 device events as xcb delivers them: the generic-event header,
// then (from byte 32, after xcb's inserted full sequence number) the root
// position in 16.16 fixed point and, for keys, buttons and motion, the
// physical device the event came from. The X Input event codes match the core
// ones for keys, buttons, motion and crossings; a crossing carries no source
// where a device event does, and only its position is read.
struct XiDeviceEvent {
    uint8_t responseType;
    uint8_t extension;
    uint16_t sequence;
    uint32_t length;
    uint16_t eventType;
    uint16_t deviceId;
    uint32_t time;
    uint32_t detail;
    uint32_t root;
    uint32_t event;
    uint32_t child;
    uint32_t fullSequence;
    int32_t rootX;
    int32_t rootY;
    int32_t eventX;
    int32_t eventY;
    uint16_t buttonsLength;
    uint16_t valuatorsLength;
    uint16_t sourceId;
};

enum InputCode : uint8_t {
    KeyPress = XCB_KEY_PRESS,
    KeyRelease = XCB_KEY_RELEASE,
    ButtonPress = XCB_BUTTON_PRESS,
    ButtonRelease = XCB_BUTTON_RELEASE,
    Motion = XCB_MOTION_NOTIFY,
    Enter = XCB_ENTER_NOTIFY,
    Leave = XCB_LEAVE_NOTIFY,
};

int fixedToPixel(int32_t fixed) {
    return static_cast<int>(fixed >> 16);
}

} // namespace

bool XInputTally::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != QByteArrayLiteral("xcb_generic_event_t"))
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    int code = type;
    int rootX = 0, rootY = 0;
    if (type == XCB_GE_GENERIC) {
        XiDeviceEvent xi{};
        std::memcpy(&xi, message, sizeof xi);
        if (xinputOpcode_ == 0 || xi.extension != xinputOpcode_)
            return false;
        code = xi.eventType;
        rootX = fixedToPixel(xi.rootX);
        rootY = fixedToPixel(xi.rootY);
        // The toolkit also listens to physical (slave) devices, for tablets:
        // such a device's own copy of a press or release is the same input
        // again. An event of the master pointer names another source.
        const bool fromSlave = xi.deviceId == xi.sourceId;
        if (fromSlave && code >= KeyPress && code <= ButtonRelease)
            code = Motion;
    } else {
        // The core input events share their layout up to the root position.
        const auto* core = static_cast<const xcb_key_press_event_t*>(message);
        rootX = core->root_x;
        rootY = core->root_y;
    }
    switch (code) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
        ++tally_.events;
        [[fallthrough]];
    case Motion:
    case Enter:
    case Leave:
        tally_.x = rootX;
        tally_.y = rootY;
        if (changed_)
            changed_();
        break;
    default:
        break;
    }
    return false;
}
