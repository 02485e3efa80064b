// The program's own word on what input it has taken in (its frame probe,
// app/frame_probe.h), checked against what the test sent through the X
// server: for a key, a camera drag and a dropped file the program reports
// exactly the events sent and the pointer where the last move put it, no
// more and no fewer, and the frame it showed for the input carries it.
// Every other X test waits on this report, so it must be exact.

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "x_driver.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr std::chrono::milliseconds LongWork{120000};

// Step 1's axis of revolution.
bool green(const xtest::Rgb& c) {
    return c.g > 200 && c.r < 60 && c.b < 60;
}

TEST(InputProbeThroughX, ReportsExactlyTheKeyTheDragAndTheDropSent) {
    xtest::Driver x;
    ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
    ASSERT_TRUE(x.start(LUMIVO_PROGRAM, {}, "Lumivo", LongWork))
        << (x.started() ? x.program().output() : "");
    const xtest::Rect g = x.geometry(x.window());
    x.awaitPicture([&](const xtest::Shot& s) { return xtest::countIn(s, {0, 0, g.width, g.height}, green) > 100; },
                   "Step 1's axis", LongWork);
    const auto reported = [&] { return x.log().lastIdle().value_or(xtest::InputTally{}); };

    {
        SCOPED_TRACE("a key");
        ASSERT_TRUE(x.move(g.width - 60, g.height - 60));
        const long before = reported().events;
        const std::size_t frames = x.drawsPerFrame().size();
        // W: Step 1's Deform mode, which its message shows.
        ASSERT_TRUE(x.tap(XK_w));
        EXPECT_EQ(reported().events, before + 2) << "a press and a release";
        EXPECT_EQ(reported(), x.sent());
        ASSERT_GT(x.drawsPerFrame().size(), frames) << "the key showed no frame";
        EXPECT_GT(x.log().lastFrame()->events, before) << "the frame does not carry the key";
    }
    {
        SCOPED_TRACE("a camera drag");
        const long before = reported().events;
        ASSERT_TRUE(x.move(g.width / 2 - 100, g.height / 2));
        ASSERT_TRUE(x.button(3, true));
        for (int k = 1; k <= 10; ++k)
            ASSERT_TRUE(x.move(g.width / 2 - 100 + 15 * k, g.height / 2 + 3 * k));
        EXPECT_EQ(x.log().lastFrame()->x, g.x + g.width / 2 + 50)
            << "the last frame is not of the last move";
        EXPECT_EQ(x.log().lastFrame()->y, g.y + g.height / 2 + 30);
        ASSERT_TRUE(x.button(3, false));
        EXPECT_EQ(reported().events, before + 2);
        EXPECT_EQ(reported(), x.sent());
    }
    {
        SCOPED_TRACE("a drop");
        const fs::path file = fs::temp_directory_path() / ("lumivoprobe" + std::to_string(::getpid()) + ".txt");
        std::ofstream(file) << "not a model\n";
        const long drops = reported().drops;
        EXPECT_TRUE(x.drop(file.string(), g.width / 2, g.height / 2));
        EXPECT_EQ(reported().drops, drops + 1);
        EXPECT_EQ(reported(), x.sent());
        std::error_code error;
        fs::remove(file, error);
    }
    x.close(x.window());
    EXPECT_EQ(x.program().waitExit(60s), 0) << x.program().output();
}

} // namespace
