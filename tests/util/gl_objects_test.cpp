/*
 * Tests the texture, framebuffer and renderbuffer wrappers on the shared test context, reading GL
 * state back through query calls rather than through the wrappers' own fields. Each test runs
 * init, allocate or bind, then deinit, while a ConsoleCapture checks that no GL error report was
 * printed. In the framebuffer test the active viewer window's framebuffer field decides which
 * binding unbind restores. The helpers read one parameter of the bound texture and the current
 * framebuffer binding.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_viewer_window.h"
#include "util/default_framebuffer.h"
#include "util/framebuffer_object.h"
#include "util/gl_error.h"
#include "util/renderbuffer_object.h"
#include "util/texture_object.h"

namespace {

using Tamb::testing::ConsoleCapture;
using Tamb::testing::GLContextTest;
using Tamb::testing::TestViewerWindow;

// Reads a parameter of whatever texture is bound to target, so callers bind first; it returns 0 if
// the query writes nothing.
GLint textureParameter(GLenum target, GLenum parameter) {
    GLint value = 0;
    glGetTexParameteriv(target, parameter, &value);
    return value;
}

GLint boundFramebuffer() {
    // -1 is never a framebuffer binding, so a query that writes nothing fails the comparison
    // instead of matching 0.
    GLint name = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &name);
    return name;
}

using TextureObjectTest = GLContextTest;

TEST_F(TextureObjectTest, DeinitOfANeverInitialisedTextureZeroesTheFields) {
    // A second texture is created and then unbound, so the check at the end shows that deinit on
    // an object without a name deletes nothing else.
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    glBindTexture(GL_TEXTURE_2D, 0);

    // The fields are set by hand without init, so no GL name was generated; deinit must still
    // clear every field.
    Tamb::TextureObject texture;
    texture.target = GL_TEXTURE_2D;
    texture.internalFormat = GL_RGBA;
    texture.width = 4;
    texture.height = 2;
    texture.format = GL_RGBA;
    ConsoleCapture console;
    texture.deinit();
    EXPECT_EQ(texture.id, 0u);
    EXPECT_EQ(texture.target, 0u);
    EXPECT_EQ(texture.internalFormat, 0);
    EXPECT_EQ(texture.width, 0);
    EXPECT_EQ(texture.height, 0);
    EXPECT_EQ(texture.format, 0u);
    // An empty capture means no error report, like the one checked in the upload test below, was
    // printed.
    EXPECT_EQ(console.out(), "");
    EXPECT_TRUE(glIsTexture(other));
    glDeleteTextures(1, &other);
}

TEST_F(TextureObjectTest, InitSetsWrapFilterAndReplaceAndInitAgainRecreates) {
    // The mode starts as modulate, so the check after unbind can pass only if the texture calls
    // switch it to replace.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    ConsoleCapture console;
    Tamb::TextureObject texture;
    texture.init(GL_TEXTURE_2D, GL_CLAMP_TO_EDGE, GL_NEAREST);
    const GLuint first = texture.id;
    ASSERT_NE(first, 0u);
    EXPECT_EQ(texture.target, static_cast<GLenum>(GL_TEXTURE_2D));

    texture.bind();
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    // The r wrap is checked as well: init sets all three wrap directions even on a 2D target.
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    texture.unbind();
    GLint envMode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    EXPECT_EQ(envMode, GL_REPLACE);

    // A second init on the same object deletes the first name, as glIsTexture shows, and takes a
    // new one with the new wrap and filter.
    texture.init(GL_TEXTURE_2D, GL_REPEAT, GL_LINEAR);
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_NE(texture.id, 0u);
    texture.bind();
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(textureParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    texture.unbind();

    texture.deinit();
    EXPECT_EQ(texture.id, 0u);
    EXPECT_EQ(console.out(), "");
}

TEST_F(TextureObjectTest, AllocateRecordsTheFormatAndSpecifiesLevelZero) {
    Tamb::TextureObject texture;
    texture.init(GL_TEXTURE_2D, GL_CLAMP_TO_EDGE, GL_NEAREST);
    ConsoleCapture console;
    // Zero texels for a 3 x 2 RGBA byte image: 4 bytes times 6 texels is 24.
    const unsigned char texels[4 * 3 * 2] = {};
    texture.allocate(GL_RGBA8, 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    EXPECT_EQ(texture.internalFormat, GL_RGBA8);
    EXPECT_EQ(texture.width, 3);
    EXPECT_EQ(texture.height, 2);
    EXPECT_EQ(texture.format, static_cast<GLenum>(GL_RGBA));
    texture.bind();
    GLint width = 0, height = 0;
    // Level 0 of the bound texture reports the size GL actually received, not just the fields the
    // wrapper recorded.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    texture.unbind();
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);

    // Storage without data is allowed.
    texture.allocate(GL_RGBA32F_ARB, 8, 8, GL_RGBA, GL_FLOAT, nullptr);
    EXPECT_EQ(console.out(), "");
    texture.deinit();
}

// The upload error is read by the first check after it, the inner unbind.
TEST_F(TextureObjectTest, AnUploadErrorIsReportedUnderTheUnbindLabel) {
    Tamb::TextureObject texture;
    texture.init(GL_TEXTURE_2D, GL_CLAMP_TO_EDGE, GL_NEAREST);
    ConsoleCapture console;
    // With a null data pointer, the type argument alone makes the upload fail.
    texture.allocate(GL_RGBA8, 4, 4, GL_RGBA, 0x1234, nullptr);
    EXPECT_EQ(console.out(), "OpenGL ERROR: invalid enumeration (Label: TextureObject::unbind)\n");
    texture.deinit();
}

using FramebufferObjectTest = GLContextTest;

TEST_F(FramebufferObjectTest, InitAgainDeletesTheOldFramebuffer) {
    ConsoleCapture console;
    Tamb::FramebufferObject framebuffer;
    // deinit before any init keeps id at 0 and prints nothing.
    framebuffer.deinit();
    EXPECT_EQ(framebuffer.id, 0u);
    framebuffer.init();
    const GLuint first = framebuffer.id;
    ASSERT_NE(first, 0u);
    framebuffer.bind();
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(first));
    framebuffer.unbind();
    EXPECT_TRUE(glIsFramebufferEXT(first));

    // Re-init deletes the old framebuffer name before taking a new one.
    framebuffer.init();
    EXPECT_FALSE(glIsFramebufferEXT(first));
    EXPECT_NE(framebuffer.id, 0u);
    framebuffer.deinit();
    EXPECT_EQ(framebuffer.id, 0u);
    EXPECT_EQ(console.out(), "");
}

// unbind returns to what the active view window calls its default framebuffer
// at the moment of the call, not to 0.
TEST_F(FramebufferObjectTest, UnbindBindsTheWindowsCurrentDefaultFramebuffer) {
    // viewTarget and other each serve in turn as the window's framebuffer; only offscreen is bound
    // and unbound.
    Tamb::FramebufferObject viewTarget, other, offscreen;
    viewTarget.init();
    other.init();
    offscreen.init();
    TestViewerWindow window(64, 64, context);
    window.framebuffer = viewTarget.id;
    // While it is registered, the window's framebuffer field is what each unbind binds, read again
    // on every call.
    Tamb::setActiveViewerWindow(&window);

    offscreen.bind();
    offscreen.unbind();
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(viewTarget.id));

    window.framebuffer = other.id; // the toolkit recreated its target (a resize)
    offscreen.bind();
    offscreen.unbind();
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(other.id));

    // With no active window, unbind falls back to framebuffer 0.
    Tamb::setActiveViewerWindow(nullptr);
    offscreen.bind();
    offscreen.unbind();
    EXPECT_EQ(boundFramebuffer(), 0);

    viewTarget.deinit();
    other.deinit();
    offscreen.deinit();
    // None of the three deletes may leave a GL error pending.
    EXPECT_TRUE(Tamb::checkGLError(nullptr));
}

using RenderbufferObjectTest = GLContextTest;

TEST_F(RenderbufferObjectTest, AllocatesStorageThatCompletesAFramebuffer) {
    ConsoleCapture console;
    Tamb::RenderbufferObject depth;
    depth.init();
    ASSERT_NE(depth.id, 0u);
    // allocate records the width and height on the object and also gives GL the storage, as the
    // query below confirms.
    depth.allocate(GL_DEPTH_COMPONENT24, 32, 16);
    EXPECT_EQ(depth.width, 32);
    EXPECT_EQ(depth.height, 16);
    depth.bind();
    GLint width = 0;
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_WIDTH_EXT, &width);
    EXPECT_EQ(width, 32);
    depth.unbind();

    Tamb::TextureObject color;
    color.init(GL_TEXTURE_2D, GL_CLAMP_TO_EDGE, GL_NEAREST);
    color.allocate(GL_RGBA8, 32, 16, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    Tamb::FramebufferObject framebuffer;
    framebuffer.init();
    framebuffer.bind();
    // A 32 x 16 colour texture and a 32 x 16 depth renderbuffer have matching sizes, so the
    // framebuffer is complete.
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, color.id,
                              0);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 depth.id);
    EXPECT_TRUE(Tamb::checkFramebufferStatus("RenderbufferObjectTest"));
    framebuffer.unbind();

    const GLuint first = depth.id;
    // Re-init discards the old renderbuffer name while the stored width and height stay.
    depth.init();
    EXPECT_FALSE(glIsRenderbufferEXT(first));
    depth.deinit();
    EXPECT_EQ(depth.id, 0u);
    EXPECT_EQ(depth.width, 32); // deinit forgets only the name
    EXPECT_EQ(depth.height, 16);
    framebuffer.deinit();
    color.deinit();
    EXPECT_EQ(console.out(), "");
}

} // namespace
