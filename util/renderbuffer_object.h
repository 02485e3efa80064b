#pragma once
// An EXT renderbuffer name and the size of its storage. A plain value; only
// deinit releases the name (and zeroes only the name).

#include <GL/glew.h>

namespace Tamb {

struct RenderbufferObject {
    GLuint id = 0;
    GLsizei width = 0;
    GLsizei height = 0;

    void init();
    void deinit();
    void bind();
    void unbind();
    // Storage of the given format and size; the caller wraps it in its own bind/unbind.
    void allocate(GLenum internalFormat, GLsizei width, GLsizei height);
};

} // namespace Tamb
