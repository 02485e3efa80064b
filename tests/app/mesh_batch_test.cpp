// The corner order, colours, normals and offsets of the display batches.

#include <gtest/gtest.h>

#include "app/drawing/marker_spheres.h"
#include "app/drawing/mesh_arrays.h"
#include "app/drawing/mesh_display.h"
#include "browsing/mesh2.h"
#include "browsing/mesh3.h"
#include "mesh_fixtures_app.h"

namespace {

using app_fixtures::make_mesh;
using Tamb::Vec3d;

// One triangle at z = 0, normal +z; distinct colours and blur per vertex.
Mesh0 coloured_triangle() {
    Mesh0 mesh = make_mesh<Mesh0>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    for (int i = 0; i < 3; ++i) {
        auto& d = mesh.data(Mesh0::VertexHandle(i));
        d.frontColor = {0.25 * i, 0.5, 1.0};
        d.backColor = {1.0, 0.5, 0.25 * i};
        d.blur = 0.5 * (i + 1);
    }
    return mesh;
}

Vec3d position(const MeshBatch& b, std::size_t corner) {
    return {b.positions[3 * corner], b.positions[3 * corner + 1], b.positions[3 * corner + 2]};
}
Vec3d normal(const MeshBatch& b, std::size_t corner) {
    return {b.normals[3 * corner], b.normals[3 * corner + 1], b.normals[3 * corner + 2]};
}
std::array<double, 4> color(const MeshBatch& b, std::size_t corner) {
    return {b.colors[4 * corner], b.colors[4 * corner + 1], b.colors[4 * corner + 2], b.colors[4 * corner + 3]};
}

// The records an index list names, laid out as a batch.
MeshBatch expand(const MeshArrays& arrays, const std::vector<std::uint32_t>& indices, bool normals, bool colors) {
    MeshBatch batch;
    for (const std::uint32_t i : indices) {
        const float* r = arrays.vertices.data() + i * MeshArrays::FloatsPerVertex;
        batch.positions.insert(batch.positions.end(), r, r + 3);
        if (normals)
            batch.normals.insert(batch.normals.end(), r + MeshArrays::NormalOffset, r + MeshArrays::NormalOffset + 3);
        if (colors)
            batch.colors.insert(batch.colors.end(), r + MeshArrays::ColorOffset, r + MeshArrays::ColorOffset + 4);
    }
    return batch;
}

// A surface's two-sided corners as the display keeps them (the twoSided list).
template <class Mesh> MeshBatch two_sided(const Mesh& mesh, double alpha) {
    const MeshArrays arrays = gather_mesh_arrays(
        mesh, alpha, [&mesh](typename Mesh::VertexHandle v) { return mesh.data(v).frontColor; },
        [&mesh](typename Mesh::VertexHandle v) { return mesh.data(v).backColor; });
    return expand(arrays, arrays.twoSided, true, true);
}

const Vec3d corner0(0, 0, 0), corner1(1, 0, 0), corner2(0, 1, 0);

TEST(MeshBatch, EmptyMeshGivesEmptyBatches) {
    const Mesh0 empty;
    EXPECT_EQ(gather_faces(empty).cornerCount(), 0u);
    EXPECT_EQ(gather_edges(empty).cornerCount(), 0u);
    EXPECT_EQ(two_sided(empty, 1.0).cornerCount(), 0u);
    EXPECT_EQ(gather_blur_shell(empty, 1, false).cornerCount(), 0u);
}

// Front pass in loop order with +n, back pass in reverse order with -n.
TEST(MeshBatch, ColoredHasBothPasses) {
    const Mesh0 mesh = coloured_triangle();
    const MeshBatch b = two_sided(mesh, 0.75);
    ASSERT_EQ(b.cornerCount(), 6u);
    const std::array<Vec3d, 6> expectedPositions = {corner0, corner1, corner2, corner0, corner2, corner1};
    const std::array<int, 6> vertexOf = {0, 1, 2, 0, 2, 1};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(position(b, i), expectedPositions[i]);
        const bool front = i < 3;
        EXPECT_EQ(normal(b, i), front ? Vec3d(0, 0, 1) : Vec3d(0, 0, -1));
        const auto& d = mesh.data(Mesh0::VertexHandle(vertexOf[i]));
        const Vec3d rgb = front ? d.frontColor : d.backColor;
        EXPECT_EQ(color(b, i), (std::array<double, 4>{rgb[0], rgb[1], rgb[2], 0.75}));
    }
}

