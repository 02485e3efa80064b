// Step 1 in the real window: a closed and an open profile drawn with mouse
// drags become a closed section and a revolution, and Tab takes the folded
// model on to Step 2.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/app.h"
#include "app/core.h"
#include "app/main_window.h"
#include "app/view.h"
#include "main_window_fixture.h"
#include "util/viewer_window.h"

namespace {

// The world units that one pixel of the view height spans at the face-on
// sketch camera.
double sketch_units_per_pixel() {
    const Tamb::GLViewer& viewer = Core::instance().viewer;
    const double height = viewer.wnd ? viewer.wnd->clientHeight() : 1;
    const double distance = 5.0;
    return 2.0 * distance * std::tan(viewer.fovy * M_PI / 360.0) / height;
}

class SketchWindow : public MainWindowTest {
  protected:
    void SetUp() override {
        showWindow(QSize(900, 700));
        if (HasFatalFailure()) return;
        App::instance().OnModeModeling(); // Step 1 with a new, empty model
    }
    void TearDown() override {
        App::instance().OnModeModeling();
        window.reset();
    }
    void stroke(const std::vector<QPoint>& points) {
        QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, points.front());
        for (std::size_t i = 1; i < points.size(); ++i)
            QTest::mouseMove(&view(), points[i]);
        QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, points.back());
    }
};

TEST_F(SketchWindow, DrawsAClosedAndAnOpenLayerAndGoesOnToStepTwo) {
    const QPoint centre(view().width() / 2, view().height() / 2);
    std::vector<QPoint> loop;
    for (int k = 0; k <= 40; ++k) {
        const double a = 2 * M_PI * k / 40;
        loop.push_back(centre + QPoint(150 + static_cast<int>(std::lround(60 * std::cos(a))),
                                       static_cast<int>(std::lround(60 * std::sin(a)))));
    }
    std::vector<QPoint> line;
    for (int k = 0; k <= 20; ++k)
        line.push_back(centre + QPoint(40 + k, -120 + 12 * k));

    stroke(loop);
    stroke(line);
    const Modeler& modeler = Core::instance().modeler;
    ASSERT_EQ(modeler.layers.size(), 2u);
    EXPECT_EQ(modeler.layers[0].type, 2) << "closed section";
    EXPECT_TRUE(modeler.layers[0].verticalProfile.closed);
    EXPECT_EQ(modeler.layers[1].type, 0) << "revolution";
    EXPECT_FALSE(modeler.layers[1].verticalProfile.closed);
    // About 240 pixels of height at the default spacing.
    const double length = std::hypot(20.0, 240.0) * sketch_units_per_pixel();
    EXPECT_NEAR(static_cast<double>(modeler.layers[1].verticalProfile.points.size()),
                length / 0.2 + 3, 1.0);

    QTest::keyClick(&view(), Qt::Key_Tab);
    EXPECT_EQ(modeler.foldMode, 1);
    EXPECT_EQ(modeler.layers[1].type, 1) << "folded revolution";
}

} // namespace
