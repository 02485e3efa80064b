/*
 * Keeps Mesh0 surfaces in GL buffer objects between frames. entry_for and group_for find an entry
 * by address in a most-recently-used list, moving a hit to the front and evicting the back one,
 * with its GL names, when the list is full. surface, markers and group rebuild an entry only when
 * its revision or key differs; upload packs the three index lists into one element buffer with
 * their first/count and range boxes. front_group streams front records straight into preallocated
 * buffers, and patch_vertices rewrites single records in place. Every call here makes GL calls and
 * needs the context that owns the names to be current.
 */
#include "app/drawing/mesh_buffer_cache.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace {

// Faces and edges per range: small enough that a brush-sized rectangle meets
// a few ranges, large enough that the boxes cost nothing per frame.
constexpr std::size_t FacesPerRange = 256;
// upload multiplies these by the indices per item: six per face in the two-sided list (front and
// back triangle) and two per edge.
constexpr std::size_t EdgesPerRange = 512;

// Per-vertex colours read from the mesh data; each caller wraps them in lambdas bound to its mesh,
// the shape put_vertex_records and gather_mesh_arrays expect.
Tamb::Vec3d front_colour(const Mesh0& mesh, Mesh0::VertexHandle v) { return mesh.data(v).frontColor; }
Tamb::Vec3d back_colour(const Mesh0& mesh, Mesh0::VertexHandle v) { return mesh.data(v).backColor; }

} // namespace

namespace {

// Makes no GL call for name 0 but always resets the name to 0, so a second delete is harmless and
// ensure_buffer later makes a fresh name.
void delete_buffer(unsigned& name) {
    if (name != 0) {
        const GLuint id = name;
        glDeleteBuffers(1, &id);
    }
    name = 0;
}

// Generates a name only when there is none, so a rebuilt entry keeps its buffer and fill just
// replaces the contents.
void ensure_buffer(unsigned& name) {
    if (name == 0) {
        GLuint id = 0;
        glGenBuffers(1, &id);
        name = id;
    }
}

// glBufferData reallocates the whole store at the vector's byte size; an empty vector gives a
// zero-size store with no data pointer. The target is unbound again afterwards.
template <class T> void fill(GLenum target, unsigned name, const std::vector<T>& data) {
    glBindBuffer(target, name);
    glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)),
                 data.empty() ? nullptr : data.data(), GL_STATIC_DRAW);
    glBindBuffer(target, 0);
}

// Same rule as delete_buffer: no GL call for 0, and the name is always left at 0.
void delete_texture(unsigned& name) {
    if (name != 0) {
        const GLuint id = name;
        glDeleteTextures(1, &id);
    }
    name = 0;
}

// Frees every GL name the entry may hold and zeroes it; the CPU-side vectors (boxes, markerPoints)
// are left as they are.
void delete_entry(MeshBuffers& entry) {
    delete_texture(entry.cornerTexture);
    delete_buffer(entry.cornerBuffer);
    delete_buffer(entry.vertexBuffer);
    delete_buffer(entry.indexBuffer);
    delete_buffer(entry.markerVertexBuffer);
    delete_buffer(entry.markerIndexBuffer);
    delete_buffer(entry.markerPointBuffer);
}

// A buffer texture of the given format over the buffer: made once, it follows
// the buffer's later contents.
void attach_texture(unsigned& texture, GLenum format, unsigned buffer) {
    // After delete_texture has reset the name to 0, the next call makes a new texture over the
    // given buffer.
    if (texture != 0)
        return;
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_BUFFER, id);
    glTexBuffer(GL_TEXTURE_BUFFER, format, buffer);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    texture = id;
}

} // namespace

// A linear search by address. A hit is spliced to the front; list nodes do not move, so references
// held elsewhere stay valid. A miss at MaxEntries (32) frees the back entry, used longest ago, and
// adds a new one whose names and revision are 0, so the caller's checks see no buffers and
// rebuild.
MeshBuffers& MeshBufferCache::entry_for(const void* mesh) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [mesh](const MeshBuffers& e) { return e.mesh == mesh; });
    if (found != entries.end()) {
        entries.splice(entries.begin(), entries, found);
        return entries.front();
    }
    if (entries.size() >= MaxEntries) {
        delete_entry(entries.back());
        entries.pop_back();
    }
    MeshBuffers& entry = entries.emplace_front();
    entry.mesh = mesh;
    return entry;
}

