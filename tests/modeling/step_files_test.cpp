// The six step files: byte layouts pinned by hand-made fixtures, round trips,
// the fit checks against the model, and damaged files (every truncation,
// trailing bytes, bad counts, flags and values, non-finite numbers, streams
// that cannot be read), all refused with the model unchanged.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ios>
#include <limits>
#include <numbers>
#include <sstream>
#include <streambuf>
#include <string>

#include <unistd.h>

#include "step_file_fixtures.h"

namespace {

using namespace step_fixtures;

// Writes two lowercase digits per byte, high half first, so byte 63 prints as "3f" and fixtures
// read as plain strings.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Produces little-endian bytes whatever the host order. The bit_cast keeps negative values in
// two's complement, so -1 gives four 0xff bytes.
std::string le32(std::int32_t v) {
    const auto u = std::bit_cast<std::uint32_t>(v);
    return {char(u & 0xff), char(u >> 8 & 0xff), char(u >> 16 & 0xff), char(u >> 24 & 0xff)};
}

// The table is built once. An unknown name throws, so a mistyped fixture fails instead of testing
// nothing.
const Format& format(const char* name) {
    static const std::vector<Format> all = formats();
    for (const Format& f : all)
        if (std::string(f.name) == name)
            return f;
    throw std::logic_error(name);
}

// A mesh of n vertices and no faces.
Mesh0 points_mesh(int n) {
    // Vertex i sits at (i + 1, 2(i + 1), 3(i + 1)), so vertex 0 is (1, 2, 3) and no coordinate is
    // zero.
    Mesh0 mesh;
    for (int i = 0; i < n; ++i)
        mesh.add_vertex(MeshPoint(i + 1.0, 2.0 * (i + 1), 3.0 * (i + 1)));
    return mesh;
}

// ---- byte layouts ------------------------------------------------------------

TEST(StepFileLayout, Step1ExampleOfOneOpenProfile) {
    Modeler m;
    Layer& layer = m.layers.emplace_back();
    layer.verticalProfile.points = {{0.5, 0.0}, {1.0, 1.0}, {0.5, 2.0}, {0.0, 3.0}};
    const std::string bytes = bytes_of(format("step1"), m);
    // The 153 bytes are the layer count and the point count (8), four points of 16 bytes (64), 17
    // bytes of flag, type, two curve counts and name length, and four corners of two doubles (64).
    ASSERT_EQ(bytes.size(), 153u);
    // The first 24 bytes are layer count 1, point count 4, and the first point (0.5, 0.0) as two
    // doubles.
    EXPECT_EQ(hex(bytes.substr(0, 24)), "01000000" "04000000" "000000000000e03f" "0000000000000000");
    // closed, type, a, b, the name's byte count, then the corners.
    EXPECT_EQ(hex(bytes.substr(72, 17)), "00" "00000000" "00000000" "00000000" "00000000");
    // With an empty name the corners start right after the length, at byte 89, and are all zero.
    EXPECT_EQ(bytes.substr(89), std::string(64, '\0'));

    // A two-byte name and three curve A points add 2 + 48 bytes.
    m.bgVrt.fileName = "ab";
    m.bgVrt.corners[0] = {-1.5, 0.0};
    layer.grain.curveA.points = {{1.0, 0.0}, {1.0, 0.0}, {1.0, 0.0}};
    const std::string named = bytes_of(format("step1"), m);
    ASSERT_EQ(named.size(), 153u + 2u + 48u);
    // Both curve counts come before any curve point: A's count 3 sits at byte 77, B's count 0 at
    // byte 81, and A's first x starts only at byte 85.
    EXPECT_EQ(hex(named.substr(77, 8)), "03000000" "00000000");
    EXPECT_EQ(hex(named.substr(85, 8)), "000000000000f03f");
    // After A's 48 bytes, byte 133 starts the name length 2, then the bytes of "ab", then the
    // first corner's x of -1.5.
    EXPECT_EQ(hex(named.substr(133, 14)), "02000000" "6162" "000000000000f8bf");
}

// Step2 holds the layer count, the angle count and the angles. Each layer then adds its curve
// count, each curve's points, the grain flag and the grain curve, and the image name and corners
// come last.
TEST(StepFileLayout, Step2Step3Step4Fixtures) {
    Modeler m;
    m.foldAngles = {std::numbers::pi, std::numbers::pi};
    Layer& layer = m.layers.emplace_back();
    layer.horizontalCurves = {curve(3, 1.0, 0.0, true)};
    layer.horizontalCurves[0].points = {{1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}};
    layer.hasGrain = true;
    const std::string two = bytes_of(format("step2"), m);
    // One layer with one three-point curve and two angles gives 4 + 4 + 16 + 4 + 4 + 48 + 1 + 4 +
    // 4 + 64 = 153 bytes.
    ASSERT_EQ(two.size(), 4u + 4 + 16 + 4 + 4 + 48 + 1 + 4 + 4 + 64);
    // These 32 bytes are layer count 1, angle count 2, two angles of π, curve count 1 and point
    // count 3.
    EXPECT_EQ(hex(two.substr(0, 32)), "01000000" "02000000" "182d4454fb210940" "182d4454fb210940"
                                      "01000000" "03000000");
    EXPECT_EQ(hex(two.substr(32, 16)), "000000000000f03f" "0000000000000000");
    // Grain flag, an empty grain curve, an empty name.
    EXPECT_EQ(hex(two.substr(80, 9)), "01" "00000000" "00000000");

    // grid(2) has four vertices and only vertices 1 and 3 get values, so vertices 0 and 2 write
    // the same eight bytes as the three grain vertices added without a value.
    layer.levelSet = grid(2);
    layer.levelSet.data(Mesh4::VertexHandle(1)).value = -2.0;
    layer.levelSet.data(Mesh4::VertexHandle(3)).value = 1.0;
    for (int i = 0; i < 3; ++i)
        layer.grain.levelSet.add_vertex(MeshPoint(0.0, 0.0, 0.0));
    // Step3 writes the layer count, the vertex count and one double per vertex. Because the layer
    // has a grain, it then writes the grain flag, the grain vertex count and the grain values. No
    // points or faces are written.
    const std::string three = bytes_of(format("step3"), m);
    EXPECT_EQ(hex(three), "01000000" "04000000" "0000000000005940" "00000000000000c0" "0000000000005940"
                          "000000000000f03f" "01" "03000000" "0000000000005940" "0000000000005940"
                          "0000000000005940");

    // One face marked as grain, and a one-vertex template at (1, 2, 3) with spacing 0.5.
    layer.surface = points_mesh(3);
    layer.surface.add_face(Mesh0::VertexHandle(0), Mesh0::VertexHandle(1), Mesh0::VertexHandle(2));
    layer.surface.data(Mesh0::FaceHandle(0)).grainMark = true;
    layer.grain.surface = points_mesh(1);
    layer.grain.spacing = 0.5;
    // Step4 writes the layer count, the grain flag, the spacing, the face count and one byte per
    // face mark. It then writes the template vertex count and each template point as three
    // doubles.
    const std::string four = bytes_of(format("step4"), m);
    EXPECT_EQ(hex(four), "01000000" "01" "000000000000e03f" "01000000" "01" "01000000"
                         "000000000000f03f" "0000000000000040" "0000000000000840");
}

TEST(StepFileLayout, Step5AndStep6Blocks) {
    Modeler m;
    // Step6 has no layer count, so an empty model writes nothing, while step5 still writes a zero
    // count.
    EXPECT_EQ(bytes_of(format("step6"), m), "") << "no layers, no bytes";
    EXPECT_EQ(hex(bytes_of(format("step5"), m)), "00000000");

    Layer& layer = m.layers.emplace_back();
    layer.surface = points_mesh(100);
    // Each vertex takes 50 bytes: two colours of three doubles plus two flag bytes. Adding the
    // two-sided and hole bytes and the vertex count, a 100-vertex block is 1 + 1 + 4 + 5000 = 5006
    // bytes, plus the layer count and one final byte.
    EXPECT_EQ(bytes_of(format("step5"), m).size(), 4u + 5006u + 1u);
    // Without blur a block is just its zero flag; the second zero is the byte after the block.
    EXPECT_EQ(hex(bytes_of(format("step6"), m)), "0000") << "a block without blur is one byte";

    layer.surface = points_mesh(1);
    auto& d = layer.surface.data(Mesh0::VertexHandle(0));
    d.frontColor = {1.0, 0.0, 0.5};
    d.backColor = {0.0, 2.0, 0.0};
    d.backFixed = true;
    d.blur = 0.25;
    layer.surface.isHole = true;
    layer.surface.hasBlur = true;
    // The bytes are layer count 1, two-sided 0, hole 1 and vertex count 1. Then come front colour
    // (1, 0, 0.5), back colour (0, 2, 0), front flag 0, back flag 1 and the closing zero.
    EXPECT_EQ(hex(bytes_of(format("step5"), m)),
              "01000000" "00" "01" "01000000" "000000000000f03f" "0000000000000000" "000000000000e03f"
              "0000000000000000" "0000000000000040" "0000000000000000" "00" "01" "00");
    // The bytes are blur flag 1, count 1, blur 0.25, a zero flag byte and the closing zero;
    // backFixed does not show here.
    EXPECT_EQ(hex(bytes_of(format("step6"), m)), "01" "01000000" "000000000000d03f" "00" "00");
    layer.surface = points_mesh(3);
    layer.surface.hasBlur = true;
    // With blur each vertex takes nine bytes, a double and a flag, so three vertices give 5 + 27 +
    // 1 = 33.
    EXPECT_EQ(bytes_of(format("step6"), m).size(), 5u + 9u * 3u + 1u);
}

// ---- round trips -------------------------------------------------------------

TEST(StepFileRoundTrip, EveryFormatRestoresWhatItCarries) {
    // Each target starts from other_model(), whose bytes differ, so a load that changed nothing
    // would fail the last comparison.
    const Modeler source = model();
    for (const Format& f : formats()) {
        SCOPED_TRACE(f.name);
        const std::string bytes = bytes_of(f, source);
        Modeler target = other_model();
        ASSERT_NE(bytes_of(f, target), bytes);
        ASSERT_TRUE(load_bytes(f, target, bytes));
        EXPECT_EQ(bytes_of(f, target), bytes);
    }
}

TEST(StepFileRoundTrip, SketchStepsKeepBitsNamesAndClosedFlags) {
    Modeler source = model();
    const double denormal = std::numeric_limits<double>::denorm_min();
    // Negative zero and the smallest denormal show that doubles come back bit for bit.
    source.layers[0].verticalProfile.points[1] = {-0.0, denormal};
    source.layers[1].horizontalCurves[0].points[0] = {denormal, -0.0};

    RecordingLoader images;
    Modeler target;
    // Five layers and a spacing the file lacks: step1 sets the layer count to the file's two, and
    // layer 1 keeps its spacing.
    target.layers.resize(5);
    target.layers[1].grain.spacing = 0.5;
    std::istringstream one(bytes_of(format("step1"), source));
    ASSERT_TRUE(load_CsVrt(target, one, images.loader()));
    ASSERT_EQ(target.layers.size(), 2u);
    const Vec2d p = target.layers[0].verticalProfile.points[1];
    EXPECT_TRUE(std::signbit(p[0]));
    EXPECT_EQ(p[1], denormal);
    EXPECT_TRUE(target.layers[1].verticalProfile.closed);
    EXPECT_FALSE(target.layers[0].verticalProfile.closed);
    EXPECT_EQ(target.layers[1].type, CLOSED_SECTION);
    EXPECT_EQ(target.layers[1].grain.spacing, 0.5) << "fields the file does not carry stay";
    EXPECT_EQ(target.layers[0].grain.curveB.points, source.layers[0].grain.curveB.points);
    EXPECT_EQ(target.bgVrt.fileName, "side.png");
    EXPECT_EQ(target.bgVrt.corners, source.bgVrt.corners);
    // The loader ran once during the load, with the file's name.
    EXPECT_EQ(images.names, std::vector<std::string>{"side.png"});

    // The Step 2 reader closes every curve it reads.
    target = other_model();
    for (Layer& layer : target.layers) {
        layer.grain.horizontalCurve.closed = false;
        for (auto& c : layer.horizontalCurves)
            c.closed = false;
    }
    std::istringstream two(bytes_of(format("step2"), source));
    ASSERT_TRUE(load_CsHrz(target, two, images.loader()));
    // The expected model is other_model() with only the fields step2 carries taken from source.
    // All six formats and the closed flags must match.
    EXPECT_EQ(snapshot(target), snapshot([&] {
                  Modeler expected = other_model();
                  expected.foldAngles = source.foldAngles;
                  expected.bgHrz = source.bgHrz;
                  for (std::size_t i = 0; i < 2; ++i) {
                      expected.layers[i].horizontalCurves = source.layers[i].horizontalCurves;
                      expected.layers[i].grain.horizontalCurve = source.layers[i].grain.horizontalCurve;
                  }
                  return expected;
              }()));
    // The denormal comes back unchanged through step2 as well.
    EXPECT_EQ(target.layers[1].horizontalCurves[0].points[0][0], denormal);
}

// The loader overwrites the corners and clears the name. The corners still end up as the file's,
// so they are set after the loader runs, while the cleared name stays.
TEST(StepFileRoundTrip, ImageCornersFromTheFileWinOverTheLoadedOnes) {
    Modeler source = model();
    Modeler target;
    int calls = 0;
    const BackgroundImageLoader loader = [&](BackgroundImage& image) {
        ++calls;
        EXPECT_EQ(image.fileName, "side.png");
        image.corners = {Vec2d{9.0, 9.0}, Vec2d{9.0, 9.0}, Vec2d{9.0, 9.0}, Vec2d{9.0, 9.0}};
        image.fileName.clear(); // as a failed load leaves it
    };
    std::istringstream in(bytes_of(format("step1"), source));
    ASSERT_TRUE(load_CsVrt(target, in, loader));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(target.bgVrt.corners, source.bgVrt.corners);
    EXPECT_EQ(target.bgVrt.fileName, "") << "a failed image load still loads the file";

    // No name, no load.
    source.bgVrt.fileName.clear();
    std::istringstream unnamed(bytes_of(format("step1"), source));
    ASSERT_TRUE(load_CsVrt(target, unnamed, loader));
    EXPECT_EQ(calls, 1);
}

TEST(StepFileRoundTrip, Step3RebuildsSurfacesAndKeepsNaNValues) {
    Modeler source = model();
    // NaN values are kept rather than refused, and the rebuilt surfaces must match surfaces built
    // from the source's level sets.
    source.layers[1].levelSet.data(Mesh4::VertexHandle(8)).value = std::nan("");
    source.layers[1].levelSet.data(Mesh4::VertexHandle(4)).value = std::nan("");
    Modeler target = other_model();
    ASSERT_TRUE(load_bytes(format("step3"), target, bytes_of(format("step3"), source)));
    EXPECT_TRUE(std::isnan(target.layers[1].levelSet.data(Mesh4::VertexHandle(8)).value));
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Mesh0 expected = Mesh0::from_level_set(source.layers[i].levelSet);
        const Mesh0& got = target.layers[i].surface;
        EXPECT_EQ(got.n_vertices(), expected.n_vertices());
        EXPECT_EQ(got.n_faces(), expected.n_faces());
        // Vertex 0 of a rebuilt surface has a white front colour, not the colour either model had.
        EXPECT_EQ(got.data(Mesh0::VertexHandle(0)).frontColor, (Vec3d{1.0, 1.0, 1.0}))
            << "a rebuilt surface has the default colours";
    }
    // The grain surface is rebuilt from the grain level set as well.
    const Mesh0 grain = Mesh0::from_level_set(source.layers[0].grain.levelSet);
    EXPECT_EQ(target.layers[0].grain.surface.n_faces(), grain.n_faces());
}

