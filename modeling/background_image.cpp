/*
 * Loads a background image into the texture and sizes its quad. load decodes the file and makes
 * the viewer's context current before upload, which issues the OpenGL calls and needs that
 * context. quadCorners and pixelFormat are pure helpers used by upload.
 */
#include "modeling/background_image.h"

#include <GL/glew.h>

#include <iostream>

#include "util/gl_viewer.h"

void BackgroundImage::load(Tamb::GLViewer& viewer) {
    DecodedImage image;
    if (!decodeImage(fileName, image)) {
        std::cout << "Couldn't load image file: " << fileName << std::endl;
        // With fileName emptied the quad is no longer drawn.
        fileName.clear();
        return;
    }
    viewer.makeCurrent();
    upload(image);
}

void BackgroundImage::upload(const DecodedImage& image) {
    const GLenum format = pixelFormat(image.channels);
    // The caller's alignment is saved so it can be restored after the upload.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    texture.bind();
    // The decoder caps both sides at 2^24, so they fit a GLsizei.
    texture.allocate(static_cast<GLint>(format), static_cast<GLsizei>(image.width),
                     static_cast<GLsizei>(image.height), format, GL_UNSIGNED_BYTE, image.pixels.data());
    texture.unbind();
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    corners = quadCorners(image.width, image.height);
}

std::array<Tamb::Vec2d, 4> BackgroundImage::quadCorners(std::size_t width, std::size_t height) {
    const double w = static_cast<double>(width);
    const double h = static_cast<double>(height);
    // Example: 300 x 100 gives s = 200, a = 1.5 and b = 0.5, so the quad spans x in [-1.5, 1.5]
    // and y in [-0.5, 0.5], keeping the aspect ratio.
    const double s = (w + h) / 2.0;
    const double a = w / s;
    const double b = h / s;
    return {Tamb::Vec2d(-a, -b), Tamb::Vec2d(a, -b), Tamb::Vec2d(-a, b), Tamb::Vec2d(a, b)};
}

unsigned BackgroundImage::pixelFormat(int channels) {
    switch (channels) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 3: return GL_RGB;
    case 4: return GL_RGBA;
    default: return 0;
    }
}