// The element buffer holds twoSided, then loop, then edges. For 100 faces and 150 edges: twoSided
// at 0 with 600 indices, loop at 600 with 300, edges at 900 with 300. First and count are in
// indices, not bytes.
void MeshBufferCache::upload(MeshBuffers& entry, const MeshArrays& arrays) {
    ensure_buffer(entry.vertexBuffer);
    ensure_buffer(entry.indexBuffer);
    fill(GL_ARRAY_BUFFER, entry.vertexBuffer, arrays.vertices);
    std::vector<std::uint32_t> indices;
    indices.reserve(arrays.twoSided.size() + arrays.loop.size() + arrays.edges.size());
    entry.twoSidedFirst = indices.size();
    entry.twoSidedCount = arrays.twoSided.size();
    indices.insert(indices.end(), arrays.twoSided.begin(), arrays.twoSided.end());
    entry.loopFirst = indices.size();
    entry.loopCount = arrays.loop.size();
    indices.insert(indices.end(), arrays.loop.begin(), arrays.loop.end());
    entry.edgesFirst = indices.size();
    entry.edgesCount = arrays.edges.size();
    indices.insert(indices.end(), arrays.edges.begin(), arrays.edges.end());
    fill(GL_ELEMENT_ARRAY_BUFFER, entry.indexBuffer, indices);
    entry.origin = arrays.origin;
    entry.recordCount = arrays.recordCount();
    constexpr std::size_t floats = MeshArrays::FloatsPerVertex;
    // Ranges of 6 * 256 = 1536 indices (256 faces) and 2 * 512 = 1024 indices (512 edges), with
    // boxes from the records' origin-relative points.
    entry.twoSidedBoxes = range_boxes(arrays.vertices, floats, indices, entry.twoSidedFirst,
                                      entry.twoSidedCount, 6 * FacesPerRange);
    entry.edgesBoxes =
        range_boxes(arrays.vertices, floats, indices, entry.edgesFirst, entry.edgesCount, 2 * EdgesPerRange);
    upload_corners(entry, arrays);
    // Counts full rebuilds only; patch_vertices counts its own.
    ++rebuildCount;
}

// The result is all or nothing. closed holds only when the list is non-empty and every mesh has
// faces and no boundary edge, and then closedBoxes has one box per mesh. The first open mesh
// clears both and returns. The boxes are relative to entry.origin, so upload must have set it
// first.
void MeshBufferCache::note_closed(MeshBuffers& entry, const std::vector<const Mesh0*>& meshes) {
    entry.closed = !meshes.empty();
    entry.closedBoxes.clear();
    for (const Mesh0* mesh : meshes) {
        const bool closed = mesh->n_faces() > 0 && std::none_of(mesh->edges_begin(), mesh->edges_end(),
                                                                [mesh](auto e) { return mesh->is_boundary(e); });
        if (!closed) {
            entry.closed = false;
            entry.closedBoxes.clear();
            return;
        }
        RangeBox box;
        // Seeding from the first vertex is sound because a mesh with faces has vertices.
        box.lo = box.hi = toVec3d(mesh->point(*mesh->vertices_begin())) - entry.origin;
        for (const auto v : mesh->vertices()) {
            const Tamb::Vec3d p = toVec3d(mesh->point(v)) - entry.origin;
            for (int k = 0; k < 3; ++k) {
                box.lo[k] = std::min(box.lo[k], p[k]);
                box.hi[k] = std::max(box.hi[k], p[k]);
            }
        }
        entry.closedBoxes.push_back(box);
    }
}

// Needs buffer textures (GL 3.1) and the three-float RGB32F format (GL 4.0 or its extension).
// Without them it returns, and a new entry keeps cornerTexture 0.
void MeshBufferCache::upload_corners(MeshBuffers& entry, const MeshArrays& arrays) {
    // Three-float texels of buffer textures.
    if (!GLEW_VERSION_3_1 || !(GLEW_VERSION_4_0 || GLEW_ARB_texture_buffer_object_rgb32))
        return;
    std::vector<float> corners;
    corners.reserve(3 * arrays.loop.size());
    for (const std::uint32_t record : arrays.loop) {
        // Loop index 5 takes floats 50..52, the point at the start of record 5; normals and
        // colours are left out.
        const auto at = arrays.vertices.begin() + static_cast<long>(record * MeshArrays::FloatsPerVertex);
        corners.insert(corners.end(), at, at + 3);
    }
    ensure_buffer(entry.cornerBuffer);
    fill(GL_ARRAY_BUFFER, entry.cornerBuffer, corners);
    attach_texture(entry.cornerTexture, GL_RGB32F, entry.cornerBuffer);
}