TEST(MeshBatch, FacesShadedAndEdges) {
    const Mesh0 mesh = coloured_triangle();
    const MeshBatch faces = gather_faces(mesh);
    ASSERT_EQ(faces.cornerCount(), 3u);
    EXPECT_TRUE(faces.normals.empty());
    EXPECT_TRUE(faces.colors.empty());
    EXPECT_EQ(position(faces, 1), corner1);

    const MeshBatch shaded = gather_shaded(mesh);
    ASSERT_EQ(shaded.cornerCount(), 3u);
    EXPECT_EQ(normal(shaded, 2), Vec3d(0, 0, 1));
    EXPECT_TRUE(shaded.colors.empty());

    // Every edge contributes both of its ends, boundary edges included.
    const MeshBatch edges = gather_edges(mesh);
    ASSERT_EQ(edges.cornerCount(), 6u);
    for (std::size_t e = 0; e < 3; ++e) {
        SCOPED_TRACE(e);
        const auto h = mesh.halfedge_handle(Mesh0::EdgeHandle(static_cast<int>(e)), 0);
        EXPECT_EQ(position(edges, 2 * e), toVec3d(mesh.point(mesh.to_vertex_handle(h))));
        EXPECT_EQ(position(edges, 2 * e + 1), toVec3d(mesh.point(mesh.from_vertex_handle(h))));
    }
}

// The one-sided batch of a cut face: loop order, the vertex normal, one pass.
TEST(MeshBatch, OneSidedHasOnePass) {
    const Mesh0 mesh = coloured_triangle();
    const MeshBatch b =
        gather_one_sided(mesh, 0.25, [&mesh](Mesh0::VertexHandle v) { return mesh.data(v).frontColor; });
    ASSERT_EQ(b.cornerCount(), 3u);
    const std::array<Vec3d, 3> expected = {corner0, corner1, corner2};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(position(b, i), expected[i]);
        EXPECT_EQ(normal(b, i), Vec3d(0, 0, 1));
        const Vec3d rgb = mesh.data(Mesh0::VertexHandle(static_cast<int>(i))).frontColor;
        EXPECT_EQ(color(b, i), (std::array<double, 4>{rgb[0], rgb[1], rgb[2], 0.25}));
    }
}

// Two triangles of the unit square at z = 0, normals +z, so the batches show
// that each face has its own passes in face order.
template <class Mesh> Mesh unit_square() {
    return make_mesh<Mesh>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
}

// A Mesh3 as a Mesh0: per face the loop corners with front colours and +n,
// then the reverse corners with back colours and -n.
TEST(MeshBatch, Mesh3ColoredHasBothPassesPerFace) {
    Mesh3 mesh = unit_square<Mesh3>();
    for (const auto v : mesh.vertices()) {
        mesh.data(v).frontColor = {0.25 * v.idx(), 0.5, 1.0};
        mesh.data(v).backColor = {1.0, 0.125 * v.idx(), 0.0};
    }
    const MeshBatch b = two_sided(mesh, 0.5);
    const std::array<int, 12> vertexOf = {0, 1, 2, 0, 2, 1, 0, 2, 3, 0, 3, 2};
    ASSERT_EQ(b.cornerCount(), vertexOf.size());
    for (std::size_t i = 0; i < vertexOf.size(); ++i) {
        SCOPED_TRACE(i);
        const Mesh3::VertexHandle v(vertexOf[i]);
        EXPECT_EQ(position(b, i), toVec3d(mesh.point(v)));
        const bool front = i % 6 < 3;
        EXPECT_EQ(normal(b, i), front ? Vec3d(0, 0, 1) : Vec3d(0, 0, -1));
        const Vec3d rgb = front ? mesh.data(v).frontColor : mesh.data(v).backColor;
        EXPECT_EQ(color(b, i), (std::array<double, 4>{rgb[0], rgb[1], rgb[2], 0.5}));
    }
    EXPECT_EQ(two_sided(Mesh3(), 1.0).cornerCount(), 0u);
}

