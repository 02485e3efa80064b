// The mesh library registers its file readers only in a translation unit that
// includes its IO header before any mesh kernel header.
#include <OpenMesh/Core/IO/MeshIO.hh>

#include "browsing/mesh_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "modeling/byte_reader.h"
#include "modeling/reported_file_io.h"
#include "util/gl_viewer.h"

namespace {

// One number of a face element: an optional minus and digits.
bool obj_number(std::string_view text) {
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// v, v/t, v//n or v/t/n.
bool obj_face_element(std::string_view token) {
    const std::size_t first = token.find('/');
    if (first == std::string_view::npos)
        return obj_number(token);
    if (!obj_number(token.substr(0, first)))
        return false;
    const std::string_view rest = token.substr(first + 1);
    const std::size_t second = rest.find('/');
    if (second == std::string_view::npos)
        return obj_number(rest);
    return (second == 0 || obj_number(rest.substr(0, second))) &&
           obj_number(rest.substr(second + 1));
}

bool obj_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The next blank-separated token of rest, taken off it.
std::string_view next_token(std::string_view& rest) {
    while (!rest.empty() && obj_space(rest.front()))
        rest.remove_prefix(1);
    std::size_t n = 0;
    while (n < rest.size() && !obj_space(rest[n]))
        ++n;
    const std::string_view token = rest.substr(0, n);
    rest.remove_prefix(n);
    return token;
}

// What an OBJ text holds before the mesh library reads it.
struct ObjScan {
    // Lines whose first token is "v": each must become one vertex, or every
    // later face index would name another vertex.
    std::size_t vertexLines = 0;
    // Every face element is v, v/t, v//n or v/t/n: the library aborts the
    // process on some malformed ones (an element starting with '/').
    bool facesWellFormed = true;
};

// Scans text and blanks its material lines (mtllib, usemtl) in place: the
// piece's colours are fixed, so a material never reaches it, and the
// library would otherwise open the named file itself, FIFO or device alike.
ObjScan scan_obj(std::string& text) {
    ObjScan scan;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string_view rest(text.data() + begin, end - begin);
        const std::string_view keyword = next_token(rest);
        if (keyword == "v") {
            ++scan.vertexLines;
        } else if (keyword == "mtllib" || keyword == "usemtl") {
            std::fill(text.begin() + static_cast<std::ptrdiff_t>(begin),
                      text.begin() + static_cast<std::ptrdiff_t>(end), ' ');
        } else if (keyword == "f") {
            rest = rest.substr(0, rest.find('#'));
            for (std::string_view token = next_token(rest); !token.empty(); token = next_token(rest))
                scan.facesWellFormed = scan.facesWellFormed && obj_face_element(token);
        }
        begin = end + 1;
    }
    return scan;
}

bool is_obj(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".obj";
}

bool finite_points(const Mesh3& mesh) {
    for (const auto vh : mesh.vertices()) {
        const MeshPoint& p = mesh.point(vh);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            return false;
    }
    return true;
}

// An OBJ file read from its checked text, never from the path: only the file
// itself is opened, and only when it is a regular file.
bool read_obj(const std::string& path, Mesh3& mesh) {
    std::string text;
    if (read_file_bytes(path, text) != FileBytes::Read)
        return false;
    const ObjScan scan = scan_obj(text);
    if (!scan.facesWellFormed)
        return report_unreadable_file(path);
    std::istringstream in(std::move(text));
    OpenMesh::IO::Options options;
    if (!OpenMesh::IO::read_mesh(mesh, in, "obj", options))
        return false;
    // The library skips a vertex line it cannot parse ("v nan 0 0", "v 1 2",
    // a coordinate beyond a float) without a word.
    return mesh.n_vertices() == scan.vertexLines || report_unreadable_file(path);
}

} // namespace

bool import_mesh_as_piece(const std::string& path, Piece& piece, Tamb::GLViewer* view) {
    Mesh3 mesh;
    if (is_obj(path)) {
        if (!read_obj(path, mesh))
            return false;
    } else {
        // A FIFO would block the reader, a device never end: neither is a mesh file.
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error) || !OpenMesh::IO::read_mesh(mesh, path))
            return false;
    }
    // The reader accepts an empty or junk file with true and nothing read.
    if (mesh.n_faces() == 0 || !finite_points(mesh))
        return report_unreadable_file(path);
    Piece read;
    read.surfaces.push_back(std::move(mesh));
    Mesh3& surface = read.surfaces.back();
    surface.request_face_normals();
    surface.request_vertex_normals();
    surface.update_face_normals();
    surface.update_vertex_normals();
    for (const auto vh : surface.vertices()) {
        surface.data(vh).frontColor = Tamb::Vec3d(1.0, 0.9, 0.8);
        surface.data(vh).backColor = Tamb::Vec3d(1.0, 0.9, 0.8);
    }
    read.noise.set_import_default();
    // The names piece held are deleted before two new ones are made.
    read.noise.textures[0] = piece.noise.textures[0];
    read.noise.textures[1] = piece.noise.textures[1];
    piece = std::move(read);
    if (view)
        view->makeCurrent();
    piece.noise.gl_generate_names();
    piece.noise.gl_upload();
    return true;
}
