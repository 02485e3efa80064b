#pragma once
// Step 2: sketching, in a top view, the closed horizontal curve of every
// layer (one per sector for a closed section) and of every grain, and the
// sectors of a folded model (their count with Up / Down, their borders by
// dragging). Next fixes the fold mode, builds the polar profiles and goes to
// Step 3.

#include "app/states/sketch_state.h"

class StateCsHrz final : public SketchState {
  public:
    // The tools, values of sketch.mode.
    enum Mode : int { BgImg = 0, FoldAngle = 1, Draw = 2, Deform = 3, Smooth = 4 };
    // CurveId::curve of a grain's horizontal curve; layers' curves use their index.
    static constexpr int GrainCurve = -1;
    // No sector border is narrower than this (radians) after a drag.
    static constexpr double MinSectorWidth = 1e-3;

    static StateCsHrz& instance();

    void draw() override;
    std::string message() override;
    void enter() override;
    void restore_gl_settings() override;
    void OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;
    void load(const std::string& path, const std::string& ext) override;
    // Whether Next is allowed: every curve drawn and the polar profiles
    // buildable from them.
    bool has_next() const;
    // What Next does to the model before Step 3: the fold mode from the
    // sector count, then the polar profiles.
    void finish_step();

    // 0 .. L - 1: layer `selected`; L .. 2L - 1: the grain of layer selected - L.
    int selected = 0;
    // Index k of the grabbed border, between sectors k - 1 and k; -1 for none.
    int foldBoundary = -1;
    // Start angle of sector k - 1 and end angle of sector k of the grabbed border.
    double foldSectorStart = 0.0;
    double foldSectorEnd = 0.0;

  private:
    StateCsHrz() : SketchState({Draw, Deform, Smooth, BgImg, FoldAngle}) {}

    // The grain's horizontal curve when a grain is selected, else every
    // horizontal curve of the selected layer.
    SketchCandidates candidates() override;
    BackgroundImage& background() override;
    // Fold angle and Draw.
    void press_own_tool(const Tamb::Vec2d& p) override;
    bool drag_own_tool(const Tamb::Vec2d& p) override;
    bool release_own_tool() override;
    // The layer of the selected entry, -1 when it names none.
    int selectedLayer() const;
    bool grainSelected() const;
    bool mayStartStroke() const;
    // Why Next is unavailable although every curve is drawn ("layer i: " and
    // the reason the polar profiles cannot be built), empty otherwise.
    std::string polarProblem() const;
    void finishStroke();
    void setSectorCount(std::size_t count);
};
