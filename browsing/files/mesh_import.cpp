// The mesh library registers its file readers only in a translation unit that
// includes its IO header before any mesh kernel header.
#include <OpenMesh/Core/IO/MeshIO.hh>

#include "browsing/files/mesh_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "modeling/reported_file_io.h"
#include "util/gl_viewer.h"
#include "util/regular_file_reader.h"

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

// The longest line handed to the library: it copies each line a few times
// as it reads it, so one long line (a file without line ends) would cost it
// several times the file. A face of 10^5 corners still fits.
constexpr std::size_t MostLineBytes = std::size_t(1) << 20;

// What an OBJ text holds before the mesh library reads it.
struct ObjScan {
    // Lines whose first token is "v": each must become one vertex, or every
    // later face index would name another vertex.
    std::size_t vertexLines = 0;
    std::size_t faceLines = 0;
    // Every face element is v, v/t, v//n or v/t/n: the library aborts the
    // process on some malformed ones (an element starting with '/').
    bool facesWellFormed = true;
    // No NUL byte (no text holds one: a binary or sparse file does) and no
    // line longer than MostLineBytes.
    bool plainText = true;

    bool operator==(const ObjScan&) const = default;

    // Worth handing to the library: the import refuses a file without a face
    // anyway, and a file of vertices alone would first cost the library many
    // times its size.
    bool readable() const { return facesWellFormed && plainText && faceLines > 0 && vertexLines > 0; }
};

enum class ObjLine { Other, Material };

// One line, without its line end, into scan.
ObjLine scan_line(std::string_view line, ObjScan& scan) {
    if (line.size() > MostLineBytes || line.find('\0') != std::string_view::npos)
        scan.plainText = false;
    std::string_view rest = line;
    const std::string_view keyword = next_token(rest);
    if (keyword == "v") {
        ++scan.vertexLines;
    } else if (keyword == "mtllib" || keyword == "usemtl") {
        return ObjLine::Material;
    } else if (keyword == "f") {
        ++scan.faceLines;
        rest = rest.substr(0, rest.find('#'));
        for (std::string_view token = next_token(rest); !token.empty(); token = next_token(rest))
            scan.facesWellFormed = scan.facesWellFormed && obj_face_element(token);
    }
    return ObjLine::Other;
}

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
        if (scan_line(std::string_view(text.data() + begin, end - begin), scan) == ObjLine::Material)
            std::fill(text.begin() + static_cast<std::ptrdiff_t>(begin),
                      text.begin() + static_cast<std::ptrdiff_t>(end), ' ');
        begin = end + 1;
    }
    return scan;
}

// The scan of scan_obj, made by pieces before the file is held whole: false,
// as soon as it is seen, for what the library will not get (a NUL byte, a
// line too long), or when reading fails.
bool scan_obj_file(Tamb::RegularFileReader& file, ObjScan& scan) {
    std::vector<char> piece(std::size_t(1) << 16);
    // The unfinished line of the last piece, refused before it is held
    // longer than the library gets.
    std::vector<char> line;
    const auto take = [&](std::string_view part) {
        const std::size_t size = line.size() + part.size();
        if (size > MostLineBytes)
            return false;
        if (size > line.capacity())
            line.reserve(std::min(MostLineBytes, std::max(size, 2 * line.capacity())));
        line.insert(line.end(), part.begin(), part.end());
        return true;
    };
    const auto held = [&] { return std::string_view(line.data(), line.size()); };
    for (;;) {
        const std::ptrdiff_t got = file.read(piece.data(), piece.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        const std::string_view bytes(piece.data(), static_cast<std::size_t>(got));
        if (bytes.find('\0') != std::string_view::npos)
            return false;
        std::size_t begin = 0;
        for (std::size_t end = bytes.find('\n'); end != std::string_view::npos;
             begin = end + 1, end = bytes.find('\n', begin)) {
            const std::string_view part = bytes.substr(begin, end - begin);
            if (line.empty()) {
                scan_line(part, scan);
                continue;
            }
            if (!take(part))
                return false;
            scan_line(held(), scan);
            line.clear();
        }
        if (!take(bytes.substr(begin)))
            return false;
    }
    if (!line.empty())
        scan_line(held(), scan);
    return scan.plainText;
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
// itself is opened, and only when it is a regular file. It is scanned by
// pieces first, so what the library will not get is refused before the file
// is held, and only then read whole, in one allocation of its size.
bool read_obj(const std::string& path, Mesh3& mesh) {
    // An empty OBJ file holds nothing: a file of size 0 may yield no byte.
    Tamb::RegularFileReader file(path);
    if (!file.is_open())
        return false;
    ObjScan first;
    if (file.failed() || !scan_obj_file(file, first) || !first.readable())
        return report_unreadable_file(path);
    std::string text(static_cast<std::size_t>(file.size()), '\0');
    if (file.read_at(0, text.data(), text.size()) != static_cast<std::ptrdiff_t>(text.size()))
        return report_unreadable_file(path);
    // The same text as scanned (the file did not change in between).
    if (!(scan_obj(text) == first))
        return report_unreadable_file(path);
    std::istringstream in(std::move(text));
    OpenMesh::IO::Options options;
    if (!OpenMesh::IO::read_mesh(mesh, in, "obj", options))
        return false;
    // The library skips a vertex line it cannot parse ("v nan 0 0", "v 1 2",
    // a coordinate beyond a float) without a word.
    return mesh.n_vertices() == first.vertexLines || report_unreadable_file(path);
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
