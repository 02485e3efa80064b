#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "browsing/interior/pmvc.h"
#include "browsing/interior/pmvc_cpu.h"
#include "browsing/interior/pmvc_cpu_scene.h"
#include "browsing/interior/pmvc_evaluator_choice.h"
#include "browsing/scene.h"
#include "tests/browsing/interior/pmvc_scenes.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/glx_pmvc_workers.h"

namespace {

using Tamb::Vec3d;
using Tamb::testing::ConsoleCapture;
using namespace pmvc_scenes;

// ---- which evaluator (no OpenGL) ----

TEST(PmvcEvaluatorChoice, SoftwareRasterisersGoToTheCpuAndTheVariableForcesEither) {
    const char* llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
    const char* card = "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)";
    struct Case {
        const char* renderer;
        const char* setting;
        PmvcEvaluator evaluator;
        std::string line;
    };
    const Case cases[] = {
        {llvmpipe, nullptr, PmvcEvaluator::Cpu,
         "Interior colours: ray casting on the CPU (the OpenGL renderer \"llvmpipe (LLVM 15.0.6, "
         "256 bits)\" is a software rasteriser)"},
        {"Gallium 0.4 on softpipe", nullptr, PmvcEvaluator::Cpu, ""},
        {"Mesa X11 SWRAST", "", PmvcEvaluator::Cpu, ""},
        {card, nullptr, PmvcEvaluator::Card,
         std::string("Interior colours: the graphics card (the OpenGL renderer \"") + card +
             "\" is not a software rasteriser)"},
        {nullptr, nullptr, PmvcEvaluator::Card,
         "Interior colours: the graphics card (the OpenGL renderer \"unknown\" is not a software "
         "rasteriser)"},
        {llvmpipe, "gpu", PmvcEvaluator::Card,
         "Interior colours: the graphics card (LUMIVO_INTERIOR_COLOURS=gpu)"},
        {card, "CPU", PmvcEvaluator::Cpu,
         "Interior colours: ray casting on the CPU (LUMIVO_INTERIOR_COLOURS=cpu)"},
        {card, "fast", PmvcEvaluator::Card,
         std::string("Interior colours: the graphics card (the OpenGL renderer \"") + card +
             "\" is not a software rasteriser; LUMIVO_INTERIOR_COLOURS=fast is neither cpu nor "
             "gpu)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.renderer ? c.renderer : "null") + " / " +
                     (c.setting ? c.setting : "unset"));
        const PmvcEvaluatorChoice choice = choose_pmvc_evaluator(c.renderer, c.setting);
        EXPECT_EQ(choice.evaluator, c.evaluator);
        if (!c.line.empty()) {
            EXPECT_EQ(choice.line, c.line);
        }
    }
}

// ---- ray casting on the CPU (no OpenGL) ----

// A Pmvc that evaluates on the CPU without any OpenGL: the scene is built by
// build_rays alone.
struct CpuRun {
    Pmvc pmvc;
    PmvcInput input;
    explicit CpuRun(const Scene& scene) {
        pmvc.evaluator = PmvcEvaluator::Cpu;
        input.build_rays(scene.surfaces, scene.box);
    }
    std::vector<Vec3d> compute(const std::vector<Vec3d>& points, std::string* out = nullptr) {
        ConsoleCapture console;
        std::vector<Vec3d> colours = pmvc.compute(input, points);
        if (out != nullptr)
            *out = console.out();
        return colours;
    }
};

// Points depth below the faces of a closed mesh (along each face's inward
// normal): under the centres of n faces spread over the mesh, and under
// points near one corner of each.
std::vector<Vec3d> belowSurface(const Mesh0& mesh, double depth, int n) {
    std::vector<Vec3d> points;
    const int step = std::max(1, static_cast<int>(mesh.n_faces()) / n);
    for (int i = 0; i < static_cast<int>(mesh.n_faces()); i += step) {
        Vec3d p[3];
        int k = 0;
        for (const auto v : mesh.fv_range(Mesh0::FaceHandle(i))) {
            const MeshPoint q = mesh.point(v);
            p[k++] = Vec3d(q[0], q[1], q[2]);
        }
        Vec3d normal = Tamb::cross(p[1] - p[0], p[2] - p[0]);
        normal /= Tamb::length(normal);
        points.push_back((p[0] + p[1] + p[2]) / 3.0 - depth * normal);
        points.push_back(0.98 * p[0] + 0.01 * p[1] + 0.01 * p[2] - depth * normal);
    }
    return points;
}

double worstAgainstLinear(const std::vector<Vec3d>& colours, const std::vector<Vec3d>& points,
                          const Vec3d& offset, double slope) {
    double worst = colours.size() == points.size() ? 0.0 : 1e9;
    for (std::size_t i = 0; i < colours.size() && i < points.size(); ++i)
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst,
                             std::abs(colours[i][c] - (0.5 + slope * (points[i][c] - offset[c]))));
    return worst;
}

