#pragma once
// Translation of toolkit input into the window-system numbers the States use,
// and the dropped-file extension rule. Pure functions, tested without a window.

#include <string>

#include <QtCore/qnamespace.h>

// The text after the last '.' of the whole path, ASCII lower-cased; empty when
// the path has no '.'. A dot in a folder name counts too ("/a.b/file" gives
// "b/file", which no State accepts).
std::string extension_of(const std::string& path);

// Virtual-key code of a Qt key (letters and digits by key, never by text, so
// Shift and the keyboard layout's characters do not matter); 0 when the key has
// no code the program knows.
unsigned qt_key_to_vk(int qtKey);

// MK_ flags of the buttons held and the Shift / Ctrl modifiers.
unsigned qt_mouse_flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
