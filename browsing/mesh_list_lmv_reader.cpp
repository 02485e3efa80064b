// The LMV mesh list: little-endian fields read in place from the file's bytes.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "browsing/mesh_list_readers.h"

namespace {

class LmvFields {
  public:
    explicit LmvFields(std::string_view bytes) : bytes_(bytes) {}

    // True only when every byte was consumed; parse_mesh_list_lmv requires it after the last mesh.
    bool at_end() const { return offset_ == bytes_.size(); }

    bool flag(bool& value) {
        if (remaining() < 1)
            return false;
        // Any nonzero byte reads as true.
        value = bytes_[offset_++] != 0;
        return true;
    }
    bool i32(std::int32_t& value) {
        std::uint32_t bits = 0;
        if (!u32(bits))
            return false;
        value = static_cast<std::int32_t>(bits);
        return true;
    }
    // A count of records of recordBytes each that fit in the bytes left.
    bool count(std::size_t& n, std::size_t recordBytes) {
        std::int32_t value = 0;
        // A negative count, or one the remaining bytes could not hold, is refused before any
        // record is read: with 100 bytes left and 24-byte vertices, at most 4 pass.
        if (!i32(value) || value < 0 || static_cast<std::size_t>(value) > remaining() / recordBytes)
            return false;
        n = static_cast<std::size_t>(value);
        return true;
    }
    // A finite float, widened.
    bool f32(double& value) {
        std::uint32_t bits = 0;
        if (!u32(bits))
            return false;
        float f = 0.0f;
        std::memcpy(&f, &bits, sizeof f);
        // NaN and infinity are refused, so every coordinate, colour and blur read is finite.
        if (!std::isfinite(f))
            return false;
        value = static_cast<double>(f);
        return true;
    }
    bool vec3(Tamb::Vec3d& v) { return f32(v[0]) && f32(v[1]) && f32(v[2]); }

  private:
    std::size_t remaining() const { return bytes_.size() - offset_; }
    bool u32(std::uint32_t& bits) {
        if (remaining() < 4)
            return false;
        bits = 0;
        // Byte offset_ + 3 is shifted in first, so the first byte ends lowest: 01 02 03 04 gives
        // 0x04030201.
        for (std::size_t k = 4; k-- > 0;)
            bits = (bits << 8) | static_cast<unsigned char>(bytes_[offset_ + k]);
        offset_ += 4;
        return true;
    }

    std::string_view bytes_;
    std::size_t offset_ = 0;
};

bool read_mesh(LmvFields& in, MeshListSink& sink) {
    MeshListFlags flags;
    if (!in.flag(flags.isTwoSided) || !in.flag(flags.isHole) || !in.flag(flags.hasBlur))
        return false;
    // Position and front colour take 24 bytes; a back colour adds 12 and blur 4, so a two-sided
    // blurred vertex is 40.
    const std::size_t vertexBytes = 24 + (flags.isTwoSided ? 12 : 0) + (flags.hasBlur ? 4 : 0);
    std::size_t nV = 0;
    if (!in.count(nV, vertexBytes))
        return false;
    sink.begin_mesh(flags);
    for (std::size_t i = 0; i < nV; ++i) {
        MeshListVertex v;
        if (!in.vec3(v.point) || !in.vec3(v.front))
            return false;
        // A one-sided mesh has no back colour in the file, so its back repeats the front.
        v.back = v.front;
        if ((flags.isTwoSided && !in.vec3(v.back)) || (flags.hasBlur && !in.f32(v.blur)))
            return false;
        sink.vertex(v);
    }
    std::size_t nF = 0;
    if (!in.count(nF, 12))
        return false;
    for (std::size_t i = 0; i < nF; ++i) {
        std::array<std::int32_t, 3> f{};
        if (!in.i32(f[0]) || !in.i32(f[1]) || !in.i32(f[2]))
            return false;
        // Every corner must name a vertex of this mesh and the three must differ; a single bad
        // face makes the whole file Damaged.
        for (const std::int32_t v : f)
            if (v < 0 || static_cast<std::size_t>(v) >= nV)
                return false;
        if (f[0] == f[1] || f[1] == f[2] || f[0] == f[2])
            return false;
        sink.face({f[0], f[1], f[2]});
    }
    sink.end_mesh();
    return true;
}

} // namespace

MeshListParse parse_mesh_list_lmv(std::string_view bytes, MeshListSink& sink) {
    LmvFields in(bytes);
    // The smallest mesh: three flag bytes and two zero counts.
    std::size_t count = 0;
    if (!in.count(count, 11))
        return MeshListParse::Damaged;
    for (std::size_t m = 0; m < count; ++m)
        if (!read_mesh(in, sink))
            return MeshListParse::Damaged;
    // The file is exactly its meshes: anything after them is damage.
    return in.at_end() ? MeshListParse::Read : MeshListParse::Damaged;
}
