#pragma once
// How the brush strokes of Browsing and Salad mode keep up with a camera drag.
//
// A full update of the strokes (silhouettes, id pass, read-back) costs many
// frames on a software renderer, so a drag frame re-projects the strokes of
// the last update (SilhouetteRenderer::reproject) and a full update runs
// during the drag only once the strokes have been re-projected for
// UpdateWaitFactor times the wall time the last update took. Updates thus
// take at most a quarter of a drag's time whatever the scene costs, and a
// scene whose update is cheap is still updated on nearly every frame. The
// modes update again when the drag ends, so the picture at rest is always a
// full update's for the final camera.

#include <chrono>
#include <functional>
#include <optional>

class SilhouetteRenderer;

namespace Tamb {
class GLViewer;
} // namespace Tamb

class StrokeFollow {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr double UpdateWaitFactor = 3.0;

    // A drag step moved the camera: the next frame re-projects or updates.
    void camera_moved() { moved_ = true; }

    // Before a frame is drawn: update (the mode's full update of renderer)
    // when needsUpdate is set (then cleared) or when one is due after camera
    // moves; otherwise, after camera moves, renderer.reproject with viewer.
    void before_draw(bool& needsUpdate, SilhouetteRenderer& renderer, Tamb::GLViewer& viewer,
                     const std::function<void()>& update);

    // The strokes drawn, or about to be drawn, are not a full update's for
    // the current camera.
    bool behind(const SilhouetteRenderer& renderer) const;

    // The pacing alone. A frame at now that would re-project: whether it
    // should update instead. The first such frame after an update starts the wait.
    bool update_due(Clock::time_point now);
    // A full update took cost; the strokes are current.
    void updated(Clock::duration cost);

  private:
    bool moved_ = false;
    Clock::duration lastCost_{};
    // The first re-projecting frame since the last update.
    std::optional<Clock::time_point> behindSince_;
};
