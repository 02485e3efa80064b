// The Step 3 and Step 5 frames drawn from the kept GL buffers against the same
// frames drawn the way the display drew them before it kept buffers: batches
// gathered on every call and emitted from client arrays, one GLUT sphere per
// constraint marker. The pictures must match within one level per channel.
// Also the change rule of the kept buffers: reused while the mesh's revision
// stands, rebuilt when it moves.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "app/core.h"
#include "app/drawing/faces_with_edges.h"
#include "app/drawing/mesh_arrays.h"
#include "app/drawing/mesh_display.h"
#include "app/gl_startup.h"
#include "app/states/state_color.h"
#include "app/states/state_delete_face.h"
#include "app/states/state_grain.h"
#include "frame_scenes.h"
#include "picture_difference.h"
#include "tests/support/test_meshes.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 240;

struct Difference {
    int largest = 0;
    long differing = 0;
};

Difference compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    Difference d;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int delta = std::abs(int(a[i]) - int(b[i]));
        d.largest = std::max(d.largest, delta);
        d.differing += delta > 1 ? 1 : 0;
    }
    return d;
}

// Pixels that are not the clear colour: the picture shows something.
long drawn_pixels(const std::vector<unsigned char>& rgba) {
    const auto& clear = Core::instance().viewer.clearColor;
    long count = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        for (int k = 0; k < 3; ++k)
            if (std::abs(int(rgba[i + k]) - int(clear[k] * 255.0 + 0.5)) > 1) {
                ++count;
                break;
            }
    return count;
}

// Pixels of pure black, the colour of the edges.
long black_pixels(const std::vector<unsigned char>& rgba) {
    long count = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        count += rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0 ? 1 : 0;
    return count;
}

// A frame whose edges were drawn in the faces' pass against the frame with
// separate lines. Without blending the edges are pure black: away from them
// at most allowedAway pixels differ, and the black pixels are as many to
// within edgeShare, at most a little more of them in other places (a
// silhouette loses the half of its line outside the faces, which matters on
// objects a few pixels wide). A negative allowedAway: blended, the lines'
// fringes are mixes; at most 16 % of the drawn pixels differ, and the mean
// difference stays small.
void expect_like_reference(const std::vector<unsigned char>& kept, const std::vector<unsigned char>& reference,
                           long allowedAway, const std::string& shot, double edgeShare = 0.08) {
    keep_side_by_side(shot, reference, kept, Width, Height);
    const PictureDifference d = picture_difference(kept, reference);
    const unsigned char black[3] = {0, 0, 0};
    const long away = differing_away_from(kept, reference, black, 0);
    const long edges = black_pixels(reference);
    const std::string summary = "largest difference " + std::to_string(d.largest) + ", mean " +
                                std::to_string(d.mean) + ", " + std::to_string(d.differing) + " of " +
                                std::to_string(drawn_pixels(reference)) + " drawn pixels differ, " +
                                std::to_string(away) + " away from the edges; black " + std::to_string(edges) +
                                " -> " + std::to_string(black_pixels(kept));
    // In the XML report (--gtest_output=xml) for the record of the change.
    ::testing::Test::RecordProperty(shot, summary);
    SCOPED_TRACE(shot + ": " + summary);
    if (allowedAway < 0) {
        EXPECT_LE(d.differing, drawn_pixels(reference) * 16 / 100);
        EXPECT_LT(d.mean, 3.0);
        return;
    }
    EXPECT_LE(away, allowedAway) << "away from the edges";
    const double share = static_cast<double>(edges) * edgeShare + 20.0;
    EXPECT_NEAR(static_cast<double>(black_pixels(kept)), static_cast<double>(edges), share);
    EXPECT_LE(static_cast<double>(d.differing - away), 1.25 * share + 20.0) << "edge pixels in other places";
}

class FramePictures : public Tamb::testing::GLContextTest {
  protected:
    // The program's own guard: freeglut ends the process on a second glutInit.
    static void SetUpTestSuite() { ensure_glut(); }
    void SetUp() override {
        GLContextTest::SetUp();
        ASSERT_NE(context, nullptr);
        setup = std::make_unique<frame_scenes::FrameSetup>(context, Width, Height);
        ASSERT_TRUE(setup->ready());
    }
    void TearDown() override { setup.reset(); }

