#pragma once
// The window-system numbers the State interface speaks: mouse-key flags,
// virtual-key codes and command ids. They are one fixed set of plain numbers,
// independent of the toolkit's: letters and digits are their character codes,
// so the States compare keys with 'Q' or '1'; the flags are bits the viewer
// reads too (GLViewer::ControlFlag); and tests drive the States with them
// directly. Only the Qt view translates its events into these, so a change of
// toolkit stays there. Nothing below app/ sees them.

// A window point in pixels: x to the right, y downwards from the top left.
struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Mouse-key flags handed with every mouse message.
inline constexpr unsigned MK_LBUTTON = 0x0001;
inline constexpr unsigned MK_RBUTTON = 0x0002;
inline constexpr unsigned MK_SHIFT = 0x0004;
inline constexpr unsigned MK_CONTROL = 0x0008;
inline constexpr unsigned MK_MBUTTON = 0x0010;

// Virtual-key codes. Letters and digits are their upper-case ASCII codes
// ('A' .. 'Z' = 65 .. 90, '0' .. '9' = 48 .. 57).
inline constexpr unsigned VK_BACK = 8;
inline constexpr unsigned VK_TAB = 9;
inline constexpr unsigned VK_RETURN = 13;
inline constexpr unsigned VK_SHIFT = 16;
inline constexpr unsigned VK_CONTROL = 17;
inline constexpr unsigned VK_MENU = 18;
inline constexpr unsigned VK_ESCAPE = 27;
inline constexpr unsigned VK_SPACE = 32;
inline constexpr unsigned VK_PRIOR = 33;
inline constexpr unsigned VK_NEXT = 34;
inline constexpr unsigned VK_END = 35;
inline constexpr unsigned VK_HOME = 36;
inline constexpr unsigned VK_LEFT = 37;
inline constexpr unsigned VK_UP = 38;
inline constexpr unsigned VK_RIGHT = 39;
inline constexpr unsigned VK_DOWN = 40;
inline constexpr unsigned VK_INSERT = 45;
inline constexpr unsigned VK_DELETE = 46;
inline constexpr unsigned VK_ADD = 107;
inline constexpr unsigned VK_SUBTRACT = 109;
inline constexpr unsigned VK_F1 = 112; // VK_F1 + k is F(k + 1), up to F24
inline constexpr unsigned VK_F2 = 113;
inline constexpr unsigned VK_F3 = 114;
inline constexpr unsigned VK_F4 = 115;
inline constexpr unsigned VK_F5 = 116;
inline constexpr unsigned VK_F6 = 117;
inline constexpr unsigned VK_F10 = 121;
inline constexpr unsigned VK_OEM_PLUS = 187;
inline constexpr unsigned VK_OEM_MINUS = 189;

// Key-message flag: the key was already down (auto-repeat).
inline constexpr unsigned KF_REPEAT_PREVIOUS_STATE = 0x4000;

// Command ids of the menus and the toolbar.
enum class CommandId : unsigned {
    ModeModeling = 32772,
    ModeBrowsing = 32773,
    StepNext = 32785,
    ToolbarStep = 32793,
    StepHome = 32796,
    ModeSalad = 32797,
};
