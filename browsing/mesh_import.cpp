// The mesh library registers its file readers only in a translation unit that
// includes its IO header before any mesh kernel header.
#include <OpenMesh/Core/IO/MeshIO.hh>

#include "browsing/mesh_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>
#include <system_error>
#include <utility>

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

// Every face line of an OBJ file is made of well-formed elements. The mesh
// library's OBJ reader aborts the process on some malformed face lines (one
// whose first element starts with '/'), so those never reach it; a file with
// any malformed face line is damaged.
bool obj_faces_well_formed(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::string_view rest(line);
        rest = rest.substr(0, rest.find('#'));
        const auto space = [](char c) {
            return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
        };
        auto next_token = [&]() {
            while (!rest.empty() && space(rest.front()))
                rest.remove_prefix(1);
            std::size_t n = 0;
            while (n < rest.size() && !space(rest[n]))
                ++n;
            const std::string_view token = rest.substr(0, n);
            rest.remove_prefix(n);
            return token;
        };
        if (next_token() != "f")
            continue;
        for (std::string_view token = next_token(); !token.empty(); token = next_token())
            if (!obj_face_element(token))
                return false;
    }
    return !in.bad();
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

} // namespace

bool import_mesh_as_piece(const std::string& path, Piece& piece, Tamb::GLViewer* view) {
    // A FIFO would block the reader, a device never end: neither is a mesh file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    if (is_obj(path) && !obj_faces_well_formed(path)) {
        std::cout << "Couldn't read file: " << path << std::endl;
        return false;
    }
    Mesh3 mesh;
    if (!OpenMesh::IO::read_mesh(mesh, path))
        return false;
    // The reader accepts an empty or junk file with true and nothing read.
    if (mesh.n_faces() == 0 || !finite_points(mesh)) {
        std::cout << "Couldn't read file: " << path << std::endl;
        return false;
    }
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
