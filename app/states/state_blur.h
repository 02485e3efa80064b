#pragma once

#include <string>

#include "app/state.h"

// Step 6: painting blur values on the layer surfaces and grain templates. A
// double-click on a vertex toggles a blur constraint (the frontFixed flag,
// which entering clears); dragging a constraint sideways widens or narrows
// it; after every change the blur of the whole surface is solved again. A
// blurred surface is shown as its two translucent shells.
class StateBlur final : public State {
  public:
    static StateBlur& instance();

    void draw() override;
    void OnLButtonDown(unsigned flags, const Point& point) override;
    void OnLButtonUp(unsigned flags, const Point& point) override;
    void OnRButtonDown(unsigned flags, const Point& point) override;
    void OnRButtonUp(unsigned flags, const Point& point) override;
    void OnMouseMove(unsigned flags, const Point& point) override;
    std::string message() override;
    void enter() override;
    // Every blurred surface gets at least its least blur.
    void leave() override;
    void OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;
    // ".step6": the blur values; shown at the next redraw.
    void load(const std::string& path, const std::string& ext) override;
    void OnLButtonDblClk(unsigned flags, Point point) override;

    // Index of the mesh being edited (numbering of mesh_numbering.h).
    unsigned currentMesh = 0;
    // Window point of the last press or drag step.
    int lastX = 0;
    int lastY = 0;
    // The constraint vertex being dragged; -1 when none.
    int picked = -1;

  private:
    StateBlur() = default;
};