// ---- files that do not fit the model -----------------------------------------

TEST(StepFileFit, MismatchedModelsAreRefusedUnchanged) {
    // Each case changes one thing the target must share with the file. The load must fail and
    // leave the target's snapshot as it was.
    struct Case {
        const char* name;
        const char* format;
        std::function<void(Modeler&)> changeTarget;
    };
    // Step1 has no case, since its reader sets the layer count itself. Step6 has no layer count,
    // so a file for more layers than the target leaves extra blocks over.
    const Case cases[] = {
        {"step2 layer count", "step2", [](Modeler& m) { m.layers.pop_back(); }},
        {"step2 grain flag", "step2", [](Modeler& m) { m.layers[1].hasGrain = true; }},
        {"step3 layer count", "step3", [](Modeler& m) { m.layers.emplace_back(); }},
        {"step3 vertex count", "step3", [](Modeler& m) { m.layers[1].levelSet = grid(4); }},
        {"step3 grain vertex count", "step3", [](Modeler& m) { m.layers[0].grain.levelSet = grid(3); }},
        {"step3 grain flag", "step3", [](Modeler& m) { m.layers[0].hasGrain = false; }},
        {"step4 layer count", "step4", [](Modeler& m) { m.layers.pop_back(); }},
        {"step4 grain flag", "step4", [](Modeler& m) { m.layers[1].hasGrain = true; }},
        {"step4 face count", "step4", [](Modeler& m) { m.layers[0].surface = points_mesh(3); }},
        {"step4 template count", "step4", [](Modeler& m) { m.layers[0].grain.surface = points_mesh(2); }},
        {"step5 layer count", "step5", [](Modeler& m) { m.layers.emplace_back(); }},
        {"step5 first block's vertex count", "step5", [](Modeler& m) { m.layers[0].surface = points_mesh(3); }},
        {"step5 grain block's vertex count", "step5",
         [](Modeler& m) { m.layers[0].grain.surface = points_mesh(3); }},
        {"step5 grain flag", "step5", [](Modeler& m) { m.layers[0].hasGrain = false; }},
        {"step6 vertex count", "step6", [](Modeler& m) { m.layers[1].surface = points_mesh(3); }},
        {"step6 grain flag", "step6", [](Modeler& m) { m.layers[1].hasGrain = true; }},
        {"step6 written for more layers", "step6", [](Modeler& m) { m.layers.pop_back(); }},
    };
    const Modeler source = model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Modeler target = other_model();
        c.changeTarget(target);
        const std::string before = snapshot(target);
        EXPECT_FALSE(load_bytes(format(c.format), target, bytes_of(format(c.format), source)));
        EXPECT_EQ(snapshot(target), before);
    }
}

