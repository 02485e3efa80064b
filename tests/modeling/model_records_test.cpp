/*
 * Checks the default state of the Modeler, Layer and BackgroundImage records, and that copies of a
 * layer own their surface operators. It also checks the pure helpers of BackgroundImage
 * (quadCorners and pixelFormat), decodeImage against image files the fixtures write into the
 * temporary directory, and the failure path of BackgroundImage::load. No OpenGL context exists in
 * this program, so every test here must pass without touching GL. ConsoleCapture collects the
 * printed failure line so its exact text can be compared.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "modeling/background_image.h"
#include "modeling/decoded_image.h"
#include "modeling/layer.h"
#include "modeling/modeler.h"
#include "tests/modeling/image_files.h"
#include "tests/modeling/mesh_fixtures.h"
#include "tests/support/console_capture.h"
#include "util/gl_viewer.h"

namespace {

using Tamb::Vec2d;
using Tamb::testing::ConsoleCapture;

TEST(ModelerRecords, FreshRecordsHoldTheirDefaults) {
    // The stroke segment length and the UI distance threshold are fixed constants.
    EXPECT_EQ(Modeler::STROKE_SEGMENT_LENGTH, 0.2);
    EXPECT_EQ(Modeler::THRESHOLD_UI_DISTANCE, 0.05);
    // The three layer kinds are numbered 0, 1 and 2.
    EXPECT_EQ(REVOLUTION, 0);
    EXPECT_EQ(FOLDED_REVOLUTION, 1);
    EXPECT_EQ(CLOSED_SECTION, 2);

    {
        // No context exists in this program: construction and destruction
        // must not touch OpenGL.
        Modeler modeler;
        EXPECT_EQ(modeler.foldMode, 0);
        EXPECT_TRUE(modeler.layers.empty());
        EXPECT_TRUE(modeler.foldAngles.empty());
        EXPECT_TRUE(modeler.repeatAngles.empty());
        EXPECT_TRUE(modeler.pca.mean.empty());
        EXPECT_TRUE(modeler.pca.components.empty());
        // Both background images start with no file, all four corners at the origin, and an empty
        // texture record with id 0.
        for (const BackgroundImage* image : {&modeler.bgVrt, &modeler.bgHrz}) {
            EXPECT_TRUE(image->fileName.empty());
            for (const Vec2d& c : image->corners) EXPECT_EQ(c, Vec2d(0.0, 0.0));
            EXPECT_EQ(image->texture.id, 0u);
            EXPECT_EQ(image->texture.target, 0u);
            EXPECT_EQ(image->texture.width, 0);
            EXPECT_EQ(image->texture.format, 0u);
        }
    }

    const Layer layer;
    // A fresh layer is a revolution with no profiles, curves, pyramid or mesh data.
    EXPECT_EQ(layer.type, REVOLUTION);
    EXPECT_TRUE(layer.verticalProfile.points.empty());
    EXPECT_FALSE(layer.verticalProfile.closed);
    EXPECT_TRUE(layer.polarProfiles.empty());
    EXPECT_TRUE(layer.sweepProfiles.empty());
    EXPECT_TRUE(layer.horizontalCurves.empty());
    EXPECT_TRUE(layer.pyramid.levels.empty());
    EXPECT_TRUE(layer.pyramid.details.empty());
    EXPECT_EQ(layer.levelSet.n_vertices(), 0u);
    EXPECT_EQ(layer.surface.n_vertices(), 0u);
    EXPECT_FALSE(layer.surface.averageOperator.hasMatrix());
    EXPECT_FALSE(layer.hasGrain);
    EXPECT_TRUE(layer.grainInstances.empty());
    // All three grain curves start empty and open.
    for (const Tamb::Polyline2d* curve : {&layer.grain.curveA, &layer.grain.curveB, &layer.grain.horizontalCurve}) {
        EXPECT_TRUE(curve->points.empty());
        EXPECT_FALSE(curve->closed);
    }
    EXPECT_EQ(layer.grain.levelSet.n_vertices(), 0u);
    EXPECT_EQ(layer.grain.surface.n_vertices(), 0u);
    EXPECT_EQ(layer.grain.spacing, 0.0);
}

TEST(ModelerRecords, LayerCopiesOwnTheirSurfaceOperators) {
    auto layer = std::make_unique<Layer>();
    layer->surface = fixtures::singleTriangle();
    layer->surface.averageOperator = Tamb::SparseMatrix::fromTriplets({{0, 0, 2.0}}, 1, 1);
    layer->grainInstances.push_back(fixtures::tetrahedron());
    layer->grainInstances.back().averageOperator = Tamb::SparseMatrix::fromTriplets({{0, 0, 5.0}}, 1, 1);
    Modeler modeler;
    // The same layer is copied twice before the original is destroyed.
    modeler.layers.push_back(*layer);
    modeler.layers.push_back(*layer);
    layer.reset();
    for (const Layer& copy : modeler.layers) {
        EXPECT_EQ(copy.surface.n_faces(), 1u);
        // Each copy must still apply its own 1×1 operators, giving 2 for the surface and 5 for the
        // grain instance.
        EXPECT_EQ(copy.surface.averageOperator * std::vector<double>{1.0}, std::vector<double>{2.0});
        ASSERT_EQ(copy.grainInstances.size(), 1u);
        EXPECT_EQ(copy.grainInstances[0].averageOperator * std::vector<double>{1.0}, std::vector<double>{5.0});
    }
}

TEST(BackgroundImageCorners, QuadIsCentredWithHalfSizesAddingToTwo) {
    struct Case {
        std::size_t width;
        std::size_t height;
        double a;
        double b;
    };
    // The half-sizes are a = 2w/(w+h) and b = 2h/(w+h). For example, 200×100 gives a = 400/300 =
    // 4/3 and b = 2/3, and 101×3 gives a = 202/104 = 101/52.
    for (const Case c : {Case{1, 1, 1.0, 1.0}, Case{640, 640, 1.0, 1.0}, Case{200, 100, 4.0 / 3.0, 2.0 / 3.0},
                         Case{2, 1, 4.0 / 3.0, 2.0 / 3.0}, Case{100, 300, 0.5, 1.5}, Case{101, 3, 101.0 / 52.0, 3.0 / 52.0}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const auto corners = BackgroundImage::quadCorners(c.width, c.height);
        // Corners come in the order bottom-left, bottom-right, top-left, top-right.
        const std::array<Vec2d, 4> expected{Vec2d(-c.a, -c.b), Vec2d(c.a, -c.b), Vec2d(-c.a, c.b), Vec2d(c.a, c.b)};
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(corners[i][0], expected[i][0]) << "corner " << i;
            EXPECT_DOUBLE_EQ(corners[i][1], expected[i][1]) << "corner " << i;
        }
        // The top-right corner's coordinates add to 2 for every size.
        EXPECT_DOUBLE_EQ(corners[3][0] + corners[3][1], 2.0);
    }
}

TEST(BackgroundImageFormats, ChannelCountChoosesTheFormat) {
    struct Case {
        int channels;
        GLenum format;
    };
    // One to four channels map to the luminance, luminance-alpha, RGB and RGBA formats, and any
    // other count gives 0.
    for (const Case c : {Case{1, GL_LUMINANCE}, Case{2, GL_LUMINANCE_ALPHA}, Case{3, GL_RGB}, Case{4, GL_RGBA},
                         Case{0, 0}, Case{5, 0}}) {
        SCOPED_TRACE(c.channels);
        EXPECT_EQ(BackgroundImage::pixelFormat(c.channels), c.format);
    }
}

TEST(ImageDecoding, RowsStartAtTheBottomAndChannelsAreKept) {
    struct Case {
        const char* extension;
        int channels;
        bool lossless;
    };
    for (const Case c : {Case{"png", 1, true}, Case{"png", 2, true}, Case{"png", 3, true}, Case{"png", 4, true},
                         Case{"bmp", 3, true}, Case{"jpg", 3, false}}) {
        SCOPED_TRACE(std::string(c.extension) + " with " + std::to_string(c.channels) + " channels");
        const std::size_t w = 2;
        const std::size_t h = 3;
        // The fixture pattern is stored top row first, so the decoded pixels, which start at the
        // bottom row, are compared against its row-flipped form.
        const auto topFirst = fixtures::patternPixels(w, h, c.channels);
        const std::string path = fixtures::writeImage("decode_" + std::to_string(c.channels), c.extension, w, h,
                                                      c.channels, topFirst);
        DecodedImage image;
        ASSERT_TRUE(decodeImage(path, image));
        EXPECT_EQ(image.width, w);
        EXPECT_EQ(image.height, h);
        EXPECT_EQ(image.channels, c.channels);
        ASSERT_EQ(image.pixels.size(), w * h * static_cast<std::size_t>(c.channels));
        // JPEG is lossy, so for that case only the sizes and the channel count are checked.
        if (c.lossless) {
            EXPECT_EQ(image.pixels, fixtures::flipRows(topFirst, w, h, c.channels));
        }
    }
}

TEST(ImageDecoding, MissingOrUndecodableFilesFail) {
    // One file is missing and the other exists but holds bytes that cannot be decoded.
    for (const std::string& path : {::testing::TempDir() + "no_such_picture.png", fixtures::writeGarbage("garbage.png")}) {
        SCOPED_TRACE(path);
        DecodedImage image;
        // A preset width must survive a failed decode, and no pixels may be left behind.
        image.width = 7;
        EXPECT_FALSE(decodeImage(path, image));
        EXPECT_EQ(image.width, 7u);
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST(BackgroundImageLoad, FailedLoadPrintsTheLineAndForgetsTheName) {
    for (const std::string& path : {::testing::TempDir() + "no_such_picture.jpg", fixtures::writeGarbage("garbage.bmp")}) {
        SCOPED_TRACE(path);
        BackgroundImage image;
        // Corners and texture fields are preset so the test can show a failed load leaves them as
        // they were.
        image.corners = {Vec2d(-2.0, -1.0), Vec2d(2.0, -1.0), Vec2d(-2.0, 1.0), Vec2d(2.0, 1.0)};
        image.texture.id = 42;
        image.texture.width = 8;
        image.texture.height = 4;
        image.texture.format = GL_RGB;
        const auto corners = image.corners;
        image.fileName = path;
        Tamb::GLViewer viewer; // no window: a GL call would need one
        ConsoleCapture console;
        image.load(viewer);
        // The failure prints exactly one line naming the path and clears fileName, while corners
        // and texture stay untouched.
        EXPECT_EQ(console.out(), "Couldn't load image file: " + path + "\n");
        EXPECT_TRUE(image.fileName.empty());
        EXPECT_EQ(image.corners, corners);
        EXPECT_EQ(image.texture.id, 42u);
        EXPECT_EQ(image.texture.width, 8);
        EXPECT_EQ(image.texture.height, 4);
        EXPECT_EQ(image.texture.format, static_cast<GLenum>(GL_RGB));
    }
}

} // namespace
