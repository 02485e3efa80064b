// The LMV mesh list: little-endian fields read as the parse goes, each count
// checked against the bytes left before what it counts is read.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "browsing/files/mesh_list_readers.h"

namespace {

// The LMV fields over a ByteReader: a flag byte is set when not 0, floats
// must be finite.
class LmvFields {
  public:
    explicit LmvFields(ByteReader in) : in_(in) {}

    bool at_end() const { return in_.at_end(); }

    bool flag(bool& value) {
        std::uint8_t byte = 0;
        if (!in_.read_u8(byte))
            return false;
        value = byte != 0;
        return true;
    }
    bool i32(std::int32_t& value) { return in_.read_i32(value); }
    // A count of records of recordBytes each that fit in the bytes left.
    bool count(std::size_t& n, std::size_t recordBytes) { return in_.read_count(n, recordBytes); }
    // A finite float, widened.
    bool f32(double& value) {
        std::uint32_t bits = 0;
        if (!in_.read_u32(bits))
            return false;
        float f = 0.0f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f))
            return false;
        value = static_cast<double>(f);
        return true;
    }
    bool vec3(Tamb::Vec3d& v) { return f32(v[0]) && f32(v[1]) && f32(v[2]); }

  private:
    ByteReader in_;
};

bool read_mesh(LmvFields& in, MeshListSink& sink) {
    MeshListFlags flags;
    if (!in.flag(flags.isTwoSided) || !in.flag(flags.isHole) || !in.flag(flags.hasBlur))
        return false;
    const std::size_t vertexBytes = 24 + (flags.isTwoSided ? 12 : 0) + (flags.hasBlur ? 4 : 0);
    std::size_t nV = 0;
    if (!in.count(nV, vertexBytes))
        return false;
    sink.begin_mesh(flags);
    for (std::size_t i = 0; i < nV; ++i) {
        MeshListVertex v;
        if (!in.vec3(v.point) || !in.vec3(v.front))
            return false;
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

MeshListParse parse_mesh_list_lmv(ByteReader bytes, MeshListSink& sink) {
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
