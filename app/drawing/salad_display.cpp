/*
 * Keeps a pair of GL buffers per piece mesh, keyed by the mesh's address, while the revision
 * passed in stays the same. surface and cut_face first call follow, which deletes every entry when
 * the revision changes. A mesh with no entry is gathered into indexed arrays and uploaded, face
 * indices first and edge indices after them in one index buffer. draw_piece_faces and
 * draw_piece_edges draw those two spans under the model-view shifted to the buffers' origin.
 */
#include "app/drawing/salad_display.h"

// GLEW first: it must precede every other GL header.
#include <GL/glew.h>

#include <cstddef>
#include <vector>

#include "app/drawing/mesh_arrays.h"
#include "app/drawing/mesh_display.h"
#include "app/drawing/relative_drawing.h"

namespace {

// Face indices start at 0 and edge indices at faceCount, where draw_piece_edges begins; both
// counts are index counts, not primitives.
void upload(PieceMeshBuffers& buffers, const MeshArrays& arrays, const std::vector<std::uint32_t>& faces) {
    GLuint names[2] = {0, 0};
    glGenBuffers(2, names);
    buffers.vertexBuffer = names[0];
    buffers.indexBuffer = names[1];
    buffers.origin = arrays.origin;
    buffers.faceCount = faces.size();
    buffers.edgeCount = arrays.edges.size();
    buffers.recordCount = arrays.recordCount();
    std::vector<std::uint32_t> indices;
    indices.reserve(faces.size() + arrays.edges.size());
    indices.insert(indices.end(), faces.begin(), faces.end());
    indices.insert(indices.end(), arrays.edges.begin(), arrays.edges.end());
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vertexBuffer);
    // Empty arrays upload size 0 from a null pointer; each buffer is unbound after its upload so
    // no buffer stays bound for the GL calls that follow.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(arrays.vertices.size() * sizeof(float)),
                 arrays.vertices.empty() ? nullptr : arrays.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.empty() ? nullptr : indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void draw_elements(const Tamb::Matrix4& modelView, GLenum mode, const PieceMeshBuffers& buffers,
                   std::size_t first, std::size_t count, bool shaded) {
    // The frame lives only for the draw call, so the model-view and any u_modelOrigin are restored
    // right after it.
    const RelativeModelView frame(modelView, buffers.origin);
    draw_record_range(mode, buffers.vertexBuffer, buffers.indexBuffer, buffers.recordCount, first, count, shaded,
                      shaded, false);
}

void delete_buffers(PieceMeshBuffers& buffers) {
    const GLuint names[2] = {buffers.vertexBuffer, buffers.indexBuffer};
    glDeleteBuffers(2, names);
    buffers = PieceMeshBuffers{};
}

} // namespace

void SaladDisplayCache::follow(std::uint64_t revision) {
    // any starts false, so the first call always clears and records the revision.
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
    // try_emplace adds a default entry only for a mesh address not yet kept, so each mesh object
    // is gathered at most once per revision.
    auto [at, fresh] = entries.try_emplace(&mesh);
    if (fresh) {
        const MeshArrays arrays = gather_mesh_arrays(
            mesh, 1.0, [&mesh](Mesh3::VertexHandle v) { return mesh.data(v).frontColor; },
            [&mesh](Mesh3::VertexHandle v) { return mesh.data(v).backColor; });
        // Front and back vertex colours are gathered, and faces are uploaded in the order
        // fronts_then_backs gives for the two-sided list.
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
        // A cut face passes the same colour for both sides and uploads only its loop list, so it
        // draws one-sided.
        const MeshArrays arrays = gather_mesh_arrays(mesh, 1.0, color, color);
        upload(at->second, arrays, arrays.loop);
        ++gatherCount;
    }
    return at->second;
}

void draw_piece_faces(const Tamb::Matrix4& modelView, const PieceMeshBuffers& buffers) {
    draw_elements(modelView, GL_TRIANGLES, buffers, 0, buffers.faceCount, true);
}

void draw_piece_edges(const Tamb::Matrix4& modelView, const PieceMeshBuffers& buffers) {
    // The enable bits are pushed so both disables are undone on return.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // With blending off a smoothed line of width 1 only writes its coverage
    // to alpha, which nothing here reads; the software rasterizer draws
    // plain lines several times faster.
    glDisable(GL_LINE_SMOOTH);
    draw_elements(modelView, GL_LINES, buffers, buffers.faceCount, buffers.edgeCount, false);
    glPopAttrib();
}