    std::vector<unsigned char> frame() {
        frame_scenes::draw_frame();
        return setup->target.read();
    }

    std::unique_ptr<frame_scenes::FrameSetup> setup;
};

// The surface's edges are drawn in the faces' pass and the markers as shaded
// points, the reference draws lines and tessellated spheres. Away from the
// black edges the faces agree to within one level everywhere, and with
// markers but for a few pixels of each marker's rim; the edges cover about
// as many pixels, most of them the same ones. With blending on (as the
// toolkit leaves it in the program) the smoothed lines are blended.
TEST_F(FramePictures, Step5FrameMatchesTheReference) {
    struct Case {
        std::string name;
        bool twoSided;
        Tamb::Vec3d eye;
        int markers;
        bool blend;
        long allowedAway;
    };
    for (const Case& c : {Case{"one-sided", false, {0.0, 0.0, 5.0}, 0, false, 0},
                          Case{"two-sided, from above", true, {0.0, 3.0, 4.0}, 0, false, 0},
                          Case{"one-sided, markers", false, {0.0, 0.0, 5.0}, 80, false, 80},
                          Case{"two-sided, markers", true, {0.0, 0.0, 5.0}, 80, false, 160},
                          Case{"two-sided, markers, from above", true, {0.0, 3.0, 4.0}, 80, false, 160},
                          // Most of the surface lies outside the view and is left out;
                          // markers on the border are drawn as spheres.
                          Case{"two-sided, markers, close up", true, {0.3, 0.2, 1.3}, 300, false, 900},
                          Case{"two-sided, markers, blended", true, {0.0, 0.0, 5.0}, 80, true, -1},
                          Case{"two-sided, close up, blended", true, {0.3, 0.2, 1.3}, 0, true, -1}}) {
        SCOPED_TRACE(c.name);
        Mesh0 mesh = test_meshes::ring_sphere(36, 24, 0.9);
        mesh.isTwoSided = c.twoSided;
        frame_scenes::color_by_position(mesh);
        frame_scenes::fix_evenly(mesh, c.markers);
        frame_scenes::step5_scene(std::move(mesh));
        Core& core = Core::instance();
        core.viewer.camera.eye = c.eye;
        core.viewer.setCamera();
        if (c.blend)
            glEnable(GL_BLEND);

        const std::vector<unsigned char> kept = frame();
        frame_scenes::reference_step5_frame(core.modeler.layers.front().surface,
                                            StateColor::instance());
        const std::vector<unsigned char> reference = setup->target.read();
        glDisable(GL_BLEND);
        EXPECT_GT(drawn_pixels(reference), Width * Height / 10);
        expect_like_reference(kept, reference, c.allowedAway, "step5-" + c.name);
    }
}

// A lighting the shaders do not model (a positional light) draws the faces,
// lines and spheres of the fixed pipeline: the reference picture exactly.
TEST_F(FramePictures, UnmodelledLightingDrawsTheReferencePicture) {
    Mesh0 mesh = test_meshes::ring_sphere(36, 24, 0.9);
    mesh.isTwoSided = true;
    frame_scenes::color_by_position(mesh);
    frame_scenes::step5_scene(std::move(mesh));
    const GLfloat position[] = {2.0f, 1.0f, 3.0f, 1.0f};
    glLightfv(GL_LIGHT2, GL_POSITION, position);
    glEnable(GL_LIGHT2);
    const std::vector<unsigned char> kept = frame();
    frame_scenes::reference_step5_frame(Core::instance().modeler.layers.front().surface, StateColor::instance());
    const std::vector<unsigned char> reference = setup->target.read();
    glDisable(GL_LIGHT2);
    EXPECT_GT(drawn_pixels(reference), Width * Height / 10);
    EXPECT_EQ(picture_difference(kept, reference).differing, 0);
}

