#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "browsing/interior/pmvc.h"
#include "browsing/interior/pmvc_cpu_scene.h"
#include "browsing/interior/pmvc_gl.h"
#include "browsing/scene.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/glx_pmvc_workers.h"
#include "tests/browsing/interior/pmvc_scenes.h"

namespace {

using Tamb::Vec3d;
using Tamb::testing::ConsoleCapture;
using Tamb::testing::GLTestContext;
using namespace pmvc_scenes;

// ---- solid angles and batch geometry (no OpenGL) ----

TEST(PmvcSolidAngleTable, IsSymmetricInEightWaysAndSumsToOneSixthOfTheSphere) {
    for (const int n : {2, 8, 32}) {
        SCOPED_TRACE(n);
        const std::vector<float> table = Pmvc::solid_angle_table(n);
        ASSERT_EQ(table.size(), static_cast<std::size_t>(n * n));
        auto at = [&](int c, int r) { return table[static_cast<std::size_t>(r) * n + c]; };
        double sum = 0.0;
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                EXPECT_GT(at(c, r), 0.0f);
                EXPECT_EQ(at(c, r), at(n - 1 - c, r));
                EXPECT_EQ(at(c, r), at(c, n - 1 - r));
                EXPECT_EQ(at(c, r), at(r, c));
                sum += at(c, r);
            }
        }
        EXPECT_NEAR(sum, 4.0 * std::numbers::pi / 6.0, 2e-5);
        if (n == 2)
            continue;
        // Cells seen most obliquely subtend the least.
        EXPECT_LT(at(0, 0), at(n / 2, n / 2));
        EXPECT_EQ(*std::min_element(table.begin(), table.end()), at(0, 0));
        EXPECT_EQ(*std::max_element(table.begin(), table.end()), at(n / 2, n / 2));
    }
    // The single-precision values of the 32 x 32 table, corner and centre.
    const std::vector<float> table = Pmvc::solid_angle_table(32);
    EXPECT_NEAR(table[0], 8.0078e-4, 1e-8);
    EXPECT_NEAR(table[16 * 32 + 16], 3.8912e-3, 1e-7);
}

TEST(PmvcBatchGeometry, FollowsTheTargetSide) {
    struct Case {
        int maxTextureSize, texSize, P, R;
    };
    for (const Case& c : {Case{8192, 4096, 21, 128}, Case{16384, 4096, 21, 128},
                          Case{4096, 2048, 10, 64}, Case{384, 192, 1, 6}, Case{383, 191, 0, 5}}) {
        SCOPED_TRACE(c.maxTextureSize);
        EXPECT_EQ(Pmvc::target_side(c.maxTextureSize), c.texSize);
        const PmvcBatchGeometry g = PmvcBatchGeometry::of(c.texSize, 32);
        EXPECT_EQ(g.P, c.P);
        EXPECT_EQ(g.R, c.R);
        EXPECT_EQ(g.W0, 6 * 32 * c.P);
        EXPECT_EQ(g.H0, 32 * c.R);
        EXPECT_EQ(g.capacity(), c.P * c.R);
    }
    const PmvcBatchGeometry g = PmvcBatchGeometry::of(4096, 32);
    int x = 0;
    int y = 0;
    g.block(0, 0, 32, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
    g.block(22, 5, 32, x, y); // column 1, row 1
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(6 * 32 + 5 * 32, 32));
    g.block(g.capacity() - 1, 5, 32, x, y);
    EXPECT_LE(x + 32, g.W0);
    EXPECT_LE(y + 32, g.H0);
}

TEST(PmvcRefusal, WithoutAWorkingSetUpEveryColourIsWhite) {
    Pmvc never; // gl_init never ran
    PmvcInput scene;
    scene.card.vertexBuffer = 1;
    scene.card.indexBuffer = 1;
    scene.zNear = 0.01;
    scene.zFar = 2.0;
    ConsoleCapture console;
    const std::vector<Vec3d> colours = never.compute(scene, {{0, 0, 0}, {1, 2, 3}});
    EXPECT_EQ(colours, std::vector<Vec3d>(2, Vec3d(1.0, 1.0, 1.0)));
    EXPECT_EQ(console.out(),
              "Pmvc::compute(): the evaluator was never set up; 2 points coloured white\n");
}

