// Steps 4 and 6 in the real window: the tool keys and the mouse reach the
// States through the view (keys, strokes, drags, double-clicks), and S saves
// through the dialog interface a step file that a drop on the view loads back.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtGui/qopengl.h>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/app.h"
#include "app/core.h"
#include "app/message_overlay.h"
#include "app/states/state_blur.h"
#include "app/states/state_delete_face.h"
#include "app/states/state_grain.h"
#include "app/view.h"
#include "file_drop.h"
#include "main_window_fixture.h"
#include "mesh_fixtures_app.h"
#include "scripted_dialogs.h"
#include "tests/app/swept_grain_layer.h"
#include "tests/modeling/step_file_fixtures.h"

namespace {

struct ViewPixel {
    int x;
    int y;
};

// Marked faces of the layer's surface: all of them, those wholly right of
// x = 0.3 and those wholly left of x = -0.3.
struct MarkCounts {
    int all;
    int right;
    int left;
};

constexpr int GridSize = 9;

Mesh0& surface() { return Core::instance().modeler.layers.front().surface; }

// One grain layer, a 9 x 9 planar grid over [-1, 1]^2 (normals +z, boundary
// and averaging operator ready) with a tetrahedron template whose box diagonal
// is 0.4, as Core's model; the camera at its default (eye on +z).
void install_grain_blur_model() {
    Core& core = Core::instance();
    Modeler& modeler = core.modeler;
    modeler.layers.clear();
    Layer& layer = modeler.layers.emplace_back();
    layer.surface = app_fixtures::make_grid<Mesh0>(GridSize);
    layer.surface.update_boundary();
    layer.surface.build_average_operator();
    layer.hasGrain = true;
    const double edge = 0.4 / std::sqrt(3.0);
    layer.grain.surface =
        app_fixtures::make_mesh<Mesh0>({{0, 0, 0}, {edge, 0, 0}, {0, edge, 0}, {0, 0, edge}},
                                       {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
    layer.grain.surface.update_boundary();
    layer.grain.surface.build_average_operator();
    core.viewer.camera = Tamb::Camera{};
}

// A plain model of one revolution layer with a grain, as Step 2 leaves it
// (profiles and grain curves, no meshes yet): Step 3's entry builds the
// layer surface and the grain template from it.
void install_swept_grain_model() {
    Core& core = Core::instance();
    Modeler& modeler = core.modeler;
    modeler.layers.clear();
    modeler.foldMode = 0;
    modeler.foldAngles.clear();
    fill_swept_grain_layer(modeler.layers.emplace_back(), true);
    core.viewer.camera = Tamb::Camera{};
}

// Deletes every kept GL buffer and model picture, so the next frame is drawn
// afresh from the model (the view's context is made current).
void drop_kept_pictures() {
    Core& core = Core::instance();
    core.viewer.makeCurrent();
    core.meshBuffers.release();
    core.modelImage.release();
}

void clear_grain_blur_model() {
    Core::instance().modeler.layers.clear();
    Core::instance().viewer.camera = Tamb::Camera{};
}

// The view pixel (y down) over a vertex of the layer's surface.
ViewPixel surface_vertex_pixel(int vertex) {
    Tamb::GLViewer& viewer = Core::instance().viewer;
    viewer.makeCurrent();
    // A frame may leave another matrix current: project with the camera's.
    glMatrixMode(GL_MODELVIEW);
    viewer.setCamera();
    const Tamb::Vec3d w = viewer.project(toVec3d(surface().point(Mesh0::VertexHandle(vertex))));
    return {static_cast<int>(std::lround(w[0])), static_cast<int>(std::lround(w[1]))};
}

MarkCounts grain_marks() {
    MarkCounts counts{0, 0, 0};
    const Mesh0& mesh = surface();
    for (const auto f : mesh.faces()) {
        if (!mesh.data(f).grainMark)
            continue;
        double xMin = 1e9, xMax = -1e9;
        for (const auto v : mesh.fv_range(f)) {
            xMin = std::min(xMin, mesh.point(v)[0]);
            xMax = std::max(xMax, mesh.point(v)[0]);
        }
        ++counts.all;
        counts.right += xMin > 0.3 ? 1 : 0;
        counts.left += xMax < -0.3 ? 1 : 0;
    }
    return counts;
}

double grain_spacing() { return Core::instance().modeler.layers.front().grain.spacing; }

// Sum of every coordinate of the grain template's points.
double grain_template_sum() {
    const Mesh0& grain = Core::instance().modeler.layers.front().grain.surface;
    double sum = 0.0;
    for (const auto v : grain.vertices())
        sum += grain.point(v)[0] + grain.point(v)[1] + grain.point(v)[2];
    return sum;
}

int grain_instance_count() {
    return static_cast<int>(Core::instance().modeler.layers.front().grainInstances.size());
}

bool surface_vertex_fixed(int vertex) { return surface().data(Mesh0::VertexHandle(vertex)).frontFixed; }

double surface_vertex_blur(int vertex) { return surface().data(Mesh0::VertexHandle(vertex)).blur; }

bool surface_has_blur() { return surface().hasBlur; }

// Every step file's bytes of the model (the same model gives the same text).
std::string model_snapshot() { return step_fixtures::snapshot(Core::instance().modeler); }

// Clears what the ".step<N>" file of `step` holds: for 4 the marks and the
// spacing, for 6 the constraints and the blur values.
void forget_step_data(int step) {
    for (Layer& layer : Core::instance().modeler.layers) {
        if (step == 4)
            layer.grain.spacing = 1.0;
        for (Mesh0* mesh : {&layer.surface, &layer.grain.surface}) {
            if (step == 4)
                for (const auto f : mesh->faces())
                    mesh->data(f).grainMark = false;
            if (step == 6)
                for (const auto v : mesh->vertices()) {
                    mesh->data(v).frontFixed = false;
                    mesh->data(v).blur = 0.0;
                }
        }
    }
}


// Vertices of the 9 x 9 grid: the centre and one off the border.
constexpr int Centre = 40;
constexpr int Corner = 10;
const double d = 2.0 * std::sqrt(2.0);

QPoint pixel(int vertex) {
    const ViewPixel p = surface_vertex_pixel(vertex);
    return {p.x, p.y};
}

class GrainBlurWindow : public MainWindowTest {
  protected:
    void SetUp() override {
        showWindow(QSize(900, 700));
        if (HasFatalFailure())
            return;
        savedDialogs = Core::instance().dialogs;
        install_grain_blur_model();
    }
    void TearDown() override {
        Core::instance().dialogs = savedDialogs;
        App::instance().OnModeModeling();
        clear_grain_blur_model();
        window.reset();
    }
    void enterStep4() {
        App::instance().switch_state([] { return &StateGrain::instance(); });
    }
    void enterStep6() {
        App::instance().switch_state([] { return &StateBlur::instance(); });
    }
    QString overlayText() {
        QApplication::processEvents();
        return view().overlay().text();
    }
    void drag(QPoint from, int dx) {
        QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&view(), from + QPoint(dx / 2, 0));
        QTest::mouseMove(&view(), from + QPoint(dx, 0));
        QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
    }
    // Down the screen through the grid's centre column, past both borders.
    void strokeDown() {
        const int x = pixel(Centre).x();
        const int top = std::min(pixel(0).y(), pixel(80).y()) - 30;
        const int bottom = std::max(pixel(0).y(), pixel(80).y()) + 30;
        QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, {x, top});
        for (int i = 1; i <= 12; ++i)
            QTest::mouseMove(&view(), {x, top + i * (bottom - top) / 12});
        QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, {x, bottom});
    }
    void drop(const std::string& path) { drop_file(view(), path); }

