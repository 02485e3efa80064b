// The pacing of full stroke updates during a camera drag: the strokes are
// re-projected for three times the last update's cost before the next one.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/states/stroke_follow.h"
#include "browsing/strokes/silhouette_renderer.h"
#include "util/gl_viewer.h"

namespace {

using namespace std::chrono_literals;
using Clock = StrokeFollow::Clock;

TEST(StrokeFollow, DragFramesUpdateOnlyAfterThreeTimesTheLastUpdatesCost) {
    // Frame times in ms after the drag's first step; true where the frame
    // updates (then updated(cost) is reported).
    const struct {
        const char* name;
        std::chrono::milliseconds cost;
        std::vector<int> frames;
        std::vector<bool> updates;
    } cases[] = {
        {"60 ms updates: one per 180 ms of re-projection", 60ms, {0, 50, 179, 180, 250, 260, 429, 430},
         {false, false, false, true, false, false, false, true}},
        // The wait starts at the first re-projecting frame, not at the update.
        {"a cheap update: every other frame", 1ms, {0, 10, 20, 30, 40}, {false, true, false, true, false}},
        {"no cost known yet: the second frame", 0ms, {0, 1}, {false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StrokeFollow follow;
        follow.updated(c.cost);
        const Clock::time_point start{};
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE("frame at " + std::to_string(c.frames[i]) + " ms");
            const Clock::time_point now = start + std::chrono::milliseconds(c.frames[i]);
            const bool due = follow.update_due(now);
            EXPECT_EQ(due, c.updates[i]);
            if (due)
                follow.updated(c.cost);
        }
    }
}

TEST(StrokeFollow, NeedsUpdateAlwaysUpdatesAndAMoveMakesTheStrokesBehind) {
    SilhouetteRenderer renderer;
    Tamb::GLViewer viewer;
    StrokeFollow follow;
    EXPECT_FALSE(follow.behind(renderer));
    follow.camera_moved();
    EXPECT_TRUE(follow.behind(renderer)) << "a move not yet drawn";
    int updates = 0;
    bool needsUpdate = true;
    follow.before_draw(needsUpdate, renderer, viewer, [&] { ++updates; });
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(needsUpdate);
    EXPECT_FALSE(follow.behind(renderer)) << "the move was drawn by the update";
    // Nothing moved and nothing asked: no work.
    follow.before_draw(needsUpdate, renderer, viewer, [&] { ++updates; });
    EXPECT_EQ(updates, 1);
}

} // namespace