// A closed surface hides its culled back faces from outside, so they are
// left out; from inside, where every face is culled, their edges must still
// show as the lines do. Both with a one-sided shaded surface and culling on.
TEST_F(FramePictures, ClosedSurfaceShowsItsCulledEdgesFromInside) {
    Core& core = Core::instance();
    core.modeler.layers.clear();
    const Mesh0 mesh = test_meshes::ring_sphere(36, 24, 0.9);
    for (const Tamb::Vec3d eye : {Tamb::Vec3d{0.0, 1.0, 4.0}, Tamb::Vec3d{0.1, 0.2, 0.3}}) {
        SCOPED_TRACE(eye[2]);
        core.viewer.camera.eye = eye;
        core.viewer.setCamera();
        const auto draw = [&](bool onePass) {
            core.viewer.beginDraw();
            glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
            glEnable(GL_LIGHTING);
            glEnable(GL_CULL_FACE);
            glColor3d(1.0, 1.0, 1.0);
            glLineWidth(1.0f);
            if (onePass) {
                draw_mesh_shaded_with_edges(core.viewer.modelView(), core.meshBuffers, mesh, {0.0, 0.0, 0.0});
            } else {
                draw_mesh_shaded(core.viewer.modelView(), core.meshBuffers, mesh);
                glDisable(GL_LIGHTING);
                glColor3d(0.0, 0.0, 0.0);
                draw_mesh_edges(core.viewer.modelView(), core.meshBuffers, mesh);
            }
            glPopAttrib();
            return setup->target.read();
        };
        // In a fresh context Mesa's tracked material lags the first colour
        // until the colour changes; a frame before settles it, as frames
        // follow each other in the program.
        draw(false);
        const std::vector<unsigned char> reference = draw(false);
        EXPECT_GT(black_pixels(reference), Width * Height / 20);
        expect_like_reference(draw(true), reference, 0, "closed-" + std::to_string(eye[2]));
    }
}

TEST_F(FramePictures, Step3FoldedDragFrameMatchesTheReference) {
    const double wedge = 2.0 * std::numbers::pi / 5.0;
    std::vector<Mesh0> layers;
    layers.push_back(test_meshes::ring_sphere_wedge(24, 30, wedge, 1.0));
    layers.push_back(test_meshes::ring_sphere_wedge(16, 20, wedge, 0.6));
    frame_scenes::step3_folded_scene(std::move(layers), 5);
    Core& core = Core::instance();
    core.viewer.camera.eye = {1.0, 2.0, 4.5};
    core.viewer.setCamera();

    const std::vector<unsigned char> kept = frame();
    frame_scenes::reference_step3_frame(StateDeleteFace::instance());
    const std::vector<unsigned char> reference = setup->target.read();
    EXPECT_GT(drawn_pixels(reference), Width * Height / 10);
    expect_like_reference(kept, reference, 0, "step3-folded");
}

