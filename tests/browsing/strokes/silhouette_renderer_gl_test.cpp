// The brush-stroke renderer on a real context: the id pass finds what the
// occluders hide, the ribbons draw the brush (or plain red) inside their band
// only, and update and draw leave the OpenGL state as they found it.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "browsing/scene.h"
#include "browsing/strokes/silhouette_renderer.h"
#include "browsing/strokes/silhouette_renderer_gl.h"
#include "browsing/strokes/silhouette_strokes.h"
#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_viewer_window.h"
#include "util/default_framebuffer.h"
#include "util/gl_viewer.h"
#include "util/random.h"

namespace {

using Tamb::Polyline3d;
using Tamb::Vec3d;

// A square occluder of side 1.4 in the plane z = 0, facing +z.
void add_occluder(Mesh0& mesh) {
    // The normal property is requested before any set_normal call below, which writes into it.
    mesh.request_vertex_normals();
    const MeshPoint corners[] = {{-0.7, -0.7, 0}, {0.7, -0.7, 0}, {0.7, 0.7, 0}, {-0.7, 0.7, 0}};
    std::vector<Mesh0::VertexHandle> v;
    for (const MeshPoint& p : corners) {
        v.push_back(mesh.add_vertex(p));
        mesh.set_normal(v.back(), MeshPoint(0, 0, 1));
    }
    // Two triangles split along the diagonal from (-0.7, -0.7) to (0.7, 0.7), both wound
    // counter-clockwise seen from +z, matching the +z normals.
    mesh.add_face(v[0], v[1], v[2]);
    mesh.add_face(v[0], v[2], v[3]);
}

// A closed square outline of side 2 * half in the plane z, 8 points per side.
Polyline3d square_outline(double half, double z) {
    Polyline3d line;
    line.closed = true;
    // Corners run counter-clockwise. Each side takes t = 0, 1/8, ..., 7/8 and leaves its end to
    // the next side's start, so the outline has 32 distinct points and the closed flag supplies
    // the last segment. For half = 0.4 the first side runs from (-0.4, -0.4) to (0.3, -0.4) in
    // steps of 0.1.
    const double corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 8; ++k) {
            const double t = k / 8.0;
            const double* a = corners[side];
            const double* b = corners[(side + 1) % 4];
            line.points.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), z});
        }
    return line;
}

// An open line along x at height y in the plane z, from -1.2 to 1.2 by 0.1
// (25 points).
Polyline3d crossing_line(double y, double z) {
    Polyline3d line;
    // i = -12 gives x = -1.2 and i = 12 gives x = 1.2; the line stays open.
    for (int i = -12; i <= 12; ++i) line.points.push_back({0.1 * i, y, z});
    return line;
}

// A scene type with every hook, the salad's shape: it refills the renderer's
// feature lines itself and counts the calls in order.
struct HookScene {
    SilhouetteRendererT<HookScene> renderer;
    std::vector<std::string> calls;
    void collect_feature_lines() {
        // Records how many lines the renderer held before clearing, so the calls show that collect
        // runs before lines are refilled.
        calls.push_back("collect " + std::to_string(renderer.lines.size()));
        // Clearing first leaves the square as the only feature line, whatever the previous update
        // left.
        renderer.clear();
        renderer.featureLines.push_back(square_outline(0.5, 0.0));
    }
    void extract_silhouettes(const Vec3d& eye, std::vector<Polyline3d>& lines) {
        // The count shows how many lines were already there when extraction ran. The eye's z is
        // truncated to an int, so a camera at z = 4 reads "eye z 4".
        calls.push_back("extract " + std::to_string(lines.size()) + " eye z " + std::to_string(int(eye[2])));
        // Appends after whatever lines holds, so extracted silhouettes follow the feature lines.
        lines.push_back(crossing_line(0.0, 0.0));
    }
    void draw_occluders() { calls.push_back("occluders"); }
};

