// The arrays Salad mode draws its pieces from are gathered once per mesh and
// revision of the salad's list: frames of drags reuse them, and a new
// revision gathers again even for a mesh at the same address (a piece that
// took another's place, or a list read anew).

#include <gtest/gtest.h>

#include "app/drawing/salad_display.h"

namespace {

Mesh3 triangle(const Tamb::Vec3d& front) {
    Mesh3 mesh;
    for (int i = 0; i < 3; ++i) {
        const auto v = mesh.add_vertex(MeshPoint(i == 1 ? 1.0 : 0.0, i == 2 ? 1.0 : 0.0, 0.0));
        mesh.data(v).frontColor = front;
        mesh.data(v).backColor = {0.5, 0.5, 0.5};
    }
    mesh.add_face(Mesh3::VertexHandle(0), Mesh3::VertexHandle(1), Mesh3::VertexHandle(2));
    return mesh;
}

float front_red(const MeshArrays& arrays) {
    return arrays.vertices[MeshArrays::ColorOffset];
}

TEST(SaladDisplay, ArraysAreKeptPerRevision) {
    SaladDisplayCache cache;
    Mesh3 mesh = triangle({1.0, 0.0, 0.0});
    const MeshArrays& first = cache.surface(mesh, 7);
    EXPECT_EQ(front_red(first), 1.0f);
    EXPECT_EQ(first.twoSided.size(), 6u);
    EXPECT_EQ(first.edges.size(), 6u);
    // The same revision: no gathering, whatever the mesh holds now.
    mesh.data(Mesh3::VertexHandle(0)).frontColor = {0.25, 0.0, 0.0};
    EXPECT_EQ(front_red(cache.surface(mesh, 7)), 1.0f);
    EXPECT_EQ(cache.gathered(), 1u);
    // A new revision: the mesh at that address is gathered again.
    EXPECT_EQ(front_red(cache.surface(mesh, 8)), 0.25f);
    EXPECT_EQ(cache.gathered(), 2u);

    // A cut face: its one colour on its loop corners.
    Mesh2 cut;
    for (int i = 0; i < 3; ++i)
        cut.data(cut.add_vertex(MeshPoint(0.0, i, 0.0))).color = {0.0, 0.75, 0.0};
    cut.add_face(Mesh2::VertexHandle(0), Mesh2::VertexHandle(1), Mesh2::VertexHandle(2));
    const MeshArrays& face = cache.cut_face(cut, 8);
    EXPECT_EQ(face.loop.size(), 3u);
    EXPECT_EQ(face.vertices[MeshArrays::ColorOffset + 1], 0.75f);
    EXPECT_EQ(cache.gathered(), 3u);
}

} // namespace