    Dialogs* savedDialogs = nullptr;
};

// What Step 4's tools change.
enum Change { Marks = 1, Spacing = 2, Template = 4, Reference = 8, Grains = 16 };

struct GrainSnapshot {
    MarkCounts marks;
    double spacing;
    double templateSum;
    Tamb::Vec3d reference;
    int grains;
};

GrainSnapshot grain_snapshot() {
    return {grain_marks(), grain_spacing(), grain_template_sum(), StateGrain::instance().refPoint,
            grain_instance_count()};
}

int changes_between(const GrainSnapshot& a, const GrainSnapshot& b) {
    return (a.marks.all != b.marks.all ? Marks : 0) | (a.spacing != b.spacing ? Spacing : 0) |
           (a.templateSum != b.templateSum ? Template : 0) |
           (a.reference != b.reference ? Reference : 0) | (a.grains != b.grains ? Grains : 0);
}

TEST_F(GrainBlurWindow, StepFourKeysChooseTheToolTheMouseThenUses) {
    enterStep4();
    ASSERT_EQ(StateGrain::instance().mode, StateGrain::Mark);
    enum Gesture { None, Stroke, Drag };
    struct Case {
        Qt::Key key;
        int mode;
        const char* name;
        Gesture gesture;
        int changes;
    };
    const Case cases[] = {
        {Qt::Key_Q, StateGrain::Mark, "Mark", Stroke, Marks},
        {Qt::Key_Return, StateGrain::Mark, "Mark", None, Grains},
        {Qt::Key_Q, StateGrain::Mark, "Mark", Drag, 0}, // too few points for a stroke
        {Qt::Key_W, StateGrain::Unmark, "Unmark", Stroke, Marks},
        {Qt::Key_E, StateGrain::Radius, "Radius", Drag, Spacing},
        {Qt::Key_R, StateGrain::Offset, "Offset", Drag, Template},
        {Qt::Key_T, StateGrain::Scale, "Scale", Drag, Template},
        {Qt::Key_Y, StateGrain::MoveReference, "Move reference", Drag, Reference},
        {Qt::Key_U, StateGrain::MoveReference, "Move reference", None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", key " + std::to_string(c.key));
        const GrainSnapshot before = grain_snapshot();
        QTest::keyClick(&view(), c.key);
        EXPECT_EQ(StateGrain::instance().mode, c.mode);
        EXPECT_EQ(overlayText().toStdString(), std::string("Step 4: Distribute grains\nMode: ") + c.name);
        if (c.gesture == Stroke)
            strokeDown();
        else if (c.gesture == Drag)
            drag(pixel(Centre), 80);
        const GrainSnapshot after = grain_snapshot();
        EXPECT_EQ(changes_between(before, after), c.changes);
        if (c.gesture == Stroke && c.mode == StateGrain::Mark) {
            // Drawn downwards, the stroke's left side is the screen's right: x > 0.
            EXPECT_GT(after.marks.right, 0);
            EXPECT_EQ(after.marks.left, 0);
        } else if (c.gesture == Stroke) {
            EXPECT_EQ(after.marks.all, 0);
        }
        if (c.changes & Spacing) {
            EXPECT_GT(after.spacing, before.spacing) << "dragged to the right";
        }
        if (c.changes & Reference) {
            EXPECT_NEAR(after.reference[2], 0.0, 1e-9) << "on the surface";
        }
    }
}

