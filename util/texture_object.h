#pragma once
// An OpenGL texture name with its target and the format of its level 0.
// A plain value: copies share the name, and only deinit releases it. Every
// step ends with a labelled checkGLError. The caller makes the context current.
// Declared without GL types (util/gl_plain_types.h): model headers hold one.

namespace Tamb {

struct TextureObject {
    unsigned id = 0;
    unsigned target = 0;
    int internalFormat = 0;
    int width = 0;
    int height = 0;
    unsigned format = 0;

    // Releases what was held, then makes a new texture with the given wrap and
    // filter modes and the texture environment of the active unit set to replace.
    void init(unsigned target, int wrap, int filter);
    // Deletes the texture (if any) and zeroes all six fields.
    void deinit();
    void bind();
    void unbind();
    void setParamWrap(int wrap);
    void setParamFilter(int filter);
    void setEnvMode();
    // Specifies level 0 (border 0); data may be null. An error of the upload is
    // reported by the inner unbind check.
    void allocate(int internalFormat, int width, int height, unsigned format, unsigned type,
                  const void* data);
};

} // namespace Tamb
