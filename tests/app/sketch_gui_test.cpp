// Step 1 in the real window: a closed and an open profile drawn with mouse
// drags become a closed section and a revolution, and Tab takes the folded
// model on to Step 2.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/app.h"
#include "app/main_window.h"
#include "app/view.h"
#include "core_access.h"
#include "main_window_fixture.h"
#include "sketch_model_access.h"

namespace {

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
    const std::vector<SketchLayerSummary> layers = sketch_layers();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].type, 2) << "closed section";
    EXPECT_TRUE(layers[0].closed);
    EXPECT_EQ(layers[1].type, 0) << "revolution";
    EXPECT_FALSE(layers[1].closed);
    // About 240 pixels of height at the default spacing.
    const double length = std::hypot(20.0, 240.0) * sketch_units_per_pixel();
    EXPECT_NEAR(layers[1].points, length / 0.2 + 3, 1.0);

    QTest::keyClick(&view(), Qt::Key_Tab);
    EXPECT_EQ(sketch_fold_mode(), 1);
    EXPECT_EQ(sketch_layers()[1].type, 1) << "folded revolution";
}

} // namespace