// Moving the cursor or growing the stroke copies the kept picture of the
// model; the frame is still the reference frame. Painting, a camera move or
// another layer draws the model again.
TEST_F(FramePictures, CursorAndStrokeFramesReuseTheModelPicture) {
    Core& core = Core::instance();
    Mesh0 mesh = test_meshes::ring_sphere(36, 24, 0.9);
    mesh.isTwoSided = true;
    frame_scenes::color_by_position(mesh);
    frame_scenes::fix_evenly(mesh, 40);
    frame_scenes::step5_scene(std::move(mesh));
    StateColor& color = StateColor::instance();
    Mesh0& surface = core.modeler.layers.front().surface;
    frame();
    const std::size_t drawn = core.modelImage.redraws();
    for (int i = 0; i < 3; ++i) {
        color.cursor = {40.0 + 90.0 * i, 60.0 + 50.0 * i};
        const std::vector<unsigned char> moved = frame();
        EXPECT_EQ(core.modelImage.redraws(), drawn) << "cursor move " << i;
        frame_scenes::reference_step5_frame(surface, color);
        SCOPED_TRACE(i);
        expect_like_reference(moved, setup->target.read(), 80, "step5-cursor-" + std::to_string(i));
    }
    surface.data(Mesh0::VertexHandle(5)).frontColor = {1.0, 0.0, 0.0};
    surface.displayRevision.bump();
    const std::vector<unsigned char> painted = frame();
    EXPECT_EQ(core.modelImage.redraws(), drawn + 1) << "painted";
    frame_scenes::reference_step5_frame(surface, color);
    expect_like_reference(painted, setup->target.read(), 80, "step5-painted");
    core.viewer.camera.eye = {0.5, 1.0, 4.5};
    core.viewer.setCamera();
    frame();
    EXPECT_EQ(core.modelImage.redraws(), drawn + 2) << "camera moved";

    const double wedge = 2.0 * std::numbers::pi / 4.0;
    std::vector<Mesh0> layers;
    layers.push_back(test_meshes::ring_sphere_wedge(24, 30, wedge, 1.0));
    layers.push_back(test_meshes::ring_sphere_wedge(16, 20, wedge, 0.6));
    frame_scenes::step3_folded_scene(std::move(layers), 4);
    StateDeleteFace& cut = StateDeleteFace::instance();
    const auto points = cut.strokeFar;
    cut.strokeFar.resize(2);
    frame();
    const std::size_t folded = core.modelImage.redraws();
    for (std::size_t n = 10; n <= points.size(); n += 10) {
        cut.strokeFar.assign(points.begin(), points.begin() + static_cast<long>(n));
        const std::vector<unsigned char> grown = frame();
        frame_scenes::reference_step3_frame(cut);
        SCOPED_TRACE(n);
        expect_like_reference(grown, setup->target.read(), 0, "step3-stroke-" + std::to_string(n));
    }
    EXPECT_EQ(core.modelImage.redraws(), folded);
    cut.currentMesh = 1;
    const std::vector<unsigned char> second = frame();
    EXPECT_EQ(core.modelImage.redraws(), folded + 1) << "the second layer";
    frame_scenes::reference_step3_frame(cut);
    expect_like_reference(second, setup->target.read(), 0, "step3-second-layer");
}

// A paint stroke rewrites the painted vertices' records and repairs the
// picture around them only. Stale pixels would stay in the kept picture, so
// after each stretch of a stroke the frame must equal a full drawing, and the
// kept records a fresh gathering; also for a model 10^6 from the origin, whose
// records are relative to its centre.
TEST_F(FramePictures, PaintStrokeFramesEqualFullDrawings) {
    struct Case {
        std::string name;
        bool twoSided;
        Tamb::Vec3d eye;
        int mode;
        Tamb::Vec3d offset;
    };
    Core& core = Core::instance();
    StateColor& color = StateColor::instance();
    const Tamb::Vec3d far = 1e6 * Tamb::Vec3d{1.0, 0.75, -0.5};
    for (const Case& c : {Case{"one-sided, paint", false, {0.0, 0.0, 3.0}, StateColor::Paint, {}},
                          Case{"two-sided from above, paint", true, {0.0, 2.0, 2.5}, StateColor::Paint, {}},
                          Case{"two-sided, erase", true, {0.0, 0.0, 3.0}, StateColor::Erase, {}},
                          Case{"two-sided far from the origin, paint", true, {0.0, 2.0, 2.5}, StateColor::Paint,
                               far}}) {
        SCOPED_TRACE(c.name);
        Mesh0 mesh = test_meshes::ring_sphere(48, 32, 0.9);
        mesh.isTwoSided = c.twoSided;
        frame_scenes::color_by_position(mesh);
        frame_scenes::fix_evenly(mesh, 300);
        for (const auto v : mesh.vertices())
            mesh.set_point(v, mesh.point(v) + MeshPoint(c.offset[0], c.offset[1], c.offset[2]));
        frame_scenes::step5_scene(std::move(mesh));
        color.mode = c.mode;
        color.paintColor = {0.1, 0.2, 0.9};
        core.viewer.camera.eye = c.eye + c.offset;
        core.viewer.camera.center = c.offset;
        core.viewer.setCamera();
        Mesh0& surface = core.modeler.layers.front().surface;
        frame();
        core.lButtonDown = true;
        // Across the middle, then along the silhouette's side.
        for (int stretch = 0; stretch < 2; ++stretch) {
            const std::size_t drawn = core.modelImage.redraws();
            const std::size_t repaired = core.modelImage.repairs();
            const std::size_t patched = core.meshBuffers.patches();
            for (int i = 0; i < 12; ++i) {
                const int x = stretch == 0 ? Width / 4 + i * Width / 24 : Width / 2 + 95;
                const int y = stretch == 0 ? Height / 2 + i % 3 : Height / 4 + i * Height / 24;
                color.OnMouseMove(0, {x, y});
                frame();
            }
            EXPECT_EQ(core.modelImage.redraws(), drawn) << "stretch " << stretch;
            EXPECT_GT(core.modelImage.repairs(), repaired) << "stretch " << stretch;
            EXPECT_GT(core.meshBuffers.patches(), patched) << "stretch " << stretch;
            const std::vector<unsigned char> repairedFrame = setup->target.read();
            core.modelImage.release();
            const std::vector<unsigned char> full = frame();
            const Difference d = compare(repairedFrame, full);
            EXPECT_EQ(d.largest, 0) << "stretch " << stretch << ": " << d.differing << " pixels off";
            core.modelImage.release();
            frame();
        }
        core.lButtonDown = false;

        const MeshBuffers& kept = core.meshBuffers.surface(surface, 1.0, true);
        const MeshArrays fresh = gather_mesh_arrays(
            surface, 1.0, [&surface](Mesh0::VertexHandle v) { return surface.data(v).frontColor; },
            [&surface](Mesh0::VertexHandle v) { return surface.data(v).backColor; });
        std::vector<float> records(fresh.vertices.size());
        glBindBuffer(GL_ARRAY_BUFFER, kept.vertexBuffer);
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(records.size() * sizeof(float)),
                           records.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_EQ(records, fresh.vertices);
    }
}

