#pragma once
// An OpenGL texture name with its target and the format of its level 0.
// A plain value: copies share the name, and only deinit releases it. Every
// step ends with a labelled checkGLError. The caller makes the context current.

#include <GL/glew.h>

namespace Tamb {

struct TextureObject {
    GLuint id = 0;
    GLenum target = 0;
    GLint internalFormat = 0;
    GLsizei width = 0;
    GLsizei height = 0;
    GLenum format = 0;

    // Releases what was held, then makes a new texture with the given wrap and
    // filter modes and the texture environment of the active unit set to replace.
    void init(GLenum target, GLint wrap, GLint filter);
    // Deletes the texture (if any) and zeroes all six fields.
    void deinit();
    void bind();
    void unbind();
    void setParamWrap(GLint wrap);
    void setParamFilter(GLint filter);
    void setEnvMode();
    // Specifies level 0 (border 0); data may be null. An error of the upload is
    // reported by the inner unbind check.
    void allocate(GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  const void* data);
};

} // namespace Tamb
