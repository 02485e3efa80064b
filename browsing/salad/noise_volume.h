#pragma once
// The noise volume: two cubes of N^3 RGBA bytes that the noise shader samples
// as 3D textures while it shades the inside of a cut solid (volume 0 on
// texture unit 2, "u_texWeight0"; volume 1 on unit 3, "u_texWeight1"). It is
// kept twice, as texels in memory (what the files store) and as two texture
// objects.
//
// Texel (i, j, k), i along s, j along t, k along r, is element i + N j + N^2 k
// (i fastest): OpenGL's order for a 3D image and the order of every file.
//
// Texture names are plain numbers that copies share: copying copies N, the
// texels and both names, and neither destruction nor assignment releases a
// name. Only the owners generate and delete names (the OpenGL start-up and
// shut-down for the Scene's volume, the piece reader and mesh import for a
// piece's, the salad for its pieces).
//
// Construction and the texel operations make no OpenGL call; the gl_ ones
// need a context, made current through view when one is given (otherwise the
// caller keeps one current).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ByteReader;
class ByteWriter;

namespace Tamb {
class GLViewer;
}

// Bytes R, G, B, A.
using NoiseTexel = std::array<std::uint8_t, 4>;

class NoiseVolume {
  public:
    // Edges above this overflow 32-bit texel counts (1291^3 > 2^31): refused
    // by every reader.
    static constexpr int MaxN = 1290;

    // Edge of both cubes in texels.
    int N = 0;
    // N^3 texels each, in the order above.
    std::vector<NoiseTexel> volumes[2];
    // 3D texture names (GLuint) of volume 0 and volume 1; 0 while none.
    unsigned int textures[2] = {0, 0};

    // N := n (0 to MaxN); each volume keeps its first min(old size, n^3)
    // texels of the linear order (this is not a 3D-aware resize), and texels
    // added take t0 (volume 0) or t1 (volume 1).
    void resize_fill(int n, NoiseTexel t0, NoiseTexel t1);

    // N := 0 with both volumes emptied, then resize_fill(32, (16, 64, 32, 16),
    // (8, 4, 2, 1)) and gl_upload. The Scene's volume at OpenGL start-up.
    void set_default(Tamb::GLViewer* view = nullptr);
    // The volume of a mesh imported as a piece: N 32, texels (48, 128, 64, 64)
    // and (32, 32, 16, 16). Texels only.
    void set_import_default();

    // Both volumes into their textures: level 0, GL_RGBA, N^3, unsigned bytes,
    // clamp to edge on s, t and r, linear filters without mipmaps, texture
    // environment GL_REPLACE; GL_TEXTURE_3D is unbound after. Needs both
    // names: with a first name of 0 (before the start-up) nothing is uploaded,
    // rather than filling the default texture object.
    void gl_upload(Tamb::GLViewer* view = nullptr) const;
    // Deletes both names when the first is not 0 and sets them to 0.
    void gl_delete_names();
    // gl_delete_names, then two new names (nothing uploaded).
    void gl_generate_names();
    // The edge fits the context's GL_MAX_3D_TEXTURE_SIZE.
    static bool gl_supports(int n);

    // Reads a ".noise" file (int32 N, then 4 N^3 bytes of volume 0 and 4 N^3
    // of volume 1, little-endian, no header) and uploads it. False, with
    // "Couldn't open file: " and the path when it cannot be opened, or
    // "Couldn't read file: " and the path when it is damaged (N negative, over
    // MaxN or over the context's 3D texture size, more or fewer bytes than N
    // promises); a refused file changes neither the texels nor the textures.
    // Only a regular file is opened (a FIFO or a device is refused as not
    // opened).
    bool load(const std::string& path, Tamb::GLViewer* view = nullptr);
};

// The noise block of ".noise" and ".piece" files: int32 N, volume 0, volume
// 1. The reader fills volume (N and texels; the names stay as they were)
// only when the whole block is sound, as in NoiseVolume::load, and leaves the
// reader past the block.
bool read_noise_block(ByteReader& in, NoiseVolume& volume);
// The checks of read_noise_block alone, allocating nothing; the reader is
// left past the block when they pass.
bool check_noise_block(ByteReader& in);
void write_noise_block(ByteWriter& out, const NoiseVolume& volume);
