/*
 * Creates and frees the offscreen framebuffer of ColourDepthTarget through the EXT
 * framebuffer-object calls; allocate builds the colour and depth renderbuffers, attaches them and
 * checks completeness, and release deletes every name and zeroes the fields.
 */
#include "util/colour_depth_target.h"

#include <GL/glew.h>

namespace Tamb {

bool ColourDepthTarget::allocate(int w, int h) {
    // Existing storage of the same size is only bound again, so repeated calls at one size create
    // nothing.
    if (framebuffer != 0 && w == width && h == height) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
        return true;
    }
    // Old names are freed before the size check, so a call with an empty size leaves nothing
    // allocated.
    release();
    if (w <= 0 || h <= 0)
        return false;
    GLint renderbuffer = 0;
    // The caller's renderbuffer binding is saved so it can be restored once both storages are set.
    glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &renderbuffer);
    GLuint names[2] = {};
    glGenRenderbuffersEXT(2, names);
    colour = names[0];
    depth = names[1];
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, colour);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, w, h);
    const bool packed = GLEW_EXT_packed_depth_stencil != 0;
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, packed ? GL_DEPTH24_STENCIL8_EXT : GL_DEPTH_COMPONENT24, w, h);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, static_cast<GLuint>(renderbuffer));
    GLuint fbo = 0;
    glGenFramebuffersEXT(1, &fbo);
    framebuffer = fbo;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, colour);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depth);
    // With packed depth-stencil the single depth renderbuffer also serves as the stencil
    // attachment.
    if (packed)
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depth);
    if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT) {
        release();
        return false;
    }
    width = w;
    height = h;
    return true;
}

void ColourDepthTarget::release() {
    if (framebuffer != 0) {
        const GLuint fbo = framebuffer;
        glDeleteFramebuffersEXT(1, &fbo);
    }
    // Both renderbuffers are deleted together; a zero name in the array is ignored by OpenGL.
    if (colour != 0 || depth != 0) {
        const GLuint names[2] = {colour, depth};
        glDeleteRenderbuffersEXT(2, names);
    }
    framebuffer = colour = depth = 0;
    width = height = 0;
}

} // namespace Tamb
