#pragma once
// A framebuffer object laid out like a view's framebuffer: an RGBA8 colour
// renderbuffer and a 24-bit depth renderbuffer (with 8 stencil bits where the
// context has packed depth-stencil), so what is drawn into it is rasterised
// and depth tested as in the view. A plain value; only release() frees the
// names, with their context current. No OpenGL header here, so that objects
// of the Qt side and of Core can hold one.

namespace Tamb {

struct ColourDepthTarget {
    unsigned framebuffer = 0;
    unsigned colour = 0;
    unsigned depth = 0;
    int width = 0;
    int height = 0;

    // Storage of width x height, made again only when the size differs; the
    // target is left bound to GL_FRAMEBUFFER_EXT and the renderbuffer binding
    // as it was. False, with nothing kept, when the framebuffer is incomplete
    // or the size is empty.
    bool allocate(int width, int height);
    void release();
};

} // namespace Tamb
