#pragma once
// Step 1: sketching, in a side view, one vertical profile per layer (points
// (r, y), r the distance from the vertical axis) and the two outline curves
// of a layer's grain. Next (with a layer drawn) snaps profile ends onto the
// axis, decides the fold mode and which layers carry a grain, and goes to
// Step 2.

#include "app/states/sketch_state.h"

class StateCsVrt final : public SketchState {
  public:
    // The tools, values of sketch.mode.
    enum Mode : int { Draw = 0, Deform = 1, Smooth = 2, BgImg = 3, DrawGrain = 4 };
    // What CurveId::curve names in this step.
    enum Curve : int { VerticalProfile = 0, GrainCurveA = 1, GrainCurveB = 2 };

    static StateCsVrt& instance();

    void draw() override;
    std::string message() override;
    void enter() override;
    void restore_gl_settings() override;
    void OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;
    void load(const std::string& path, const std::string& ext) override;
    // What Next does to the model before Step 2: snaps the profile ends near
    // the axis onto it and the ends of a grain's curves together, decides the
    // fold mode and which layers carry a grain, and resamples a grain's two
    // curves to one count.
    void finish_step();

    // The layer whose grain curves Draw grain edits; -1 when none.
    int selectedLayer = -1;

  private:
    StateCsVrt() : SketchState({Draw, Deform, Smooth, BgImg, DrawGrain}) {}

    // For every layer in order: its vertical profile, grain curve A, curve B.
    SketchCandidates candidates() override;
    BackgroundImage& background() override;
    // Draw and Draw grain.
    void press_own_tool(const Tamb::Vec2d& p) override;
    bool drag_own_tool(const Tamb::Vec2d& p) override;
    bool release_own_tool() override;
    bool selectionValid() const;
    void finishProfileStroke();
    void finishGrainStroke();
};