TEST_F(GrainBlurWindow, StepSixDoubleClicksToggleAndDragsSetTheBlur) {
    enterStep6();
    EXPECT_EQ(overlayText().toStdString(), "Step 6: Paint blur values");
    const int width = view().width();
    enum Gesture { DoubleClick, Drag };
    struct Case {
        const char* name;
        Gesture gesture;
        int vertex; // -1: off the surface
        int dx;
        bool centreFixed;
        bool cornerFixed;
        int blurVertex;
        double blurOverD;
    };
    const Case cases[] = {
        {"double-click fixes the centre", DoubleClick, Centre, 0, true, false, Centre, 0.005},
        {"half a width right adds 0.05 d", Drag, Centre, width / 2, true, false, Centre, 0.055},
        {"double-click fixes the corner", DoubleClick, Corner, 0, true, true, Centre, 0.055},
        {"far left stops at 0.001 d", Drag, Corner, -10 * width, true, true, Corner, 0.001},
        {"off the surface nothing", DoubleClick, -1, 0, true, true, Corner, 0.001},
        {"double-click frees the centre", DoubleClick, Centre, 0, false, true, Corner, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = c.vertex < 0 ? QPoint(2, 2) : pixel(c.vertex);
        if (c.gesture == DoubleClick)
            QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, at);
        else
            drag(at, c.dx);
        EXPECT_EQ(surface_vertex_fixed(Centre), c.centreFixed);
        EXPECT_EQ(surface_vertex_fixed(Corner), c.cornerFixed);
        EXPECT_TRUE(surface_has_blur());
        // The soft constraints pull a value towards its neighbours: ~3 % for
        // the floored corner next to the much wider centre.
        EXPECT_NEAR(surface_vertex_blur(c.blurVertex), c.blurOverD * d, 0.05 * c.blurOverD * d);
        EXPECT_EQ(StateBlur::instance().picked, -1) << "no drag outlives its release";
    }
    // Space goes on to the grain template and back.
    QTest::keyClick(&view(), Qt::Key_Space);
    EXPECT_EQ(StateBlur::instance().currentMesh, 1u);
    QTest::keyClick(&view(), Qt::Key_Space);
    EXPECT_EQ(StateBlur::instance().currentMesh, 0u);
}