// entry_for may create an empty entry here, and its zero vertexBuffer then gives false. Only the
// vertex buffer is rewritten: corners, boxes and index lists stay as they were. Taking the new
// revision leaves markersRevision behind, so the next markers call rebuilds.
bool MeshBufferCache::patch_vertices(const Mesh0& mesh, std::uint64_t from, const std::vector<int>& vertices) {
    MeshBuffers& entry = entry_for(&mesh);
    const std::size_t n = mesh.n_vertices();
    if (entry.vertexBuffer == 0 || entry.revision != from || entry.recordCount != 2 * n)
        return false;
    constexpr std::size_t floats = MeshArrays::FloatsPerVertex;
    float records[2 * floats];
    glBindBuffer(GL_ARRAY_BUFFER, entry.vertexBuffer);
    for (const int i : vertices) {
        // Indices outside the mesh are skipped, not reported.
        if (i < 0 || static_cast<std::size_t>(i) >= n)
            continue;
        put_vertex_records(
            mesh, Mesh0::VertexHandle(i), entry.origin, entry.alpha,
            [&mesh](Mesh0::VertexHandle v) { return front_colour(mesh, v); },
            [&mesh](Mesh0::VertexHandle v) { return back_colour(mesh, v); }, records, records + floats);
        const auto at = [](std::size_t record) { return static_cast<GLintptr>(record * floats * sizeof(float)); };
        constexpr auto size = static_cast<GLsizeiptr>(floats * sizeof(float));
        glBufferSubData(GL_ARRAY_BUFFER, at(static_cast<std::size_t>(i)), size, records);
        // Front record at i and back record at n + i, ten floats (40 bytes) each: for n = 1000 and
        // i = 7, bytes 280 and 40280.
        glBufferSubData(GL_ARRAY_BUFFER, at(n + static_cast<std::size_t>(i)), size, records + floats);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    entry.revision = mesh.displayRevision.value();
    ++patchCount;
    return true;
}

// Shares its entry with markers. The alpha test compares floats exactly. When alphaMatters is
// false, a kept entry may carry an older alpha in its colours.
const MeshBuffers& MeshBufferCache::surface(const Mesh0& mesh, double alpha, bool alphaMatters) {
    MeshBuffers& entry = entry_for(&mesh);
    const auto a = static_cast<float>(alpha);
    const bool current = entry.vertexBuffer != 0 &&
                         entry.revision == mesh.displayRevision.value() &&
                         (!alphaMatters || entry.alpha == a);
    if (!current) {
        upload(entry,
               gather_mesh_arrays(
                   mesh, alpha, [&mesh](Mesh0::VertexHandle v) { return front_colour(mesh, v); },
                   [&mesh](Mesh0::VertexHandle v) { return back_colour(mesh, v); }));
        // Runs after upload, which set the origin its boxes are relative to.
        note_closed(entry, {&mesh});
        entry.revision = mesh.displayRevision.value();
        entry.alpha = a;
    }
    return entry;
}

// Rebuilt on its own revision, so a current surface does not make the markers current, or the
// other way round.
const MeshBuffers& MeshBufferCache::markers(const Mesh0& mesh) {
    MeshBuffers& entry = entry_for(&mesh);
    if (entry.markerVertexBuffer == 0 || entry.markersRevision != mesh.displayRevision.value()) {
        // Centres relative to the origin, so that the small spheres keep
        // their shape far from the world's origin.
        entry.markerOrigin = mesh_drawing_origin(mesh);
        std::vector<ConstraintMarker> list = constraint_markers(mesh);
        for (ConstraintMarker& marker : list)
            marker.centre -= entry.markerOrigin;
        const MarkerSpheres spheres = marker_spheres(list);
        ensure_buffer(entry.markerVertexBuffer);
        ensure_buffer(entry.markerIndexBuffer);
        fill(GL_ARRAY_BUFFER, entry.markerVertexBuffer, spheres.vertices);
        fill(GL_ELEMENT_ARRAY_BUFFER, entry.markerIndexBuffer, spheres.triangles);
        entry.markerIndexCount = spheres.triangles.size();
        entry.markerPoints.clear();
        // Six floats per marker: its centre relative to markerOrigin, then its RGB colour.
        for (const ConstraintMarker& marker : list)
            for (const Tamb::Vec3d& v : {marker.centre, marker.color})
                for (int k = 0; k < 3; ++k)
                    entry.markerPoints.push_back(static_cast<float>(v[k]));
        ensure_buffer(entry.markerPointBuffer);
        fill(GL_ARRAY_BUFFER, entry.markerPointBuffer, entry.markerPoints);
        // A sphere lies within its radius of the centre; the slack covers
        // the rounding of its single-precision points.
        entry.markerBoxes.clear();
        // Every sphere has the same tessellation, so each takes an equal share of the indices. An
        // empty list gives 0 and avoids dividing by zero.
        const std::size_t perMarker = list.empty() ? 0 : spheres.triangles.size() / list.size();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Tamb::Vec3d& c = list[i].centre;
            const double size = std::max({std::abs(c[0]), std::abs(c[1]), std::abs(c[2])});
            // For a centre 100 units from markerOrigin: 1.01 * 0.0125 + 1e-4 = 0.012725.
            const double reach = 1.01 * MarkerSpheres::MarkerRadius + 1e-6 * size;
            const Tamb::Vec3d slack{reach, reach, reach};
            // Marker i's triangles start at index i * perMarker and span perMarker indices.
            entry.markerBoxes.push_back({i * perMarker, perMarker, c - slack, c + slack});
        }
        entry.markersRevision = mesh.displayRevision.value();
        ++rebuildCount;
    }
    return entry;
}

