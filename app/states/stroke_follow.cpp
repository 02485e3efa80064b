/*
 * Paces stroke updates during camera drags: before_draw runs a full update when requested or due,
 * else re-projects after camera moves.
 */
#include "app/states/stroke_follow.h"

#include "browsing/strokes/silhouette_renderer.h"

void StrokeFollow::before_draw(bool& needsUpdate, SilhouetteRenderer& renderer, Tamb::GLViewer& viewer,
                               const std::function<void()>& update) {
    // update_due runs only after a camera move, so frames without movement never start the wait.
    if (needsUpdate || (moved_ && update_due(Clock::now()))) {
        const Clock::time_point start = Clock::now();
        update();
        updated(Clock::now() - start);
        needsUpdate = false;
    } else if (moved_) {
        renderer.reproject(viewer);
    }
    // Cleared every frame, so each frame answers only the camera moves since the previous one.
    moved_ = false;
}

bool StrokeFollow::behind(const SilhouetteRenderer& renderer) const {
    return moved_ || renderer.reprojected();
}

bool StrokeFollow::update_due(Clock::time_point now) {
    if (!behindSince_) {
        behindSince_ = now;
        return false;
    }
    // Example: an update that took 20 ms makes the next one due after 60 ms of re-projecting.
    const auto wait = std::chrono::duration_cast<Clock::duration>(UpdateWaitFactor * lastCost_);
    return now - *behindSince_ >= wait;
}

void StrokeFollow::updated(Clock::duration cost) {
    lastCost_ = cost;
    behindSince_.reset();
}