TEST_F(GrainBlurWindow, SSavesAStepFileThatADropLoadsBack) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("lumivo_grain_blur_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ScriptedDialogs dialogs;
    Core::instance().dialogs = &dialogs;
    struct Case {
        int step;
        const char* ext;
    };
    for (const Case& c : {Case{4, "step4"}, Case{6, "step6"}}) {
        SCOPED_TRACE(c.ext);
        install_grain_blur_model();
        if (c.step == 4) {
            enterStep4();
            strokeDown();
        } else {
            enterStep6();
            QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, pixel(Centre));
            drag(pixel(Centre), 100);
        }
        const std::string edited = model_snapshot();
        const std::string path = (dir / (std::string("saved.") + c.ext)).string();
        dialogs.saveAnswer = SaveFileChoice{path, c.ext};
        const int opened = dialogs.opened;
        QTest::keyClick(&view(), Qt::Key_S);
        EXPECT_EQ(dialogs.opened, opened + 1);
        ASSERT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(model_snapshot(), edited) << "saving changes nothing";

        forget_step_data(c.step);
        ASSERT_NE(model_snapshot(), edited);
        drop(path);
        EXPECT_EQ(model_snapshot(), edited);

        // Cancel writes nothing.
        fs::remove(path);
        dialogs.saveAnswer.reset();
        QTest::keyClick(&view(), Qt::Key_S);
        EXPECT_EQ(dialogs.opened, opened + 2);
        EXPECT_TRUE(fs::is_empty(dir));
    }
    fs::remove_all(dir);
}

// Channels more than one level apart.
long differing_pixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    long count = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j);
            const QRgb q = y.pixel(i, j);
            if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 ||
                std::abs(qBlue(p) - qBlue(q)) > 1)
                ++count;
        }
    return count;
}

// The template Step 3 showed, moved and scaled in Step 4, is what Step 5
// shows and paints: its first frame of the template is the frame drawn with
// nothing kept from earlier frames.
TEST_F(GrainBlurWindow, StepFiveShowsTheTemplateAsStepFourLeftIt) {
    install_swept_grain_model();
    App& app = App::instance();
    app.switch_state([] { return &StateDeleteFace::instance(); });
    QTest::keyClick(&view(), Qt::Key_Space);
    ASSERT_EQ(StateDeleteFace::instance().currentMesh, 1) << "the grain template";
    const QImage stepThree = view().grabFramebuffer();

    app.OnStepNext();
    ASSERT_TRUE(overlayText().startsWith("Step 4"));
    const double before = grain_template_sum();
    const QPoint middle(view().width() / 2, view().height() / 2);
    QTest::keyClick(&view(), Qt::Key_R);
    drag(middle, 150);
    QTest::keyClick(&view(), Qt::Key_T);
    drag(middle, 120);
    ASSERT_NE(grain_template_sum(), before) << "Offset and Scale moved the template";

    app.OnStepNext();
    ASSERT_TRUE(overlayText().startsWith("Step 5"));
    QTest::keyClick(&view(), Qt::Key_Space);
    const QImage shown = view().grabFramebuffer();
    drop_kept_pictures();
    const QImage fresh = view().grabFramebuffer();
    EXPECT_GT(differing_pixels(stepThree, fresh), 1000)
        << "Step 5 shows the template elsewhere than Step 3";
    EXPECT_EQ(differing_pixels(shown, fresh), 0);
}

} // namespace
