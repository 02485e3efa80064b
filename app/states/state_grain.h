#pragma once

#include <string>
#include <vector>

#include "app/state.h"
#include "modeling/mesh0.h"
#include "util/polyline.h"
#include "util/vector.h"

// Step 4: distributing the grains of the layers that have one. For one grain
// layer at a time the user marks the faces of the layer surface that receive
// grains (strokes, as in Step 3), sets the grain spacing and the template's
// offset and size by horizontal drags while one preview grain stands at a
// reference point, and places the grains with Enter.
class StateGrain final : public State {
  public:
    enum Mode { Mark = 0, Unmark = 1, Radius = 2, Offset = 3, Scale = 4, MoveReference = 5 };

    // The spacing never goes below this.
    static constexpr double MinSpacing = 0.0001;

    static StateGrain& instance();

    void draw() override;
    void OnLButtonDown(unsigned flags, const Point& point) override;
    void OnLButtonUp(unsigned flags, const Point& point) override;
    void OnRButtonDown(unsigned flags, const Point& point) override;
    void OnRButtonUp(unsigned flags, const Point& point) override;
    void OnMouseMove(unsigned flags, const Point& point) override;
    std::string message() override;
    void enter() override;
    void OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;
    // ".step4": marks, spacing and template points; the preview is not rebuilt.
    void load(const std::string& path, const std::string& ext) override;

    // refPoint and refNormal from a random vertex of the current layer's
    // surface (Tamb::rand() mod the vertex count); unchanged when it has none.
    void pick_reference();
    // preview := the current template placed at refPoint, its x axis along
    // refNormal (grain_frame of grain_placement.h).
    void update_preview();

    int mode = Mark;
    // The grain layer being edited.
    int currentLayer = 0;
    // Window point of the last press or parameter drag step.
    int lastX = 0;
    int lastY = 0;
    Mesh0 preview;
    Tamb::Vec3d refPoint{0.0, 0.0, 0.0};
    // Unit length.
    Tamb::Vec3d refNormal{0.0, 0.0, 0.0};
    // The marking stroke, window pixels (x right, y down).
    Tamb::Polyline2d stroke;
    // Per stroke point the world point under it on the far plane, for drawing.
    std::vector<Tamb::Vec3d> strokeFar;

  private:
    StateGrain() = default;
    void mark_along_stroke();
    void drag_parameter(const Point& point);
    bool move_reference(const Point& point);
};