// A plain file carries no angles. A target in fold mode 1 refuses it, and the same target in mode
// 0 takes it and ends with no angles.
TEST(StepFileFit, FoldedModelRefusesAPlainStep2File) {
    Modeler plain = model();
    plain.foldAngles.clear();
    Modeler target = other_model();
    const std::string bytes = bytes_of(format("step2"), plain);
    const std::string before = snapshot(target);
    EXPECT_FALSE(load_bytes(format("step2"), target, bytes));
    EXPECT_EQ(snapshot(target), before);
    target.foldMode = 0;
    EXPECT_TRUE(load_bytes(format("step2"), target, bytes));
    EXPECT_TRUE(target.foldAngles.empty());
}

TEST(StepFileFit, ModelWithoutLayers) {
    Modeler empty;
    // With zero layers every format writes and reads back its empty form.
    for (const Format& f : formats()) {
        SCOPED_TRACE(f.name);
        Modeler target;
        EXPECT_TRUE(load_bytes(f, target, bytes_of(f, empty)));
    }
    Modeler target;
    // With no layers, any byte of a step6 file is left over.
    EXPECT_FALSE(load_bytes(format("step6"), target, std::string(1, '\0'))) << "left-over bytes";
    for (const char* f : {"step1", "step2", "step3", "step4", "step5"}) {
        SCOPED_TRACE(f);
        const std::string zero = bytes_of(format(f), empty);
        // Any bytes after a zero-layer body make the load fail.
        EXPECT_FALSE(load_bytes(format(f), target, zero + "trailing")) << "the body is the whole file";
    }
}

