// The defaults of the cut-face and two-colour mesh types, and copies that
// keep their item data.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "browsing/mesh1.h"
#include "browsing/mesh2.h"
#include "browsing/mesh3.h"

namespace {

using Tamb::Vec2d;
using Tamb::Vec3d;

// Default values of the two-component and three-component vector fields.
const Vec2d zero2{0.0, 0.0};
const Vec3d zero3{0.0, 0.0, 0.0};

// One triangle; the face is added after the vertices, so all three edges exist.
template <class Mesh> Mesh one_triangle() {
    Mesh mesh;
    const auto a = mesh.add_vertex(MeshPoint(0.0, 0.0, 0.0));
    const auto b = mesh.add_vertex(MeshPoint(1.0, 0.0, 0.0));
    const auto c = mesh.add_vertex(MeshPoint(0.0, 1.0, 0.0));
    // The face winds counter-clockwise seen from +z, so the normal tests expect (0,0,1).
    mesh.add_face(a, b, c);
    return mesh;
}

// Grows a triangle by one vertex, two edges and one face. Run after the first
// items were changed, the new items must still start from the defaults.
template <class Mesh> void add_second_face(Mesh& mesh) {
    // The new vertex gets index 3. The face (1,3,2) reuses the existing edge between vertices 1
    // and 2 in the opposite direction, so it adds exactly two edges, giving five in all.
    const auto d = mesh.add_vertex(MeshPoint(1.0, 1.0, 0.0));
    mesh.add_face(typename Mesh::VertexHandle(1), d, typename Mesh::VertexHandle(2));
}

// Only items at or above the given indices are checked, so earlier items that a test has changed
// are skipped; passing zeros checks every item.
void expect_mesh1_defaults(const Mesh1& mesh, int firstVertex, int firstEdge, int firstFace) {
    for (const auto v : mesh.vertices()) {
        if (v.idx() < firstVertex)
            continue;
        SCOPED_TRACE(testing::Message() << "vertex " << v.idx());
        const auto& d = mesh.data(v);
        EXPECT_EQ(d.kind, 0);
        EXPECT_EQ(d.uv, zero2);
        EXPECT_TRUE(d.normals.empty());
        EXPECT_TRUE(d.directions.empty());
        EXPECT_EQ(d.wideFront, 0);
        EXPECT_EQ(d.frontColor, zero3);
        EXPECT_EQ(d.backColor, zero3);
        // Both copy indices and the surface index start at -1, not 0.
        EXPECT_EQ(d.frontCopy, -1);
        EXPECT_EQ(d.backCopy, -1);
        EXPECT_EQ(d.surface, -1);
        EXPECT_TRUE(d.offsets.empty());
    }
    for (const auto e : mesh.edges()) {
        if (e.idx() < firstEdge)
            continue;
        SCOPED_TRACE(testing::Message() << "edge " << e.idx());
        const auto& d = mesh.data(e);
        EXPECT_EQ(d.kind, 0);
        EXPECT_EQ(d.normal, zero2);
        EXPECT_EQ(d.surface, -1);
        EXPECT_EQ(d.offset, zero3);
    }
    for (const auto f : mesh.faces()) {
        if (f.idx() < firstFace)
            continue;
        SCOPED_TRACE(testing::Message() << "face " << f.idx());
        EXPECT_EQ(mesh.data(f).centroid, zero2);
        EXPECT_EQ(mesh.data(f).cutFaceIndex, -1);
    }
}

// Same threshold scheme as expect_mesh1_defaults, applied to the Mesh2 boundary, colour and region
// fields.
void expect_mesh2_defaults(const Mesh2& mesh, int firstVertex, int firstEdge, int firstFace) {
    for (const auto v : mesh.vertices())
        if (v.idx() >= firstVertex) {
            SCOPED_TRACE(testing::Message() << "vertex " << v.idx());
            EXPECT_EQ(mesh.data(v).onBoundary, 0);
            EXPECT_EQ(mesh.data(v).color, zero3);
        }
    for (const auto e : mesh.edges()) {
        if (e.idx() >= firstEdge) {
            EXPECT_EQ(mesh.data(e).boundary, 0) << "edge " << e.idx();
        }
    }
    for (const auto f : mesh.faces()) {
        if (f.idx() >= firstFace) {
            EXPECT_EQ(mesh.data(f).region, 0) << "face " << f.idx();
        }
    }
}

// Only vertex and edge fields are checked, since no Mesh3 face field is examined here.
void expect_mesh3_defaults(const Mesh3& mesh, int firstVertex, int firstEdge) {
    for (const auto v : mesh.vertices())
        if (v.idx() >= firstVertex) {
            SCOPED_TRACE(testing::Message() << "vertex " << v.idx());
            EXPECT_EQ(mesh.data(v).frontColor, zero3);
            EXPECT_EQ(mesh.data(v).backColor, zero3);
            EXPECT_EQ(mesh.data(v).silhouetteValue, 0.0);
        }
    for (const auto e : mesh.edges())
        if (e.idx() >= firstEdge) {
            SCOPED_TRACE(testing::Message() << "edge " << e.idx());
            EXPECT_EQ(mesh.data(e).silhouettePoint, zero3);
            EXPECT_FALSE(mesh.data(e).crossesSilhouette);
        }
}

// Every field of a Mesh1 item made different from its default.
void decorate(Mesh1& mesh) {
    for (const auto v : mesh.vertices()) {
        auto& d = mesh.data(v);
        // Values grow with the vertex index, and i starts at 1 so even vertex 0 differs from zero;
        // a copy that mixed up items would then fail.
        const double i = v.idx() + 1.0;
        d.kind = 2;
        d.uv = {i, -i};
        d.normals = {{0.0, i}, {i, 0.0}};
        d.directions = {{1.0, 0.0}};
        d.wideFront = 1;
        d.frontColor = {0.1 * i, 0.2, 0.3};
        d.backColor = {0.4, 0.5 * i, 0.6};
        d.frontCopy = 10 + v.idx();
        d.backCopy = 20 + v.idx();
        d.surface = 3;
        d.offsets = {{0.0, 0.0, i}};
    }
    for (const auto e : mesh.edges()) {
        auto& d = mesh.data(e);
        d.kind = 1;
        d.normal = {0.0, 1.0};
        // Each edge stores its own index, so the copy check can tell the edges apart.
        d.surface = e.idx();
        d.offset = {1.0, 2.0, 3.0};
    }
    for (const auto f : mesh.faces()) {
        mesh.data(f).centroid = {0.5, 0.25};
        mesh.data(f).cutFaceIndex = 7;
    }
}

TEST(BrowsingMeshDefaults, NewItemsOfMesh1) {
    Mesh1 mesh = one_triangle<Mesh1>();
    ASSERT_EQ(mesh.n_edges(), 3u);
    expect_mesh1_defaults(mesh, 0, 0, 0);
    // Decorating before growing the mesh checks that new items start from defaults rather than
    // from values left by earlier items.
    decorate(mesh);
    add_second_face(mesh);
    ASSERT_EQ(mesh.n_vertices(), 4u);
    ASSERT_EQ(mesh.n_edges(), 5u);
    ASSERT_EQ(mesh.n_faces(), 2u);
    // After growing, vertex 3, edges 3 and 4, and face 1 are the new items that must hold
    // defaults.
    expect_mesh1_defaults(mesh, 3, 3, 1);
}

TEST(BrowsingMeshDefaults, NewItemsOfMesh2) {
    Mesh2 mesh = one_triangle<Mesh2>();
    expect_mesh2_defaults(mesh, 0, 0, 0);
    for (const auto v : mesh.vertices()) {
        mesh.data(v).onBoundary = 1;
        mesh.data(v).color = {1.0, 1.0, 1.0};
    }
    for (const auto e : mesh.edges())
        mesh.data(e).boundary = 1;
    // Region is set to -1 so a new face cannot pass by copying the old face's value.
    mesh.data(Mesh2::FaceHandle(0)).region = -1;
    add_second_face(mesh);
    ASSERT_EQ(mesh.n_edges(), 5u);
    expect_mesh2_defaults(mesh, 3, 3, 1);
}

TEST(BrowsingMeshDefaults, NewItemsOfMesh3) {
    Mesh3 mesh = one_triangle<Mesh3>();
    expect_mesh3_defaults(mesh, 0, 0);
    for (const auto v : mesh.vertices()) {
        mesh.data(v).frontColor = {1.0, 0.0, 0.0};
        mesh.data(v).silhouetteValue = -1.0;
    }
    for (const auto e : mesh.edges())
        mesh.data(e).crossesSilhouette = true;
    add_second_face(mesh);
    ASSERT_EQ(mesh.n_edges(), 5u);
    expect_mesh3_defaults(mesh, 3, 3);
}

// Normals are not part of the records: a new mesh has none until requested.
TEST(BrowsingMeshDefaults, NormalsOnlyOnRequest) {
    Mesh3 mesh = one_triangle<Mesh3>();
    EXPECT_FALSE(mesh.has_vertex_normals());
    EXPECT_FALSE(mesh.has_face_normals());
    // Normals exist only after both requests, and their values only after update_normals.
    mesh.request_vertex_normals();
    mesh.request_face_normals();
    mesh.update_normals();
    EXPECT_EQ(mesh.normal(Mesh3::VertexHandle(0)), MeshPoint(0.0, 0.0, 1.0));
}

// Copies (construction and assignment over a larger mesh) carry the points,
// the requested normals and every item field, and share nothing with the source.
TEST(BrowsingMeshCopies, KeepItemData) {
    Mesh1 source = one_triangle<Mesh1>();
    source.request_vertex_normals();
    source.request_face_normals();
    source.update_normals();
    decorate(source);

    // The assignment target has four vertices, five edges and two faces, so assigning must also
    // shrink it to the source's three vertices, three edges and one face.
    Mesh1 larger = one_triangle<Mesh1>();
    add_second_face(larger);
    Mesh1 assigned = larger;
    assigned = source;
    const Mesh1 constructed(source);

    // Changing the source afterwards must not reach the copies.
    Mesh1 expected = one_triangle<Mesh1>();
    // The reference is a separate, identically decorated triangle, because the source itself is
    // changed next.
    decorate(expected);
    // These three changes reach a vector inside the vertex data, an edge field and a point, so a
    // copy that shared any of them with the source would show the change.
    source.data(Mesh1::VertexHandle(1)).normals.clear();
    source.data(Mesh1::EdgeHandle(0)).surface = 99;
    source.set_point(Mesh1::VertexHandle(0), MeshPoint(5.0, 5.0, 5.0));

    for (const Mesh1* copy : std::initializer_list<const Mesh1*>{&constructed, &assigned}) {
        SCOPED_TRACE(copy == &constructed ? "constructed" : "assigned");
        ASSERT_EQ(copy->n_vertices(), 3u);
        ASSERT_EQ(copy->n_edges(), 3u);
        ASSERT_EQ(copy->n_faces(), 1u);
        ASSERT_TRUE(copy->has_vertex_normals());
        // The copies must still hold the origin even though the source's vertex 0 was moved.
        EXPECT_EQ(copy->point(Mesh1::VertexHandle(0)), MeshPoint(0.0, 0.0, 0.0));
        EXPECT_EQ(copy->normal(Mesh1::VertexHandle(2)), MeshPoint(0.0, 0.0, 1.0));
        for (const auto v : copy->vertices()) {
            const auto& got = copy->data(v);
            const auto& want = expected.data(v);
            EXPECT_EQ(got.kind, want.kind);
            EXPECT_EQ(got.uv, want.uv);
            EXPECT_EQ(got.normals, want.normals);
            EXPECT_EQ(got.directions, want.directions);
            EXPECT_EQ(got.wideFront, want.wideFront);
            EXPECT_EQ(got.frontColor, want.frontColor);
            EXPECT_EQ(got.backColor, want.backColor);
            EXPECT_EQ(got.frontCopy, want.frontCopy);
            EXPECT_EQ(got.backCopy, want.backCopy);
            EXPECT_EQ(got.surface, want.surface);
            EXPECT_EQ(got.offsets, want.offsets);
        }
        for (const auto e : copy->edges()) {
            EXPECT_EQ(copy->data(e).kind, 1);
            EXPECT_EQ(copy->data(e).normal, Vec2d(0.0, 1.0));
            // Edge 0 must still hold 0 here, not the 99 later written into the source.
            EXPECT_EQ(copy->data(e).surface, e.idx());
            EXPECT_EQ(copy->data(e).offset, Vec3d(1.0, 2.0, 3.0));
        }
        EXPECT_EQ(copy->data(Mesh1::FaceHandle(0)).centroid, Vec2d(0.5, 0.25));
        EXPECT_EQ(copy->data(Mesh1::FaceHandle(0)).cutFaceIndex, 7);
    }
}

TEST(BrowsingMeshCopies, Mesh2AndMesh3KeepItemData) {
    Mesh2 cutFace = one_triangle<Mesh2>();
    cutFace.data(Mesh2::VertexHandle(2)).onBoundary = 1;
    cutFace.data(Mesh2::VertexHandle(2)).color = {0.25, 0.5, 0.75};
    cutFace.data(Mesh2::EdgeHandle(1)).boundary = 1;
    cutFace.data(Mesh2::FaceHandle(0)).region = 4;
    Mesh2 cutFaceCopy;
    // The copy is assigned into a default-constructed mesh, and the source colour is then cleared
    // to show that the copy holds its own data.
    cutFaceCopy = cutFace;
    cutFace.data(Mesh2::VertexHandle(2)).color = zero3;
    EXPECT_EQ(cutFaceCopy.data(Mesh2::VertexHandle(2)).onBoundary, 1);
    EXPECT_EQ(cutFaceCopy.data(Mesh2::VertexHandle(2)).color, Vec3d(0.25, 0.5, 0.75));
    EXPECT_EQ(cutFaceCopy.data(Mesh2::EdgeHandle(1)).boundary, 1);
    EXPECT_EQ(cutFaceCopy.data(Mesh2::FaceHandle(0)).region, 4);

    Mesh3 surface = one_triangle<Mesh3>();
    surface.data(Mesh3::VertexHandle(1)).frontColor = {1.0, 0.0, 0.0};
    surface.data(Mesh3::VertexHandle(1)).backColor = {0.0, 0.0, 1.0};
    surface.data(Mesh3::VertexHandle(1)).silhouetteValue = -0.5;
    surface.data(Mesh3::EdgeHandle(2)).silhouettePoint = {0.5, 0.5, 0.0};
    surface.data(Mesh3::EdgeHandle(2)).crossesSilhouette = true;
    // Both vector elements are copies of surface; clearing surface afterwards must leave both with
    // their item data.
    std::vector<Mesh3> surfaces(2, surface);
    surface.clear();
    for (const Mesh3& copy : surfaces) {
        ASSERT_EQ(copy.n_vertices(), 3u);
        EXPECT_EQ(copy.data(Mesh3::VertexHandle(1)).frontColor, Vec3d(1.0, 0.0, 0.0));
        EXPECT_EQ(copy.data(Mesh3::VertexHandle(1)).backColor, Vec3d(0.0, 0.0, 1.0));
        EXPECT_EQ(copy.data(Mesh3::VertexHandle(1)).silhouetteValue, -0.5);
        EXPECT_EQ(copy.data(Mesh3::EdgeHandle(2)).silhouettePoint, Vec3d(0.5, 0.5, 0.0));
        EXPECT_TRUE(copy.data(Mesh3::EdgeHandle(2)).crossesSilhouette);
    }
}

} // namespace
