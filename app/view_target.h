#pragma once
// The framebuffer the view's frames are drawn into: an RGBA8 colour buffer
// and a 24-bit depth buffer with 8 stencil bits of the view's size, copied
// into the window's back buffer before the swap. Every frame is therefore
// rasterised exactly as into any other framebuffer object of the program (a
// window's own buffers round a few smoothed-line pixels differently), and a
// read-back sees the picture without what is laid over it on the window.
//
// With the view's context current. GL names belong to that context: release()
// runs before it goes; the destructor makes no GL call. No OpenGL header here
// (the view's Qt file includes it).

#include "util/colour_depth_target.h"

class ViewTarget {
  public:
    ViewTarget() = default;
    ViewTarget(const ViewTarget&) = delete;
    ViewTarget& operator=(const ViewTarget&) = delete;
    ~ViewTarget() = default;

    // Storage of width x height pixels (made again when the size changed) and
    // the target bound; false (framebuffer 0 bound) when the context cannot
    // make or copy one, and the frame then goes straight to the window.
    bool bind(int width, int height);
    // Binds the target as it is (nothing when it was never made).
    void rebind() const;
    // Copies the target into the window's back buffer and binds the window's
    // framebuffer, for what is laid over the picture.
    void present() const;
    // The framebuffer name frames are drawn into (0: the window's).
    unsigned framebuffer() const { return target_.framebuffer; }
    // Reads the picture (the target, or the window's back buffer without one)
    // as RGBA bytes, rows bottom first, into rgba (width * height * 4 bytes).
    void read(int width, int height, unsigned char* rgba) const;

    void release();

  private:
    Tamb::ColourDepthTarget target_;
};
