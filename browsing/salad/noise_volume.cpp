#include <GL/glew.h>

#include "browsing/salad/noise_volume.h"

#include <cstddef>
#include <utility>

#include "modeling/byte_reader.h"
#include "modeling/byte_writer.h"
#include "modeling/reported_file_io.h"
#include "util/gl_viewer.h"

namespace {

// Texels of an edge of n: 64-bit, since n^3 overflows int from 1291 on.
std::size_t texel_count(int n) {
    if (n <= 0)
        return 0;
    const auto e = static_cast<std::size_t>(n);
    return e * e * e;
}

void make_current(Tamb::GLViewer* view) {
    if (view)
        view->makeCurrent();
}

} // namespace

void NoiseVolume::resize_fill(int n, NoiseTexel t0, NoiseTexel t1) {
    N = n > 0 ? n : 0;
    const std::size_t count = texel_count(N);
    volumes[0].resize(count, t0);
    volumes[1].resize(count, t1);
}

void NoiseVolume::set_default(Tamb::GLViewer* view) {
    N = 0;
    volumes[0].clear();
    volumes[1].clear();
    resize_fill(32, {16, 64, 32, 16}, {8, 4, 2, 1});
    gl_upload(view);
}

void NoiseVolume::set_import_default() {
    N = 0;
    volumes[0].clear();
    volumes[1].clear();
    resize_fill(32, {48, 128, 64, 64}, {32, 32, 16, 16});
}

void NoiseVolume::gl_upload(Tamb::GLViewer* view) const {
    if (textures[0] == 0)
        return;
    make_current(view);
    for (int v = 0; v < 2; ++v) {
        if (textures[v] == 0)
            continue;
        glBindTexture(GL_TEXTURE_3D, textures[v]);
        glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA, N, N, N, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     volumes[v].empty() ? nullptr : volumes[v].data());
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        // The active unit's environment, not the texture's; irrelevant once the
        // noise shader is bound.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glBindTexture(GL_TEXTURE_3D, 0);
}

void NoiseVolume::gl_delete_names() {
    if (textures[0] == 0)
        return;
    glDeleteTextures(2, textures);
    textures[0] = 0;
    textures[1] = 0;
}

void NoiseVolume::gl_generate_names() {
    gl_delete_names();
    glGenTextures(2, textures);
}

bool NoiseVolume::gl_supports(int n) {
    GLint max = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max);
    // No answer (no context): nothing can be uploaded either, so the texels
    // alone decide.
    return max <= 0 || n <= max;
}

namespace {

// The edge of a block whose two volumes are all there; the reader is left
// before the texels.
bool read_block_edge(ByteReader& in, int& edge, std::size_t& volumeBytes) {
    std::int32_t n = 0;
    if (!in.read_i32(n) || n < 0 || n > NoiseVolume::MaxN)
        return false;
    const std::size_t bytes = texel_count(n) * sizeof(NoiseTexel);
    if (bytes > in.remaining() / 2)
        return false;
    edge = n;
    volumeBytes = bytes;
    return true;
}

} // namespace

bool check_noise_block(ByteReader& in) {
    int n = 0;
    std::size_t bytes = 0;
    return read_block_edge(in, n, bytes) && in.skip(2 * bytes);
}

bool read_noise_block(ByteReader& in, NoiseVolume& volume) {
    int n = 0;
    std::size_t bytes = 0;
    // Checked before anything is allocated.
    if (!read_block_edge(in, n, bytes))
        return false;
    std::vector<NoiseTexel> v0(texel_count(n));
    std::vector<NoiseTexel> v1(texel_count(n));
    if (!in.read_bytes(bytes, v0.data()) || !in.read_bytes(bytes, v1.data()))
        return false;
    volume.N = n;
    volume.volumes[0] = std::move(v0);
    volume.volumes[1] = std::move(v1);
    return true;
}

void write_noise_block(ByteWriter& out, const NoiseVolume& volume) {
    out.i32(volume.N);
    for (const std::vector<NoiseTexel>& v : volume.volumes)
        out.bytes(v.data(), v.size() * sizeof(NoiseTexel));
}

bool NoiseVolume::load(const std::string& path, Tamb::GLViewer* view) {
    NoiseVolume read;
    // A file of size 0 may yield the block of an empty volume, its edge alone.
    const bool loaded = load_file_reporting(path, 4, [&](ByteReader& bytes) {
        // The file is exactly one block: bytes left over mean it is damaged
        // (an edge lowered would read shifted texels).
        ByteReader probe = bytes;
        ByteReader reader = bytes;
        const bool ok = check_noise_block(probe) && probe.at_end() && read_noise_block(reader, read);
        make_current(view);
        return ok && gl_supports(read.N);
    });
    if (!loaded)
        return false;
    N = read.N;
    volumes[0] = std::move(read.volumes[0]);
    volumes[1] = std::move(read.volumes[1]);
    gl_upload(view);
    return true;
}