// ---- on the graphics card ----

// One Pmvc for the whole suite: its render targets take a while to allocate.
class PmvcTest : public Tamb::testing::GLContextTest {
  protected:
    static void SetUpTestSuite() {
        GLTestContext* context = GLTestContext::instance();
        if (context == nullptr)
            return;
        context->makeCurrent();
        pmvc = new Pmvc;
        ConsoleCapture console;
        pmvc->gl_init();
        initOutput = console.out();
        initErrors = console.err();
        // The card's own tests, whichever evaluator the renderer would get.
        pmvc->evaluator = PmvcEvaluator::Card;
    }
    static void TearDownTestSuite() {
        if (pmvc != nullptr && GLTestContext::instance() != nullptr) {
            GLTestContext::instance()->makeCurrent();
            pmvc->gl_deinit();
        }
        delete pmvc;
        pmvc = nullptr;
    }
    void SetUp() override {
        GLContextTest::SetUp();
        ASSERT_NE(pmvc, nullptr);
        ASSERT_TRUE(pmvc->usable()) << initOutput << initErrors;
    }

    static Pmvc* pmvc;
    static std::string initOutput;
    static std::string initErrors;
};

Pmvc* PmvcTest::pmvc = nullptr;
std::string PmvcTest::initOutput;
std::string PmvcTest::initErrors;

TEST_F(PmvcTest, InitReportsTheQueriedSizeAndDerivesTheBatch) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const PmvcEvaluatorChoice choice =
        choose_pmvc_evaluator(reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                              std::getenv(PmvcEvaluatorVariable));
    EXPECT_EQ(initOutput,
              "GL_MAX_TEXTURE_SIZE: " + std::to_string(maxSize) + "\n" + choice.line + "\n");
    // Every uniform of the prepare program is active, or the lookups complain.
    EXPECT_EQ(initErrors, "");
    EXPECT_EQ(pmvc->target().texSize, std::min(maxSize / 2, Pmvc::MaxTargetSide));
    const PmvcBatchGeometry g = pmvc->batch();
    EXPECT_EQ(g.P, pmvc->target().texSize / (6 * 32));
    EXPECT_EQ(g.R, pmvc->target().texSize / 32);
    EXPECT_GT(g.capacity(), 0);
    for (const char* uniform :
         {"u_texColor", "u_texDepth", "u_texAreaWeight", "u_zNear", "u_zFar", "u_N"})
        EXPECT_NE(glGetUniformLocationARB(pmvc->target().gl().prepare.handle, uniform), -1) << uniform;
}

