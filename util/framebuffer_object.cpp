/*
 * Thin wrappers over the EXT framebuffer calls: each step ends with a labelled checkGLError, and
 * unbind goes through bindDefaultFramebuffer.
 */
#include "util/framebuffer_object.h"

#include "util/default_framebuffer.h"
#include "util/gl_error.h"
#include "util/gl_plain_types.h"

namespace Tamb {

void FramebufferObject::init() {
    // Releasing any name already held means a second init does not leave the earlier framebuffer
    // allocated.
    deinit();
    glGenFramebuffersEXT(1, &id);
    checkGLError("FramebufferObject::init");
}

void FramebufferObject::deinit() {
    if (id != 0)
        glDeleteFramebuffersEXT(1, &id);
    id = 0;
    checkGLError("FramebufferObject::deinit");
}

void FramebufferObject::bind() {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, id);
    checkGLError("FramebufferObject::bind");
}

void FramebufferObject::unbind() {
    bindDefaultFramebuffer();
    checkGLError("FramebufferObject::unbind");
}

} // namespace Tamb
