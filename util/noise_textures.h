#pragma once
// The two 256 x 256 lookup textures of the GLSL noise library (noise_library.h).
//
// Texel (row i, column j), i, j = 0..255, sits at byte (i * 256 + j) * 4 and is
// uploaded with row i along t and column j along s. With
// v = noisePermutation[(j + noisePermutation[i]) mod 256]:
// - permutation texture: R, G, B = (g + 1) * 64 for the components g of
//   noiseGrad3[v mod 16], A = v (the permuted index the next lookup reads);
// - gradient texture: R, G, B, A = (g + 1) * 64 for the components of
//   noiseGrad4[v mod 32].
// A gradient component comes back in the shader as 4c - 1 of the normalised byte c.
//
// The texture names live from init_*_texture (context current) to
// delete_noise_textures, which runs at GL shut-down while the context is current.

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Tamb {

struct ProgramObject;

// The reference permutation of improved gradient noise.
extern const std::array<std::uint8_t, 256> noisePermutation;
// The 12 cube edge-midpoint directions, then four of them again (rows 12 to 15).
extern const std::array<std::array<int, 3>, 16> noiseGrad3;
// The 32 edge midpoints of the 4D hypercube: block b = row / 8 has its zero in
// component b; the other three run through the sign patterns +++ ... --- in turn.
extern const std::array<std::array<int, 4>, 32> noiseGrad4;

inline constexpr int NoiseTextureSize = 256;

// Texel arrays, 256 * 256 * 4 bytes each, in the layout above.
std::vector<std::uint8_t> make_perm_texels();
std::vector<std::uint8_t> make_grad_texels();

// Make a texture name and upload the array (RGBA8, nearest filtering); the
// previous name, if any, is not deleted (it belongs to a context that is gone).
void init_perm_texture();
void init_grad_texture();

// On the program in use: "permTexture" = 0 with the permutation texture bound
// and 2D texturing on for unit 0 (respectively "gradTexture" = 1 on unit 1).
// Unit 0 is the active unit afterwards.
void bind_perm_texture(const ProgramObject& program);
void bind_grad_texture(const ProgramObject& program);

// The names made by init_*_texture; 0 while there is none.
GLuint perm_texture();
GLuint grad_texture();

// Deletes both textures and zeroes their names; the context must be current.
void delete_noise_textures();

} // namespace Tamb
