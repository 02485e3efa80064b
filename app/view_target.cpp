/*
 * Wraps a ColourDepthTarget as the view's offscreen framebuffer through GLEW's EXT
 * framebuffer-object and blit calls. bind prepares it for a frame, and rebind restores it after
 * other bindings. present copies its colour into framebuffer 0 and leaves 0 bound, and read pulls
 * RGBA pixels from it. Without a target, present and read work on framebuffer 0.
 */
#include "app/view_target.h"

#include <GL/glew.h>

bool ViewTarget::bind(int width, int height) {
    // A zero or negative size, or a context missing either extension, releases any earlier target
    // and leaves the window's framebuffer bound.
    if (width <= 0 || height <= 0 || !GLEW_EXT_framebuffer_object || !GLEW_EXT_framebuffer_blit) {
        release();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        return false;
    }
    // On a failed allocation framebuffer 0 is bound, so the frame goes straight to the window.
    if (!target_.allocate(width, height)) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        return false;
    }
    return true;
}

void ViewTarget::rebind() const {
    if (target_.framebuffer != 0)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target_.framebuffer);
}

void ViewTarget::present() const {
    if (target_.framebuffer == 0) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        return;
    }
    // A copy is clipped by the scissor box and nothing else.
    glPushAttrib(GL_SCISSOR_BIT);
    // The pushed scissor bit lets glPopAttrib restore the caller's scissor enable after the blit.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, target_.framebuffer);
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, 0);
    // Same rectangle on both sides, so the copy is pixel for pixel.
    glBlitFramebufferEXT(0, 0, target_.width, target_.height, 0, 0, target_.width, target_.height,
                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glPopAttrib();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void ViewTarget::read(int width, int height, unsigned char* rgba) const {
    if (rgba == nullptr || width <= 0 || height <= 0)
        return;
    // The caller's read framebuffer and read buffer are saved here and restored after the read, so
    // bindings are left as found.
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &read);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, target_.framebuffer);
    GLint readBuffer = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(target_.framebuffer != 0 ? GL_COLOR_ATTACHMENT0_EXT : GL_BACK);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // With no row length or skips, rows come out tightly packed at width * 4 bytes, always a
    // multiple of the alignment 4.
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
    target_.release();
}
