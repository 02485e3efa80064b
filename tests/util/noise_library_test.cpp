/*
 * Tests the GLSL noise library and the noise program built from it on the shared GL test context.
 * One test compiles the library as a fragment and as a vertex shader object and checks their
 * handles, subtypes, compile status and fields; another compares the first line of the library
 * source with the first lines of both runtime shader files. The NoiseProgramTest fixture links the
 * library's fragment copy with the two runtime files. Each of its tests fills two weight volumes,
 * draws a tilted quad with the program or with fixed-function GL, and compares the read-back
 * pixels. TearDown clears texture units 0 to 3 and deletes the weight textures, the program, both
 * library shaders and the noise textures.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "util/gl_viewer.h"
#include "util/noise_library.h"
#include "util/noise_textures.h"
#include "util/program_object.h"
#include "util/runtime_files.h"
#include "util/shader_object.h"

namespace {

using Tamb::testing::ConsoleCapture;

// Reads an integer parameter of an ARB shader or program object; the result is 0 if nothing is
// written.
GLint objectParameter(GLhandleARB object, GLenum parameter) {
    GLint value = 0;
    glGetObjectParameterivARB(object, parameter, &value);
    return value;
}

std::string firstLine(const std::string& text) {
    // With no newline, find returns npos and substr keeps the whole text.
    return text.substr(0, text.find('\n'));
}

std::string fileText(const std::string& name) {
    // Reads in binary so the bytes match the file; a missing file gives an empty string, which
    // fails the version comparison.
    std::ifstream file(Tamb::runtimeFilePath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

using NoiseLibraryTest = Tamb::testing::GLContextTest;

TEST_F(NoiseLibraryTest, CompilesAsFragmentAndAsVertexShaderWithoutMessages) {
    ConsoleCapture console;
    // Building the library must print nothing to either stream.
    Tamb::create_noise_shader_library();
    EXPECT_EQ(console.out(), "");
    EXPECT_EQ(console.err(), "");

    struct Case {
        const char* what;
        Tamb::ShaderObject& shader;
        int type;
        GLenum kind;
    };
    // Type 0 goes with the fragment subtype and 1 with the vertex subtype, and both checks below
    // use these pairs.
    const Case cases[] = {{"fragment", Tamb::noiseLibraryFragment(), 0, GL_FRAGMENT_SHADER_ARB},
                          {"vertex", Tamb::noiseLibraryVertex(), 1, GL_VERTEX_SHADER_ARB}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.shader.handle, 0u);
        EXPECT_EQ(objectParameter(c.shader.handle, GL_OBJECT_SUBTYPE_ARB), GLint(c.kind));
        EXPECT_EQ(objectParameter(c.shader.handle, GL_OBJECT_COMPILE_STATUS_ARB), 1)
            << Tamb::infoLog(c.shader.handle);
        EXPECT_EQ(c.shader.type, c.type);
        EXPECT_EQ(c.shader.source, Tamb::noise_library_source());
        EXPECT_EQ(c.shader.fileName, "");
        // Both copies are built from the library source itself, so there is no file name.
        EXPECT_EQ(c.shader.getName(), "");
    }
    EXPECT_NE(Tamb::perm_texture(), 0u);
    EXPECT_NE(Tamb::grad_texture(), 0u);

    // The shaders and textures are reached through library functions rather than owned by the
    // test, so it frees them before later tests.
    Tamb::noiseLibraryFragment().deinit();
    Tamb::noiseLibraryVertex().deinit();
    Tamb::delete_noise_textures();
}

TEST(NoiseSources, LibraryAndRunTimeShadersShareOneVersion) {
    const std::string version = "#version 120";
    EXPECT_EQ(firstLine(Tamb::noise_library_source()), version);
    EXPECT_EQ(firstLine(fileText("Noise.frag")), version);
    EXPECT_EQ(firstLine(fileText("Noise.vert")), version);
}

// The noise program as GL start-up builds it: library (fragment copy),
// "Noise.frag", "Noise.vert", linked; the file shaders deleted after the link.
class NoiseProgramTest : public Tamb::testing::GLContextTest {
  protected:
    void SetUp() override {
        GLContextTest::SetUp();
        // Skips the build when the base fixture has already failed fatally.
        if (HasFatalFailure())
            return;
        Tamb::create_noise_shader_library();
        // 0 and 1 are the fragment and vertex types, as in the library test above.
        Tamb::ShaderObject fragment(Tamb::runtimeFilePath("Noise.frag"), 0);
        Tamb::ShaderObject vertex(Tamb::runtimeFilePath("Noise.vert"), 1);
        program.init();
        program.attach(Tamb::noiseLibraryFragment());
        program.attach(fragment);
        program.attach(vertex);
        // The link result is stored so each test can ASSERT on it, which stops that test instead
        // of SetUp.
        linked = program.link();
        fragment.deinit();
        vertex.deinit();
    }
    void TearDown() override {
        glUseProgramObjectARB(0);
        // Highest unit first, so the loop ends with unit 0 active.
        for (int unit = 3; unit >= 0; --unit) {
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
            glBindTexture(GL_TEXTURE_3D, 0);
            glDisable(GL_TEXTURE_2D);
        }
        // Only names that bindWeights created are deleted, since 0 marks an unused slot.
        for (GLuint& name : weights)
            if (name != 0)
                glDeleteTextures(1, &name);
        program.deinit();
        Tamb::noiseLibraryFragment().deinit();
        Tamb::noiseLibraryVertex().deinit();
        Tamb::delete_noise_textures();
    }

    // Two 2 x 2 x 2 weight volumes of constant texels on units 2 and 3.
    void bindWeights(std::array<std::uint8_t, 4> texel0, std::array<std::uint8_t, 4> texel1) {
        // Each volume holds 8 copies of one RGBA texel: 2 x 2 x 2 texels of 4 bytes, 32 bytes in
        // all.
        const std::array<std::uint8_t, 4>* texels[] = {&texel0, &texel1};
        for (int k = 0; k < 2; ++k) {
            std::vector<std::uint8_t> volume;
            for (int n = 0; n < 8; ++n)
                volume.insert(volume.end(), texels[k]->begin(), texels[k]->end());
            // A name is created once and reused, so a second call replaces the data in the same
            // texture.
            if (weights[k] == 0)
                glGenTextures(1, &weights[k]);
            // Volume k goes to unit 2 + k, matching u_texWeight0 = 2 and u_texWeight1 = 3 in
            // drawQuad.
            glActiveTextureARB(GL_TEXTURE2_ARB + k);
            glBindTexture(GL_TEXTURE_3D, weights[k]);
            glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA, 2, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         volume.data());
            glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        // Unit 0 is made active again before returning.
        glActiveTextureARB(GL_TEXTURE0_ARB);
    }

    void setInt(const char* uniform, int value) {
        // Acts on the program currently in use, so it is called only after program.enable.
        glUniform1iARB(program.getUniformLocation(uniform), value);
    }

    // The viewer's lights and material defaults; a tilted quad over
    // the drawing area, drawn either by the noise program (with the given
    // switches) or by the fixed-function pipeline.
    std::vector<std::uint8_t> drawQuad(bool useProgram, int flagLighting, int flagNoise) {
        glViewport(0, 0, Side, Side);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // initGL alone sets the lights and material; depth test, culling and blending are then
        // switched off, so only the shading differs between draws.
        Tamb::GLViewer viewer; // no window: only its lights and material defaults
        viewer.initGL();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (useProgram) {
            program.enable();
            // Time is fixed at 0, so every draw sees the same noise.
            glUniform1fARB(program.getUniformLocation("u_time"), 0.0f);
            setInt("u_flagNoise", flagNoise);
            setInt("u_flagLighting", flagLighting);
            Tamb::bind_perm_texture(program);
            Tamb::bind_grad_texture(program);
            setInt("u_texWeight0", 2);
            setInt("u_texWeight1", 3);
        } else {
            // The program's draws leave 2D texturing on for units 0 and 1.
            for (int unit = 1; unit >= 0; --unit) {
                glActiveTextureARB(GL_TEXTURE0_ARB + unit);
                glDisable(GL_TEXTURE_2D);
            }
            // Only lighting has a fixed-function counterpart; flagNoise has none there.
            if (flagLighting == 1)
                glEnable(GL_LIGHTING);
        }
        glBegin(GL_QUADS);
        // Alpha 0.5, and a unit normal: 0.1296 + 0.2304 + 0.64 = 1.
        glColor4f(0.6f, 0.4f, 0.2f, 0.5f);
        glNormal3f(0.36f, 0.48f, 0.8f);
        // With identity matrices the quad covers the whole 32 x 32 viewport.
        glVertex3f(-1, -1, 0);
        glVertex3f(1, -1, 0);
        glVertex3f(1, 1, 0);
        glVertex3f(-1, 1, 0);
        glEnd();
        // The program and lighting are switched off before the read-back, so the next draw starts
        // plain.
        glUseProgramObjectARB(0);
        glDisable(GL_LIGHTING);
        // RGBA bytes for all 32 x 32 pixels, bottom row first, as glReadPixels returns them.
        std::vector<std::uint8_t> pixels(Side * Side * 4);
        glReadPixels(0, 0, Side, Side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static int largestDifference(const std::vector<std::uint8_t>& a,
                                 const std::vector<std::uint8_t>& b) {
        int largest = 0;
        // The largest absolute per-byte difference over every channel, alpha included; callers
        // pass two read-backs of the same size.
        for (std::size_t k = 0; k < a.size(); ++k)
            largest = std::max(largest, std::abs(a[k] - b[k]));
        return largest;
    }

    static constexpr int Side = 32;
    Tamb::ProgramObject program;
    bool linked = false;
    // 0 means the weight texture has not been created yet.
    GLuint weights[2] = {0, 0};
};

TEST_F(NoiseProgramTest, LinksAndKeepsEveryUniformTheModesSet) {
    ASSERT_TRUE(linked);
    // The name equals the path of the vertex file, the last shader attached.
    EXPECT_EQ(program.name, Tamb::runtimeFilePath("Noise.vert"));
    const char* uniforms[] = {"u_time",       "u_flagNoise", "u_flagLighting", "u_texWeight0",
                              "u_texWeight1", "permTexture", "gradTexture"};
    for (const char* uniform : uniforms) {
        SCOPED_TRACE(uniform);
        // -1 would mean the uniform is missing from the linked program.
        EXPECT_NE(glGetUniformLocationARB(program.handle, uniform), -1);
    }
}

TEST_F(NoiseProgramTest, OutlinesGetThePlainColour) {
    ASSERT_TRUE(linked);
    bindWeights({16, 64, 32, 16}, {8, 4, 2, 1});
    // Noise on and lighting off must match the plain colour within 1 per byte.
    const std::vector<std::uint8_t> shaded = drawQuad(true, 0, 1);
    const std::vector<std::uint8_t> plain = drawQuad(false, 0, 0);
    EXPECT_LE(largestDifference(shaded, plain), 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(NoiseProgramTest, LightingMatchesTheFixedFunctionPipeline) {
    ASSERT_TRUE(linked);
    bindWeights({16, 64, 32, 16}, {8, 4, 2, 1});
    const std::vector<std::uint8_t> shaded = drawQuad(true, 1, 0);
    const std::vector<std::uint8_t> fixed = drawQuad(false, 1, 0);
    // Program lighting and fixed-function lighting use the same lights and must agree within 2 per
    // byte.
    EXPECT_LE(largestDifference(shaded, fixed), 2);
    // Lit, not plain: the light changes the colour.
    EXPECT_GT(largestDifference(fixed, drawQuad(false, 0, 0)), 8);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(NoiseProgramTest, NoiseModulatesByTheWeightVolumes) {
    ASSERT_TRUE(linked);
    // With all-zero weights, noise on must equal noise off within 1.
    bindWeights({0, 0, 0, 0}, {0, 0, 0, 0});
    const std::vector<std::uint8_t> withoutNoise = drawQuad(true, 1, 0);
    EXPECT_LE(largestDifference(drawQuad(true, 1, 1), withoutNoise), 1)
        << "zero weights must leave the lit colour";

    bindWeights({16, 64, 32, 16}, {8, 4, 2, 1});
    const std::vector<std::uint8_t> noisy = drawQuad(true, 1, 1);
    // Non-zero weights change some byte by more than 8.
    EXPECT_GT(largestDifference(noisy, withoutNoise), 8);
    // The pattern varies over the surface.
    int darkest = 255;
    int brightest = 0;
    // A step of 4 reads only the red byte of each pixel.
    for (std::size_t k = 0; k < noisy.size(); k += 4) {
        darkest = std::min<int>(darkest, noisy[k]);
        brightest = std::max<int>(brightest, noisy[k]);
    }
    EXPECT_GT(brightest - darkest, 8);
    // The switch off ignores the weights.
    EXPECT_LE(largestDifference(drawQuad(true, 1, 0), withoutNoise), 1);
    // The whole sequence must leave no GL error pending.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
