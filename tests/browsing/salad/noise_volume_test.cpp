// The noise volume: its defaults, the linear resize, ".noise" files (written
// by hand here: the program has no writer) and the two 3D textures.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "browsing/salad/noise_volume.h"
#include "modeling/byte_reader.h"
#include "tests/browsing/salad/piece_fixtures.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/special_files.h"

namespace {

using namespace piece_fixtures;

// A ".noise" file of edge n with the texels of numbered_volume(n).
std::string noise_file(int n) {
    // Builds the file as a 4-byte edge followed by all of volume 0 and then all of volume 1, 4
    // bytes per texel, in host byte order as Bytes::i32 appends it. For n = 2 this is 4 + 2 x 8 x
    // 4 = 68 bytes, the size the block test asserts.
    const NoiseVolume v = numbered_volume(n);
    Bytes b;
    b.i32(n);
    for (const auto& texels : v.volumes)
        b.raw(texels.data(), 4 * texels.size());
    return b.s;
}

TEST(NoiseVolume, NewIsEmptyAndDefaultsFillEveryTexel) {
    NoiseVolume volume;
    EXPECT_EQ(volume.N, 0);
    EXPECT_TRUE(volume.volumes[0].empty() && volume.volumes[1].empty());
    EXPECT_EQ(volume.textures[0], 0u);
    EXPECT_EQ(volume.textures[1], 0u);

    // Pairs each default setter with the single texel it must write into every slot of volume 0
    // and of volume 1.
    struct Case {
        const char* name;
        void (*set)(NoiseVolume&);
        NoiseTexel t0, t1;
    };
    const Case cases[] = {
        {"start-up", [](NoiseVolume& v) { v.set_default(); }, {16, 64, 32, 16}, {8, 4, 2, 1}},
        {"import",
         [](NoiseVolume& v) { v.set_import_default(); },
         {48, 128, 64, 64},
         {32, 32, 16, 16}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A smaller volume before: nothing of it survives the defaults.
        NoiseVolume v = numbered_volume(3);
        c.set(v); // no names: nothing is uploaded, no context needed
        // Both setters give edge 32 whatever edge came before, so each volume must hold exactly 32
        // x 32 x 32 = 32768 copies of its texel.
        EXPECT_EQ(v.N, 32);
        EXPECT_EQ(v.volumes[0], std::vector<NoiseTexel>(32 * 32 * 32, c.t0));
        EXPECT_EQ(v.volumes[1], std::vector<NoiseTexel>(32 * 32 * 32, c.t1));
    }
}

TEST(NoiseVolume, ResizeKeepsTheFirstTexelsOfTheLinearOrder) {
    const NoiseVolume three = numbered_volume(3); // 27 texels
    NoiseVolume v = three;
    v.resize_fill(2, {1, 1, 1, 1}, {2, 2, 2, 2});
    ASSERT_EQ(v.volumes[0].size(), 8u);
    // Texels 0 to 7 of the old array, not the 2 x 2 x 2 corner (which would
    // hold old texels 0, 1, 3, 4, 9, 10, 12, 13).
    for (int vol = 0; vol < 2; ++vol)
        EXPECT_EQ(v.volumes[vol], std::vector<NoiseTexel>(three.volumes[vol].begin(),
                                                          three.volumes[vol].begin() + 8));
    // Growing back to edge 3 keeps the 8 texels left by the shrink at indices 0 to 7. Indices 8 to
    // 26 take the fill values: {1,1,1,1} in volume 0 and {2,2,2,2} in volume 1.
    v.resize_fill(3, {1, 1, 1, 1}, {2, 2, 2, 2});
    EXPECT_EQ(v.N, 3);
    EXPECT_EQ(v.volumes[0][7], three.volumes[0][7]);
    EXPECT_EQ(v.volumes[0][8], (NoiseTexel{1, 1, 1, 1}));
    EXPECT_EQ(v.volumes[1][26], (NoiseTexel{2, 2, 2, 2}));
}

TEST(NoiseVolume, BlockReadsAllOrNothing) {
    const std::string two = noise_file(2);
    ASSERT_EQ(two.size(), 68u);
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
    };
    // Each copy of the valid 68-byte file gets its edge field at offset 0 rewritten by put. zero
    // is a 4-byte file of edge 0, which needs no texels after it.
    std::string negative = two, huge = two, overflow = two, zero(4, '\0');
    put<std::int32_t>(negative, 0, -1);
    put<std::int32_t>(huge, 0, 2049);
    // 1291 cubed is 2151685171, which is past INT_MAX, while 1290 cubed still fits; a texel count
    // computed in int would overflow here.
    put<std::int32_t>(overflow, 0, 1291);
    // A trailing byte is accepted because the block reader stops after the block. 36 bytes is the
    // edge plus volume 0 only (4 + 32), and 3 bytes cannot hold the edge at all.
    const Case cases[] = {{"N 2", two, true},
                          {"N 2 and a trailing byte", two + "x", true},
                          {"N 0", zero, true},
                          {"short by one byte", two.substr(0, 67), false},
                          {"volume 1 missing", two.substr(0, 36), false},
                          {"no N", two.substr(0, 3), false},
                          {"N -1", negative, false},
                          {"N 2049", huge, false},
                          {"N 1291", overflow, false}};
    const NoiseVolume before = numbered_volume(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoiseVolume v = before;
        v.textures[0] = 5;
        ByteReader in(c.bytes);
        ASSERT_EQ(read_noise_block(in, v), c.ok);
        // The block reader fills texels only, so the texture name set just before must come
        // through unchanged, whether the read is accepted or refused.
        EXPECT_EQ(v.textures[0], 5u);
        // An accepted case of 68 or more bytes is the edge-2 volume. The 4-byte zero file gives
        // edge 0 with empty volumes. A refusal must leave the edge-3 volume whole.
        const NoiseVolume& expected = c.ok ? numbered_volume(c.bytes.size() >= 68 ? 2 : 0) : before;
        EXPECT_EQ(v.N, expected.N);
        EXPECT_EQ(v.volumes[0], expected.volumes[0]);
        EXPECT_EQ(v.volumes[1], expected.volumes[1]);
    }
}

class NoiseVolumeGL : public Tamb::testing::GLContextTest {
  protected:
    // Reads level 0 back as RGBA bytes into n^3 texels, so n must match the uploaded edge or the
    // buffer is too small. It unbinds afterwards so that binding checks see 0.
    std::vector<NoiseTexel> texels(unsigned name, int n) {
        std::vector<NoiseTexel> t(static_cast<std::size_t>(n) * n * n);
        glBindTexture(GL_TEXTURE_3D, name);
        glGetTexImage(GL_TEXTURE_3D, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
        glBindTexture(GL_TEXTURE_3D, 0);
        return t;
    }
    TempDir dir{"lumivo_noise_volume"};
};

TEST_F(NoiseVolumeGL, UploadFillsBothTexturesWithTheirSettings) {
    NoiseVolume v;
    // Names come before set_default, because with names present set_default uploads both volumes;
    // the zero-name case in the first test uploads nothing.
    v.gl_generate_names();
    ASSERT_NE(v.textures[0], 0u);
    ASSERT_NE(v.textures[1], 0u);
    v.set_default();
    EXPECT_EQ(texels(v.textures[0], 32), v.volumes[0]);
    EXPECT_EQ(texels(v.textures[1], 32), v.volumes[1]);
    glBindTexture(GL_TEXTURE_3D, v.textures[1]);
    GLint wrapR = 0, minFilter = 0, width = 0, depth = 0;
    glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, &wrapR);
    glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &depth);
    glBindTexture(GL_TEXTURE_3D, 0);
    EXPECT_EQ(wrapR, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(depth, 32);
    // The upload must leave no 3D texture bound, so later GL calls in the program cannot write
    // into a noise texture by accident.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_3D, &bound);
    EXPECT_EQ(bound, 0);

    // A new edge replaces the image whole.
    NoiseVolume n3 = numbered_volume(3);
    // n3 borrows v's names, so its gl_upload writes an edge-3 image into the very textures v
    // created.
    n3.textures[0] = v.textures[0];
    n3.textures[1] = v.textures[1];
    n3.gl_upload();
    const std::vector<NoiseTexel> got = texels(v.textures[0], 3);
    EXPECT_EQ(got, n3.volumes[0]);

    // Copies share the names; deleting through one leaves the other's dangling.
    NoiseVolume copy = v;
    // Names are copied as plain values. Two NoiseVolume objects can therefore own the same GL
    // textures, and deleting through one affects both.
    EXPECT_EQ(copy.textures[0], v.textures[0]);
    v.gl_delete_names();
    EXPECT_EQ(v.textures[0], 0u);
    EXPECT_EQ(v.textures[1], 0u);
    EXPECT_FALSE(glIsTexture(copy.textures[0]));
    EXPECT_FALSE(glIsTexture(copy.textures[1]));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(NoiseVolumeGL, NamesAreReleasedWhenRenewed) {
    NoiseVolume v;
    v.gl_generate_names();
    v.set_default();
    const unsigned old[2] = {v.textures[0], v.textures[1]};
    ASSERT_TRUE(glIsTexture(old[0]) && glIsTexture(old[1]));
    v.gl_generate_names();
    // Deleted, or handed out again but not yet a texture: never bound.
    EXPECT_FALSE(glIsTexture(old[0]) || glIsTexture(old[1]));
    // Fresh names only become textures once gl_upload binds them.
    v.gl_upload();
    EXPECT_TRUE(glIsTexture(v.textures[0]) && glIsTexture(v.textures[1]));
    const unsigned live[2] = {v.textures[0], v.textures[1]};
    v.gl_delete_names();
    EXPECT_FALSE(glIsTexture(live[0]) || glIsTexture(live[1]));
    v.gl_delete_names(); // twice: nothing
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(NoiseVolumeGL, UploadWithoutNamesLeavesTheDefaultTextureAlone) {
    // Puts a 1 x 1 x 1 image of 9s into the default texture 0. With no names, gl_upload must not
    // overwrite it with the edge-2 texels.
    glBindTexture(GL_TEXTURE_3D, 0);
    const std::vector<NoiseTexel> one{{9, 9, 9, 9}};
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA, 1, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, one.data());
    NoiseVolume v = numbered_volume(2);
    v.gl_upload();
    EXPECT_EQ(texels(0, 1), one);
}

TEST_F(NoiseVolumeGL, LoadReplacesTexelsAndTexturesOrNothing) {
    NoiseVolume v;
    v.gl_generate_names();
    v.set_default();
    const NoiseVolume defaults = v;

    // A smaller file shrinks both volumes, a larger one grows them.
    for (const int n : {2, 5}) {
        SCOPED_TRACE(n);
        const std::string path = dir.write("n.noise", noise_file(n));
        // load must replace the texels and re-upload both textures at the file's edge. The two
        // passes cover a file smaller than the current volume and one larger.
        ASSERT_TRUE(v.load(path));
        const NoiseVolume expected = numbered_volume(n);
        EXPECT_EQ(v.N, n);
        EXPECT_EQ(v.volumes[0], expected.volumes[0]);
        EXPECT_EQ(v.volumes[1], expected.volumes[1]);
        EXPECT_EQ(texels(v.textures[0], n), expected.volumes[0]);
        EXPECT_EQ(texels(v.textures[1], n), expected.volumes[1]);
    }

    // Restores the 32-edge defaults and re-uploads them, because the loop left edge-5 images in
    // the shared textures.
    v = defaults;
    v.gl_upload();
    // lowered claims edge 1, which needs only 4 + 8 = 12 bytes, so 56 bytes of the 68 trail. load
    // refuses trailing bytes, unlike read_noise_block, which accepted them.
    std::string negative = noise_file(2), huge = noise_file(2), lowered = noise_file(2);
    put<std::int32_t>(negative, 0, -1);
    put<std::int32_t>(huge, 0, 5000);
    put<std::int32_t>(lowered, 0, 1);
    struct Case {
        const char* name;
        std::string path;
        const char* line;
    };
    const Case cases[] = {
        {"a trailing byte", dir.write("long.noise", noise_file(2) + '\0'), "Couldn't read file: "},
        {"4096 trailing bytes", dir.write("longer.noise", noise_file(2) + std::string(4096, '\7')),
         "Couldn't read file: "},
        {"edge lowered 2 -> 1: shifted texels", dir.write("lowered.noise", lowered),
         "Couldn't read file: "},
        {"short by one byte", dir.write("short.noise", noise_file(2).substr(0, 67)),
         "Couldn't read file: "},
        {"N -1", dir.write("negative.noise", negative), "Couldn't read file: "},
        {"N 5000", dir.write("huge.noise", huge), "Couldn't read file: "}};
    // Each refusal must print exactly one line, "Couldn't read file: " plus the path, and leave
    // the edge, the texels and both uploaded images at the 32-edge defaults.
    const auto refused = [&](const std::string& path, const std::string& line) {
        Tamb::testing::ConsoleCapture console;
        EXPECT_FALSE(v.load(path));
        EXPECT_EQ(console.out(), line);
        EXPECT_EQ(v.N, 32);
        EXPECT_EQ(v.volumes[0], defaults.volumes[0]);
        EXPECT_EQ(texels(v.textures[0], 32), defaults.volumes[0]);
        EXPECT_EQ(texels(v.textures[1], 32), defaults.volumes[1]);
    };
    // The special paths from special_files are checked first, each with the same prefix and the
    // same unchanged state.
    Tamb::testing::refuse_each_special_file(dir.file("special"), "noise", "Couldn't read file: ", refused);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refused(c.path, c.line + c.path + "\n");
    }
    v.gl_delete_names();
}

} // namespace
