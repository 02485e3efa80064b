#pragma once
// A background image of the sketching steps (Step 1's and Step 2's): a
// textured quad in the sketch plane z = 0, drawn only while fileName is set.
//
// The texture name is made at OpenGL start-up (2D, repeat, linear) and
// released only by Modeler::gl_deinit; copies share it. Construction and
// destruction make no OpenGL call. The header names no GL type, so the
// model's headers that hold an image include no GL header.

#include <array>
#include <cstddef>
#include <string>

#include "modeling/decoded_image.h"
#include "util/texture_object.h"
#include "util/vector.h"

namespace Tamb {
class GLViewer;
}

struct BackgroundImage {
    // Bottom-left, bottom-right, top-left, top-right, in sketch-plane units.
    std::array<Tamb::Vec2d, 4> corners{};
    // Path of the image as raw bytes; empty means no image.
    std::string fileName;
    Tamb::TextureObject texture;

    // Loads the file named by fileName: decodes it, makes the viewer's context
    // current, uploads it and sizes the quad. A file that cannot be opened or
    // decoded prints "Couldn't load image file: <fileName>" and empties
    // fileName; texture and corners stay as they were.
    void load(Tamb::GLViewer& viewer);

    // The OpenGL half of load, with the context already current: uploads level
    // 0 (bind, allocate, unbind) and sets the corners. Rows are tightly packed,
    // so the unpack alignment is 1 during the upload and restored after.
    void upload(const DecodedImage& image);

    // Corners of a w x h image: centred on the origin, a + b = 2 for the half
    // sizes a = w / s, b = h / s with s = (w + h) / 2; a square spans [-1, 1]^2.
    static std::array<Tamb::Vec2d, 4> quadCorners(std::size_t width, std::size_t height);

    // Internal and pixel format by channel count: 1 luminance, 2 luminance-
    // alpha, 3 RGB, 4 RGBA, anything else 0.
    static unsigned pixelFormat(int channels);
};