// ---- what the program never writes -------------------------------------------

TEST(StepFileValues, ValuesTheProgramNeverWrites) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Each case alters the source before saving. An accepted file must save back to the same
    // bytes, and a refused one must leave the target's snapshot unchanged.
    struct Case {
        const char* name;
        const char* format;
        std::function<void(Modeler&)> changeSource;
        bool accepted;
    };
    // Closed profiles are taken with types 1 and 2, open ones with type 1, and the other pairings
    // are refused. Profiles, curve A and horizontal curves need at least three points, and B needs
    // A. Angles must be positive and add up to 2π within less than 1e-5. Spacing must be positive
    // and finite.
    const Case cases[] = {
        {"closed profile of type 1", "step1", [](Modeler& m) { m.layers[1].type = FOLDED_REVOLUTION; }, true},
        {"closed profile of type 0", "step1", [](Modeler& m) { m.layers[1].type = REVOLUTION; }, false},
        {"open profile of type 2", "step1", [](Modeler& m) { m.layers[0].type = CLOSED_SECTION; }, false},
        {"type 3", "step1", [](Modeler& m) { m.layers[1].type = 3; }, false},
        {"type -1", "step1", [](Modeler& m) { m.layers[0].type = -1; }, false},
        {"profile of 2 points", "step1", [](Modeler& m) { m.layers[0].verticalProfile.points.resize(2); }, false},
        {"empty profile", "step1", [](Modeler& m) { m.layers[0].verticalProfile.points.clear(); }, false},
        {"curve A of 2 points", "step1", [](Modeler& m) { m.layers[0].grain.curveA.points.resize(2); }, false},
        {"curve B of 1 point", "step1", [](Modeler& m) { m.layers[0].grain.curveB.points.resize(1); }, false},
        {"curve B without A", "step1", [](Modeler& m) { m.layers[0].grain.curveA.points.clear(); }, false},
        {"curve A alone", "step1", [](Modeler& m) { m.layers[0].grain.curveB.points.clear(); }, true},
        {"horizontal curve of 2 points", "step2",
         [](Modeler& m) { m.layers[1].horizontalCurves[2].points.resize(2); }, false},
        {"layer without horizontal curves", "step2", [](Modeler& m) { m.layers[1].horizontalCurves.clear(); },
         true},
        {"grain curve of 2 points", "step2", [](Modeler& m) { m.layers[0].grain.horizontalCurve.points.resize(2); },
         false},
        {"undrawn grain curve", "step2", [](Modeler& m) { m.layers[0].grain.horizontalCurve.points.clear(); },
         true},
        {"one sector", "step2", [](Modeler& m) { m.foldAngles = {2.0 * std::numbers::pi}; }, true},
        {"angles not adding up", "step2", [](Modeler& m) { m.foldAngles[0] += 1e-5; }, false},
        {"negative angle", "step2", [](Modeler& m) { m.foldAngles = {-1.0, 2.0 * std::numbers::pi + 1.0}; }, false},
        {"zero angle", "step2", [](Modeler& m) { m.foldAngles = {0.0, 2.0 * std::numbers::pi}; }, false},
        {"NaN angle", "step2", [nan](Modeler& m) { m.foldAngles[1] = nan; }, false},
        {"zero spacing", "step4", [](Modeler& m) { m.layers[0].grain.spacing = 0.0; }, false},
        {"negative spacing", "step4", [](Modeler& m) { m.layers[0].grain.spacing = -0.1; }, false},
        {"NaN spacing", "step4", [nan](Modeler& m) { m.layers[0].grain.spacing = nan; }, false},
        {"infinite spacing", "step4",
         [](Modeler& m) { m.layers[0].grain.spacing = std::numeric_limits<double>::infinity(); }, false},
        // Numbers that later steps compute with must be finite.
        {"NaN profile point", "step1", [nan](Modeler& m) { m.layers[1].verticalProfile.points[2][1] = nan; },
         false},
        {"infinite curve A point", "step1", [inf](Modeler& m) { m.layers[0].grain.curveA.points[0][0] = inf; },
         false},
        {"-infinite curve B point", "step1", [inf](Modeler& m) { m.layers[0].grain.curveB.points[3][1] = -inf; },
         false},
        {"NaN side corner", "step1", [nan](Modeler& m) { m.bgVrt.corners[3][0] = nan; }, false},
        {"infinite horizontal curve point", "step2",
         [inf](Modeler& m) { m.layers[1].horizontalCurves[1].points[2][0] = inf; }, false},
        {"NaN grain curve point", "step2", [nan](Modeler& m) { m.layers[0].grain.horizontalCurve.points[4][1] = nan; },
         false},
        {"infinite top corner", "step2", [inf](Modeler& m) { m.bgHrz.corners[0][1] = -inf; }, false},
        {"NaN template point", "step4",
         [nan](Modeler& m) { m.layers[0].grain.surface.set_point(Mesh0::VertexHandle(1), MeshPoint(0.0, nan, 0.0)); },
         false},
        {"infinite front colour", "step5",
         [inf](Modeler& m) { m.layers[1].surface.data(Mesh0::VertexHandle(2)).frontColor[2] = inf; }, false},
        {"NaN back colour of a grain", "step5",
         [nan](Modeler& m) { m.layers[0].grain.surface.data(Mesh0::VertexHandle(0)).backColor[0] = nan; }, false},
        {"NaN blur", "step6", [nan](Modeler& m) { m.layers[1].surface.data(Mesh0::VertexHandle(3)).blur = nan; },
         false},
        {"infinite blur of a grain", "step6",
         [inf](Modeler& m) { m.layers[0].grain.surface.data(Mesh0::VertexHandle(0)).blur = inf; }, false},
        // Level-set values: NaN counts as outside, an infinity would give NaN points.
        {"NaN level-set value", "step3", [nan](Modeler& m) { m.layers[1].levelSet.data(Mesh4::VertexHandle(5)).value = nan; },
         true},
        {"infinite level-set value", "step3",
         [inf](Modeler& m) { m.layers[1].levelSet.data(Mesh4::VertexHandle(5)).value = inf; }, false},
        {"-infinite grain level-set value", "step3",
         [inf](Modeler& m) { m.layers[0].grain.levelSet.data(Mesh4::VertexHandle(2)).value = -inf; }, false},
        {"largest finite values", "step5",
         [](Modeler& m) { m.layers[1].surface.data(Mesh0::VertexHandle(0)).backColor = {1e308, -1e308, 0.0}; },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Modeler source = model();
        c.changeSource(source);
        Modeler target = other_model();
        const std::string before = snapshot(target);
        const std::string bytes = bytes_of(format(c.format), source);
        EXPECT_EQ(load_bytes(format(c.format), target, bytes), c.accepted);
        if (c.accepted)
            EXPECT_EQ(bytes_of(format(c.format), target), bytes);
        else
            EXPECT_EQ(snapshot(target), before);
    }
}

