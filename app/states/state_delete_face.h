#pragma once

#include <vector>

#include "app/state.h"
#include "util/polyline.h"
#include "util/vector.h"

// Step 3: deleting unwanted regions of the layer surfaces. Entering builds
// every layer's level-set mesh from its profiles and clips its surface; a
// stroke drawn over the current mesh lowers the level-set values on its left
// (as seen on the screen), so that side is clipped away. Values only
// decrease; a click (a stroke of fewer than 5 points) restores the mesh.
class StateDeleteFace final : public State {
  public:
    static StateDeleteFace& instance();

    void draw() override;
    void OnLButtonDown(unsigned flags, const Point& point) override;
    void OnLButtonUp(unsigned flags, const Point& point) override;
    void OnRButtonDown(unsigned flags, const Point& point) override;
    void OnRButtonUp(unsigned flags, const Point& point) override;
    void OnMouseMove(unsigned flags, const Point& point) override;
    std::string message() override;
    void enter() override;
    void restore_gl_settings() override;
    void OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;
    // ".step3": the level-set values; the surfaces are rebuilt, not redrawn.
    void load(const std::string& path, const std::string& ext) override;

    // 0 to L - 1: layer currentMesh; L to 2L - 1: the grain of layer currentMesh - L.
    int currentMesh = 0;
    // The stroke being drawn, window pixels (x right, y down), open.
    Tamb::Polyline2d stroke;
    // Per stroke point the world point under it on the far plane, for drawing.
    std::vector<Tamb::Vec3d> strokeFar;

  private:
    StateDeleteFace() = default;
    void cut();
};