// The same most-recently-used rule as entry_for, over at most MaxGroups (4) lists, keyed by the
// list's address stored in buffers.mesh.
MeshBufferCache::GroupEntry& MeshBufferCache::group_for(const void* list) {
    auto found = std::find_if(groups.begin(), groups.end(),
                              [list](const GroupEntry& g) { return g.buffers.mesh == list; });
    if (found != groups.end()) {
        groups.splice(groups.begin(), groups, found);
        return groups.front();
    }
    if (groups.size() >= MaxGroups) {
        delete_entry(groups.back().buffers);
        groups.pop_back();
    }
    GroupEntry& entry = groups.emplace_front();
    entry.buffers.mesh = list;
    return entry;
}

// One origin for all meshes of a group, from the box of every point of every mesh, so their
// records share a frame.
Tamb::Vec3d MeshBufferCache::group_origin(const std::vector<const Mesh0*>& meshes) {
    BoundingBox box;
    for (const Mesh0* mesh : meshes)
        for (const auto v : mesh->vertices())
            box.grow(toVec3d(mesh->point(v)));
    return drawing_origin(box);
}

namespace {

// Pairs are in list order and the keys are compared as whole vectors, so reordering, adding or
// removing a mesh, or any revision change, forces a rebuild.
std::vector<std::pair<const void*, std::uint64_t>> group_key(const std::vector<const Mesh0*>& meshes) {
    std::vector<std::pair<const void*, std::uint64_t>> key;
    key.reserve(meshes.size());
    for (const Mesh0* mesh : meshes)
        key.emplace_back(mesh, mesh->displayRevision.value());
    return key;
}

} // namespace

// The key uses the element addresses, so moving the vector's storage also counts as a change.
// buffers.revision is never set here; the key alone decides whether the entry is current.
const MeshBuffers& MeshBufferCache::group(const std::vector<Mesh0>& meshes) {
    std::vector<const Mesh0*> pointers;
    pointers.reserve(meshes.size());
    for (const Mesh0& mesh : meshes)
        pointers.push_back(&mesh);
    auto key = group_key(pointers);
    GroupEntry& entry = group_for(&meshes);
    if (entry.buffers.vertexBuffer != 0 && entry.key == key)
        return entry.buffers;

    MeshArrays all;
    all.origin = group_origin(pointers);
    for (const Mesh0& mesh : meshes) {
        const MeshArrays one = gather_mesh_arrays(
            mesh, all.origin, 1.0, [&mesh](Mesh0::VertexHandle v) { return front_colour(mesh, v); },
            [&mesh](Mesh0::VertexHandle v) { return back_colour(mesh, v); });
        // Each mesh keeps its own block of 2n records, front then back. Its back indices (n + i)
        // shift with that block: after a mesh of 100 vertices, the next one's indices gain 200.
        const auto offset = static_cast<std::uint32_t>(all.recordCount());
        all.vertices.insert(all.vertices.end(), one.vertices.begin(), one.vertices.end());
        const auto append = [offset](std::vector<std::uint32_t>& to, const std::vector<std::uint32_t>& from) {
            for (const std::uint32_t i : from)
                to.push_back(offset + i);
        };
        append(all.twoSided, one.twoSided);
        append(all.loop, one.loop);
        append(all.edges, one.edges);
    }
    upload(entry.buffers, all);
    note_closed(entry.buffers, pointers);
    entry.buffers.alpha = 1.0f;
    entry.key = std::move(key);
    return entry.buffers;
}