// ---- damaged files -----------------------------------------------------------

TEST(StepFileDamage, EveryTruncationIsRefusedUnchanged) {
    // One target serves every length, so a partial change left by any refused prefix would show in
    // a later snapshot.
    const Modeler source = model();
    for (const Format& f : formats()) {
        SCOPED_TRACE(f.name);
        const std::string bytes = bytes_of(f, source);
        Modeler target = other_model();
        const std::string before = snapshot(target);
        // Covers every length from zero up to one byte short of the file.
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            SCOPED_TRACE(length);
            ASSERT_FALSE(load_bytes(f, target, bytes.substr(0, length)));
            ASSERT_EQ(snapshot(target), before);
        }
    }
}

TEST(StepFileDamage, BadCountsFlagsAndLengths) {
    const Modeler source = model();
    const std::string one = bytes_of(format("step1"), source);
    // Counts back from the end: 64 bytes of corners, the 8 bytes of "side.png" and the 4-byte name
    // length before them.
    const std::size_t nameAt = one.size() - 64 - 4 - 8; // "side.png"
    // The layer count, layer 0's point count and its four profile points put its closed flag at
    // byte 72.
    const std::size_t closedAt = 4 + 4 + 4 * 16;
    // The closed flag, the type and curve A's count come before curve B's count, which sits at
    // byte 81.
    const std::size_t curveBAt = closedAt + 1 + 4 + 4;
    const std::string two = bytes_of(format("step2"), source);
    // The layer count, the angle count and model()'s three angles put the first curve count at
    // byte 32.
    const std::size_t firstCurveAt = 4 + 4 + 3 * 8;
    // Layer 0's one curve takes a count, a point count and three points, so its grain flag sits at
    // byte 88.
    const std::size_t grainFlagAt = firstCurveAt + 4 + 4 + 3 * 16;
    // Sits right after the first block's one-byte has-blur flag.
    const std::size_t blurVertexCountAt = 1;

    struct Case {
        const char* name;
        const char* format;
        std::size_t offset;
        std::string bytes;
    };
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    // The step3 grain flag follows layer 0's nine values. The step4 face mark follows layer count,
    // grain flag, spacing and face count. The step5 front flag follows the 10-byte header and two
    // colours. A name length of 7 leaves one name byte to be read as corner data, and 8 + 64 + 1
    // is one more than the bytes after the length.
    const Case cases[] = {
        {"layer count -1", "step1", 0, le32(-1)},
        {"layer count huge", "step1", 0, le32(big)},
        {"layer count 3", "step1", 0, le32(3)},
        // Lowered counts would read the next layer's bytes as later fields.
        {"layer count 1", "step1", 0, le32(1)},
        {"layer count 0", "step1", 0, le32(0)},
        {"name length shortened", "step1", nameAt, le32(7)},
        {"point count -1", "step1", 4, le32(-1)},
        {"point count huge", "step1", 4, le32(big)},
        {"closed flag 2", "step1", closedAt, std::string(1, '\2')},
        {"closed flag 255", "step1", closedAt, std::string(1, '\xff')},
        {"curve B count -1", "step1", curveBAt, le32(-1)},
        {"curve B count huge", "step1", curveBAt, le32(big)},
        {"name length -1", "step1", nameAt, le32(-1)},
        {"name length huge", "step1", nameAt, le32(big)},
        {"name length past the end", "step1", nameAt, le32(8 + 64 + 1)},
        {"angle count -1", "step2", 4, le32(-1)},
        {"angle count huge", "step2", 4, le32(big)},
        {"curve count huge", "step2", firstCurveAt, le32(big)},
        {"curve count -1", "step2", firstCurveAt, le32(-1)},
        {"grain flag 2", "step2", grainFlagAt, std::string(1, '\2')},
        {"step3 vertex count -1", "step3", 4, le32(-1)},
        {"step3 grain flag 7", "step3", 4 + 4 + 9 * 8, std::string(1, '\7')},
        {"step4 grain flag 2", "step4", 4, std::string(1, '\2')},
        {"step4 face mark 2", "step4", 4 + 1 + 8 + 4, std::string(1, '\2')},
        {"step4 face count -1", "step4", 4 + 1 + 8, le32(-1)},
        {"step5 two-sided flag 2", "step5", 4, std::string(1, '\2')},
        {"step5 hole flag 2", "step5", 5, std::string(1, '\2')},
        {"step5 vertex count huge", "step5", 6, le32(big)},
        {"step5 front constraint 2", "step5", 10 + 48, std::string(1, '\2')},
        {"step6 has-blur flag 2", "step6", 0, std::string(1, '\2')},
        {"step6 vertex count -1", "step6", blurVertexCountAt, le32(-1)},
        {"step6 constraint flag 3", "step6", 5 + 8, std::string(1, '\3')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = bytes_of(format(c.format), source);
        // Keeps every patch inside the file, so each case tests the damage it names and not a
        // change of length.
        ASSERT_LE(c.offset + c.bytes.size(), bytes.size());
        bytes.replace(c.offset, c.bytes.size(), c.bytes);
        Modeler target = other_model();
        const std::string before = snapshot(target);
        EXPECT_FALSE(load_bytes(format(c.format), target, bytes));
        EXPECT_EQ(snapshot(target), before);
    }
    // The reference file itself loads: the offsets above hit live fields.
    Modeler target = other_model();
    EXPECT_TRUE(load_bytes(format("step1"), target, one));
    EXPECT_TRUE(load_bytes(format("step2"), target, two));

}

TEST(StepFileDamage, TrailingBytesAndZeroFilesAreRefused) {
    const Modeler source = model();
    for (const Format& f : formats()) {
        SCOPED_TRACE(f.name);
        const std::string bytes = bytes_of(f, source);
        // The damaged files are the file plus one zero byte, the file plus four zero bytes, the
        // file twice, and a file of zeros of the same length.
        const std::string damaged[] = {bytes + '\0', bytes + le32(0), bytes + bytes,
                                       std::string(bytes.size(), '\0')};
        Modeler target = other_model();
        const std::string before = snapshot(target);
        for (const std::string& d : damaged) {
            SCOPED_TRACE(d.size());
            EXPECT_FALSE(load_bytes(f, target, d));
            EXPECT_EQ(snapshot(target), before);
        }
        // The same target takes the real file after all the refusals, so none of them left it
        // unable to load.
        EXPECT_TRUE(load_bytes(f, target, bytes)) << "the file itself fits";
    }
}

// A stream buffer that hands out its bytes and then fails as a disk would:
// by throwing, as the file buffer does on a read error.
class FailingBuffer : public std::streambuf {
  public:
    // The whole string is the get area from the start, so reads are served from it until it runs
    // out.
    explicit FailingBuffer(std::string bytes) : bytes_(std::move(bytes)) {
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

  protected:
    // Runs only once the bytes are used up, and throws instead of reporting end of file.
    int_type underflow() override { throw std::ios_base::failure("read error"); }

  private:
    std::string bytes_;
};

// Four streams cannot deliver the file: a directory, the same with every exception bit set, a
// buffer that throws after its bytes, and a stream that has already failed. Every load must return
// false without throwing, and the target must stay as before.
TEST(StepFileDamage, StreamsThatCannotBeReadAreRefusedWithoutThrowing) {
    namespace fs = std::filesystem;
    // The ".step1" suffix makes the directory look like a step file, and the process id keeps
    // concurrent runs apart.
    const fs::path dir = fs::temp_directory_path() / ("lumivo_step_dir_" + std::to_string(::getpid()) + ".step1");
    fs::create_directories(dir);
    const Modeler source = model();
    for (const Format& f : formats()) {
        SCOPED_TRACE(f.name);
        Modeler target = other_model();
        const std::string before = snapshot(target);

        std::ifstream directory(dir, std::ios::binary);
        // On this platform a directory opens as a file stream, so the failure comes only when
        // reading.
        ASSERT_TRUE(directory.is_open()) << "a directory opens as a file here";
        EXPECT_FALSE(f.load(target, directory));

        // The stream's exception mask must not let the failure out either.
        std::ifstream strict(dir, std::ios::binary);
        // With every bit in the mask, a failing read throws from the stream itself.
        strict.exceptions(std::ios::badbit | std::ios::failbit | std::ios::eofbit);
        EXPECT_FALSE(f.load(target, strict));

        FailingBuffer failing(bytes_of(f, source));
        std::istream cut(&failing);
        EXPECT_FALSE(f.load(target, cut));

        std::istringstream closed(bytes_of(f, source));
        closed.setstate(std::ios::failbit);
        EXPECT_FALSE(f.load(target, closed)) << "a stream that failed before";
        // One check after all four loads, since each one must have left the target unchanged.
        EXPECT_EQ(snapshot(target), before);
    }
    fs::remove_all(dir);
}

TEST(StepFileDamage, LargeFilesReadInFull) {
    // More than one read chunk, through a file and through a string.
    Modeler source = model();
    // 20000 points of 16 bytes each make 320000 bytes of profile.
    source.layers[0].verticalProfile.points.resize(20000, Vec2d{0.5, 0.5});
    const std::string bytes = bytes_of(format("step1"), source);
    namespace fs = std::filesystem;
    const fs::path path = fs::temp_directory_path() / ("lumivo_large_" + std::to_string(::getpid()) + ".step1");
    std::ofstream(path, std::ios::binary) << bytes;
    Modeler target;
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(format("step1").load(target, file));
    // The file load must hold every point, so saving the target gives back the same bytes.
    EXPECT_EQ(bytes_of(format("step1"), target), bytes);
    Modeler other;
    ASSERT_TRUE(load_bytes(format("step1"), other, bytes));
    EXPECT_EQ(bytes_of(format("step1"), other), bytes);
    fs::remove(path);
}

TEST(StepFileDamage, NameStopsAtItsFirstZeroByte) {
    Modeler source = model();
    // The length-taking constructor keeps the zero byte, so the saved name is five bytes long.
    source.bgVrt.fileName = std::string("ab\0cd", 5);
    Modeler target;
    RecordingLoader images;
    std::istringstream in(bytes_of(format("step1"), source));
    ASSERT_TRUE(load_CsVrt(target, in, images.loader()));
    // The loaded name keeps only the two bytes before the first zero.
    EXPECT_EQ(target.bgVrt.fileName, "ab");
}

} // namespace
