#pragma once
// An EXT framebuffer object name. Users attach textures or renderbuffers with
// the plain extension calls and then run checkFramebufferStatus themselves.
// unbind returns to the view's default framebuffer (see default_framebuffer.h),
// not to a literal 0. A plain value; only deinit releases the name.
// Declared without GL types (util/gl_plain_types.h): model headers hold one.

namespace Tamb {

struct FramebufferObject {
    unsigned id = 0;

    void init();
    void deinit();
    void bind();
    void unbind();
};

} // namespace Tamb
