// Browsing mode on real OpenGL without the shell: entry's camera and slab for
// known boxes, both sides of a surface in their own colours (opposite
// exchanges them), which cut-face faces are drawn, and a frame that leaves
// the OpenGL state as it found it.

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core.h"
#include "app/drawing/browse_display_cache.h"
#include "app/drawing/browse_drawing.h"
#include "app/gl_startup.h"
#include "app/states/state_browse.h"
#include "frame_scenes.h"
#include "mesh_fixtures_app.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_meshes.h"

namespace {

using Tamb::Vec3d;
using Tamb::testing::GLContextTest;

// Runs the browsing mode against a real OpenGL context with a 64 x 64 off-screen target, judging
// pixels at its centre. SetUp saves the cut parameters, clears the scene and makes browsing the
// core's current state. TearDown restores the parameters and resets the scene and every browse
// flag a test may set, since Core and StateBrowse are singletons. Tests call drawing functions
// directly after plain_view, or draw whole frames through frame_scenes, and compare colours,
// gathered batches, console output and captured OpenGL state.
constexpr int Size = 64;

// The square [-1, 1]^2 at z = 0, normals +z, front colour red, back blue.
template <class Mesh> Mesh red_blue_square() {
    Mesh mesh = app_fixtures::make_grid<Mesh>(2);
    for (const auto v : mesh.vertices()) {
        mesh.data(v).frontColor = {1, 0, 0};
        mesh.data(v).backColor = {0, 0, 1};
    }
    return mesh;
}

// A surface whose points span the box given by its two corners.
Surface box_surface(const Vec3d& lo, const Vec3d& hi) {
    Surface s;
    // The corners lo, (hi.x, lo.y, lo.z), hi and (lo.x, hi.y, hi.z) form two triangles whose
    // points reach both lo and hi on every axis, so the bounding box is exactly lo..hi.
    s.mesh = app_fixtures::make_mesh<Mesh0>({lo, {hi[0], lo[1], lo[2]}, hi, {lo[0], hi[1], hi[2]}}, {{0, 1, 2}, {0, 2, 3}});
    return s;
}

class BrowseGL : public GLContextTest {
  protected:
    void SetUp() override {
        GLContextTest::SetUp();
        if (HasFatalFailure())
            return;
        // Every test draws, so a missing context or an unready frame setup stops the test here.
        ASSERT_NE(context, nullptr);
        setup = std::make_unique<frame_scenes::FrameSetup>(context, Size, Size);
        ASSERT_TRUE(setup->ready());
        // The cut parameters belong to the shared core, so they are saved here and restored in
        // TearDown.
        savedParam = core.cut.param;
        core.scene.surfaces.clear();
        core.scene.cutFace.clear();
        core.scene.cutDone = false;
        core.state = &browse;
    }
    void TearDown() override {
        // Resets everything the tests change on the shared singletons, then releases the frame
        // setup.
        Scene& scene = core.scene;
        scene.surfaces.clear();
        scene.cutFace.clear();
        scene.cutMesh.clear();
        scene.cutDone = false;
        scene.renderer.clear();
        core.cut.param = savedParam;
        browse.selected = -1;
        browse.showEdges = browse.transparent = browse.flagNoise = browse.showStrokes = false;
        browse.needsUpdate = false;
        setup.reset();
    }
    // Identity matrices, lighting off, back faces culled: window colours are
    // the vertex colours of the side facing the viewer.
    void plain_view(bool fromBehind) {
        glViewport(0, 0, Size, Size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Half a turn about y turns the square's back side towards the viewer.
        if (fromBehind)
            glRotated(180.0, 0.0, 1.0, 0.0);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        // With depth testing off, only culling decides which side is shown.
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    std::array<int, 3> centre() {
        const std::vector<unsigned char> rgba = setup->target.read();
        // Four RGBA bytes per pixel: row 32, column 32 of the 64 x 64 target starts at byte 4 *
        // (32 * 64 + 32) = 8320.
        const std::size_t at = 4 * (static_cast<std::size_t>(Size / 2) * Size + Size / 2);
        return {rgba[at], rgba[at + 1], rgba[at + 2]};
    }

    Core& core = Core::instance();
    StateBrowse& browse = StateBrowse::instance();
    std::unique_ptr<frame_scenes::FrameSetup> setup;
    CutParam savedParam;
};

TEST_F(BrowseGL, EnterPlacesCameraAndSlabOnTheBox) {
    struct Case {
        const char* name;
        std::vector<Surface> surfaces;
        bool placed;
        Vec3d center;
        double diagonal, top, bottom;
        const char* line;
    };
    Surface empty;
    Surface onePoint;
    onePoint.mesh.add_vertex(MeshPoint(1.0, 2.0, 3.0));
    // For the first box the centre is (0, -1, 0) and the diagonal is sqrt(2^2 + 2^2 + 2^2) = sqrt
    // 12, about 3.46, so the eye is expected at z about 6.93. The last three cases have no box
    // with extent, so camera and slice must stay as they were.
    const Case cases[] = {
        {"the box (-1,-2,-1)..(1,0,1)", {box_surface({-1, -2, -1}, {1, 0, 1})}, true, {0, -1, 0},
         std::sqrt(12.0), -0.5, -2.3, "total number of vertices/faces: 4/2\n"},
        {"a box wholly in negative coordinates", {box_surface({-5, -4, -3}, {-2, -1, -1})}, true,
         {-3.5, -2.5, -2}, std::sqrt(9.0 + 9.0 + 4.0), -3.0, -5.4, "total number of vertices/faces: 4/2\n"},
        {"no surface", {}, false, {}, 0, 0, 0, ""},
        {"only empty meshes", {empty, empty}, false, {}, 0, 0, 0, "total number of vertices/faces: 0/0\n"},
        {"a one-point box", {onePoint}, false, {}, 0, 0, 0, "total number of vertices/faces: 1/0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core.scene.surfaces = c.surfaces;
        // Each case starts from a done cut, a selection and a known camera and slice, so the test
        // can see entry change or keep each of them.
        core.scene.cutDone = true;
        browse.selected = 7;
        const Tamb::Camera before{{4, 5, 6}, {1, 1, 1}, {1, 0, 0}};
        core.viewer.camera = before;
        core.cut.param.slice_top = 11.0;
        core.cut.param.slice_bottom = -11.0;
        Tamb::testing::ConsoleCapture console;
        browse.enter();
        // Entry prints vertex and face totals for the surfaces, and prints nothing when there is
        // no surface.
        EXPECT_EQ(console.out(), c.line);
        EXPECT_EQ(browse.selected, -1) << "every entry forgets the selection";
        EXPECT_FALSE(core.scene.cutDone);
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        const Tamb::Camera& cam = core.viewer.camera;
        if (!c.placed) {
            EXPECT_EQ(cam.eye, before.eye);
            EXPECT_EQ(cam.center, before.center);
            EXPECT_EQ(cam.up, before.up);
            EXPECT_EQ(core.cut.param.slice_top, 11.0);
            EXPECT_EQ(core.cut.param.slice_bottom, -11.0);
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(cam.center[k], c.center[k], 1e-12) << k;
            // The eye sits straight out on +z from the centre, at twice the diagonal; its x and y
            // match the centre.
            EXPECT_NEAR(cam.eye[k], c.center[k] + (k == 2 ? 2.0 * c.diagonal : 0.0), 1e-12) << k;
        }
        EXPECT_EQ(cam.up, (Vec3d{0, 1, 0}));
        EXPECT_NEAR(core.cut.param.slice_top, c.top, 1e-12);
        EXPECT_NEAR(core.cut.param.slice_bottom, c.bottom, 1e-12);
    }
}

TEST_F(BrowseGL, EachSideShowsItsColourAndOppositeExchangesThem) {
    const Mesh0 square0 = red_blue_square<Mesh0>();
    const Mesh3 square3 = red_blue_square<Mesh3>();
    // The cache keeps its buffers across the draws and is released before the final error check.
    BrowseDisplayCache cache;
    const std::array<int, 3> red{255, 0, 0}, blue{0, 0, 255};
    struct Case {
        const char* name;
        std::function<void(bool opposite)> draw;
    };
    // Each path draws with the model-view matrix that plain_view has just set.
    const auto view = [] { return Tamb::testing::currentModelView(); };
    const Case paths[] = {
        {"Mesh0 (kept buffers unless opposite)",
         [&](bool o) { draw_mesh0_two_sided(view(), Core::instance().meshBuffers, square0, o); }},
        {"Mesh3 gathered now",
         [&](bool o) { draw_two_sided_arrays(view(), gather_two_sided_arrays(square3, o)); }},
        {"Mesh0 from the mode's cache", [&](bool o) { draw_browse_faces(view(), cache.two_sided(square0, o)); }},
        {"Mesh3 from the mode's cache", [&](bool o) { draw_browse_faces(view(), cache.two_sided(square3, o)); }},
    };
    for (const Case& path : paths)
        for (const bool opposite : {false, true})
            for (const bool fromBehind : {false, true}) {
                SCOPED_TRACE(std::string(path.name) + (opposite ? ", opposite" : "") +
                             (fromBehind ? ", from behind" : ", from the front"));
                plain_view(fromBehind);
                path.draw(opposite);
                // Blue appears exactly when one of fromBehind and opposite holds. From behind the
                // back colour faces the viewer, and opposite swaps the two colours once more.
                EXPECT_EQ(centre(), (fromBehind != opposite) ? blue : red);
            }
    cache.release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(BrowseGL, OppositeExchangesColoursButNotNormals) {
    const Mesh3 square = red_blue_square<Mesh3>();
    // Each array holds two records per vertex, first the front copies and then the back copies;
    // opposite must change only the colours.
    const MeshArrays plain = gather_two_sided_arrays(square, false);
    const MeshArrays opposite = gather_two_sided_arrays(square, true);
    ASSERT_EQ(plain.vertices.size(), opposite.vertices.size());
    EXPECT_EQ(plain.twoSided, opposite.twoSided);
    const std::size_t n = square.n_vertices();
    for (std::size_t r = 0; r < 2 * n; ++r) {
        const float* p = &plain.vertices[r * MeshArrays::FloatsPerVertex];
        const float* o = &opposite.vertices[r * MeshArrays::FloatsPerVertex];
        // Records 0..n-1 face the normals' side: +z.
        EXPECT_EQ(o[MeshArrays::NormalOffset + 2], r < n ? 1.0f : -1.0f) << r;
        EXPECT_EQ(p[MeshArrays::NormalOffset + 2], o[MeshArrays::NormalOffset + 2]) << r;
        // Plain arrays put red (1) in the front records and 0 in the back ones; opposite reverses
        // this while the normals stay.
        EXPECT_EQ(p[MeshArrays::ColorOffset], r < n ? 1.0f : 0.0f) << r;
        EXPECT_EQ(o[MeshArrays::ColorOffset], r < n ? 0.0f : 1.0f) << r;
    }
}

TEST_F(BrowseGL, CutFaceShowsOnlyFacesOfVisibleSurfaces) {
    // Four faces, one per region: -1 (inside a hole), 0 visible, 1 invisible,
    // 5 (no such surface: a cut face older than the surfaces).
    Mesh2 face;
    // Triangle k spans x from k to k + 1, so the region-0 triangle (k = 1) starts at x = 1 and its
    // first corner has colour 0.25.
    for (int k = 0; k < 4; ++k) {
        const auto a = face.add_vertex(MeshPoint(k, 0, 0));
        const auto b = face.add_vertex(MeshPoint(k + 1, 0, 0));
        const auto c = face.add_vertex(MeshPoint(k, 1, 0));
        const auto f = face.add_face(a, b, c);
        face.data(f).region = std::array{-1, 0, 1, 5}[static_cast<std::size_t>(k)];
        face.data(a).color = {0.25 * k, 0.5, 1.0};
    }
    std::vector<Surface> surfaces(2);
    surfaces[0].visible = true;
    surfaces[1].visible = false;
    // Regions -1 and 5 have no surface and region 1's surface is hidden, so one triangle, three
    // corners, is gathered.
    const MeshBatch triangles = gather_cut_face(face, surfaces);
    ASSERT_EQ(triangles.cornerCount(), 3u);
    EXPECT_EQ(triangles.positions[0], 1.0f) << "the face of region 0";
    EXPECT_EQ(triangles.colors[0], 0.25f);
    // Colours are RGBA, so index 3 is alpha.
    EXPECT_EQ(triangles.colors[3], 1.0f) << "opaque";
    EXPECT_EQ(gather_cut_face_outlines(face, surfaces).cornerCount(), 6u) << "three lines of one face";
    surfaces[1].visible = true;
    // Showing surface 1 adds its triangle; regions -1 and 5 are still left out.
    EXPECT_EQ(gather_cut_face(face, surfaces).cornerCount(), 6u);
}

// The switches a frame may touch, the line width, the program, the texture units.
struct DrawState {
    // Nine capability switches, followed by the 2D and 3D texture switches of units 0 to 3 in
    // pairs.
    std::vector<GLboolean> enabled;
    float lineWidth;
    GLhandleARB program;
    GLint activeUnit;
    // Bound 2D and 3D texture names, two per unit for units 0 to 3.
    std::vector<GLint> bindings;
    GLint arrayBuffer;
    GLint framebuffer;
    std::array<GLint, 4> viewport;
    // The defaulted equality compares every captured value, so one comparison catches any piece of
    // state a frame leaves changed.
    friend bool operator==(const DrawState&, const DrawState&) = default;
};

DrawState read_draw_state() {
    DrawState s{};
    for (const GLenum cap : {GL_LIGHTING, GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_POLYGON_OFFSET_FILL,
                             GL_LINE_SMOOTH, GL_POINT_SMOOTH, GL_COLOR_MATERIAL, GL_LIGHT0})
        s.enabled.push_back(glIsEnabled(cap));
    for (int unit = 0; unit < 4; ++unit) {
        // Texture enables and bindings are per unit, so each unit is made active in turn.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        s.enabled.push_back(glIsEnabled(GL_TEXTURE_2D));
        s.enabled.push_back(glIsEnabled(GL_TEXTURE_3D));
        GLint b2 = 0, b3 = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &b2);
        glGetIntegerv(GL_TEXTURE_BINDING_3D, &b3);
        s.bindings.push_back(b2);
        s.bindings.push_back(b3);
    }
    // Unit 0 is made active again before the active unit is read.
    glActiveTexture(GL_TEXTURE0);
    glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
    s.program = glGetHandleARB(GL_PROGRAM_OBJECT_ARB);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeUnit);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s.framebuffer);
    glGetIntegerv(GL_VIEWPORT, s.viewport.data());
    return s;
}

TEST_F(BrowseGL, AFrameLeavesTheStateAsItFoundIt) {
    // The frame's shading needs the noise program; without it the test stops.
    ASSERT_TRUE(ensure_noise_program());
    // As the OpenGL start-up and the view's resize make it.
    core.scene.renderer.gl_init();
    core.scene.renderer.gl_resize(Size, Size);
    glViewport(0, 0, Size, Size);
    // A two-sided closed sphere, its clipped half and a cut face of one
    // triangle of its region.
    Surface sphere;
    sphere.mesh = test_meshes::ring_sphere(12, 6, 0.8);
    sphere.mesh.isTwoSided = true;
    frame_scenes::color_by_position(sphere.mesh);
    core.scene.surfaces = {sphere};
    // Entry places the camera on the sphere before the clipped half and the cut face are built.
    browse.enter();
    Surface& s = core.scene.surfaces.front();
    // clipped gets the vertices with y <= 0 and one triangle on its first three, with normals for
    // lit drawing.
    for (const auto v : s.mesh.vertices())
        if (s.mesh.point(v)[1] <= 0.0)
            s.clipped.add_vertex(s.mesh.point(v));
    s.clipped.add_face(Mesh3::VertexHandle(0), Mesh3::VertexHandle(1), Mesh3::VertexHandle(2));
    s.clipped.request_vertex_normals();
    s.clipped.request_face_normals();
    s.clipped.update_normals();
    Mesh2& face = core.scene.cutFace;
    const auto a = face.add_vertex(MeshPoint(0, 0, 0));
    const auto b = face.add_vertex(MeshPoint(0.5, 0, 0));
    const auto c = face.add_vertex(MeshPoint(0, 0, 0.5));
    // One cut-face triangle in region 0, the sphere's index.
    face.data(face.add_face(a, b, c)).region = 0;

    struct Case {
        const char* name;
        bool cut, transparent, edges, noise, strokes;
        ShowFlag::Srf show;
        int fanPoints;
        // The stroke outlines are recomputed first (off-screen, in the frame).
        bool update = false;
    };
    const Case cases[] = {
        {"uncut", false, false, false, false, false, ShowFlag::MESH3, 0},
        {"uncut, translucent, edges, noise", false, true, true, true, false, ShowFlag::MESH3, 0},
        {"uncut with a stroke being drawn", false, false, false, false, false, ShowFlag::MESH3, 3},
        {"cut, clipped mesh with edges", true, false, true, false, false, ShowFlag::MESH3, 0},
        {"cut, opposite whole mesh with edges", true, true, true, true, false, ShowFlag::MESH0_OPPOSITE, 0},
        {"cut, whole mesh, strokes shown", true, false, false, false, true, ShowFlag::MESH0, 0},
        {"cut, strokes recomputed in the frame", true, false, false, false, true, ShowFlag::MESH3, 0, true},
        {"uncut, strokes recomputed in the frame", false, false, true, false, true, ShowFlag::MESH3, 2, true},
        {"cut, nothing shown", true, false, false, false, false, ShowFlag::NONE, 0},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        core.scene.cutDone = cs.cut;
        browse.transparent = cs.transparent;
        browse.showEdges = cs.edges;
        browse.flagNoise = cs.noise;
        browse.showStrokes = cs.strokes;
        browse.needsUpdate = cs.update;
        s.show = cs.show;
        // Mode 0 with fanPoints points along x models a stroke in progress; zero points means
        // there is none.
        core.cut.param.mode = 0;
        core.cut.param.fan.assign(static_cast<std::size_t>(cs.fanPoints), Vec3d{0, 0, 0});
        for (int k = 0; k < cs.fanPoints; ++k)
            core.cut.param.fan[static_cast<std::size_t>(k)] = {0.1 * k, 0.0, 0.0};
        // A line width and current colour that the frame must leave as they are.
        glLineWidth(3.0f);
        glColor4d(0.2, 0.3, 0.4, 1.0);
        const DrawState before = read_draw_state();
        Tamb::testing::ConsoleCapture console;
        frame_scenes::draw_frame();
        EXPECT_EQ(read_draw_state(), before);
        // A frame that recomputes the stroke outlines clears the flag.
        EXPECT_FALSE(browse.needsUpdate);
        EXPECT_EQ(console.err(), "") << "every uniform exists";
        std::array<GLdouble, 4> colour{};
        glGetDoublev(GL_CURRENT_COLOR, colour.data());
        EXPECT_NEAR(colour[0], 0.2, 1e-6) << "the current colour is kept";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // Frees the renderer resources made by gl_init.
    core.scene.renderer.gl_deinit();
}

TEST_F(BrowseGL, AStrokeWithoutLengthIsDiscarded) {
    // Six points at one pixel (a press held still, a tablet's repeats): too
    // short for a cut field, so it is dropped like a short stroke.
    core.scene.surfaces = {box_surface({-1, -1, -1}, {1, 1, 1})};
    browse.enter();
    // Mode 2 is set so the test can see the press put the mode back to 0.
    core.cut.param.mode = 2;
    const Point p{30, 30};
    const int before = setup->window.repaints;
    Tamb::testing::ConsoleCapture console;
    core.lButtonDown = true;
    browse.OnLButtonDown(MK_LBUTTON, p);
    EXPECT_EQ(core.cut.param.mode, 0);
    // The press adds the first point and each of five moves at the same pixel adds another, so
    // stroke and fan both hold six.
    for (int k = 0; k < 5; ++k)
        browse.OnMouseMove(MK_LBUTTON, p);
    EXPECT_EQ(core.cut.param.stroke.size(), 6u);
    EXPECT_EQ(core.cut.param.fan.size(), 6u);
    core.lButtonDown = false;
    browse.OnLButtonUp(0, p);
    // A stroke with no length is dropped on release: no cut runs, nothing is printed, and stroke
    // and fan are emptied.
    EXPECT_EQ(console.out(), "") << "no cut was tried";
    EXPECT_FALSE(core.scene.cutDone);
    EXPECT_TRUE(core.cut.param.stroke.empty());
    EXPECT_TRUE(core.cut.param.fan.empty());
    // One repaint for the press, five for the moves and one for the release.
    EXPECT_EQ(setup->window.repaints - before, 7) << "press, moves and release redraw";
}

TEST_F(BrowseGL, CutFaceIsDrawnInItsColoursOverTheClippedSurface) {
    ASSERT_TRUE(ensure_noise_program());
    // Seen face-on from +z: a cut face square in z = 0.5 in front of a
    // clipped surface square in z = 0; the face is green, unlit pixels of the
    // surface red. Lighting comes from the program, so only the hue is judged.
    Surface surface;
    surface.mesh = red_blue_square<Mesh0>();
    core.scene.surfaces = {surface};
    browse.enter();
    core.viewer.camera = Tamb::Camera{};
    // setCamera applies the default camera to the view before the frame is drawn.
    core.viewer.setCamera();
    Surface& s = core.scene.surfaces.front();
    s.clipped = red_blue_square<Mesh3>();
    s.show = ShowFlag::MESH3;
    s.visible = true;
    Mesh2& face = core.scene.cutFace;
    face = app_fixtures::make_grid<Mesh2>(2);
    for (const auto v : face.vertices()) {
        // Setting z to 0.5 and then halving the whole point puts the face at z = 0.25 over [-0.5,
        // 0.5]^2. That is still in front of the surface square and over the centre pixel.
        face.point(v)[2] = 0.5f;
        face.point(v) *= 0.5f;
        face.data(v).color = {0, 1, 0};
    }
    for (const auto f : face.faces())
        face.data(f).region = 0;
    core.scene.cutDone = true;
    frame_scenes::draw_frame();
    const std::array<int, 3> middle = centre();
    // Lighting changes brightness, so green only has to outweigh red and blue by more than 40 of
    // 255.
    EXPECT_GT(middle[1], middle[0] + 40) << "the green cut face in front";
    EXPECT_GT(middle[1], middle[2] + 40);
    // Hiding the region's surface hides the face (the mode drops its kept batch).
    browse.selected = 0;
    browse.OnKeyDown('Y', 1, 0);
    frame_scenes::draw_frame();
    const std::array<int, 3> hidden = centre();
    // With the face hidden, the centre shows the red front of the clipped square.
    EXPECT_GT(hidden[0], hidden[1] + 40) << "the red surface behind it";
    EXPECT_GT(hidden[0], hidden[2] + 40);
}

} // namespace
