// The LMV mesh list: little-endian fields gathered into large writes.

#include <bit>
#include <cstdint>
#include <string_view>

#include "browsing/files/mesh_list_writers.h"
#include "util/output_buffer.h"

namespace {

// LmvFieldWriter writes each field through the OutputBuffer: numbers as four little-endian bytes,
// flags as one byte. Calls must come in the order the layout lists the fields, because nothing
// marks where a field starts.
class LmvFieldWriter {
  public:
    explicit LmvFieldWriter(std::ostream& out) : out_(out) {}

    void u32(std::uint32_t bits) {
        // The lowest byte goes first whatever the host's byte order, so 0x01020304 goes out as 04
        // 03 02 01.
        const char bytes[4] = {
            static_cast<char>(bits & 0xFFu), static_cast<char>((bits >> 8) & 0xFFu),
            static_cast<char>((bits >> 16) & 0xFFu), static_cast<char>((bits >> 24) & 0xFFu)};
        out_.append({bytes, 4});
    }
    // A count or index as int32 (wrapping as a cast to int does).
    void i32(std::size_t value) {
        u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
    }
    // The cast keeps the two's complement bits, so -1 goes out as FF FF FF FF.
    void i32(int value) { u32(static_cast<std::uint32_t>(value)); }
    // Narrowed to the nearest float.
    void f32(double value) { u32(std::bit_cast<std::uint32_t>(static_cast<float>(value))); }
    void vec3(const Tamb::Vec3d& v) {
        f32(v[0]);
        f32(v[1]);
        f32(v[2]);
    }
    void flag(bool set) {
        // Exactly 0 or 1 goes out, and the reader takes any non-zero byte as set.
        out_.append(set ? std::string_view("\1", 1) : std::string_view("\0", 1));
    }
    void flush() { out_.flush(); }

  private:
    Tamb::OutputBuffer out_;
};

} // namespace

// The layout is the mesh count, then for each mesh three flag bytes, the vertex count, the vertex
// records, the face count and three corners per face. A vertex record is 24 bytes, plus 12 when
// two-sided and plus 4 with blur, so the reader must have the flags before any vertex.
void write_mesh_list_lmv(std::ostream& out, const Scene& scene) {
    LmvFieldWriter lmv(out);
    lmv.i32(scene.surfaces.size());
    for (const Surface& surface : scene.surfaces) {
        const Mesh0& mesh = surface.mesh;
        lmv.flag(mesh.isTwoSided);
        lmv.flag(mesh.isHole);
        lmv.flag(mesh.hasBlur);
        lmv.i32(mesh.n_vertices());
        for (const auto vh : mesh.vertices()) {
            const auto& data = mesh.data(vh);
            lmv.vec3(toVec3d(mesh.point(vh)));
            lmv.vec3(data.frontColor);
            // A one-sided mesh stores no back colour, and the reader copies the front colour into
            // it.
            if (mesh.isTwoSided)
                lmv.vec3(data.backColor);
            if (mesh.hasBlur)
                lmv.f32(data.blur);
        }
        // Corners use the same stored order as the XML writer, 12 bytes per triangle.
        lmv.i32(mesh.n_faces());
        for (const auto fh : mesh.faces())
            for (const int v : stored_corners(mesh, fh))
                lmv.i32(v);
    }
    // The buffered tail reaches the stream here, before the caller checks the stream's state.
    lmv.flush();
}
