/*
 * Checks, under a live OpenGL context, that BackgroundImage turns image files into a texture
 * stored bottom row first, with the right size, format and corners, and that it restores the
 * caller's unpack alignment. It also checks that a failed load leaves the previous texture and
 * corners alone, and that Modeler frees its two background textures in gl_deinit rather than in
 * its destructor. Before each upload test the fixture builds a test window, points the viewer at
 * it and creates the texture; TearDown frees the texture. readBack reads textures with a pack
 * alignment of 1, so rows whose byte width is not a multiple of 4 compare equal to tightly packed
 * vectors.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modeling/background_image.h"
#include "modeling/modeler.h"
#include "tests/modeling/image_files.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_viewer_window.h"
#include "util/gl_viewer.h"

namespace {

using Tamb::testing::ConsoleCapture;
using Tamb::testing::GLContextTest;
using Tamb::testing::TestViewerWindow;

GLint unpackAlignment() {
    GLint value = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    return value;
}

// Level 0 of a texture, read back tightly packed.
std::vector<unsigned char> readBack(const Tamb::TextureObject& texture, int channels) {
    // The size is cast to size_t before multiplying, so the product width * height * channels is
    // computed in size_t rather than int.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(texture.width) * texture.height * channels);
    GLint pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    // With alignment 1 no row is padded: a 101 x 3 RGB row is 303 bytes, and at the default of 4
    // GL would write 304 per row and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glGetTexImage(GL_TEXTURE_2D, 0, BackgroundImage::pixelFormat(channels), GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Puts back whatever pack alignment the caller had.
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    return pixels;
}

class BackgroundImageUpload : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        if (HasFatalFailure()) return;
        // The viewer only borrows this window; load makes it current exactly once, which the
        // upload test counts.
        window = std::make_unique<TestViewerWindow>(64, 64, context);
        viewer.wnd = window.get();
        image.texture.init(GL_TEXTURE_2D, GL_REPEAT, GL_LINEAR);
    }
    void TearDown() override {
        image.texture.deinit();
        // Clears the borrowed pointer so the viewer never refers to a window that is being
        // destroyed.
        viewer.wnd = nullptr;
    }

    std::unique_ptr<TestViewerWindow> window;
    Tamb::GLViewer viewer;
    BackgroundImage image;
};

TEST_F(BackgroundImageUpload, OddWidthsUploadUnshearedInEveryChannelCount) {
    struct Case {
        std::size_t width;
        std::size_t height;
        int channels;
        GLenum format;
    };
    // Row widths of 303, 5 and 10 bytes are not multiples of 4, so an upload under the alignment
    // of 4 set below would shear them; the 28- and 12-byte rows are aligned controls.
    for (const Case c : {Case{101, 3, 3, GL_RGB}, Case{5, 4, 1, GL_LUMINANCE}, Case{5, 4, 2, GL_LUMINANCE_ALPHA},
                         Case{7, 3, 4, GL_RGBA}, Case{4, 4, 3, GL_RGB}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " + std::to_string(c.channels));
        const auto topFirst = fixtures::patternPixels(c.width, c.height, c.channels);
        image.fileName = fixtures::writeImage("upload", "png", c.width, c.height, c.channels, topFirst);
        // The count is taken before load so the check below sees exactly one extra makeCurrent.
        const int calls = window->makeCurrentCalls;
        // Setting 4 here lets the check after load show that load restores it.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        ConsoleCapture console;
        image.load(viewer);
        EXPECT_EQ(console.out(), ""); // no OpenGL error line
        EXPECT_EQ(window->makeCurrentCalls, calls + 1);
        EXPECT_EQ(unpackAlignment(), 4);
        EXPECT_FALSE(image.fileName.empty());
        EXPECT_EQ(image.texture.width, static_cast<GLsizei>(c.width));
        EXPECT_EQ(image.texture.height, static_cast<GLsizei>(c.height));
        EXPECT_EQ(image.texture.format, c.format);
        EXPECT_EQ(image.texture.internalFormat, static_cast<GLint>(c.format));
        // The texture's first row is the picture's bottom row, every row in place.
        EXPECT_EQ(readBack(image.texture, c.channels), fixtures::flipRows(topFirst, c.width, c.height, c.channels));
        // Corners must match the static quadCorners result for the same width and height.
        const auto expectedCorners = BackgroundImage::quadCorners(c.width, c.height);
        EXPECT_EQ(image.corners, expectedCorners);
    }
}

TEST_F(BackgroundImageUpload, AnyPreviousUnpackAlignmentIsRestored) {
    const auto pixels = fixtures::patternPixels(3, 2, 3);
    DecodedImage decoded{3, 2, 3, pixels};
    // 8 is a value load would never pick itself, and the 9-byte rows of this 3 x 2 RGB image need
    // the upload to change it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    // upload takes decoded pixels directly, with no file and no viewer; the read-back below
    // matches them row for row.
    image.upload(decoded);
    EXPECT_EQ(unpackAlignment(), 8);
    EXPECT_EQ(readBack(image.texture, 3), pixels);
    // Resets the unpack alignment to 4 for any later test in this context.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

TEST_F(BackgroundImageUpload, MissingFileKeepsThePreviousPicture) {
    const auto topFirst = fixtures::patternPixels(3, 3, 3);
    image.fileName = fixtures::writeImage("previous", "png", 3, 3, 3, topFirst);
    image.load(viewer);
    ASSERT_EQ(image.texture.width, 3);
    const auto before = readBack(image.texture, 3);
    const auto corners = image.corners;

    // A name in the temporary directory where no file was written.
    image.fileName = ::testing::TempDir() + "gone.png";
    ConsoleCapture console;
    image.load(viewer);
    EXPECT_EQ(console.out(), "Couldn't load image file: " + ::testing::TempDir() + "gone.png\n");
    // The failed name is cleared, but the corners and the 3 x 3 RGB texture from the first load
    // stay as they were.
    EXPECT_TRUE(image.fileName.empty());
    EXPECT_EQ(image.corners, corners);
    EXPECT_EQ(image.texture.width, 3);
    EXPECT_EQ(image.texture.format, static_cast<GLenum>(GL_RGB));
    EXPECT_EQ(readBack(image.texture, 3), before);
}

using ModelerGL = GLContextTest;

TEST_F(ModelerGL, DestructorKeepsTexturesAndGlDeinitReleasesBoth) {
    GLuint vrt = 0;
    GLuint hrz = 0;
    {
        Modeler modeler;
        modeler.bgVrt.texture.init(GL_TEXTURE_2D, GL_REPEAT, GL_LINEAR);
        modeler.bgHrz.texture.init(GL_TEXTURE_2D, GL_REPEAT, GL_LINEAR);
        vrt = modeler.bgVrt.texture.id;
        hrz = modeler.bgHrz.texture.id;
        ASSERT_NE(vrt, 0u);
        ASSERT_NE(hrz, 0u);
    }
    // Destruction made no OpenGL call: both names are still alive.
    EXPECT_TRUE(glIsTexture(vrt));
    EXPECT_TRUE(glIsTexture(hrz));

    // This Modeler is handed the still-live texture names by hand, so gl_deinit must delete them
    // and reset each id and target to 0 without printing anything.
    Modeler modeler;
    modeler.bgVrt.texture.id = vrt;
    modeler.bgVrt.texture.target = GL_TEXTURE_2D;
    modeler.bgHrz.texture.id = hrz;
    modeler.bgHrz.texture.target = GL_TEXTURE_2D;
    ConsoleCapture console;
    modeler.gl_deinit();
    EXPECT_EQ(console.out(), "");
    EXPECT_FALSE(glIsTexture(vrt));
    EXPECT_FALSE(glIsTexture(hrz));
    for (const BackgroundImage* bg : {&modeler.bgVrt, &modeler.bgHrz}) {
        EXPECT_EQ(bg->texture.id, 0u);
        EXPECT_EQ(bg->texture.target, 0u);
    }
}

} // namespace