// Keeps n front records per mesh and only the loop list. The back records go into a scratch array
// and are dropped. The entry is reset before it is filled, so twoSided, edges, boxes, corners and
// closed stay empty or false.
const MeshBuffers& MeshBufferCache::front_group(const void* list, const std::vector<const Mesh0*>& meshes,
                                                double alpha) {
    auto key = group_key(meshes);
    const auto a = static_cast<float>(alpha);
    GroupEntry& entry = group_for(list);
    MeshBuffers& b = entry.buffers;
    if (b.vertexBuffer != 0 && entry.key == key && b.alpha == a)
        return b;

    delete_entry(b);
    b = MeshBuffers{};
    b.mesh = list;
    b.origin = group_origin(meshes);
    std::size_t records = 0;
    std::size_t corners = 0;
    for (const Mesh0* mesh : meshes) {
        records += mesh->n_vertices();
        corners += 3 * mesh->n_faces();
    }
    constexpr std::size_t floats = MeshArrays::FloatsPerVertex;
    ensure_buffer(b.vertexBuffer);
    ensure_buffer(b.indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, b.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indexBuffer);
    // The store is sized from the totals and filled mesh by mesh: meshes of 100 and 50 vertices
    // with 196 and 96 faces give 150 records and 876 corner indices.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(records * floats * sizeof(float)), nullptr, GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners * sizeof(std::uint32_t)), nullptr,
                 GL_STATIC_DRAW);
    std::size_t recordAt = 0;
    std::size_t cornerAt = 0;
    std::vector<float> vertexRecords;
    std::vector<std::uint32_t> loop;
    float back[floats];
    for (const Mesh0* each : meshes) {
        const Mesh0& mesh = *each;
        const std::size_t n = mesh.n_vertices();
        vertexRecords.assign(n * floats, 0.0f);
        for (const auto v : mesh.vertices())
            put_vertex_records(
                mesh, v, b.origin, a, [&mesh](Mesh0::VertexHandle w) { return front_colour(mesh, w); },
                [&mesh](Mesh0::VertexHandle w) { return back_colour(mesh, w); },
                vertexRecords.data() + static_cast<std::size_t>(v.idx()) * floats, back);
        loop.clear();
        for (const auto f : mesh.faces())
            for (const auto v : face_loop_corners(mesh, f))
                loop.push_back(static_cast<std::uint32_t>(recordAt + static_cast<std::size_t>(v.idx())));
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(recordAt * floats * sizeof(float)),
                        static_cast<GLsizeiptr>(vertexRecords.size() * sizeof(float)), vertexRecords.data());
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(cornerAt * sizeof(std::uint32_t)),
                        static_cast<GLsizeiptr>(loop.size() * sizeof(std::uint32_t)), loop.data());
        recordAt += n;
        cornerAt += loop.size();
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    b.loopFirst = 0;
    b.loopCount = cornerAt;
    b.recordCount = recordAt;
    // Revision 0 is never compared for a group; entry.key decides.
    b.revision = 0;
    b.alpha = a;
    entry.key = std::move(key);
    ++rebuildCount;
    return b;
}

// The context the names were made in must be current. The entries are deleted before the lists are
// cleared, and the shader programs go too.
void MeshBufferCache::release() {
    for (MeshBuffers& entry : entries)
        delete_entry(entry);
    entries.clear();
    for (GroupEntry& group : groups)
        delete_entry(group.buffers);
    groups.clear();
    programs_.release();
}