TEST_F(PmvcTest, InsideAClosedSphereTheLinearFieldComesBack) {
    const Scene scene = sceneOf(sphere(3));
    ASSERT_EQ(scene.surfaces[0].mesh.n_faces(), 1280u);
    PmvcInput input;
    input.build(scene.surfaces, scene.box);
    // compute must cull back faces itself, and give the setting back.
    glDisable(GL_CULL_FACE);
    const std::vector<Vec3d> points = {{0, 0, 0},        {0.3, -0.2, 0.1}, {-0.5, 0.4, 0.2},
                                       {0.6, 0.0, -0.3}, {0.1, 0.1, -0.6}, {-0.2, -0.55, -0.3}};
    ConsoleCapture console;
    const std::vector<Vec3d> colours = pmvc->compute(input, points);
    EXPECT_EQ(console.out(), ".");
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
    ASSERT_EQ(colours.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vec3d expected = 0.5 * points[i] + Vec3d(0.5, 0.5, 0.5);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(colours[i][c], expected[c], 1e-4) << "point " << i << " channel " << c;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PmvcTest, AConstantColourComesBackWhateverTheWeights) {
    const Scene scene = sceneOf(sphere(2, false, Vec3d(0.2, 0.4, 0.6)));
    PmvcInput input;
    input.build(scene.surfaces, scene.box);
    const std::vector<Vec3d> points = {{0, 0, 0}, {0.7, 0.1, 0.1}, {-0.1, -0.8, 0.2}};
    ConsoleCapture console;
    const std::vector<Vec3d> colours = pmvc->compute(input, points);
    ASSERT_EQ(colours.size(), points.size());
    for (const Vec3d& colour : colours) {
        EXPECT_NEAR(colour[0], 0.2, 1e-6);
        EXPECT_NEAR(colour[1], 0.4, 1e-6);
        EXPECT_NEAR(colour[2], 0.6, 1e-6);
    }
}

TEST_F(PmvcTest, OnePointMoreThanABatchHoldsGoesAloneIntoASecondBatch) {
    const Scene scene = sceneOf(sphere(1));
    PmvcInput input;
    input.build(scene.surfaces, scene.box);
    const std::size_t capacity = static_cast<std::size_t>(pmvc->batch().capacity());
    std::vector<Vec3d> points(capacity, Vec3d(0.1, 0.2, 0.3));
    points.push_back(Vec3d(-0.4, 0.25, 0.1));
    ConsoleCapture console;
    const std::vector<Vec3d> colours = pmvc->compute(input, points);
    EXPECT_EQ(console.out(), "..");
    const std::vector<Vec3d> alone = pmvc->compute(input, {points.back()});
    ASSERT_EQ(colours.size(), points.size());
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(colours.back(), alone[0]);
    // The same point in the batch's last block differs only by rasterization
    // at window coordinates near the target's far corner (up to about 2e-5
    // with the near plane that keeps points close to a surface right); a
    // misplaced block would differ by far more.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(colours.front()[c], colours[capacity - 1][c], 5e-5);
    EXPECT_GT(std::abs(colours.front()[0] - alone[0][0]), 0.1);
}

TEST_F(PmvcTest, NoPointsStillRunsOneEmptyBatch) {
    const Scene scene = sceneOf(sphere(0));
    PmvcInput input;
    input.build(scene.surfaces, scene.box);
    ConsoleCapture console;
    EXPECT_TRUE(pmvc->compute(input, {}).empty());
    EXPECT_EQ(console.out(), ".");
}

TEST_F(PmvcTest, APointThatSeesNothingIsWhiteAndCounted) {
    // A lone triangle at x = 1 facing +x: the origin sees its back side; the
    // second point is beyond the far plane (the box diagonal) in every direction.
    Mesh0 mesh;
    const auto a = mesh.add_vertex(MeshPoint(1, -1, -1));
    const auto b = mesh.add_vertex(MeshPoint(1, 1, -1));
    const auto c = mesh.add_vertex(MeshPoint(1, 0, 1));
    for (const auto v : {a, b, c}) {
        mesh.data(v).frontColor = Vec3d(0.0, 1.0, 0.0);
        mesh.data(v).backColor = Vec3d(0.0, 0.0, 1.0);
    }
    mesh.add_face(a, b, c);
    const Scene scene = sceneOf(mesh);
    PmvcInput input;
    input.build(scene.surfaces, scene.box);
    ConsoleCapture console;
    const std::vector<Vec3d> colours = pmvc->compute(input, {{0, 0, 0}, {0, 40, 0}});
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_NEAR(colours[0][0], 0.0, 1e-6);
    EXPECT_NEAR(colours[0][1], 0.0, 1e-6);
    EXPECT_NEAR(colours[0][2], 1.0, 1e-6);
    EXPECT_EQ(colours[1], Vec3d(1.0, 1.0, 1.0));
    EXPECT_EQ(console.out(), ".Pmvc::compute(): 1 of 2 points see no surface; they are white\n");
}

TEST_F(PmvcTest, AnUnbuiltSceneIsRefusedWithWhiteColours) {
    PmvcInput input;
    ConsoleCapture console;
    const std::vector<Vec3d> colours = pmvc->compute(input, {{0, 0, 0}});
    EXPECT_EQ(colours, std::vector<Vec3d>{Vec3d(1.0, 1.0, 1.0)});
    EXPECT_EQ(console.out(), "Pmvc::compute(): the scene was not built; 1 points coloured white\n");
}

// ---- the faster paths give the plain path's colours ----

// Sets the drawing and the workers of the suite's Pmvc for one test and puts
// the plain defaults back after it.
class PmvcPathsTest : public PmvcTest {
  protected:
    void TearDown() override {
        pmvc->set_worker_factory(nullptr);
        pmvc->target().drawing = PmvcDrawing::CulledClusters;
    }
    std::vector<Vec3d> colours(const PmvcInput& input, const std::vector<Vec3d>& points,
                               PmvcDrawing drawing) {
        pmvc->target().drawing = drawing;
        ConsoleCapture console;
        return pmvc->compute(input, points);
    }
};

TEST_F(PmvcPathsTest, CullingKeepsTheColours) {
    struct Case {
        const char* what;
        std::vector<Mesh0> meshes;
        std::vector<Vec3d> points;
        double tolerance; // culled against every cluster drawn
    };
    // Points near the surface too: there the culling tests are tightest.
    std::vector<Vec3d> convexPoints = ballPoints(60, 0.9);
    convexPoints.push_back(Vec3d(0.97, 0.0, 0.0));
    convexPoints.push_back(Vec3d(0.0, -0.5, 0.85));
    const Case cases[] = {
        {"convex: a closed sphere", {sphere(3)}, convexPoints, 0.0},
        {"not convex: a dented sphere", {bumpy(sphere(3), 0.2)}, ballPoints(60, 0.6), 1e-3},
        {"not convex: a sphere in a sphere",
         {sphere(3), bumpy(sphere(2), 0.0, 0.4)},
         ballPoints(60, 0.9),
         1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Scene scene = sceneOf(c.meshes);
        PmvcInput input;
        input.build(scene.surfaces, scene.box);
        ASSERT_GT(input.card.clusters.size(), 2u);
        const std::vector<Vec3d> all = colours(input, c.points, PmvcDrawing::AllClusters);
        const std::vector<Vec3d> culled = colours(input, c.points, PmvcDrawing::CulledClusters);
        ASSERT_EQ(culled.size(), c.points.size());
        if (c.tolerance == 0.0)
            EXPECT_EQ(culled, all);
        else
            EXPECT_LE(largestDifference(culled, all), c.tolerance);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A factory whose contexts can be refused: none at all, or contexts that
// cannot be made current.
class RefusingWorkers : public PmvcWorkerFactory {
  public:
    explicit RefusingWorkers(bool makeAny) : makeAny_(makeAny) {}
    std::vector<std::unique_ptr<PmvcWorkerContext>> make(int count) override {
        std::vector<std::unique_ptr<PmvcWorkerContext>> made;
        for (int i = 0; makeAny_ && i < count; ++i)
            made.push_back(std::make_unique<Dead>());
        return made;
    }

  private:
    struct Dead : PmvcWorkerContext {
        bool makeCurrent() override { return false; }
        void release() override {}
    };
    bool makeAny_;
};

TEST_F(PmvcPathsTest, WorkerContextsGiveTheColoursOfOneContext) {
    const Scene scene = sceneOf(bumpy(sphere(2), 0.2));
    PmvcInput input;
    input.build(scene.surfaces, scene.box);
    // More points than one worker's target holds, so that each worker runs
    // several batches of its own.
    const int workerCapacity =
        PmvcBatchGeometry::of(std::min(pmvc->target().texSize, Pmvc::WorkerTargetSide), pmvc->target().N).capacity();
    const std::vector<Vec3d> points = ballPoints(Pmvc::DefaultWorkers * workerCapacity + 37, 0.6);
    // The view's context draws its fills with a depth offset and may hold a
    // clip plane; neither may reach the cube views (the workers have neither).
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    const GLdouble plane[4] = {1.0, 0.0, 0.0, 0.0};
    glClipPlane(GL_CLIP_PLANE0, plane);
    glEnable(GL_CLIP_PLANE0);
    const std::vector<Vec3d> alone = colours(input, points, PmvcDrawing::CulledClusters);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CLIP_PLANE0);

    Tamb::testing::GlxPmvcWorkers factory;
    pmvc->set_worker_factory(&factory);
    ConsoleCapture console;
    const std::vector<Vec3d> shared = pmvc->compute(input, points);
    // The dots are the batches of the view's target, printed by the caller.
    EXPECT_EQ(console.out(), ".");
    EXPECT_EQ(pmvc->running_workers(), Pmvc::DefaultWorkers);
    ASSERT_EQ(shared.size(), points.size());
    // Each worker's target is smaller: the same point lands at other window
    // coordinates, which moves rasterization by float rounding only (up to
    // about 2e-5 in the depths read back).
    EXPECT_LE(largestDifference(shared, alone), 5e-5);
    // The view's context is current again, its framebuffer bound.
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
    EXPECT_EQ(framebuffer, 0);

    // A second batch of the view's target: two dots, and its lone point
    // coloured as when computed alone.
    const Scene small = sceneOf(sphere(1));
    PmvcInput smallInput;
    smallInput.build(small.surfaces, small.box);
    std::vector<Vec3d> many(static_cast<std::size_t>(pmvc->batch().capacity()),
                            Vec3d(0.1, 0.2, 0.3));
    many.push_back(Vec3d(-0.4, 0.25, 0.1));
    ConsoleCapture twoBatches;
    const std::vector<Vec3d> manyColours = pmvc->compute(smallInput, many);
    EXPECT_EQ(twoBatches.out(), "..");
    pmvc->set_worker_factory(nullptr);
    const std::vector<Vec3d> lone = colours(smallInput, {many.back()}, PmvcDrawing::CulledClusters);
    ASSERT_EQ(manyColours.size(), many.size());
    EXPECT_LE(largestDifference({manyColours.back()}, lone), 1e-5);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PmvcPathsTest, WithoutWorkersComputeRunsOnTheViewsContext) {
    const Scene scene = sceneOf(sphere(2));
    PmvcInput input;
    input.build(scene.surfaces, scene.box);
    const std::vector<Vec3d> points = ballPoints(20, 0.7);
    const std::vector<Vec3d> alone = colours(input, points, PmvcDrawing::CulledClusters);
    for (const bool makeAny : {false, true}) {
        SCOPED_TRACE(makeAny ? "contexts that cannot be made current" : "no context at all");
        RefusingWorkers factory(makeAny);
        pmvc->set_worker_factory(&factory);
        ConsoleCapture console;
        EXPECT_EQ(pmvc->compute(input, points), alone);
        EXPECT_EQ(console.out(), ".");
        EXPECT_EQ(pmvc->running_workers(), 0);
        pmvc->set_worker_factory(nullptr);
    }
}

// ---- the render targets are made by the first compute ----

// A Pmvc of its own (the suite's one is gone by now: two sets of targets at
// once would double the memory).
using PmvcTargetsTest = Tamb::testing::GLContextTest;

bool targetsAllocated(const Pmvc& pmvc) {
    return pmvc.target().gl().fbo.id != 0 || pmvc.target().gl().depth.id != 0 || pmvc.target().gl().color[0].id != 0 ||
           pmvc.target().gl().color[1].id != 0;
}

TEST_F(PmvcTargetsTest, GlInitAllocatesNoneAndTheFirstComputeMakesThemOnce) {
    const Scene scene = sceneOf(sphere(2));
    PmvcInput input;
    input.build(scene.surfaces, scene.box);
    const std::vector<Vec3d> points = {{0, 0, 0}, {0.3, -0.2, 0.1}, {-0.5, 0.4, 0.2}};
    Pmvc pmvc;
    std::vector<Vec3d> first;
    for (int init = 0; init < 2; ++init) {
        SCOPED_TRACE(init == 0 ? "first gl_init" : "gl_init again, after a compute");
        ConsoleCapture start;
        pmvc.gl_init();
        pmvc.evaluator = PmvcEvaluator::Card;
        ASSERT_TRUE(pmvc.usable()) << start.out();
        EXPECT_FALSE(targetsAllocated(pmvc));
        // A refused scene does not make them either.
        ConsoleCapture refused;
        pmvc.compute(PmvcInput(), points);
        EXPECT_FALSE(targetsAllocated(pmvc));

        // The view draws with its own texture set-up, which making the
        // targets in the middle of its drawing must leave alone.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        ConsoleCapture console;
        const std::vector<Vec3d> made = pmvc.compute(input, points);
        EXPECT_EQ(console.out(), ".");
        GLint mode = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_EQ(mode, GL_MODULATE);
        EXPECT_EQ(pmvc.target().gl().depth.width, pmvc.target().texSize);
        EXPECT_EQ(pmvc.target().gl().color[1].height, pmvc.target().texSize);
        const GLuint target = pmvc.target().gl().color[0].id;
        const std::vector<Vec3d> again = pmvc.compute(input, points);
        EXPECT_EQ(pmvc.target().gl().color[0].id, target);
        EXPECT_EQ(made, again);
        ASSERT_EQ(made.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Vec3d expected = 0.5 * points[i] + Vec3d(0.5, 0.5, 0.5);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(made[i][c], expected[c], 1e-4) << "point " << i << " channel " << c;
        }
        if (init == 0)
            first = made;
        else
            EXPECT_EQ(made, first);
    }
    pmvc.gl_deinit();
    EXPECT_FALSE(targetsAllocated(pmvc));
    pmvc.gl_deinit();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PmvcTargetsTest, TargetsTheDriverRefusesAreReportedByEachCompute) {
    const Scene scene = sceneOf(sphere(0));
    PmvcInput input;
    input.build(scene.surfaces, scene.box);
    Pmvc pmvc;
    ConsoleCapture start;
    pmvc.gl_init();
    pmvc.evaluator = PmvcEvaluator::Card;
    ASSERT_TRUE(pmvc.usable()) << start.out();
    // A side no rectangle texture may have stands for an allocation the
    // driver cannot satisfy.
    GLint maxRectangle = 0;
    glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB, &maxRectangle);
    pmvc.target().texSize = 2 * maxRectangle;
    const std::string line = "Pmvc::compute(): the " + std::to_string(pmvc.target().texSize) + " x " +
                             std::to_string(pmvc.target().texSize) +
                             " render targets could not be allocated; 2 points coloured white\n";
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        ConsoleCapture console;
        EXPECT_EQ(pmvc.compute(input, {{0, 0, 0}, {0.1, 0, 0}}),
                  std::vector<Vec3d>(2, Vec3d(1.0, 1.0, 1.0)));
        // The first call also shows the driver's errors of the attempt; the
        // second one does not try again.
        const std::string out = console.out();
        if (call == 0)
            EXPECT_TRUE(out.ends_with(line)) << out;
        else
            EXPECT_EQ(out, line);
        EXPECT_FALSE(targetsAllocated(pmvc));
    }
    pmvc.gl_deinit();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

using PmvcSceneTest = Tamb::testing::GLContextTest;

TEST_F(PmvcSceneTest, BuildKeepsTheBufferNamesAndSetsThePlanes) {
    Mesh0 mesh = sphere(0);
    Scene scene = sceneOf(mesh);
    PmvcInput input;
    input.build(scene.surfaces, scene.box);
    const unsigned buffer = input.card.vertexBuffer;
    EXPECT_NE(buffer, 0u);
    EXPECT_DOUBLE_EQ(input.zFar, scene.box.diagonal());
    EXPECT_DOUBLE_EQ(input.zNear, PmvcInput::CardZNearRatio * input.zFar);
    ASSERT_TRUE(input.cpuScene);
    EXPECT_EQ(input.cpuScene->triangles(), mesh.n_faces());
    // One part, the whole sphere: the CPU's near plane is taken of its diagonal.
    ASSERT_EQ(input.cpuScene->parts().size(), 1u);
    ASSERT_EQ(input.parts.size(), 1u);
    EXPECT_DOUBLE_EQ(input.cpuScene->parts()[0].zNear,
                     PmvcCpuScene::NearRatio * input.parts[0].diagonal());
    EXPECT_DOUBLE_EQ(input.card_z_near(Vec3d(0.1, 0.2, 0.3)), input.zNear);
    input.build(scene.surfaces, scene.box);
    EXPECT_EQ(input.card.vertexBuffer, buffer);

    // Far from the world origin: everything is held relative to the box
    // centre, the near plane does not depend on where the model lies.
    const double zNear = input.zNear;
    scene = sceneOf(moved(mesh, Vec3d(3e4, -1e4, 2e4)));
    input.build(scene.surfaces, scene.box);
    EXPECT_EQ(input.origin, scene.box.center());
    EXPECT_NEAR(input.zNear, zNear, 1e-12);

    Scene empty;
    input.build(empty.surfaces, empty.box);
    EXPECT_TRUE(std::isfinite(input.zNear) && std::isfinite(input.zFar));
    EXPECT_LT(input.zNear, input.zFar);
    EXPECT_TRUE(input.parts.empty());
    EXPECT_EQ(input.card_z_near(Vec3d()), input.zNear);
    EXPECT_EQ(input.origin, Vec3d());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
