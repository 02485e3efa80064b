/*
 * Table tests of the translation of Qt input into Windows-style codes: extension_of on dropped
 * paths, qt_key_to_vk on key codes, and qt_mouse_flags on buttons and modifiers. Each row runs
 * under SCOPED_TRACE, so a failure names its row.
 */
#include <gtest/gtest.h>

#include "app/view_input.h"
#include "app/win_codes.h"

namespace {

TEST(ViewInput, ExtensionOfDroppedPath) {
    const struct {
        const char* path;
        const char* ext;
    } cases[] = {
        {"/a/b.XML", "xml"},
        {"/a/model.Step3", "step3"},
        {"/a.b/file", "b/file"}, // the folder's dot counts; no State accepts it
        {"/a/b", ""},
        {"/a/b.", ""},
        {"/a/.cutinfo", "cutinfo"},
        {"/a/b.tar.GZ", "gz"},
        {"/\xC3\x84/b.\xC3\x84Png", "\xC3\x84png"}, // only ASCII is lower-cased
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Only the last dot in the whole path counts, separators included, so "/a.b/file" gives
        // "b/file" and "b.tar.GZ" gives "gz". A trailing dot gives "", and a leading one as in
        // ".cutinfo" still starts an extension.
        EXPECT_EQ(extension_of(c.path), c.ext);
    }
}

TEST(ViewInput, QtKeysToVirtualKeys) {
    const struct {
        int qt;
        unsigned vk;
    } cases[] = {
        {Qt::Key_Tab, VK_TAB},
        {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN},
        {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE},
        {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},
        {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Delete, VK_DELETE},
        {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL},
        {Qt::Key_A, 'A'},
        {Qt::Key_Z, 'Z'},
        {Qt::Key_S, 'S'},
        {Qt::Key_0, '0'},
        {Qt::Key_9, '9'},
        {Qt::Key_F1, 112},
        {Qt::Key_F2, VK_F2},
        {Qt::Key_F5, VK_F5},
        {Qt::Key_F12, 123},
        {Qt::Key_Backspace, VK_BACK},
        {Qt::Key_unknown, 0},
        {Qt::Key_Adiaeresis, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qt);
        // Tab and Backtab both give VK_TAB, Return and Enter both VK_RETURN, and letters and
        // digits give their upper-case ASCII codes. Keys with no code, such as a non-ASCII letter,
        // give 0.
        EXPECT_EQ(qt_key_to_vk(c.qt), c.vk);
    }
}

TEST(ViewInput, MouseFlags) {
    const struct {
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        unsigned flags;
    } cases[] = {
        {Qt::NoButton, Qt::NoModifier, 0},
        {Qt::LeftButton, Qt::NoModifier, MK_LBUTTON},
        {Qt::RightButton, Qt::ControlModifier, MK_RBUTTON | MK_CONTROL}, // 0x0A
        {Qt::MiddleButton, Qt::ShiftModifier, MK_MBUTTON | MK_SHIFT},
        {Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier,
         MK_LBUTTON | MK_RBUTTON | MK_SHIFT | MK_CONTROL},
        {Qt::NoButton, Qt::AltModifier, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // Buttons, Shift and Control combine by OR; Alt sets no flag, so Alt alone gives 0.
        EXPECT_EQ(qt_mouse_flags(c.buttons, c.modifiers), c.flags);
    }
    // Pins the constants' values as well as their names: the right button and Control together
    // must be 0x0A.
    EXPECT_EQ(MK_RBUTTON | MK_CONTROL, 0x0Au);
}

} // namespace