// A cut face as the display keeps it: its loop list, coloured per vertex.
MeshBatch cut_face_batch(const Mesh2& mesh, double alpha) {
    const auto color = [&mesh](Mesh2::VertexHandle v) { return mesh.data(v).color; };
    const MeshArrays arrays = gather_mesh_arrays(mesh, alpha, color, color);
    return expand(arrays, arrays.loop, true, true);
}

// The cut face: one pass, loop order, the vertex colour and normal.
TEST(MeshBatch, CutFaceColoredHasOnePass) {
    Mesh2 mesh = unit_square<Mesh2>();
    for (const auto v : mesh.vertices())
        mesh.data(v).color = {0.5, 0.25 * v.idx(), 0.125};
    const MeshBatch b = cut_face_batch(mesh, 0.75);
    const std::array<int, 6> vertexOf = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(b.cornerCount(), vertexOf.size());
    for (std::size_t i = 0; i < vertexOf.size(); ++i) {
        SCOPED_TRACE(i);
        const Mesh2::VertexHandle v(vertexOf[i]);
        EXPECT_EQ(position(b, i), toVec3d(mesh.point(v)));
        EXPECT_EQ(normal(b, i), Vec3d(0, 0, 1));
        const Vec3d rgb = mesh.data(v).color;
        EXPECT_EQ(color(b, i), (std::array<double, 4>{rgb[0], rgb[1], rgb[2], 0.75}));
    }
    EXPECT_EQ(cut_face_batch(Mesh2(), 1.0).cornerCount(), 0u);
}

// The shells move along the unflipped normal whatever flipNormals says.
TEST(MeshBatch, BlurShellOffsetsAlongUnflippedNormal) {
    const Mesh0 mesh = coloured_triangle();
    const std::array<Vec3d, 3> points = {corner0, corner1, corner2};
    for (const bool flip : {false, true})
        for (int kind = 0; kind <= 2; ++kind) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " flip " << flip);
            const MeshBatch b = gather_blur_shell(mesh, kind, flip);
            ASSERT_EQ(b.cornerCount(), 3u);
            for (std::size_t i = 0; i < 3; ++i) {
                const auto& d = mesh.data(Mesh0::VertexHandle(static_cast<int>(i)));
                const double side = kind == 0 ? 0.0 : (kind == 1 ? 1.0 : -1.0);
                EXPECT_EQ(position(b, i), points[i] + Vec3d(0, 0, side * d.blur));
                EXPECT_EQ(normal(b, i), Vec3d(0, 0, flip ? -1 : 1));
                const Vec3d rgb = kind == 0 ? Vec3d(0.8, 0.8, 0.8) : (kind == 1 ? d.frontColor : d.backColor);
                const auto c = color(b, i);
                EXPECT_FLOAT_EQ(c[0], static_cast<float>(rgb[0]));
                EXPECT_FLOAT_EQ(c[1], static_cast<float>(rgb[1]));
                EXPECT_FLOAT_EQ(c[2], static_cast<float>(rgb[2]));
                EXPECT_FLOAT_EQ(c[3], 0.5f);
            }
        }
    EXPECT_EQ(gather_blur_shell(mesh, 3, false).cornerCount(), 0u);
}

// A mesh without vertex normals is drawn with zero normals, not read out of range.
TEST(MeshBatch, MeshWithoutNormals) {
    Mesh0 mesh;
    mesh.add_vertex({0, 0, 0});
    mesh.add_vertex({1, 0, 0});
    mesh.add_vertex({0, 1, 0});
    mesh.add_face(Mesh0::VertexHandle(0), Mesh0::VertexHandle(1), Mesh0::VertexHandle(2));
    const MeshBatch b = gather_shaded(mesh);
    ASSERT_EQ(b.cornerCount(), 3u);
    EXPECT_EQ(normal(b, 0), Vec3d(0, 0, 0));
}

