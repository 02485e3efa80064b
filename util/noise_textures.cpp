/*
 * Builds the two RGBA8 lookup textures of the noise library from the permutation and gradient
 * tables, keeps their names in file-level globals, and binds them to a program's samplers.
 * make_texels computes each texel's permuted index and hands it to a fill lambda that encodes
 * gradient components; upload turns the bytes into a texture, and the init functions store the
 * name. bind then points a sampler uniform at a unit holding that texture, and release deletes a
 * name and zeroes it.
 */
#include "util/noise_textures.h"

#include <cstddef>

#include "util/program_object.h"

namespace Tamb {

const std::array<std::uint8_t, 256> noisePermutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103,
    30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,
    197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174,
    20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231,
    83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143,
    54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196,
    135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124,
    123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,
    182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101,
    155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185,
    112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,
    51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176,
    115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243,
    141, 128, 195, 78,  66,  215, 61,  156, 180};

// clang-format off
const std::array<std::array<int, 3>, 16> noiseGrad3 = {{
    {0, 1, 1}, {0, 1, -1}, {0, -1, 1}, {0, -1, -1},
    {1, 0, 1}, {1, 0, -1}, {-1, 0, 1}, {-1, 0, -1},
    {1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0},
    {1, 0, -1}, {-1, 0, -1}, {0, -1, 1}, {0, 1, 1},
}};

const std::array<std::array<int, 4>, 32> noiseGrad4 = {{
    {0, 1, 1, 1},   {0, 1, 1, -1},   {0, 1, -1, 1},   {0, 1, -1, -1},
    {0, -1, 1, 1},  {0, -1, 1, -1},  {0, -1, -1, 1},  {0, -1, -1, -1},
    {1, 0, 1, 1},   {1, 0, 1, -1},   {1, 0, -1, 1},   {1, 0, -1, -1},
    {-1, 0, 1, 1},  {-1, 0, 1, -1},  {-1, 0, -1, 1},  {-1, 0, -1, -1},
    {1, 1, 0, 1},   {1, 1, 0, -1},   {1, -1, 0, 1},   {1, -1, 0, -1},
    {-1, 1, 0, 1},  {-1, 1, 0, -1},  {-1, -1, 0, 1},  {-1, -1, 0, -1},
    {1, 1, 1, 0},   {1, 1, -1, 0},   {1, -1, 1, 0},   {1, -1, -1, 0},
    {-1, 1, 1, 0},  {-1, 1, -1, 0},  {-1, -1, 1, 0},  {-1, -1, -1, 0},
}};
// clang-format on

namespace {

// Zero until the matching init call and again after delete_noise_textures; the init, bind, getter
// and delete functions all share these two names.
GLuint g_permTexture = 0;
GLuint g_gradTexture = 0;

// -1, 0, 1 -> 0, 64, 128: decoded as 4c - 1 in the shader.
std::uint8_t encode(int component) {
    // -1, 0 and 1 become 0, 64 and 128. With c = byte / 255, the shader's 4c - 1 gives -1, about
    // 0.004 and about 1.008. Every entry of both tables is -1, 0 or 1, so the result always fits a
    // byte.
    return static_cast<std::uint8_t>((component + 1) * 64);
}

// Calls fill(texel, v) for every texel with its permuted index v.
template <typename Fill> std::vector<std::uint8_t> make_texels(Fill fill) {
    std::vector<std::uint8_t> texels(std::size_t{NoiseTextureSize} * NoiseTextureSize * 4);
    for (int i = 0; i < NoiseTextureSize; ++i) {
        for (int j = 0; j < NoiseTextureSize; ++j) {
            // Row i is shifted by noisePermutation[i] before the second lookup, and & 255 wraps
            // the sum into 0..255; for example, an entry of 100 with j = 200 gives index 300 & 255
            // = 44.
            const int v = noisePermutation[(j + noisePermutation[i]) & 255];
            fill(&texels[(std::size_t(i) * NoiseTextureSize + j) * 4], v);
        }
    }
    return texels;
}

GLuint upload(const std::vector<std::uint8_t>& texels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, NoiseTextureSize, NoiseTextureSize, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texels.data());
    // With a non-mipmap minifying filter the single level is a complete texture. Nearest filtering
    // also keeps each lookup on exactly one texel, so neighbouring indices and gradients are never
    // blended.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// glUniform1iARB sets the uniform of the program currently in use, so that program must be bound
// before this call.
void bind(const ProgramObject& program, const char* uniform, int unit, GLuint texture) {
    glUniform1iARB(program.getUniformLocation(uniform), unit);
    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

// Skips the GL call for name 0 and zeroes the name, so a second call does nothing and the getters
// report 0.
void release(GLuint& name) {
    if (name != 0)
        glDeleteTextures(1, &name);
    name = 0;
}

} // namespace

std::vector<std::uint8_t> make_perm_texels() {
    return make_texels([](std::uint8_t* texel, int v) {
        for (int c = 0; c < 3; ++c)
            texel[c] = encode(noiseGrad3[v % 16][c]);
        // The raw index is stored in alpha; the shader reads it as v / 255 and permCoord turns
        // that into the centre of texel v.
        texel[3] = static_cast<std::uint8_t>(v);
    });
}

std::vector<std::uint8_t> make_grad_texels() {
    return make_texels([](std::uint8_t* texel, int v) {
        for (int c = 0; c < 4; ++c)
            texel[c] = encode(noiseGrad4[v % 32][c]);
    });
}

void init_perm_texture() {
    g_permTexture = upload(make_perm_texels());
}
void init_grad_texture() {
    g_gradTexture = upload(make_grad_texels());
}

void bind_perm_texture(const ProgramObject& program) {
    bind(program, "permTexture", 0, g_permTexture);
}
void bind_grad_texture(const ProgramObject& program) {
    bind(program, "gradTexture", 1, g_gradTexture);
}

GLuint perm_texture() {
    return g_permTexture;
}
GLuint grad_texture() {
    return g_gradTexture;
}

void delete_noise_textures() {
    release(g_permTexture);
    release(g_gradTexture);
}

} // namespace Tamb
