/*
 * Keeps a most-recently-used list of at most MaxEntries GL buffer pairs, keyed by mesh address,
 * kind and side. Each request goes through entry_for, which moves a matching entry to the front.
 * When the list is full, it first deletes the least recently used entry's buffers and then adds a
 * new one. fill then uploads the gathered records and one index list of triangles followed by
 * lines. Mesh0 entries compare against the mesh's display revision and the others against
 * generation, which changed() raises. release() must run while the context the buffers were made
 * in is current.
 */
#include "app/drawing/browse_display_cache.h"

// GLEW first: it must precede every other GL header.
#include <GL/glew.h>

#include <cstddef>

#include "app/drawing/browse_drawing.h"
#include "app/drawing/face_loop.h"
#include "app/drawing/mesh_display.h"
#include "app/drawing/relative_drawing.h"
#include "browsing/scene.h"

namespace {

// Deletes the pair in one call only when either name exists, then resets every name and count to
// zero.
void delete_buffers(BrowseBuffers& buffers) {
    const GLuint names[2] = {buffers.vertexBuffer, buffers.indexBuffer};
    if (names[0] != 0 || names[1] != 0)
        glDeleteBuffers(2, names);
    buffers = BrowseBuffers{};
}

// Draws count indices from index first of the shared list; shaded is passed for all three record
// parts, so faces get them and lines get none.
void draw_range(const Tamb::Matrix4& modelView, GLenum mode, const BrowseBuffers& buffers, std::size_t first,
                std::size_t count, bool shaded) {
    const RelativeModelView frame(modelView, buffers.origin);
    draw_record_range(mode, buffers.vertexBuffer, buffers.indexBuffer, buffers.recordCount, first, count, shaded,
                      shaded, shaded);
}

} // namespace

void draw_browse_faces(const Tamb::Matrix4& modelView, const BrowseBuffers& buffers) {
    draw_range(modelView, GL_TRIANGLES, buffers, 0, buffers.faceCount, true);
}

void draw_browse_lines(const Tamb::Matrix4& modelView, const BrowseBuffers& buffers) {
    // The line pairs start right after the faceCount triangle indices in the same list.
    draw_range(modelView, GL_LINES, buffers, buffers.faceCount, buffers.lineCount, false);
}

BrowseDisplayCache::Entry& BrowseDisplayCache::entry_for(const void* mesh, Kind kind, std::uint64_t revision,
                                                         bool opposite, bool& fresh) {
    // A linear search, kept short because the list never exceeds MaxEntries, 32.
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->mesh != mesh || it->kind != kind || it->opposite != opposite)
            continue;
        // Moving the hit to the front leaves the least recently used entry at the back, where
        // eviction takes it.
        entries.splice(entries.begin(), entries, it);
        Entry& entry = entries.front();
        // A refill happens when the revision moved or the entry has no buffers yet; for example, a
        // Mesh0 kept at revision 4 and asked for at 5 is refilled.
        fresh = entry.revision != revision || entry.buffers.vertexBuffer == 0;
        entry.revision = revision;
        return entry;
    }
    // The 33rd distinct key evicts the back entry, deleting its GL names first because the list's
    // destructor makes no GL call.
    if (entries.size() >= MaxEntries) {
        delete_buffers(entries.back().buffers);
        entries.pop_back();
    }
    // A new entry starts with names 0, so fill generates them.
    entries.push_front(Entry{mesh, kind, revision, opposite, {}});
    fresh = true;
    return entries.front();
}