// A change the stroke does not know of (a solve, a key) between two paints:
// the next paint frame draws everything again.
TEST_F(FramePictures, AnUnrecordedChangeBetweenPaintsDrawsEverything) {
    Core& core = Core::instance();
    StateColor& color = StateColor::instance();
    Mesh0 mesh = test_meshes::ring_sphere(36, 24, 0.9);
    frame_scenes::color_by_position(mesh);
    frame_scenes::step5_scene(std::move(mesh));
    Mesh0& surface = core.modeler.layers.front().surface;
    core.lButtonDown = true;
    color.OnMouseMove(0, {Width / 2, Height / 2});
    frame();
    const std::size_t drawn = core.modelImage.redraws();
    for (const auto v : surface.vertices())
        surface.data(v).frontColor = {0.0, 1.0, 0.0};
    surface.displayRevision.bump();
    color.OnMouseMove(0, {Width / 2 + 10, Height / 2});
    const std::vector<unsigned char> painted = frame();
    core.lButtonDown = false;
    EXPECT_EQ(core.modelImage.redraws(), drawn + 1);
    core.modelImage.release();
    EXPECT_EQ(compare(painted, frame()).largest, 0);
}

// Frames reuse the buffers until the revision moves; a repaint without a
// bump would show the old colours, with one it shows the new ones.
TEST_F(FramePictures, KeptBuffersFollowTheRevision) {
    Mesh0 mesh = test_meshes::ring_sphere(20, 12, 0.9);
    frame_scenes::color_by_position(mesh);
    frame_scenes::fix_evenly(mesh, 10);
    frame_scenes::step5_scene(std::move(mesh));
    Core& core = Core::instance();
    Mesh0& surface = core.modeler.layers.front().surface;
    MeshBufferCache& cache = core.meshBuffers;

    const std::vector<unsigned char> first = frame();
    const std::size_t built = cache.rebuilds();
    EXPECT_EQ(compare(frame(), first).largest, 0);
    EXPECT_EQ(cache.rebuilds(), built);

    for (const auto v : surface.vertices())
        surface.data(v).frontColor = surface.data(v).backColor = {0.0, 0.0, 1.0};
    EXPECT_EQ(compare(frame(), first).largest, 0) << "no bump: the kept picture";
    surface.displayRevision.bump();
    const std::vector<unsigned char> repainted = frame();
    EXPECT_EQ(cache.rebuilds(), built + 2) << "the surface and its markers";
    EXPECT_GT(compare(repainted, first).largest, 100);
    frame_scenes::reference_step5_frame(surface, StateColor::instance());
    expect_like_reference(repainted, setup->target.read(), 20, "step5-repainted");

    // A copy is a new mesh; assigning it back moves the revision too.
    const std::uint64_t before = surface.displayRevision.value();
    Mesh0 copy = surface;
    EXPECT_NE(copy.displayRevision.value(), before);
    surface = copy;
    EXPECT_NE(surface.displayRevision.value(), before);
}