// The kept arrays name exactly the corners, normals and colours of the
// per-call batches, on a mesh with several faces, a boundary and a vertex
// without faces; and the constraint markers follow the side rule.
TEST(MeshArrays, IndexListsExpandToTheBatches) {
    Mesh0 mesh = make_mesh<Mesh0>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5}, {2, 2, 2}}, {{0, 1, 2}, {2, 1, 3}});
    for (const auto v : mesh.vertices()) {
        mesh.data(v).frontColor = {0.1 * v.idx(), 0.5, 0.9};
        mesh.data(v).backColor = {0.9, 0.2 * v.idx(), 0.3};
    }
    const MeshArrays arrays = gather_mesh_arrays(
        mesh, 0.5, [&mesh](Mesh0::VertexHandle v) { return mesh.data(v).frontColor; },
        [&mesh](Mesh0::VertexHandle v) { return mesh.data(v).backColor; });
    EXPECT_EQ(arrays.recordCount(), 2 * mesh.n_vertices());
    // The front triangle of every face, in face order.
    const std::vector<std::uint32_t> sides = fronts_then_backs(arrays.twoSided);
    const std::vector<std::uint32_t> fronts(sides.begin(),
                                            sides.begin() + static_cast<std::ptrdiff_t>(sides.size() / 2));
    struct Case {
        const char* name;
        MeshBatch kept;
        MeshBatch batch;
    };
    const Case cases[] = {
        {"two-sided fronts", expand(arrays, fronts, true, true),
         gather_one_sided(mesh, 0.5, [&mesh](Mesh0::VertexHandle v) { return mesh.data(v).frontColor; })},
        {"faces", expand(arrays, arrays.loop, false, false), gather_faces(mesh)},
        {"shaded", expand(arrays, arrays.loop, true, false), gather_shaded(mesh)},
        {"edges", expand(arrays, arrays.edges, false, false), gather_edges(mesh)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GT(c.batch.cornerCount(), 0u);
        EXPECT_EQ(c.kept.positions, c.batch.positions);
        EXPECT_EQ(c.kept.normals, c.batch.normals);
        EXPECT_EQ(c.kept.colors, c.batch.colors);
    }
}

TEST(MeshArrays, MarkersFollowTheSideRule) {
    Mesh0 mesh = make_mesh<Mesh0>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}});
    mesh.update_boundary();
    // Vertex 1 off the rim for the two-sided case.
    mesh.data(Mesh0::VertexHandle(1)).boundary = false;
    auto& d = mesh.data(Mesh0::VertexHandle(1));
    d.frontFixed = d.backFixed = true;
    d.frontColor = {1, 0, 0};
    d.backColor = {0, 0, 1};
    mesh.data(Mesh0::VertexHandle(2)).frontFixed = true;
    mesh.data(Mesh0::VertexHandle(3)).backFixed = true;
    const double r = MarkerSpheres::MarkerRadius;
    struct Case {
        bool twoSided;
        std::vector<Vec3d> centres;
    };
    for (const Case& c : {Case{false, {{1, 0, 0}, {0, 1, 0}}}, Case{true, {{1, 0, r}, {1, 0, -r}, {0, 1, 0}}}}) {
        SCOPED_TRACE(c.twoSided);
        mesh.isTwoSided = c.twoSided;
        const std::vector<ConstraintMarker> markers = constraint_markers(mesh);
        ASSERT_EQ(markers.size(), c.centres.size());
        for (std::size_t i = 0; i < markers.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(markers[i].centre[k], c.centres[i][k], 1e-12);
        EXPECT_EQ(markers[0].color, Vec3d(1, 0, 0));
        const MarkerSpheres spheres = marker_spheres(markers);
        // 12 x 11 ring points and two poles; one strip of 26 entries (24
        // triangles) per stack, less the 12 degenerate ones of each cap.
        EXPECT_EQ(spheres.vertices.size(), markers.size() * 134 * 10);
        EXPECT_EQ(spheres.triangles.size(), markers.size() * (12 * 24 - 2 * 12) * 3);
        for (std::size_t t = 0; t + 2 < spheres.triangles.size(); t += 3) {
            const auto* corner = &spheres.triangles[t];
            EXPECT_TRUE(corner[0] != corner[1] && corner[1] != corner[2] && corner[0] != corner[2]) << t / 3;
        }
    }
}

} // namespace