// A closed surface whose inner colour is linear in position gives that field
// back exactly: every ray meets it once, and the weighted directions cancel.
struct LinearCase {
    const char* what;
    Mesh0 mesh;        // centred on the origin, before the offset
    double slope;      // back colour 0.5 + slope x (position - offset)
    std::vector<Vec3d> points;
};

std::vector<LinearCase> linearCases() {
    std::vector<LinearCase> cases;
    cases.push_back({"sphere, points through the ball", sphere(3), 0.5, ballPoints(40, 0.95)});
    // The size: the sphere's radius 1.
    cases.push_back({"sphere, points 1e-4 of the size below the surface", sphere(3), 0.5,
                     belowSurface(sphere(3), 1e-4, 20)});
    std::vector<Vec3d> inTube;
    for (const Vec3d& p : ballPoints(30, 0.3))
        inTube.push_back(p + Vec3d(1.0, 0.0, 0.0));
    cases.push_back({"torus, points in the tube", torus(1.0, 0.4, 48, 24), 0.25, inTube});
    return cases;
}

// The case's mesh and points moved by sizesAway x (2, -1, 0.5), the colour
// following the moved positions; the worst error of compute against the field.
double worstLinearError(const LinearCase& c, double sizesAway, Pmvc& pmvc, bool withGl,
                        std::string* out) {
    const Vec3d offset = sizesAway * Vec3d(2.0, -1.0, 0.5);
    Mesh0 mesh = moved(c.mesh, offset);
    for (const auto v : mesh.vertices()) {
        const MeshPoint q = mesh.point(v);
        mesh.data(v).backColor = Vec3d(0.5, 0.5, 0.5) + c.slope * (Vec3d(q[0], q[1], q[2]) - offset);
    }
    const Scene scene = sceneOf(mesh);
    PmvcInput input;
    if (withGl)
        input.build(scene.surfaces, scene.box);
    else
        input.build_rays(scene.surfaces, scene.box);
    std::vector<Vec3d> points;
    for (const Vec3d& p : c.points)
        points.push_back(p + offset);
    ConsoleCapture console;
    const std::vector<Vec3d> colours = pmvc.compute(input, points);
    if (out != nullptr)
        *out = console.out();
    return worstAgainstLinear(colours, points, offset, c.slope);
}

TEST(PmvcCpu, ALinearFieldComesBackWithin1e6NearTheOriginAndFarFromIt) {
    Pmvc pmvc;
    pmvc.evaluator = PmvcEvaluator::Cpu;
    for (const LinearCase& c : linearCases()) {
        for (const double sizesAway : {0.0, 1e4}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << sizesAway << " sizes away");
            std::string out;
            EXPECT_LE(worstLinearError(c, sizesAway, pmvc, false, &out), 1e-6);
            EXPECT_EQ(out, ".");
        }
    }
}