// Many surfaces drawn one after the other: the cache stays bounded and a
// surface drawn again after being dropped is built anew, correctly.
TEST_F(FramePictures, CacheKeepsAtMostItsBoundAndRebuildsDroppedSurfaces) {
    Core& core = Core::instance();
    std::vector<Mesh0> meshes;
    for (std::size_t i = 0; i < MeshBufferCache::MaxEntries + 8; ++i)
        meshes.push_back(test_meshes::ring_sphere(8, 6, 0.2 + 0.02 * static_cast<double>(i)));
    for (const Mesh0& mesh : meshes)
        draw_mesh_faces(core.viewer.modelView(), core.meshBuffers, mesh);
    EXPECT_EQ(core.meshBuffers.size(), MeshBufferCache::MaxEntries);
    frame_scenes::color_by_position(meshes.front());
    frame_scenes::step5_scene(meshes.front());
    const std::vector<unsigned char> kept = frame();
    frame_scenes::reference_step5_frame(core.modeler.layers.front().surface,
                                        StateColor::instance());
    // A small sphere, mostly outline.
    expect_like_reference(kept, setup->target.read(), 0, "step5-rebuilt", 0.15);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace

// Step 4 with thousands of placed grains: all of them from one kept buffer
// give the picture of each grain drawn on its own, and the buffer is built once.
TEST_F(FramePictures, Step4GrainsFromOneBufferMatchEachGrainDrawnAlone) {
    // A 42-vertex grain of radius 0.03 at the template origin's side.
    const std::size_t grains =
        frame_scenes::step4_scene(test_meshes::ring_sphere(36, 24, 0.9), test_meshes::ring_sphere(8, 5, 0.03), 0.05);
    ASSERT_GE(grains, 2000u);
    Core& core = Core::instance();
    for (const Tamb::Vec3d eye : {Tamb::Vec3d{0.0, 0.0, 3.0}, Tamb::Vec3d{0.5, 0.3, 1.4}}) {
        SCOPED_TRACE(eye[0]);
        core.viewer.camera.eye = eye;
        core.viewer.setCamera();
        const std::size_t rebuilds = core.meshBuffers.rebuilds();
        const std::vector<unsigned char> kept = frame();
        const std::vector<unsigned char> again = frame();
        // The surface and the grains' one buffer at most, then nothing.
        EXPECT_LE(core.meshBuffers.rebuilds() - rebuilds, 2u);
        frame_scenes::reference_step4_frame(StateGrain::instance());
        const std::vector<unsigned char> reference = setup->target.read();
        EXPECT_GT(drawn_pixels(reference), Width * Height / 10);
        EXPECT_EQ(compare(kept, again).differing, 0);
        // Grains are a few pixels wide: their outlines lose more.
        expect_like_reference(kept, reference, 0, "step4-grains-" + std::to_string(eye[2]), 0.15);
    }
    // A new placement is drawn anew.
    Layer& layer = core.modeler.layers.front();
    const std::vector<unsigned char> before = frame();
    layer.grain.spacing = 0.2;
    ASSERT_TRUE(layer.distribute_grains(layer.surface));
    const std::vector<unsigned char> after = frame();
    frame_scenes::reference_step4_frame(StateGrain::instance());
    expect_like_reference(after, setup->target.read(), 0, "step4-placed-again");
    EXPECT_GT(compare(before, after).differing, 100);
}
