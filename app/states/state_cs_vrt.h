#pragma once
// Step 1: sketching, in a side view, one vertical profile per layer (points
// (r, y), r the distance from the vertical axis) and the two outline curves
// of a layer's grain. Next snaps profile ends onto the axis, decides the fold
// mode and which layers carry a grain, and hands over to Step 2.

#include "app/state.h"
#include "app/states/sketch_tools.h"

class StateCsVrt final : public State {
  public:
    // The tools, values of sketch.mode.
    enum Mode : int { Draw = 0, Deform = 1, Smooth = 2, BgImg = 3, DrawGrain = 4 };
    // What CurveId::curve names in this step.
    enum Curve : int { VerticalProfile = 0, GrainCurveA = 1, GrainCurveB = 2 };

    static StateCsVrt& instance();

    void draw() override;
    void OnLButtonDown(unsigned flags, const Point& point) override;
    void OnLButtonUp(unsigned flags, const Point& point) override;
    void OnRButtonDown(unsigned flags, const Point& point) override;
    void OnRButtonUp(unsigned flags, const Point& point) override;
    void OnMouseMove(unsigned flags, const Point& point) override;
    std::string message() override;
    State* next() override;
    bool has_next() override;
    void enter() override;
    void restore_gl_settings() override;
    void OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;
    void load(const std::string& path, const std::string& ext) override;

    SketchTools sketch;
    // The layer whose grain curves Draw grain edits; -1 when none.
    int selectedLayer = -1;

  private:
    StateCsVrt() = default;

    // For every layer in order: its vertical profile, grain curve A, curve B.
    SketchCandidates candidates();
    bool selectionValid() const;
    void finishProfileStroke();
    void finishGrainStroke();
};
