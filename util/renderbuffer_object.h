#pragma once
// An EXT renderbuffer name and the size of its storage. A plain value; only
// deinit releases the name (and zeroes only the name).
// Declared without GL types (util/gl_plain_types.h): model headers hold one.

namespace Tamb {

struct RenderbufferObject {
    unsigned id = 0;
    int width = 0;
    int height = 0;

    void init();
    void deinit();
    void bind();
    void unbind();
    // Storage of the given format and size; the caller wraps it in its own bind/unbind.
    void allocate(unsigned internalFormat, int width, int height);
};

} // namespace Tamb
