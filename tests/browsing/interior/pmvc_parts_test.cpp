#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "browsing/interior/pmvc_parts.h"
#include "browsing/scene.h"
#include "tests/browsing/interior/pmvc_scenes.h"

namespace {

using Tamb::Vec3d;
using namespace pmvc_scenes;

// A sphere of the given radius around centre (level 1, 80 triangles).
Mesh0 ball(const Vec3d& centre, double radius) {
    return moved(bumpy(sphere(1), 0.0, radius), centre);
}

// The part of every face of every surface is one of the parts, and the
// faces of one surface's connected mesh share it.
void expectEveryFaceInAPart(const PmvcPartition& partition, const Scene& scene) {
    ASSERT_EQ(partition.faceParts.size(), scene.surfaces.size());
    for (std::size_t s = 0; s < scene.surfaces.size(); ++s) {
        ASSERT_EQ(partition.faceParts[s].size(), scene.surfaces[s].mesh.n_faces());
        for (const int part : partition.faceParts[s]) {
            EXPECT_GE(part, 0);
            EXPECT_LT(part, static_cast<int>(partition.parts.size()));
            EXPECT_EQ(part, partition.faceParts[s][0]);
        }
    }
}

TEST(PmvcParts, NearPiecesShareAPartAndFarOnesGetTheirOwn) {
    struct Case {
        const char* what;
        std::vector<Mesh0> meshes;
        // Per surface, which of the others it shares its part with (-1: none).
        std::vector<int> sharesWith;
        std::size_t parts;
    };
    const Case cases[] = {
        {"nested layers", {ball(Vec3d(), 1.0), ball(Vec3d(0.1, 0, 0), 0.5)}, {1, 0}, 1},
        {"touching spheres", {ball(Vec3d(), 1.0), ball(Vec3d(2, 0, 0), 1.0)}, {1, 0}, 1},
        {"a small sphere 10 away", {ball(Vec3d(), 1.0), ball(Vec3d(10, 0, 0), 0.1)}, {-1, -1}, 2},
        {"a small sphere 1e4 away, another beside it",
         {ball(Vec3d(), 1.0), ball(Vec3d(1e4, 0, 0), 0.1), ball(Vec3d(1e4, 0.15, 0), 0.1)},
         {-1, 2, 1},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Scene scene = sceneOf(c.meshes);
        // Far from the world origin, as relative to it as the evaluators hold it.
        const Vec3d origin = scene.box.center();
        const PmvcPartition partition = partition_pmvc_scene(scene.surfaces, origin);
        EXPECT_EQ(partition.parts.size(), c.parts);
        expectEveryFaceInAPart(partition, scene);
        for (std::size_t s = 0; s < c.meshes.size(); ++s) {
            const int part = partition.faceParts[s][0];
            for (std::size_t other = 0; other < c.meshes.size(); ++other) {
                if (other == s)
                    continue;
                const bool shared = partition.faceParts[other][0] == part;
                EXPECT_EQ(shared, c.sharesWith[s] == static_cast<int>(other)) << s << " " << other;
            }
            // The part's box holds the surface's vertices.
            const PmvcPart& box = partition.parts[part];
            for (const auto v : c.meshes[s].vertices())
                EXPECT_EQ(box.distance(toVec3d(c.meshes[s].point(v)) - origin), 0.0);
        }
    }
}

TEST(PmvcParts, ManyScatteredPiecesMakeAtMostTheLargestNumberOfParts) {
    // A row of 60 small spheres 10 apart: every piece alone spans too much
    // with its neighbours, but the parts stay few.
    std::vector<Mesh0> meshes;
    for (int i = 0; i < 60; ++i)
        meshes.push_back(ball(Vec3d(10.0 * i, 0, 0), 0.5));
    const Scene scene = sceneOf(meshes);
    const PmvcPartition partition = partition_pmvc_scene(scene.surfaces, scene.box.center());
    EXPECT_EQ(partition.parts.size(), static_cast<std::size_t>(PmvcPartition::MaxParts));
    expectEveryFaceInAPart(partition, scene);
    // Neighbours along the row, so that each part spans a stretch of it.
    for (const PmvcPart& part : partition.parts)
        EXPECT_LE(part.hi[0] - part.lo[0], 60.0);
}

TEST(PmvcParts, AFaceWithACornerThatIsNotAFloatBelongsToNoPart) {
    Mesh0 mesh;
    const auto a = mesh.add_vertex(MeshPoint(1, -1, -1));
    const auto b = mesh.add_vertex(MeshPoint(1, 1, -1));
    const auto c = mesh.add_vertex(MeshPoint(1, 0, 1));
    const auto bad = mesh.add_vertex(MeshPoint(std::nan(""), 0, 0));
    const auto huge = mesh.add_vertex(MeshPoint(1e300, 0, 0));
    mesh.add_face(a, b, c);
    mesh.add_face(a, bad, b);
    mesh.add_face(b, huge, c);
    Scene scene;
    scene.surfaces.emplace_back();
    scene.surfaces[0].mesh = mesh;
    const PmvcPartition partition = partition_pmvc_scene(scene.surfaces, Vec3d());
    ASSERT_EQ(partition.parts.size(), 1u);
    EXPECT_EQ(partition.faceParts[0], (std::vector<int>{0, -1, -1}));
    EXPECT_EQ(partition.parts[0].lo, Vec3d(1, -1, -1));
    EXPECT_EQ(partition.parts[0].hi, Vec3d(1, 1, 1));
    EXPECT_TRUE(partition_pmvc_scene(std::vector<Surface>(), Vec3d()).parts.empty());
}

TEST(PmvcParts, APointBelongsToTheNearestPartAndToTheSmallestThatHoldsIt) {
    const std::vector<PmvcPart> parts = {
        {Vec3d(-1, -1, -1), Vec3d(1, 1, 1)},
        {Vec3d(0.5, 0.5, 0.5), Vec3d(0.7, 0.7, 0.7)},
        {Vec3d(99, -1, -1), Vec3d(101, 1, 1)},
    };
    struct Case {
        Vec3d point;
        int part;
    };
    const double nan = std::nan("");
    for (const Case& c :
         {Case{Vec3d(0, 0, 0), 0}, Case{Vec3d(0.6, 0.6, 0.6), 1}, Case{Vec3d(60, 0, 0), 2},
          Case{Vec3d(40, 0, 0), 0}, Case{Vec3d(nan, 0, 0), -1}}) {
        SCOPED_TRACE(testing::Message() << c.point[0] << " " << c.point[1]);
        EXPECT_EQ(pmvc_part_of(parts, c.point), c.part);
    }
    EXPECT_EQ(pmvc_part_of({}, Vec3d()), -1);
}

} // namespace
