#pragma once
// Small pieces and byte helpers for the piece, noise-volume and mesh-import
// tests.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

#include "browsing/salad/piece.h"
#include "browsing/files/piece_files.h"
#include "tests/support/byte_fields.h"
#include "util/matrix.h"

namespace piece_fixtures {

// A volume of edge n whose texels all differ: texel t of volume v holds
// (t, t + 1, t + 2, 255 - t) offset by 100 v, bytes wrapping.
inline NoiseVolume numbered_volume(int n) {
    NoiseVolume volume;
    volume.resize_fill(n, {0, 0, 0, 0}, {0, 0, 0, 0});
    for (int v = 0; v < 2; ++v)
        for (std::size_t t = 0; t < volume.volumes[v].size(); ++t) {
            const auto b = static_cast<std::uint8_t>(t + 100u * static_cast<unsigned>(v));
            volume.volumes[v][t] = {b, static_cast<std::uint8_t>(b + 1),
                                    static_cast<std::uint8_t>(b + 2),
                                    static_cast<std::uint8_t>(255 - b)};
        }
    return volume;
}

// A rotation by 90 degrees about z, scale 2 and a translation: no component
// of it is a default, and rotation != glRotation.
inline Placement moved_placement() {
    Placement p;
    p.translation = {1.0, -2.5, 0.125};
    p.rotation = Tamb::rotationMatrix4(Tamb::Vec3d(0.0, 0.0, 1.0), 0.5 * 3.141592653589793);
    p.glRotation = Tamb::transpose(p.rotation);
    p.scale = 2.0;
    return p;
}

// One cut-face triangle, one surface triangle, one closed outline of two
// points, an N = 2 noise volume and a moved placement: 820 bytes.
inline Piece tiny_piece() {
    Piece piece;
    for (int i = 0; i < 3; ++i) {
        const auto v = piece.cutFace.add_vertex(MeshPoint(0.5 * i, 1.0 + i, -0.25 * i));
        piece.cutFace.data(v).color = {0.1 * i, 0.2, 0.3 + 0.1 * i};
    }
    piece.cutFace.add_face(Mesh2::VertexHandle(0), Mesh2::VertexHandle(1), Mesh2::VertexHandle(2));
    Mesh3& s = piece.surfaces.emplace_back();
    for (int i = 0; i < 3; ++i) {
        const auto v = s.add_vertex(MeshPoint(3.0 + i, 0.75 * i, 1.0 / (i + 3.0)));
        s.data(v).frontColor = {0.9, 0.05 * i, 0.4};
        s.data(v).backColor = {0.2 * i, 0.7, 1.0 / 3.0};
    }
    s.add_face(Mesh3::VertexHandle(2), Mesh3::VertexHandle(0), Mesh3::VertexHandle(1));
    Tamb::Polyline3d line;
    line.points = {{1.0, 2.0, 3.0}, {-4.0, 5.5, 0.1}};
    line.closed = true;
    piece.outlines.push_back(line);
    piece.noise = numbered_volume(2);
    piece.placement = moved_placement();
    return piece;
}

inline std::string bytes_of(const Piece& piece) {
    std::ostringstream out(std::ios::binary);
    write_piece(out, piece);
    return out.str();
}

// A file body written field by field, little-endian as the readers take it,
// so that a test states the bytes it expects, or bytes no writer would make,
// without going through the writer under test.
struct Bytes {
    std::string s;
    Bytes& i32(std::int32_t v) {
        s.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    Bytes& f64(double v) {
        s.append(reinterpret_cast<const char*>(&v), 8);
        return *this;
    }
    Bytes& vec3(const Tamb::Vec3d& v) { return f64(v[0]).f64(v[1]).f64(v[2]); }
    Bytes& raw(const void* p, std::size_t n) {
        s.append(static_cast<const char*>(p), n);
        return *this;
    }
};

using Tamb::testing::field;
using Tamb::testing::put;

// A directory of its own under the system's temporary one, removed at the end.
class TempDir {
  public:
    explicit TempDir(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                (name + "_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string p = file(name);
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::filesystem::path path_;
};

} // namespace piece_fixtures
