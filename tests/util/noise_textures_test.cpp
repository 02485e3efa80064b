/*
 * Tests the noise lookup tables, the RGBA byte arrays built from them and the GL textures uploaded
 * from those arrays. The table tests check the permutation and the 3D and 4D gradient rows against
 * rules recomputed here. The texel tests use the helpers below to rebuild every expected texel
 * from the tables. The fixture tests need a GL context: they upload both textures, read them back,
 * check filtering and deletion, and check that the binders point the program's samplers at units 0
 * and 1.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "util/noise_textures.h"
#include "util/program_object.h"
#include "util/shader_object.h"

namespace {

using Tamb::noiseGrad3;
using Tamb::noiseGrad4;
using Tamb::noisePermutation;

// Both texel arrays are Size x Size texels of four bytes, stored row by row; the size assertions
// below depend on this.
constexpr int Size = Tamb::NoiseTextureSize;

// Byte offset of a texel's first channel, at four bytes per texel; row 0, column 2 starts at byte
// 8.
std::size_t texelOffset(int row, int column) {
    return (std::size_t(row) * Size + column) * 4;
}

// The permuted index of texel (row i, column j), straight from the table.
int permutedIndex(int i, int j) {
    return noisePermutation[(j + noisePermutation[i]) % 256];
}

// Packs a gradient component of -1, 0 or 1 into the byte 0, 64 or 128.
int encoded(int component) {
    return (component + 1) * 64;
}

// The sorted copy equals 0..255 only if each value occurs exactly once, so a duplicate or a
// missing value fails; the first six entries then pin down the particular ordering.
TEST(NoiseTables, PermutationIsTheReferenceOne) {
    std::array<int, 256> sorted{};
    std::copy(noisePermutation.begin(), noisePermutation.end(), sorted.begin());
    std::sort(sorted.begin(), sorted.end());
    std::array<int, 256> identity{};
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity) << "not a permutation of 0..255";
    const int start[] = {151, 160, 137, 91, 90, 15};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(noisePermutation[k], start[k]) << "entry " << k;
}

TEST(NoiseTables, Grad3HoldsTheCubeEdgeMidpointsThenFourRepeats) {
    // Rows 0..11: block row / 4 has its zero in that component, the other two
    // run through ++, +-, -+, --.
    for (int row = 0; row < 12; ++row) {
        SCOPED_TRACE(row);
        // Row 5 gives zero = 1 and pattern = 1; component 2 takes bit 1 (set, so -1) and component
        // 0 takes bit 2 (clear, so 1), which gives {1, 0, -1}; the zero component keeps its
        // value-initialised 0.
        const int zero = row / 4;
        const int pattern = row % 4;
        std::array<int, 3> expected{};
        int bit = 1;
        for (int c = 2; c >= 0; --c) {
            if (c == zero)
                continue;
            expected[c] = (pattern & bit) ? -1 : 1;
            bit <<= 1;
        }
        EXPECT_EQ(noiseGrad3[row], expected);
    }
    // By the rule above these equal rows 5, 7, 2 and 0.
    const std::array<std::array<int, 3>, 4> repeats = {
        {{1, 0, -1}, {-1, 0, -1}, {0, -1, 1}, {0, 1, 1}}};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(noiseGrad3[12 + k], repeats[k]) << "row " << 12 + k;
}

TEST(NoiseTables, Grad4HasOneZeroPerRowInComponentRowOver8AndEverySignPattern) {
    for (int row = 0; row < 32; ++row) {
        SCOPED_TRACE(row);
        // Row 9 gives zero = 1 and pattern = 1; components 0, 2 and 3 take bits 4, 2 and 1, which
        // gives {1, 0, 1, -1}.
        const int zero = row / 8;
        const int pattern = row % 8;
        int bit = 4; // the first non-zero component carries the slowest sign
        for (int c = 0; c < 4; ++c) {
            if (c == zero) {
                EXPECT_EQ(noiseGrad4[row][c], 0);
                continue;
            }
            EXPECT_EQ(noiseGrad4[row][c], (pattern & bit) ? -1 : 1) << "component " << c;
            bit >>= 1;
        }
    }
}

// Alpha holds the permuted index, and RGB holds the grad3 row of that index mod 16, encoded.
TEST(NoiseTexels, PermutationTexelsFollowTheTables) {
    const std::vector<std::uint8_t> texels = Tamb::make_perm_texels();
    ASSERT_EQ(texels.size(), std::size_t(Size) * Size * 4);
    for (int i = 0; i < Size; ++i) {
        for (int j = 0; j < Size; ++j) {
            const std::uint8_t* texel = &texels[texelOffset(i, j)];
            const int v = permutedIndex(i, j);
            ASSERT_EQ(texel[3], v) << "row " << i << " column " << j;
            for (int c = 0; c < 3; ++c) {
                // Indexing with texel[3] is valid because the line above has just asserted that it
                // equals v; mod 16 reaches every row of the 16-row grad3 table.
                ASSERT_EQ(texel[c], encoded(noiseGrad3[texel[3] % 16][c]))
                    << "row " << i << " column " << j << " channel " << c;
                // A channel byte outside the three encoded values would mean a component other
                // than -1, 0 or 1.
                ASSERT_TRUE(texel[c] == 0 || texel[c] == 64 || texel[c] == 128);
            }
        }
    }
    EXPECT_EQ(texels[3], noisePermutation[151]); // perm[perm[0]]
}

// All four channels carry the grad4 row of the permuted index mod 32, so no channel is left free
// for the index.
TEST(NoiseTexels, GradientTexelsFollowTheTables) {
    const std::vector<std::uint8_t> texels = Tamb::make_grad_texels();
    ASSERT_EQ(texels.size(), std::size_t(Size) * Size * 4);
    for (int i = 0; i < Size; ++i) {
        for (int j = 0; j < Size; ++j) {
            const std::uint8_t* texel = &texels[texelOffset(i, j)];
            const int v = permutedIndex(i, j);
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(texel[c], encoded(noiseGrad4[v % 32][c]))
                    << "row " << i << " column " << j << " channel " << c;
        }
    }
}

using NoiseTextureTest = Tamb::testing::GLContextTest;

// Unbinds afterwards so the caller's check of the 2D binding is not disturbed. Setting the pack
// alignment makes each row exactly Size * 4 bytes in the buffer, whatever alignment was set
// before.
std::vector<std::uint8_t> readTexture(GLuint name) {
    std::vector<std::uint8_t> texels(std::size_t(Size) * Size * 4);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

// Also binds and then restores binding 0, as readTexture does.
GLint textureParameter(GLuint name, GLenum parameter) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    glBindTexture(GL_TEXTURE_2D, 0);
    return value;
}

// The textures must have distinct non-zero names, contents equal to the builders' arrays and
// nearest filtering. After deletion both getters return 0, and a second deletion must raise no GL
// error.
TEST_F(NoiseTextureTest, UploadsBothArraysWithNearestFilteringAndDeletesThem) {
    Tamb::init_perm_texture();
    Tamb::init_grad_texture();
    const GLuint perm = Tamb::perm_texture();
    const GLuint grad = Tamb::grad_texture();
    ASSERT_NE(perm, 0u);
    ASSERT_NE(grad, 0u);
    EXPECT_NE(perm, grad);

    struct Case {
        const char* what;
        GLuint name;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {{"permutation", perm, Tamb::make_perm_texels()},
                          {"gradient", grad, Tamb::make_grad_texels()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(glIsTexture(c.name));
        // A plain comparison inside EXPECT_TRUE keeps a failure from printing both full texel
        // arrays.
        EXPECT_TRUE(readTexture(c.name) == c.expected) << "texels differ from the builder";
        EXPECT_EQ(textureParameter(c.name, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
        EXPECT_EQ(textureParameter(c.name, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    }
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "left a texture bound";
    // GL errors accumulate, so this one check covers the uploads, the read-backs and the queries
    // above.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    Tamb::delete_noise_textures();
    EXPECT_EQ(Tamb::perm_texture(), 0u);
    EXPECT_EQ(Tamb::grad_texture(), 0u);
    // The names that were captured before deletion must no longer refer to textures.
    EXPECT_FALSE(glIsTexture(perm));
    EXPECT_FALSE(glIsTexture(grad));
    Tamb::delete_noise_textures(); // nothing left: no GL error
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(NoiseTextureTest, BindingSetsTheSamplerUnitsAndEnablesTexturingOnUnits0And1) {
    // The shader samples both textures so that both uniforms stay active and have locations to
    // set.
    const std::string fragmentText =
        "uniform sampler2D permTexture;\nuniform sampler2D gradTexture;\n"
        "void main() { gl_FragColor = texture2D(permTexture, gl_TexCoord[0].st) +"
        " texture2D(gradTexture, gl_TexCoord[0].st); }\n";
    Tamb::ShaderObject fragment;
    fragment.loadSource(0, fragmentText);
    Tamb::ProgramObject program;
    program.init();
    program.attach(fragment);
    ASSERT_TRUE(program.link());
    Tamb::init_perm_texture();
    Tamb::init_grad_texture();
    // A unit other than 0 active before: the binders must end on unit 0.
    glActiveTextureARB(GL_TEXTURE3_ARB);

    program.enable();
    // Captures the error stream while the binders run, so that any message they print fails the
    // test.
    Tamb::testing::ConsoleCapture console;
    Tamb::bind_perm_texture(program);
    Tamb::bind_grad_texture(program);
    EXPECT_EQ(console.err(), "");

    GLint value = -1;
    // The permutation sampler must read unit 0 and the gradient sampler unit 1.
    glGetUniformivARB(program.handle, glGetUniformLocationARB(program.handle, "permTexture"),
                      &value);
    EXPECT_EQ(value, 0);
    glGetUniformivARB(program.handle, glGetUniformLocationARB(program.handle, "gradTexture"),
                      &value);
    EXPECT_EQ(value, 1);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    // Unit 3 was active before the binders ran, so this shows that they switch back to unit 0.
    EXPECT_EQ(active, GL_TEXTURE0_ARB);

    const GLuint expected[] = {Tamb::perm_texture(), Tamb::grad_texture()};
    // Each unit must hold its texture with 2D texturing enabled; it is then unbound and disabled
    // so the context is left clean.
    for (int unit = 0; unit < 2; ++unit) {
        SCOPED_TRACE(unit);
        glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), expected[unit]);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The program is released before its shader, and the textures are deleted last.
    glUseProgramObjectARB(0);
    program.deinit();
    fragment.deinit();
    Tamb::delete_noise_textures();
}

} // namespace
