#include "app/view_target.h"

#include <GL/glew.h>

bool ViewTarget::bind(int width, int height) {
    if (width <= 0 || height <= 0 || !GLEW_EXT_framebuffer_object || !GLEW_EXT_framebuffer_blit) {
        release();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        return false;
    }
    if (framebuffer_ != 0 && width == width_ && height == height_) {
        rebind();
        return true;
    }
    release();
    GLint renderbuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING_EXT, &renderbuffer);
    GLuint names[2] = {};
    glGenRenderbuffersEXT(2, names);
    colour_ = names[0];
    depth_ = names[1];
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, colour_);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, width, height);
    const bool packed = GLEW_EXT_packed_depth_stencil != 0;
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depth_);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT,
                             packed ? GL_DEPTH24_STENCIL8_EXT : GL_DEPTH_COMPONENT24, width,
                             height);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, static_cast<GLuint>(renderbuffer));
    GLuint fbo = 0;
    glGenFramebuffersEXT(1, &fbo);
    framebuffer_ = fbo;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                 colour_);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 depth_);
    if (packed)
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT,
                                     GL_RENDERBUFFER_EXT, depth_);
    if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT) {
        release();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void ViewTarget::rebind() const {
    if (framebuffer_ != 0)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer_);
}

void ViewTarget::present() const {
    if (framebuffer_ == 0) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        return;
    }
    // A copy is clipped by the scissor box and nothing else.
    glPushAttrib(GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffer_);
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, 0);
    glBlitFramebufferEXT(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                         GL_NEAREST);
    glPopAttrib();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void ViewTarget::read(int width, int height, unsigned char* rgba) const {
    if (rgba == nullptr || width <= 0 || height <= 0)
        return;
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &read);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, framebuffer_);
    GLint readBuffer = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(framebuffer_ != 0 ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPopClientAttrib();
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, static_cast<GLuint>(read));
}

void ViewTarget::release() {
    if (framebuffer_ != 0) {
        const GLuint fbo = framebuffer_;
        glDeleteFramebuffersEXT(1, &fbo);
    }
    if (colour_ != 0 || depth_ != 0) {
        const GLuint names[2] = {colour_, depth_};
        glDeleteRenderbuffersEXT(2, names);
    }
    framebuffer_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}
