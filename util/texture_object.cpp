/*
 * Each method wraps its GL calls and ends with a labelled checkGLError. The parameter setters
 * bind, set and then bind 0, so afterwards the target has no texture bound rather than whatever
 * was bound before. init must run before the setters, because they bind through the stored target.
 */
#include "util/texture_object.h"

#include "util/gl_error.h"
#include "util/gl_plain_types.h"

namespace Tamb {

void TextureObject::init(GLenum target, GLint wrap, GLint filter) {
    // Releasing first keeps a repeated init from leaking the earlier name.
    deinit();
    glGenTextures(1, &id);
    // The target is stored before the setters run, because they bind through it.
    this->target = target;
    setParamWrap(wrap);
    setParamFilter(filter);
    setEnvMode();
    checkGLError("TextureObject::init");
}

void TextureObject::deinit() {
    // Name 0 is never generated, so it marks nothing to delete.
    if (id != 0)
        glDeleteTextures(1, &id);
    id = 0;
    target = 0;
    internalFormat = 0;
    width = 0;
    height = 0;
    format = 0;
    checkGLError("TextureObject::deinit");
}

void TextureObject::bind() {
    glBindTexture(target, id);
    checkGLError("TextureObject::bind");
}

void TextureObject::unbind() {
    glBindTexture(target, 0);
    checkGLError("TextureObject::unbind");
}

void TextureObject::setParamWrap(GLint wrap) {
    bind();
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
    unbind();
    checkGLError("TextureObject::setParamWrap");
}

void TextureObject::setParamFilter(GLint filter) {
    bind();
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
    unbind();
    checkGLError("TextureObject::setParamFilter");
}

void TextureObject::setEnvMode() {
    bind();
    // The environment mode belongs to the active texture unit, not to the texture, so binding has
    // no effect on it.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    unbind();
    checkGLError("TextureObject::setEnvMode");
}

void TextureObject::allocate(GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                             GLenum type, const void* data) {
    bind();
    // The fields are recorded before the upload, so they hold the requested format even if
    // glTexImage2D fails.
    this->internalFormat = internalFormat;
    this->width = width;
    this->height = height;
    this->format = format;
    glTexImage2D(target, 0, internalFormat, width, height, 0, format, type, data);
    unbind();
    checkGLError("TextureObject::allocate");
}

} // namespace Tamb
