/*
 * Checks the OpenGL error reporting helpers. The two report functions are tested directly on
 * codes, with console output captured and no context needed. The two check functions read a live
 * context through the GLContextTest fixture. Each report prints one line to stdout, a prefix and a
 * text, followed by " (Label: ...)" only when a label is given. It returns true only for no error
 * or a complete framebuffer.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "util/gl_error.h"

namespace {

using Tamb::testing::ConsoleCapture;
using Tamb::testing::GLContextTest;

TEST(GLErrorReport, PrintsTheTextOfEveryCodeWithTheLabelSuffix) {
    struct Case {
        GLenum code;
        const char* text;
    };
    const Case cases[] = {
        {0x0500, "invalid enumeration"},
        {0x0501, "invalid value"},
        {0x0502, "invalid operation"},
        {0x0503, "stack overflow"},
        {0x0504, "stack underflow"},
        {0x0505, "out of memory"},
        {0x0506, "invalid framebuffer operation"},
        {0x0507, "unknown code"},
        {0x1234, "unknown code"},
    };
    // Codes outside the known set print "unknown code" rather than failing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ConsoleCapture console;
        // Any code other than GL_NO_ERROR returns false.
        EXPECT_FALSE(Tamb::reportGLError(c.code, "Texture::bind"));
        EXPECT_EQ(console.out(),
                  std::string("OpenGL ERROR: ") + c.text + " (Label: Texture::bind)\n");
        // Clears the capture so the unlabelled form is checked alone.
        console.clear();
        EXPECT_FALSE(Tamb::reportGLError(c.code, nullptr));
        EXPECT_EQ(console.out(), std::string("OpenGL ERROR: ") + c.text + "\n");
        // Errors go to stdout only; stderr stays empty.
        EXPECT_EQ(console.err(), "");
    }
}

TEST(GLErrorReport, NoErrorPrintsNothing) {
    ConsoleCapture console;
    // No error returns true and prints nothing.
    EXPECT_TRUE(Tamb::reportGLError(GL_NO_ERROR, "label"));
    EXPECT_EQ(console.out(), "");
}

TEST(FramebufferStatusReport, PrintsTheTextOfEveryStatus) {
    struct Case {
        GLenum status;
        const char* text;
    };
    const Case cases[] = {
        {0x8CD6, "Framebuffer incomplete, incomplete attachment"},
        {0x8CD7, "Framebuffer incomplete, missing attachment"},
        {0x8CD9, "Framebuffer incomplete, attached images must have same dimensions"},
        {0x8CDA, "Framebuffer incomplete, attached images must have same format"},
        {0x8CDB, "Framebuffer incomplete, missing draw buffer"},
        {0x8CDC, "Framebuffer incomplete, missing read buffer"},
        {0x8CDD, "Unsupported framebuffer format"},
        // Unlisted (the duplicate-attachment status, an error code): no text at all.
        {0x8CD8, ""},
        {0, ""},
    };
    // A status missing from the table, including 0, still prints the prefix and a label, with
    // empty text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ConsoleCapture console;
        EXPECT_FALSE(Tamb::reportFramebufferStatus(c.status, "Pmvc"));
        EXPECT_EQ(console.out(), std::string("Framebuffer ERROR: ") + c.text + " (Label: Pmvc)\n");
        console.clear();
        EXPECT_FALSE(Tamb::reportFramebufferStatus(c.status, nullptr));
        EXPECT_EQ(console.out(), std::string("Framebuffer ERROR: ") + c.text + "\n");
    }
}

TEST(FramebufferStatusReport, CompletePrintsNothing) {
    ConsoleCapture console;
    // Only the complete status returns true, and it prints nothing.
    EXPECT_TRUE(Tamb::reportFramebufferStatus(GL_FRAMEBUFFER_COMPLETE_EXT, "label"));
    EXPECT_EQ(console.out(), "");
}

using CheckGLError = GLContextTest;

// The driver keeps one pending error; each check reads it once and clears it.
TEST_F(CheckGLError, ReportsAPendingErrorOnceUnderItsLabel) {
    ConsoleCapture console;
    // A fresh context has no pending error, so the first check is silent.
    EXPECT_TRUE(Tamb::checkGLError("clean"));
    EXPECT_EQ(console.out(), "");

    // glEnable rejects this value with an invalid enumeration error.
    glEnable(0xFFFF);
    EXPECT_FALSE(Tamb::checkGLError("first"));
    // The first check cleared the error, so the second finds none and prints nothing.
    EXPECT_TRUE(Tamb::checkGLError("second"));
    EXPECT_EQ(console.out(), "OpenGL ERROR: invalid enumeration (Label: first)\n");

    console.clear();
    glEnable(0xFFFF);
    EXPECT_FALSE(Tamb::checkGLError(nullptr));
    EXPECT_EQ(console.out(), "OpenGL ERROR: invalid enumeration\n");
}

using CheckFramebufferStatus = GLContextTest;

TEST_F(CheckFramebufferStatus, ReadsTheStatusOfTheBoundFramebuffer) {
    ConsoleCapture console;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // The default framebuffer is complete in the test context.
    EXPECT_TRUE(Tamb::checkFramebufferStatus("default"));
    EXPECT_EQ(console.out(), "");

    GLuint framebuffer = 0;
    glGenFramebuffersEXT(1, &framebuffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    // A new framebuffer with nothing attached reports a missing attachment.
    EXPECT_FALSE(Tamb::checkFramebufferStatus("empty"));
    EXPECT_EQ(console.out(),
              "Framebuffer ERROR: Framebuffer incomplete, missing attachment (Label: empty)\n");

    // A texture without storage is an incomplete attachment.
    console.clear();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture,
                              0);
    EXPECT_FALSE(Tamb::checkFramebufferStatus(nullptr));
    EXPECT_EQ(console.out(), "Framebuffer ERROR: Framebuffer incomplete, incomplete attachment\n");

    // Restores the default bindings and deletes both objects, then checks that cleanup raised no
    // error for later tests on this context.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteFramebuffersEXT(1, &framebuffer);
    glDeleteTextures(1, &texture);
    EXPECT_TRUE(Tamb::checkGLError(nullptr));
}

} // namespace
