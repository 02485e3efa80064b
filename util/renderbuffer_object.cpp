/*
 * Wraps EXT renderbuffer calls and checks the GL error after each one. init replaces any held name
 * with a fresh one. allocate records the size, then gives storage to the renderbuffer, leaving
 * none bound.
 */
#include "util/renderbuffer_object.h"

#include "util/gl_error.h"
#include "util/gl_plain_types.h"

namespace Tamb {

void RenderbufferObject::init() {
    deinit();
    glGenRenderbuffersEXT(1, &id);
    checkGLError("RenderbufferObject::init");
}

void RenderbufferObject::deinit() {
    if (id != 0)
        glDeleteRenderbuffersEXT(1, &id);
    id = 0;
    checkGLError("RenderbufferObject::deinit");
}

void RenderbufferObject::bind() {
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, id);
    checkGLError("RenderbufferObject::bind");
}

void RenderbufferObject::unbind() {
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    checkGLError("RenderbufferObject::unbind");
}

void RenderbufferObject::allocate(GLenum internalFormat, GLsizei width, GLsizei height) {
    // The size is recorded before the storage call, whatever that call then reports.
    this->width = width;
    this->height = height;
    bind();
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, internalFormat, width, height);
    unbind();
    checkGLError("RenderbufferObject::allocate");
}

} // namespace Tamb