void BrowseDisplayCache::fill(Entry& entry, const MeshArrays& arrays, const std::vector<std::uint32_t>& faces,
                              const std::vector<std::uint32_t>& lines) {
    BrowseBuffers& b = entry.buffers;
    // Names are made once per entry; refills reuse them while glBufferData replaces their
    // contents.
    if (b.vertexBuffer == 0) {
        GLuint names[2] = {0, 0};
        glGenBuffers(2, names);
        b.vertexBuffer = names[0];
        b.indexBuffer = names[1];
    }
    // Faces first and then lines, giving the faceCount and lineCount split that the two draw
    // functions rely on.
    std::vector<std::uint32_t> indices;
    indices.reserve(faces.size() + lines.size());
    indices.insert(indices.end(), faces.begin(), faces.end());
    indices.insert(indices.end(), lines.begin(), lines.end());
    glBindBuffer(GL_ARRAY_BUFFER, b.vertexBuffer);
    // An empty array passes null together with size zero.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(arrays.vertices.size() * sizeof(float)),
                 arrays.vertices.empty() ? nullptr : arrays.vertices.data(), GL_STATIC_DRAW);
    // Unbinding leaves GL_ARRAY_BUFFER free, so later client-array draws read real addresses
    // rather than buffer offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.empty() ? nullptr : indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    b.origin = arrays.origin;
    b.recordCount = arrays.recordCount();
    b.faceCount = faces.size();
    b.lineCount = lines.size();
    // Every upload counts here, whether it is new or a refill; rebuilds() reports the total.
    ++rebuildCount;
}

const BrowseBuffers& BrowseDisplayCache::two_sided(const Mesh0& mesh, bool opposite) {
    bool fresh = false;
    // Keyed by the mesh's own display revision, so changed() never forces a Mesh0 to be
    // regathered.
    Entry& entry = entry_for(&mesh, Kind::Mesh0, mesh.displayRevision.value(), opposite, fresh);
    if (fresh) {
        const MeshArrays arrays = gather_two_sided_arrays(mesh, opposite);
        fill(entry, arrays, fronts_then_backs(arrays.twoSided), arrays.edges);
    }
    return entry.buffers;
}

const BrowseBuffers& BrowseDisplayCache::two_sided(const Mesh3& mesh, bool opposite) {
    bool fresh = false;
    // Clipped meshes use generation as their revision, so each changed() makes them refill on
    // their next request.
    Entry& entry = entry_for(&mesh, Kind::Clipped, generation, opposite, fresh);
    if (fresh) {
        const MeshArrays arrays = gather_two_sided_arrays(mesh, opposite);
        fill(entry, arrays, fronts_then_backs(arrays.twoSided), arrays.edges);
    }
    return entry.buffers;
}

const BrowseBuffers& BrowseDisplayCache::cut_face(const Mesh2& cutFace, const std::vector<Surface>& surfaces) {
    bool fresh = false;
    // opposite is always false here, so each cut face holds at most one entry.
    Entry& entry = entry_for(&cutFace, Kind::CutFace, generation, false, fresh);
    if (fresh) {
        // The same vertex colour goes to both sides.
        const auto color = [&cutFace](Mesh2::VertexHandle v) { return cutFace.data(v).color; };
        const MeshArrays arrays = gather_mesh_arrays(cutFace, 1.0, color, color);
        std::vector<std::uint32_t> faces, lines;
        for (const auto f : cutFace.faces()) {
            // Hidden regions add no indices, though the records still cover every vertex; corner
            // vertex indices address those records directly.
            if (!cut_face_shown(cutFace, f, surfaces))
                continue;
            const auto c = face_loop_corners(cutFace, f);
            for (std::size_t k = 0; k < 3; ++k) {
                faces.push_back(static_cast<std::uint32_t>(c[k].idx()));
                // Each triangle adds three line pairs: c0 c1, c1 c2 and c2 c0.
                lines.push_back(static_cast<std::uint32_t>(c[k].idx()));
                lines.push_back(static_cast<std::uint32_t>(c[(k + 1) % 3].idx()));
            }
        }
        fill(entry, arrays, faces, lines);
    }
    return entry.buffers;
}

void BrowseDisplayCache::changed() {
    // Raising generation makes every Clipped and CutFace entry stale, while Mesh0 entries are
    // untouched.
    ++generation;
}

void BrowseDisplayCache::release() {
    // Deletes every entry's buffers and then empties the list, so later requests generate fresh
    // names.
    for (Entry& entry : entries)
        delete_buffers(entry.buffers);
    entries.clear();
}
