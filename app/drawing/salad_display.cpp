#include "app/drawing/salad_display.h"

// GLEW first: it must precede every other GL header.
#include <GL/glew.h>

#include <cstddef>
#include <vector>

#include "app/drawing/mesh_arrays.h"
#include "app/drawing/mesh_display.h"

namespace {

void upload(PieceMeshBuffers& buffers, const MeshArrays& arrays, const std::vector<std::uint32_t>& faces) {
    GLuint names[2] = {0, 0};
    glGenBuffers(2, names);
    buffers.vertexBuffer = names[0];
    buffers.indexBuffer = names[1];
    buffers.faceCount = faces.size();
    buffers.edgeCount = arrays.edges.size();
    buffers.recordCount = arrays.recordCount();
    std::vector<std::uint32_t> indices;
    indices.reserve(faces.size() + arrays.edges.size());
    indices.insert(indices.end(), faces.begin(), faces.end());
    indices.insert(indices.end(), arrays.edges.begin(), arrays.edges.end());
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(arrays.vertices.size() * sizeof(float)),
                 arrays.vertices.empty() ? nullptr : arrays.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.empty() ? nullptr : indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// The triangles of the twoSided list, the front ones of every face first and
// then the back ones: each side touches only its own half of the records, so
// the renderer's vertex cache hits far more often. Each triangle keeps its
// corners and winding; only the order between triangles changes, which the
// picture does not show (of a face's two triangles the culling keeps one).
std::vector<std::uint32_t> fronts_then_backs(const std::vector<std::uint32_t>& twoSided) {
    std::vector<std::uint32_t> faces;
    faces.reserve(twoSided.size());
    for (const std::size_t side : {std::size_t{0}, std::size_t{3}})
        for (std::size_t k = side; k + 3 <= twoSided.size(); k += 6)
            faces.insert(faces.end(), twoSided.begin() + static_cast<std::ptrdiff_t>(k),
                         twoSided.begin() + static_cast<std::ptrdiff_t>(k + 3));
    return faces;
}

// Elements [first, first + count) of the kept buffers; arrays, bindings, the
// current colour and normal are restored afterwards. The range of the records
// is given, so the driver need not scan the indices for it on every frame.
void draw_elements(GLenum mode, const PieceMeshBuffers& buffers, std::size_t first, std::size_t count,
                   bool shaded) {
    if (count == 0 || buffers.recordCount == 0)
        return;
    glPushAttrib(GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indexBuffer);
    set_record_pointers(0, shaded, shaded, false);
    glDrawRangeElements(mode, 0, static_cast<GLuint>(buffers.recordCount - 1), static_cast<GLsizei>(count),
                        GL_UNSIGNED_INT, reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
}

void delete_buffers(PieceMeshBuffers& buffers) {
    const GLuint names[2] = {buffers.vertexBuffer, buffers.indexBuffer};
    glDeleteBuffers(2, names);
    buffers = PieceMeshBuffers{};
}

} // namespace

void SaladDisplayCache::follow(std::uint64_t revision) {
    if (any && revision == kept)
        return;
    release();
    kept = revision;
    any = true;
}

void SaladDisplayCache::release() {
    for (auto& [mesh, buffers] : entries)
        delete_buffers(buffers);
    entries.clear();
    any = false;
}

const PieceMeshBuffers& SaladDisplayCache::surface(const Mesh3& mesh, std::uint64_t revision) {
    follow(revision);
    auto [at, fresh] = entries.try_emplace(&mesh);
    if (fresh) {
        const MeshArrays arrays = gather_mesh_arrays(
            mesh, 1.0, [&mesh](Mesh3::VertexHandle v) { return mesh.data(v).frontColor; },
            [&mesh](Mesh3::VertexHandle v) { return mesh.data(v).backColor; });
        upload(at->second, arrays, fronts_then_backs(arrays.twoSided));
        ++gatherCount;
    }
    return at->second;
}

const PieceMeshBuffers& SaladDisplayCache::cut_face(const Mesh2& mesh, std::uint64_t revision) {
    follow(revision);
    auto [at, fresh] = entries.try_emplace(&mesh);
    if (fresh) {
        const auto color = [&mesh](Mesh2::VertexHandle v) { return mesh.data(v).color; };
        const MeshArrays arrays = gather_mesh_arrays(mesh, 1.0, color, color);
        upload(at->second, arrays, arrays.loop);
        ++gatherCount;
    }
    return at->second;
}

void draw_piece_faces(const PieceMeshBuffers& buffers) {
    draw_elements(GL_TRIANGLES, buffers, 0, buffers.faceCount, true);
}

void draw_piece_edges(const PieceMeshBuffers& buffers) {
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // With blending off a smoothed line of width 1 only writes its coverage
    // to alpha, which nothing here reads; the software rasterizer draws
    // plain lines several times faster.
    glDisable(GL_LINE_SMOOTH);
    draw_elements(GL_LINES, buffers, buffers.faceCount, buffers.edgeCount, false);
    glPopAttrib();
}