class SilhouetteRendererGL : public Tamb::testing::GLContextTest {
  protected:
    void SetUp() override {
        GLContextTest::SetUp();
        // If the base fixture could not make a context, the window and viewer are not built.
        if (HasFatalFailure()) return;
        window = std::make_unique<Tamb::testing::TestViewerWindow>(context->width(), context->height(), context);
        ASSERT_TRUE(viewer.init(window.get()));
        viewer.resize(window->width, window->height);
        // A white clear, because the pixel checks treat pure white as nothing drawn.
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override {
        // Releases the fixture scene's GL objects while the context still exists; renderers of
        // other scenes are released in their own test bodies.
        scene.renderer.gl_deinit();
        // The active viewer window is reset to null before the fixture's window is destroyed with
        // the fixture.
        Tamb::setActiveViewerWindow(nullptr);
    }

    int width() const { return window->width; }
    int height() const { return window->height; }

    // Pixels of the bound framebuffer, top row first: (x, y) at 4 * (y * width + x).
    std::vector<unsigned char> read_view() const {
        // Four bytes per pixel; glReadPixels fills rows from the bottom of the window upward.
        std::vector<unsigned char> bottomUp(static_cast<std::size_t>(width() * height() * 4));
        glReadPixels(0, 0, width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<unsigned char> topDown(bottomUp.size());
        const std::size_t row = static_cast<std::size_t>(width()) * 4;
        // Row y of the result is row height - 1 - y of the read-back. For a 4-row view, read-back
        // rows 3, 2, 1, 0 become rows 0, 1, 2, 3.
        for (int y = 0; y < height(); ++y)
            std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>((height() - 1 - y) * row), row,
                        topDown.begin() + static_cast<std::ptrdiff_t>(y * row));
        return topDown;
    }

    std::unique_ptr<Tamb::testing::TestViewerWindow> window;
    Tamb::GLViewer viewer;
    Scene scene;
};

TEST_F(SilhouetteRendererGL, InitLoadsTheBrushAndDeinitIsIdempotent) {
    // Without its objects a resize has nothing to give storage to.
    scene.renderer.gl_resize(64, 64);
    // A resize before gl_init leaves no size behind, so width stays 0.
    EXPECT_EQ(scene.renderer.width(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // gl_init makes the framebuffer, both renderbuffers and the 256 by 64 RGBA brush texture, but
    // sets no size.
    scene.renderer.gl_init();
    EXPECT_NE(scene.renderer.gl().fbo.id, 0u);
    EXPECT_NE(scene.renderer.gl().color.id, 0u);
    EXPECT_NE(scene.renderer.gl().depth.id, 0u);
    EXPECT_NE(scene.renderer.gl().brush.id, 0u);
    EXPECT_EQ(scene.renderer.gl().brush.width, 256);
    EXPECT_EQ(scene.renderer.gl().brush.height, 64);
    EXPECT_EQ(scene.renderer.gl().brush.format, static_cast<GLenum>(GL_RGBA));
    EXPECT_EQ(scene.renderer.width(), 0);

    // gl_deinit on objects that are already released must print nothing and raise no GL error.
    Tamb::testing::ConsoleCapture console;
    scene.renderer.gl_deinit();
    scene.renderer.gl_deinit();
    EXPECT_EQ(console.out(), "");
    EXPECT_EQ(scene.renderer.gl().fbo.id, 0u);
    EXPECT_EQ(scene.renderer.gl().color.id, 0u);
    EXPECT_EQ(scene.renderer.gl().depth.id, 0u);
    EXPECT_EQ(scene.renderer.gl().brush.id, 0u);
    EXPECT_EQ(scene.renderer.gl().brush.target, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The renderbuffer's storage as the driver holds it.
std::array<GLint, 2> storage_of(const Tamb::RenderbufferObject& buffer) {
    // -1 marks a value the query never wrote, so a missing answer fails against both 0 and a real
    // size.
    std::array<GLint, 2> size{-1, -1};
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, buffer.id);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_WIDTH_EXT, &size[0]);
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_HEIGHT_EXT, &size[1]);
    // The renderbuffer binding is left at 0 afterwards, not at what it was before the call.
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    return size;
}

TEST_F(SilhouetteRendererGL, StorageComesWithTheNextUpdateInTheLastResizesSize) {
    // A resize only records its size (a view whose mode never shows the
    // renderer holds no storage for it); the update that needs the id pass
    // makes it, for every resize since.
    scene.surfaces.emplace_back();
    add_occluder(scene.surfaces.back().mesh);
    scene.renderer.gl_init();
    // Before the first update the renderbuffers have no storage, which the driver reports as 0 by
    // 0.
    const std::array<GLint, 2> none{0, 0};
    std::array<GLint, 2> made = none;
    // Two sizes in turn: the full window, then half its width by a third of its height. For 640 by
    // 480 that is 640 by 480, then 320 by 160.
    for (const std::array<GLint, 2> size : {std::array<GLint, 2>{width(), height()}, {width() / 2, height() / 3}}) {
        SCOPED_TRACE(size[0]);
        scene.renderer.gl_resize(size[0], size[1]);
        // The resize records the size at once, even though storage waits for the update.
        EXPECT_EQ(scene.renderer.width(), size[0]);
        EXPECT_EQ(scene.renderer.height(), size[1]);
        EXPECT_EQ(storage_of(scene.renderer.gl().color), made) << "nothing made by the resize";
        EXPECT_EQ(storage_of(scene.renderer.gl().depth), made);
        scene.renderer.featureLines = {square_outline(0.4, 0.5)};
        // Seeding the random stroke splits keeps each update reproducible.
        Tamb::srand(7);
        scene.renderer.update(scene, viewer);
        // After the update the storage matches the last resize. In the second round the checks
        // above still saw the first round's size, so the resize itself allocated nothing.
        EXPECT_EQ(storage_of(scene.renderer.gl().color), size);
        EXPECT_EQ(storage_of(scene.renderer.gl().depth), size);
        // The read-back of the id pass holds four bytes per pixel of the new size.
        EXPECT_EQ(scene.renderer.pixels.size(), static_cast<std::size_t>(size[0] * size[1] * 4));
        made = size;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SilhouetteRendererGL, OccludedPointsAreHiddenAndVisibleOnesBecomeStrokes) {
    scene.surfaces.emplace_back();
    add_occluder(scene.surfaces.back().mesh);
    scene.renderer.gl_init();
    scene.renderer.gl_resize(width(), height());
    // In front of the occluder, behind it, and across its edge behind it.
    scene.renderer.featureLines = {square_outline(0.4, 0.5), square_outline(0.4, -0.5), crossing_line(0.3, -0.5)};

    Tamb::srand(7);
    scene.renderer.update(scene, viewer);

    ASSERT_EQ(scene.renderer.lines.size(), 3u) << "the facing occluder has no silhouette";
    // One visibility flag per feature point, in line order: 32 for each square, then 25 for the
    // crossing line.
    ASSERT_EQ(scene.renderer.visible.size(), 32u + 32u + 25u);
    const std::vector<int>& visible = scene.renderer.visible;
    for (int i = 0; i < 32; ++i) EXPECT_EQ(visible[static_cast<std::size_t>(i)], 1) << "front point " << i;
    for (int i = 32; i < 64; ++i) EXPECT_EQ(visible[static_cast<std::size_t>(i)], 0) << "hidden point " << i;
    // A 10-pixel point behind the occluder's edge shows while part of it is beside the edge.
    for (int k = 0; k < 25; ++k) {
        const double x = scene.renderer.lines[2].points[static_cast<std::size_t>(k)][0];
        // Points clearly beside the occluder expect 1 and points clearly behind it expect 0. -1
        // marks the band near the edge, which is not checked. For example, x = 0.9 expects 1, x =
        // 0.5 expects 0, and x = 0.7 is skipped.
        const int expected = std::abs(x) > 0.85 ? 1 : std::abs(x) < 0.55 ? 0 : -1;
        if (expected >= 0) {
            EXPECT_EQ(visible[static_cast<std::size_t>(64 + k)], expected) << "x " << x;
        }
    }

    // The strokes lie where the visible parts project: the front square's
    // pieces inside its window square, the crossing line's beside the occluder.
    const Vec3d centre = viewer.project({0.0, 0.0, 0.5});
    const double half = viewer.project({0.4, 0.4, 0.5})[0] - centre[0];
    // The occluder's edge x at the crossing line's height and depth. It gives both the least
    // window x offset of the line's visible strokes and the window row they lie on.
    const Vec3d lineEnd = viewer.project({0.7, 0.3, -0.5});
    // A square under ten pixels across would make the placement check meaningless.
    ASSERT_GT(half, 10.0);
    ASSERT_FALSE(scene.renderer.strokes.empty());
    ASSERT_EQ(scene.renderer.ribbons.size(), scene.renderer.strokes.size());
    for (std::size_t s = 0; s < scene.renderer.strokes.size(); ++s) {
        const Tamb::Polyline2d& stroke = scene.renderer.strokes[s];
        // Splitting cuts strokes into pieces of at most 30 points.
        EXPECT_LE(stroke.points.size(), 30u);
        // Each ribbon holds a left and a right point per stroke point.
        EXPECT_EQ(scene.renderer.ribbons[s].size(), 2 * stroke.points.size());
        for (const Tamb::Vec2d& p : stroke.points) {
            const bool onSquare =
                std::abs(p[0] - centre[0]) <= half + 1e-9 && std::abs(p[1] - centre[1]) <= half + 1e-9;
            // The crossing line projects onto one window row, so its stroke points must sit on
            // that row to within rounding.
            const bool besideOccluder =
                std::abs(p[0] - centre[0]) >= lineEnd[0] - centre[0] && std::abs(p[1] - lineEnd[1]) < 1e-9;
            EXPECT_TRUE(onSquare || besideOccluder) << p[0] << ", " << p[1];
        }
    }
    EXPECT_EQ(scene.renderer.pixels.size(), static_cast<std::size_t>(width() * height() * 4));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SilhouetteRendererGL, NothingToSeeGivesNothing) {
    struct Case {
        const char* name;
        bool resized;
        int size;
        bool withLines;
    };
    // Each case lacks one thing an update needs: a resize, feature lines, or a nonzero size.
    for (const Case& c : {Case{"before the first resize", false, 0, true}, Case{"no lines", true, 64, false},
                          Case{"zero-sized view", true, 0, true}}) {
        SCOPED_TRACE(c.name);
        // A fresh scene per case, with no surfaces and so no occluders, so one case cannot see
        // another's state.
        Scene empty;
        empty.renderer.gl_init();
        // Captured from before the resize, so a framebuffer error printed by gl_resize is seen.
        Tamb::testing::ConsoleCapture console;
        if (c.resized) empty.renderer.gl_resize(c.size, c.size);
        const bool incomplete = console.out().find("Framebuffer ERROR: ") != std::string::npos &&
                                console.out().find("SilhouetteRendererT::gl_resize") != std::string::npos;
        // Only the zero-sized resize reports an incomplete framebuffer naming gl_resize. The 64 by
        // 64 resize and the case with no resize print nothing of that kind.
        EXPECT_EQ(incomplete, c.resized && c.size == 0) << console.out();
        if (c.withLines) empty.renderer.featureLines = {square_outline(0.4, 0.5)};
        empty.renderer.update(empty, viewer);
        // Every feature point still gets a flag, all 0; without lines the flags are empty.
        EXPECT_EQ(empty.renderer.visible, std::vector<int>(c.withLines ? 32 : 0, 0));
        EXPECT_TRUE(empty.renderer.strokes.empty());
        EXPECT_TRUE(empty.renderer.ribbons.empty());
        empty.renderer.gl_deinit();
        // Errors left by the zero-sized case are drained, so the next case and the next test start
        // with none.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
}

TEST_F(SilhouetteRendererGL, HooksRunInOrderForAnyScene) {
    HookScene hooks;
    hooks.renderer.gl_init();
    hooks.renderer.gl_resize(width(), height());
    // Five stale lines let the first hook show what lines held when collect ran.
    hooks.renderer.lines.resize(5);
    // The eye at z = 4 is what extract reports as "eye z 4"; setCamera applies it to the viewer
    // before the update.
    viewer.camera.eye = {0.0, 0.0, 4.0};
    viewer.setCamera();
    hooks.renderer.update(hooks, viewer);
    // The order is collect, then extract with the one feature line already copied into lines, then
    // the occluders for the id pass.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"collect 5", "extract 1 eye z 4", "occluders"}));
    // The collected square followed by the extracted crossing line.
    ASSERT_EQ(hooks.renderer.lines.size(), 2u);
    EXPECT_EQ(hooks.renderer.lines[0].points, square_outline(0.5, 0.0).points);
    // 32 square points plus 25 crossing-line points, so extracted lines get flags too.
    EXPECT_EQ(hooks.renderer.visible.size(), 32u + 25u);
    // This renderer is not the fixture's scene renderer, so TearDown would not release it.
    hooks.renderer.gl_deinit();
}

// A horizontal ribbon along the middle row of the window, from x = 40 to
// width - 40, with the renderer's half-width.
std::vector<std::vector<Tamb::Vec2d>> middle_ribbon(int width, int height) {
    Tamb::Polyline2d stroke;
    // 21 evenly spaced points; for a width of 640 the step is (640 - 80) / 20 = 28 pixels.
    for (int i = 0; i <= 20; ++i) stroke.points.push_back({40.0 + (width - 80.0) * i / 20.0, height / 2.0});
    // Each point is offset to both sides by the renderer's half-width, which the band checks below
    // take as 5 pixels around height / 2.
    return SilhouetteStrokes::make_ribbons({stroke});
}

TEST_F(SilhouetteRendererGL, RibbonsPaintOnlyTheirBandWithTheBrushOrPlainRed) {
    scene.renderer.gl_init();
    scene.renderer.gl_resize(width(), height());
    scene.renderer.ribbons = middle_ribbon(width(), height());
    const double middle = height() / 2.0;

    for (const bool withBrush : {true, false}) {
        SCOPED_TRACE(withBrush ? "brush" : "no brush");
        // Releasing only the brush texture makes draw paint plain red ribbons; the second round
        // runs without the brush.
        if (!withBrush) scene.renderer.gl().brush.deinit();
        // Each round starts from the white clear colour set in SetUp.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.renderer.draw();
        const std::vector<unsigned char> px = read_view();
        // px is top-down after read_view, matching the ribbons' window y.
        const auto at = [&](int x, int y) { return px.data() + 4 * (static_cast<std::size_t>(y) * width() + x); };

        int inked = 0;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) {
                const unsigned char* c = at(x, y);
                const bool white = c[0] == 255 && c[1] == 255 && c[2] == 255;
                // Distance of the pixel centre from the stroke's row.
                const double dy = std::abs(y + 0.5 - middle);
                // Nothing may be drawn outside the half-width of 5 plus half a pixel, or more than
                // a pixel beyond either end at x = 40 and width - 40.
                const bool outsideBand = dy > 5.5 || x + 0.5 < 39.0 || x + 0.5 > width() - 39.0;
                if (outsideBand) {
                    // ASSERT stops at the first stray pixel instead of reporting every one.
                    ASSERT_TRUE(white) << "x " << x << " y " << y;
                    continue;
                }
                // Ink is checked only on pixels at least half a pixel inside the band and two
                // pixels inside the ends. The rim between the two limits may be partly covered and
                // is skipped.
                const bool insideBand = dy < 4.5 && x > 41 && x < width() - 42;
                if (!insideBand) continue;
                ++inked;
                if (withBrush) {
                    // The brush's grey ink, never the red current colour.
                    EXPECT_LT(std::abs(int(c[0]) - int(c[1])), 12) << "x " << x << " y " << y;
                } else {
                    // Without the brush the ribbon is opaque (255, 0, 0).
                    EXPECT_EQ(c[0], 255);
                    EXPECT_EQ(c[1], 0);
                    EXPECT_EQ(c[2], 0);
                }
            }
        // More than 1000 checked pixels shows that the band was actually drawn where expected.
        EXPECT_GT(inked, 1000);
        if (withBrush) {
            // The alpha fades across the ribbon: dark along the middle, light near its sides.
            const int x = width() / 2;
            // Red channel at the window's middle column, on the stroke's row and four rows below
            // it. The centre must be darker than 160 and the side at least 40 lighter.
            const int centre = at(x, static_cast<int>(middle))[0];
            const int side = at(x, static_cast<int>(middle) + 4)[0];
            EXPECT_LT(centre, 160);
            EXPECT_GT(side, centre + 40);
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The state update and draw must leave alone, read back.
struct GLStateSnapshot {
    std::vector<GLboolean> enables;
    std::vector<GLint> integers;
    std::vector<GLfloat> floats;

    static GLStateSnapshot take() {
        GLStateSnapshot s;
        // The active unit is saved because the loop switches units, and the active unit is itself
        // part of the compared state.
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        // Four units, each giving its 2D and 3D enables, its 2D and 3D bindings, and its texture
        // environment mode.
        for (int unit = 0; unit < 4; ++unit) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
            for (const GLenum e : {GL_TEXTURE_2D, GL_TEXTURE_3D}) s.enables.push_back(glIsEnabled(e));
            for (const GLenum q : {GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_3D}) {
                GLint v = 0;
                glGetIntegerv(q, &v);
                s.integers.push_back(v);
            }
            GLint env = 0;
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
            s.integers.push_back(env);
        }
        // Restored so that taking a snapshot changes nothing the snapshot compares.
        glActiveTexture(static_cast<GLenum>(active));
        for (const GLenum e : {GL_DEPTH_TEST, GL_LIGHTING, GL_BLEND, GL_CULL_FACE, GL_DITHER, GL_POINT_SMOOTH,
                               GL_FOG, GL_ALPHA_TEST, GL_POLYGON_OFFSET_FILL, GL_COLOR_MATERIAL})
            s.enables.push_back(glIsEnabled(e));
        for (const GLenum q : {GL_CURRENT_PROGRAM, GL_ACTIVE_TEXTURE, GL_FRAMEBUFFER_BINDING_EXT,
                               GL_RENDERBUFFER_BINDING_EXT, GL_MATRIX_MODE, GL_BLEND_SRC, GL_BLEND_DST,
                               GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT, GL_DEPTH_WRITEMASK, GL_POLYGON_MODE,
                               GL_MODELVIEW_STACK_DEPTH, GL_PROJECTION_STACK_DEPTH, GL_ATTRIB_STACK_DEPTH,
                               GL_CLIENT_ATTRIB_STACK_DEPTH, GL_VIEWPORT, GL_COLOR_WRITEMASK}) {
            // Each query gets four slots so the vectors line up whatever count a query returns.
            // GL_VIEWPORT and GL_COLOR_WRITEMASK fill four, GL_POLYGON_MODE two, and the rest one,
            // followed by zeros.
            GLint v[4] = {0, 0, 0, 0};
            glGetIntegerv(q, v);
            s.integers.insert(s.integers.end(), v, v + 4);
        }
        for (const GLenum q : {GL_CURRENT_COLOR, GL_COLOR_CLEAR_VALUE, GL_POINT_SIZE, GL_MODELVIEW_MATRIX,
                               GL_PROJECTION_MATRIX, GL_CURRENT_TEXTURE_COORDS}) {
            // Sixteen slots each, for the same reason: the matrices fill all sixteen, the colours
            // and texture coordinates four, the point size one.
            GLfloat v[16] = {};
            glGetFloatv(q, v);
            s.floats.insert(s.floats.end(), v, v + 16);
        }
        return s;
    }
};

TEST_F(SilhouetteRendererGL, UpdateAndDrawLeaveTheStateAsFound) {
    // The view renders into a framebuffer object of its own, as a toolkit view may.
    Tamb::FramebufferObject viewFbo;
    Tamb::RenderbufferObject viewColor;
    Tamb::RenderbufferObject viewDepth;
    viewFbo.init();
    viewColor.init();
    viewDepth.init();
    viewColor.allocate(GL_RGBA8, width(), height());
    viewDepth.allocate(GL_DEPTH_COMPONENT, width(), height());
    viewFbo.bind();
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, viewColor.id);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, viewDepth.id);
    ASSERT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    // The window reports this framebuffer as its own. The snapshot is taken with viewFbo bound, so
    // after the id pass the renderer must return to it and not to 0.
    window->framebuffer = viewFbo.id;

    scene.surfaces.emplace_back();
    add_occluder(scene.surfaces.back().mesh);
    scene.renderer.gl_init();
    scene.renderer.gl_resize(width(), height());
    scene.renderer.featureLines = {square_outline(0.4, 0.5), crossing_line(0.3, -0.5)};
    // Bound again after gl_init and gl_resize, so the snapshot starts from the view's framebuffer.
    viewFbo.bind();

    // A state unlike the passes' own: a program in use, unit 1 active with 3D
    // texturing, textures bound, another texture environment, odd sizes.
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    const char* source = "void main() { gl_FragColor = vec4(0.0, 0.5, 0.0, 1.0); }";
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    GLuint textures[2] = {0, 0};
    glGenTextures(2, textures);
    // Unit 0 gets a 2D texture with MODULATE; unit 1 gets an enabled 3D texture and stays the
    // active unit.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_3D, textures[1]);
    glEnable(GL_TEXTURE_3D);
    glUseProgram(program);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glPointSize(3.0f);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    glTexCoord2f(0.7f, 0.8f);
    // A clear colour of 0.2, 0.4, 0.6 fills the view with bytes 51, 102, 153.
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    // The pack and unpack alignments differ from each other and from 4, so a pass that changes
    // either without restoring it shows in the snapshot.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    glViewport(0, 0, width(), height());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    // The setup itself must leave no error, so any later error comes from update or draw.
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const GLStateSnapshot before = GLStateSnapshot::take();
    scene.renderer.update(scene, viewer);
    const GLStateSnapshot afterUpdate = GLStateSnapshot::take();
    EXPECT_EQ(afterUpdate.enables, before.enables);
    EXPECT_EQ(afterUpdate.integers, before.integers);
    EXPECT_EQ(afterUpdate.floats, before.floats);
    // There are ribbons, so the following draw has real work to do.
    EXPECT_FALSE(scene.renderer.ribbons.empty());
    // The id pass drew into its own target, not into the view's.
    std::array<unsigned char, 4> centre{};
    glReadPixels(width() / 2, height() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre.data());
    // The view's middle still holds the clear colour (0.2 * 255 = 51 red, 0.6 * 255 = 153 blue),
    // so nothing of the id pass reached the view.
    EXPECT_EQ(centre[0], 51);
    EXPECT_EQ(centre[2], 153);

    scene.renderer.draw();
    const GLStateSnapshot afterDraw = GLStateSnapshot::take();
    EXPECT_EQ(afterDraw.enables, before.enables);
    EXPECT_EQ(afterDraw.integers, before.integers);
    EXPECT_EQ(afterDraw.floats, before.floats);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Undoes this setup. The window's framebuffer is reset to 0 before the default framebuffer is
    // bound and the view's objects are released.
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteShader(shader);
    glDisable(GL_TEXTURE_3D);
    glBindTexture(GL_TEXTURE_3D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDeleteTextures(2, textures);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    window->framebuffer = 0;
    Tamb::bindDefaultFramebuffer();
    viewFbo.deinit();
    viewColor.deinit();
    viewDepth.deinit();
}

} // namespace

namespace {

// A closed circle of radius r about the z axis in the plane z, n points.
Polyline3d circle_line(double r, double z, int n) {
    Polyline3d line;
    line.closed = true;
    for (int k = 0; k < n; ++k) {
        // The angle is 2πk/n, so consecutive points are 2π/n apart and the closed flag joins point
        // n - 1 back to point 0. n = 64 at r = 0.5 gives about 0.049 between points.
        const double a = 6.283185307179586 * k / n;
        line.points.push_back({r * std::cos(a), r * std::sin(a), z});
    }
    return line;
}

// Distance in window pixels from p to the closed polyline of the projected points.
double distance_to_projected(Tamb::GLViewer& viewer, const Polyline3d& line, const Tamb::Vec2d& p) {
    // Starts above any real distance, so the first segment sets it.
    double best = 1e300;
    const std::size_t n = line.points.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Vec3d a3 = viewer.project(line.points[k]);
        // (k + 1) % n adds the closing segment from the last point back to the first.
        const Vec3d b3 = viewer.project(line.points[(k + 1) % n]);
        const Tamb::Vec2d a{a3[0], a3[1]}, b{b3[0], b3[1]};
        const Tamb::Vec2d ab = b - a;
        // t is p's projection onto the segment, clamped to its ends. The 1e-300 floor keeps a
        // segment whose ends project to one point from dividing by zero, giving t = 0. For
        // example, a = (0, 0), b = (10, 0), p = (15, 3): t = 150 / 100 clamps to 1, and the
        // distance to (10, 0) is √34 ≈ 5.83.
        const double t = std::clamp(Tamb::dot(p - a, ab) / std::max(Tamb::dot(ab, ab), 1e-300), 0.0, 1.0);
        best = std::min(best, Tamb::length(p - (a + t * ab)));
    }
    return best;
}

} // namespace

TEST_F(SilhouetteRendererGL, ReprojectionCarriesTheStrokesOfTheLastUpdateToAMovedCamera) {
    constexpr double Radius = 0.5, Plane = 0.3;
    // 64 points of radius 0.5 on the plane z = 0.3.
    const Polyline3d circle = circle_line(Radius, Plane, 64);
    scene.renderer.gl_init();
    scene.renderer.gl_resize(width(), height());
    scene.renderer.featureLines = {circle};
    Tamb::srand(3);
    scene.renderer.update(scene, viewer);
    SilhouetteRenderer& r = scene.renderer;
    ASSERT_GT(r.strokes.size(), 1u) << "the circle is split into strokes";
    // One anchor list per stroke: the world points its window points came from.
    ASSERT_EQ(r.anchors.size(), r.strokes.size());
    // A fresh update gives exact strokes, not reprojected ones.
    EXPECT_FALSE(r.reprojected());

    // Every stroke point is kept as a world point on the circle's plane (the
    // window depth of a plane is affine in the window point), near the circle
    // (smoothing pulls the strokes slightly inwards).
    for (std::size_t i = 0; i < r.anchors.size(); ++i) {
        ASSERT_EQ(r.anchors[i].size(), r.strokes[i].points.size());
        for (const Vec3d& a : r.anchors[i]) {
            EXPECT_NEAR(a[2], Plane, 1e-6);
            EXPECT_NEAR(std::hypot(a[0], a[1]), Radius, 0.02 * Radius);
        }
    }

    const struct {
        const char* name;
        double orbitA, orbitB;
    } cases[] = {{"the same camera", 0.0, 0.0}, {"orbited", 0.6, 0.3}, {"orbited further", -0.4, 0.5}};
    // A copy of the update's strokes, to compare against after each reprojection.
    const std::vector<Tamb::Polyline2d> updated = r.strokes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case keeps the camera; otherwise orbit must report success. The orbits build
        // on each other, so the third starts where the second left the camera.
        ASSERT_TRUE(c.orbitA == 0.0 || viewer.camera.orbit(c.orbitA, c.orbitB));
        viewer.setCamera();
        // reproject maps the stored anchors through the moved camera, keeping the number of
        // strokes and their points.
        r.reproject(viewer);
        EXPECT_TRUE(r.reprojected());
        ASSERT_EQ(r.strokes.size(), updated.size()) << "the update's strokes, not new ones";
        ASSERT_EQ(r.ribbons.size(), r.strokes.size());
        for (std::size_t i = 0; i < r.strokes.size(); ++i) {
            ASSERT_EQ(r.strokes[i].points.size(), updated[i].points.size());
            EXPECT_EQ(r.ribbons[i].size(), 2 * r.strokes[i].points.size());
            for (std::size_t k = 0; k < r.strokes[i].points.size(); ++k) {
                const Tamb::Vec2d& p = r.strokes[i].points[k];
                // Only the unmoved camera must give back the update's window points, to within
                // 1e-6.
                if (c.orbitA == 0.0) {
                    EXPECT_NEAR(p[0], updated[i].points[k][0], 1e-6);
                    EXPECT_NEAR(p[1], updated[i].points[k][1], 1e-6);
                }
                // On the circle as the moved camera shows it.
                EXPECT_LT(distance_to_projected(viewer, circle, p), 2.0) << p[0] << ", " << p[1];
            }
        }
    }

    // The circle behind the eye: nothing to draw, and nothing mirrored in front.
    viewer.camera = Tamb::Camera{};
    viewer.camera.eye = {0.0, 0.0, 0.0};
    viewer.camera.center = {0.0, 0.0, -1.0};
    viewer.setCamera();
    r.reproject(viewer);
    // Every stroke and ribbon is emptied rather than projected through the eye to the front.
    for (const Tamb::Polyline2d& stroke : r.strokes) EXPECT_TRUE(stroke.points.empty());
    for (const std::vector<Tamb::Vec2d>& ribbon : r.ribbons) EXPECT_TRUE(ribbon.empty());
    // Drawing only empty ribbons must raise no GL error, checked at the end.
    r.draw();

    // A new update is exact again; a clear forgets the anchors.
    scene.renderer.update(scene, viewer);
    EXPECT_FALSE(r.reprojected());
    r.reproject(viewer);
    // clear drops the anchors, so reprojecting after it leaves no strokes.
    r.clear();
    EXPECT_TRUE(r.anchors.empty());
    EXPECT_FALSE(r.reprojected());
    r.reproject(viewer);
    EXPECT_TRUE(r.strokes.empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

namespace {

// The ribbons as one immediate-mode strip each, in the state draw sets up:
// the picture the batched draw must give.
void draw_ribbons_one_by_one(const SilhouetteRenderer& r) {
    // Pushes every attribute group and both matrices, popping them in reverse order at the end, so
    // the reference drawing leaves the context as it found it.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Top 0 and bottom height make window y grow downward, as it does for stroke points.
    gluOrtho2D(0.0, r.width(), r.height(), 0.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, r.width(), r.height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    // Blending is on, so overlapping strips combine in drawing order.
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, r.gl().brush.id);
    // REPLACE takes the fragment colour from the brush texels, not from the red current colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor3d(1.0, 0.0, 0.0);
    for (const std::vector<Tamb::Vec2d>& ribbon : r.ribbons) {
        const std::size_t pairs = ribbon.size() / 2;
        // A ribbon of fewer than two pairs makes no triangle and is skipped.
        if (pairs < 2) continue;
        glBegin(GL_TRIANGLE_STRIP);
        for (std::size_t j = 0; j < pairs; ++j) {
            // s runs from 0 at the first pair to 1 at the last; with 21 pairs, s = j / 20. pairs -
            // 1 is at least 1 here.
            const double s = static_cast<double>(j) / static_cast<double>(pairs - 1);
            // t is 0 on each left point and 1 on each right one, so the brush's height lies across
            // the ribbon.
            glTexCoord2d(s, 0.0);
            glVertex2dv(&ribbon[2 * j][0]);
            glTexCoord2d(s, 1.0);
            glVertex2dv(&ribbon[2 * j + 1][0]);
        }
        glEnd();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

} // namespace

TEST_F(SilhouetteRendererGL, AllRibbonsInOneDrawGiveThePictureOfOneStripEach) {
    scene.renderer.gl_init();
    scene.renderer.gl_resize(width(), height());
    ASSERT_NE(scene.renderer.gl().brush.id, 0u) << "brush.png in the working directory";
    // Overlapping strokes of two circles (blending order shows), and ribbons
    // of one and of no pair, which draw nothing.
    scene.renderer.featureLines = {circle_line(0.5, 0.3, 64), circle_line(0.45, 0.2, 48)};
    Tamb::srand(9);
    scene.renderer.update(scene, viewer);
    ASSERT_GT(scene.renderer.ribbons.size(), 10u);
    // One pair (two points) and no pair at all: both must draw nothing in either path.
    scene.renderer.ribbons.push_back({{10.0, 10.0}, {10.0, 20.0}});
    scene.renderer.ribbons.emplace_back();
    // A vertex buffer left bound by other drawing must not feed the arrays.
    GLuint buffer = 0;
    // An empty buffer bound to GL_ARRAY_BUFFER. draw must not read vertices from it and must leave
    // it bound, as checked after the read-back.
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.renderer.draw();
    const std::vector<unsigned char> batched = read_view();
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), buffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The reference picture is drawn after clearing back to white.
    draw_ribbons_one_by_one(scene.renderer);
    const std::vector<unsigned char> oneByOne = read_view();
    ASSERT_EQ(batched.size(), oneByOne.size());
    std::size_t differing = 0, inked = 0;
    for (std::size_t i = 0; i < batched.size(); i += 4) {
        // Compares RGB only, leaving out alpha, pixel by pixel.
        differing += std::equal(batched.begin() + i, batched.begin() + i + 3, oneByOne.begin() + i) ? 0 : 1;
        // inked counts the reference's non-white pixels, so more than 500 shows there was
        // something to compare.
        inked += oneByOne[i] != 255 || oneByOne[i + 1] != 255 || oneByOne[i + 2] != 255 ? 1 : 0;
    }
    EXPECT_GT(inked, 500u);
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
