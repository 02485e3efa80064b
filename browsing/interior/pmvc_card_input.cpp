/*
 * Turns the surfaces' meshes into the card's cluster buffers. build appends every mesh's vertices,
 * in index order, to a front-coloured list, a back-coloured list and a shared point list, and
 * offsets each face's indices by the mesh's base. group_pmvc_clusters then reorders these into
 * clusters. Each cluster vertex is taken from the front or back list according to its position
 * relative to backStart, and vertices and indices are uploaded into the two buffer objects.
 */
#include <GL/glew.h>

#include "browsing/interior/pmvc_card_input.h"

#include <vector>

namespace {

// One vertex of the buffer: position and colour, as the card reads them.
struct BufferVertex {
    float x, y, z;
    float r, g, b;
};

// Subtracting origin in double before narrowing keeps small offsets. For example, a point at 1e8 +
// 0.25 with origin 1e8 becomes 0.25f, while narrowing first would lose the 0.25, because float
// spacing near 1e8 is 8.
BufferVertex bufferVertex(const MeshPoint& p, const Tamb::Vec3d& origin, const Tamb::Vec3d& c) {
    return {static_cast<float>(p[0] - origin[0]), static_cast<float>(p[1] - origin[1]),
            static_cast<float>(p[2] - origin[2]),
            static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
}

} // namespace

void PmvcCardInput::build(const std::vector<Surface>& surfaces, const Tamb::Vec3d& origin) {
    PmvcClusterInput input;
    std::vector<BufferVertex> front;
    std::vector<BufferVertex> back;
    for (const Surface& surface : surfaces) {
        const Mesh0& mesh = surface.mesh;
        // base counts the vertices of earlier surfaces: after a first mesh of 100 vertices, the
        // second mesh's vertex 5 becomes index 105.
        const unsigned base = static_cast<unsigned>(front.size());
        // By index, so that a face's vertex index is its buffer position.
        for (std::size_t i = 0; i < mesh.n_vertices(); ++i) {
            const Mesh0::VertexHandle v(static_cast<int>(i));
            const MeshPoint& p = mesh.point(v);
            front.push_back(bufferVertex(p, origin, mesh.data(v).frontColor));
            back.push_back(bufferVertex(p, origin, mesh.data(v).backColor));
            // The cluster input gets the float position that is uploaded, so spheres and cones are
            // computed from what the card draws.
            input.points.push_back(Tamb::Vec3f(front.back().x, front.back().y, front.back().z));
        }
        // Only the first three vertices reached from each face's halfedge are read, so every face
        // is taken as a triangle.
        for (const auto f : mesh.faces()) {
            const auto h = mesh.halfedge_handle(f);
            const auto a = mesh.to_vertex_handle(h);
            const auto b = mesh.to_vertex_handle(mesh.next_halfedge_handle(h));
            const auto c =
                mesh.to_vertex_handle(mesh.next_halfedge_handle(mesh.next_halfedge_handle(h)));
            input.triangles.push_back({base + static_cast<unsigned>(a.idx()),
                                       base + static_cast<unsigned>(b.idx()),
                                       base + static_cast<unsigned>(c.idx())});
        }
    }
    const PmvcClusterSet set = group_pmvc_clusters(input, gridSide);
    std::vector<BufferVertex> vertices;
    vertices.reserve(set.sources.size());
    // sources indexes the point list that front and back share, so one index picks that vertex
    // from either list; entries before backStart are front copies.
    for (std::size_t i = 0; i < set.sources.size(); ++i)
        vertices.push_back(i < set.backStart ? front[set.sources[i]] : back[set.sources[i]]);

    // Names are generated only while still 0, so a rebuild replaces the contents of the same
    // buffers.
    if (vertexBuffer == 0)
        glGenBuffersARB(1, &vertexBuffer);
    if (indexBuffer == 0)
        glGenBuffersARB(1, &indexBuffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB,
                    static_cast<GLsizeiptrARB>(vertices.size() * sizeof(BufferVertex)),
                    vertices.data(), GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer);
    glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB,
                    static_cast<GLsizeiptrARB>(set.indices.size() * sizeof(unsigned)),
                    set.indices.data(), GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    indexCount = static_cast<unsigned>(set.indices.size());
    clusters = set.clusters;
    // Other contexts (the card's workers) see the new contents only after a flush.
    glFlush();
}