// The unit sphere's colours do not depend on what else the scene holds far
// away: with a small sphere D away (the box centre near D / 2) they are those
// of the sphere alone and within 1e-6 of the field, also 1e-6 below its
// facets (which then lie some 50 from the box centre when D is 100).
TEST(PmvcCpu, ASpheresColoursStayTheSameWithASmallSphereFarAway) {
    struct Case {
        const char* what;
        double distance;
        std::vector<Vec3d> points;
    };
    const std::vector<Vec3d> ball = ballPoints(40, 0.95);
    const Case cases[] = {
        {"D = 10", 10.0, ball},
        {"D = 100", 100.0, ball},
        {"D = 1e3", 1e3, ball},
        {"D = 1e4", 1e4, ball},
        {"1e-6 below the facets, D = 100", 100.0, belowSurface(sphere(3), 1e-6, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CpuRun alone(sphereAndFarSphere(0.0));
        CpuRun withFar(sphereAndFarSphere(c.distance));
        std::string out;
        const std::vector<Vec3d> colours = withFar.compute(c.points, &out);
        EXPECT_EQ(out, ".");
        EXPECT_LE(worstAgainstLinear(colours, c.points, Vec3d(), 0.5), 1e-6);
        EXPECT_LE(largestDifference(colours, alone.compute(c.points)), 1e-12);
    }
}

// The same scene anywhere gives the same colours: the sphere and a small one
// 100 away, moved 1e3 .. 1e6 from the origin.
TEST(PmvcCpu, TheSameSceneMovedFarFromTheOriginGivesTheSameColours) {
    std::vector<Vec3d> points = ballPoints(30, 0.95);
    const std::vector<Vec3d> below = belowSurface(sphere(3), 1e-5, 10);
    points.insert(points.end(), below.begin(), below.end());
    CpuRun here(sphereAndFarSphere(100.0));
    const std::vector<Vec3d> expected = here.compute(points);
    for (const double away : {1e3, 1e4, 1e5, 1e6}) {
        SCOPED_TRACE(away);
        const Vec3d offset = away * Vec3d(1.0, -0.5, 0.25);
        CpuRun there(sphereAndFarSphere(100.0, offset));
        std::vector<Vec3d> movedPoints;
        for (const Vec3d& p : points)
            movedPoints.push_back(p + offset);
        const std::vector<Vec3d> colours = there.compute(movedPoints);
        EXPECT_LE(largestDifference(colours, expected), 1e-9);
        EXPECT_LE(worstAgainstLinear(colours, movedPoints, offset, 0.5), 1e-6);
    }
}

TEST(PmvcCpu, EachSideShowsItsOwnClampedColourAndNothingSeenIsWhite) {
    // A lone triangle at x = 1 facing +x (front green, back blue, both out of
    // range before the clamp); the origin sees its back, (2, 0, 0) its front,
    // (0, 40, 0) is beyond the far plane in every direction.
    Mesh0 mesh;
    const auto a = mesh.add_vertex(MeshPoint(1, -1, -1));
    const auto b = mesh.add_vertex(MeshPoint(1, 1, -1));
    const auto c = mesh.add_vertex(MeshPoint(1, 0, 1));
    for (const auto v : {a, b, c}) {
        mesh.data(v).frontColor = Vec3d(-0.5, 1.5, 0.0);
        mesh.data(v).backColor = Vec3d(0.0, std::nan(""), 2.0);
    }
    mesh.add_face(a, b, c);
    CpuRun run(sceneOf(mesh));
    std::string out;
    // A point that is not a number (or too large for a float) sees nothing either.
    const double nan = std::nan("");
    const std::vector<Vec3d> colours =
        run.compute({{0, 0, 0}, {2, 0, 0}, {0, 40, 0}, {nan, 0, 0}, {1e300, 0, 0}}, &out);
    ASSERT_EQ(colours.size(), 5u);
    EXPECT_EQ(colours[0], Vec3d(0.0, 0.0, 1.0));
    EXPECT_EQ(colours[1], Vec3d(0.0, 1.0, 0.0));
    for (std::size_t i = 2; i < 5; ++i)
        EXPECT_EQ(colours[i], Vec3d(1.0, 1.0, 1.0));
    EXPECT_EQ(out, ".Pmvc::compute(): 3 of 5 points see no surface; they are white\n");
}

TEST(PmvcCpuScene, TrianglesWithANonFiniteCornerAreLeftOut) {
    Mesh0 mesh;
    const auto a = mesh.add_vertex(MeshPoint(1, -1, -1));
    const auto b = mesh.add_vertex(MeshPoint(1, 1, -1));
    const auto c = mesh.add_vertex(MeshPoint(1, 0, 1));
    const auto bad = mesh.add_vertex(MeshPoint(std::nanf(""), 0, 0));
    mesh.add_face(a, b, c);
    mesh.add_face(a, bad, b);
    Scene scene;
    scene.surfaces.emplace_back();
    scene.surfaces[0].mesh = mesh;
    for (const auto v : {a, b, c}) {
        const MeshPoint q = mesh.point(v);
        scene.box.grow(Vec3d(q[0], q[1], q[2]));
    }
    const PmvcCpuScene cpuScene(scene.surfaces, scene.box.center());
    EXPECT_TRUE(cpuScene.ready()) << cpuScene.error();
    EXPECT_EQ(cpuScene.triangles(), 1u);
}

TEST(PmvcCpu, DotsFollowTheCardsBatchesAndAnUnbuiltSceneIsRefused) {
    CpuRun run(sceneOf(sphere(1)));
    const std::size_t capacity =
        static_cast<std::size_t>(PmvcBatchGeometry::of(Pmvc::MaxTargetSide, 32).capacity());
    std::vector<Vec3d> points(capacity, Vec3d(0.1, 0.2, 0.3));
    points.push_back(Vec3d(-0.4, 0.25, 0.1));
    std::string out;
    const std::vector<Vec3d> colours = run.compute(points, &out);
    EXPECT_EQ(out, "..");
    ASSERT_EQ(colours.size(), points.size());
    EXPECT_EQ(colours.back(), run.compute({points.back()})[0]);
    EXPECT_EQ(colours.front(), colours[capacity - 1]);
    EXPECT_TRUE(run.compute({}, &out).empty());
    EXPECT_EQ(out, ".");

    Pmvc pmvc;
    pmvc.evaluator = PmvcEvaluator::Cpu;
    ConsoleCapture console;
    EXPECT_EQ(pmvc.compute(PmvcInput(), {{0, 0, 0}}), std::vector<Vec3d>{Vec3d(1.0, 1.0, 1.0)});
    EXPECT_EQ(console.out(), "Pmvc::compute(): the scene was not built; 1 points coloured white\n");
}

TEST(PmvcCpu, FacesOfAnySideGiveTheLinearFieldBack) {
    // Faces narrower than a packet of rays (2 x 2) as well as wider ones.
    const Scene scene = sceneOf(sphere(2));
    PmvcInput input;
    input.build_rays(scene.surfaces, scene.box);
    const std::vector<Vec3d> points = ballPoints(10, 0.8);
    for (const int n : {2, 8, 64}) {
        SCOPED_TRACE(n);
        PmvcCpu cpu(n);
        std::vector<Vec3d> colours(points.size());
        cpu.evaluate(*input.cpuScene, input.zFar, points.data(), points.size(), colours.data());
        EXPECT_LE(worstAgainstLinear(colours, points, Vec3d(), 0.5), 1e-6);
    }
}

TEST(PmvcCpu, ThreadsDoNotChangeTheColours) {
    const Scene scene = sceneOf(bumpy(sphere(3), 0.2));
    PmvcInput input;
    input.build_rays(scene.surfaces, scene.box);
    const std::vector<Vec3d> points = ballPoints(50, 0.6);
    PmvcCpu cpu(32);
    std::vector<Vec3d> one(points.size());
    std::vector<Vec3d> many(points.size());
    cpu.evaluate(*input.cpuScene, input.zFar, points.data(), points.size(), one.data(), 1);
    cpu.evaluate(*input.cpuScene, input.zFar, points.data(), points.size(), many.data(), 7);
    EXPECT_EQ(one, many);
}

// ---- against the graphics card ----

// One Pmvc on the card for the suite (its targets take a while to allocate)
// and one on the CPU.
class PmvcCardAndCpu : public Tamb::testing::GLContextTest {
  protected:
    static void SetUpTestSuite() {
        Tamb::testing::GLTestContext* context = Tamb::testing::GLTestContext::instance();
        if (context == nullptr)
            return;
        context->makeCurrent();
        card = new Pmvc;
        ConsoleCapture console;
        card->gl_init();
        card->evaluator = PmvcEvaluator::Card;
        cpu = new Pmvc;
        cpu->evaluator = PmvcEvaluator::Cpu;
    }
    static void TearDownTestSuite() {
        if (card != nullptr && Tamb::testing::GLTestContext::instance() != nullptr) {
            Tamb::testing::GLTestContext::instance()->makeCurrent();
            card->gl_deinit();
        }
        delete card;
        delete cpu;
        card = cpu = nullptr;
    }
    void SetUp() override {
        GLContextTest::SetUp();
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->usable());
    }
    static Pmvc* card;
    static Pmvc* cpu;
};

Pmvc* PmvcCardAndCpu::card = nullptr;
Pmvc* PmvcCardAndCpu::cpu = nullptr;

TEST_F(PmvcCardAndCpu, BothGiveTheSameColoursOnTheSameScenes) {
    struct Case {
        const char* what;
        std::vector<Mesh0> meshes;
        std::vector<Vec3d> points;
    };
    // Two constant colours: the outer sphere's inner side and a sphere of
    // radius 0.4 inside it (both its sides alike: where its near and far
    // halves meet on its outline, the card's depths cannot tell which is
    // nearer and show either side); points between the two. The card snaps
    // corners to a sub-pixel grid, so a texel centre on the inner sphere's
    // outline may see the other surface than its ray does; one such texel
    // moves the colour by up to 3e-4 x the step between the two colours,
    // kept at 0.2 here.
    Mesh0 inner = bumpy(sphere(2, false, Vec3d(0.4, 0.5, 0.5)), 0.0, 0.4);
    for (const auto v : inner.vertices())
        inner.data(v).frontColor = inner.data(v).backColor;
    std::vector<Vec3d> between;
    for (const Vec3d& p : ballPoints(120, 0.9))
        if (Tamb::length(p) > 0.45)
            between.push_back(p);
    std::vector<Vec3d> inTube;
    for (const Vec3d& p : ballPoints(40, 0.3))
        inTube.push_back(p + Vec3d(0.0, -1.0, 0.05));
    const Case cases[] = {
        {"linear sphere", {sphere(3)}, ballPoints(60, 0.9)},
        {"nested constant spheres", {sphere(3, false, Vec3d(0.2, 0.4, 0.6)), inner}, between},
        {"torus", {torus(1.0, 0.4, 48, 24)}, inTube},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Scene scene = sceneOf(c.meshes);
        PmvcInput input;
        input.build(scene.surfaces, scene.box);
        ConsoleCapture console;
        const std::vector<Vec3d> onCard = card->compute(input, c.points);
        const std::vector<Vec3d> onCpu = cpu->compute(input, c.points);
        EXPECT_EQ(console.out(), "..");
        ASSERT_EQ(onCpu.size(), c.points.size());
        EXPECT_LE(largestDifference(onCard, onCpu), 1e-4);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PmvcCardAndCpu, TheCardGivesALinearFieldBackWithin1e4NearTheOriginAndFarFromIt) {
    for (const LinearCase& c : linearCases()) {
        for (const double sizesAway : {0.0, 1e4}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << sizesAway << " sizes away");
            EXPECT_LE(worstLinearError(c, sizesAway, *card, true, nullptr), 1e-4);
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The card's near plane is taken of the part a point lies in, not of the
// whole scene: with a small sphere 1e4 away (a diagonal of 1e4, whose near
// plane of 0.3 would lose the unit sphere's surface near a point), the points
// inside the unit sphere still get the field. Measured: 5.9e-5 for the
// sphere alone, 1.4e-4 with the far sphere (the card's float positions and
// eye, less a box centre 5e3 away, are 2.4e-4 apart there). Points of two
// parts, interleaved in one batch, each keep the near plane of their own
// part, on the view's context and on the workers.
TEST_F(PmvcCardAndCpu, TheCardsNearPlaneFollowsThePartAPointLiesIn) {
    struct Case {
        const char* what;
        double distance;
        std::vector<Vec3d> points;
        std::vector<Vec3d> fields; // the centre each point's field is linear about
    };
    const std::vector<Vec3d> ball = ballPoints(40, 0.95);
    const std::vector<Vec3d> atOrigin(ball.size(), Vec3d());
    std::vector<Vec3d> both;
    std::vector<Vec3d> bothFields;
    const Vec3d smallCentre(10.0, 0.0, 0.0);
    const std::vector<Vec3d> small = ballPoints(20, 0.07);
    for (std::size_t i = 0; i < small.size(); ++i) {
        both.insert(both.end(), {ball[2 * i], small[i] + smallCentre});
        bothFields.insert(bothFields.end(), {Vec3d(), smallCentre});
    }
    const Case cases[] = {
        {"the sphere alone", 0.0, ball, atOrigin},
        {"a small sphere 1e4 away", 1e4, ball, atOrigin},
        {"a small sphere 10 away, points in both", 10.0, both, bothFields},
    };
    Tamb::testing::GlxPmvcWorkers factory;
    for (const bool workers : {false, true}) {
        card->set_worker_factory(workers ? &factory : nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (workers ? ", on the workers" : ""));
            PmvcInput input;
            const Scene scene = sphereAndFarSphere(c.distance);
            input.build(scene.surfaces, scene.box);
            ConsoleCapture console;
            const std::vector<Vec3d> colours = card->compute(input, c.points);
            EXPECT_EQ(console.out(), ".");
            ASSERT_EQ(colours.size(), c.points.size());
            for (std::size_t i = 0; i < c.points.size(); ++i)
                EXPECT_LE(worstAgainstLinear({colours[i]}, {c.points[i]}, c.fields[i], 0.5), 3e-4)
                    << i;
        }
    }
    card->set_worker_factory(nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PmvcCardAndCpu, GlInitChoosesTheCpuOnASoftwareRasteriserUnlessForced) {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    const char* before = std::getenv(PmvcEvaluatorVariable);
    const std::string kept = before != nullptr ? before : "";
    struct Case {
        const char* setting;
        PmvcEvaluator evaluator;
    };
    const PmvcEvaluator unforced =
        is_software_renderer(renderer) ? PmvcEvaluator::Cpu : PmvcEvaluator::Card;
    for (const Case& c : {Case{nullptr, unforced}, Case{"gpu", PmvcEvaluator::Card},
                          Case{"cpu", PmvcEvaluator::Cpu}}) {
        SCOPED_TRACE(c.setting != nullptr ? c.setting : "unset");
        if (c.setting != nullptr)
            setenv(PmvcEvaluatorVariable, c.setting, 1);
        else
            unsetenv(PmvcEvaluatorVariable);
        Pmvc pmvc;
        ConsoleCapture console;
        pmvc.gl_init();
        EXPECT_EQ(pmvc.evaluator, c.evaluator);
        const std::string out = console.out();
        EXPECT_NE(out.find("\n" + choose_pmvc_evaluator(renderer, c.setting).line + "\n"),
                  std::string::npos)
            << out;
        pmvc.gl_deinit();
    }
    if (before != nullptr)
        setenv(PmvcEvaluatorVariable, kept.c_str(), 1);
    else
        unsetenv(PmvcEvaluatorVariable);
}

} // namespace
