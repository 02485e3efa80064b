#pragma once

#include "app/state.h"

struct Surface;

// Step 7: random variations of the model, shown as translucent surfaces and
// saved as mesh lists. Every entry synthesizes a new variation into Core's
// Scene (plain model: the profile pyramids; folded: the PCA of the wedge
// profiles); Enter draws another, Up and Down change a folded model's wedge
// count (never below 2), S saves the surfaces as ".xml" or ".lmv".
class StateSynthHrz final : public State {
  public:
    static StateSynthHrz& instance();

    void draw() override;
    void OnRButtonDown(unsigned flags, const Point& point) override;
    void OnRButtonUp(unsigned flags, const Point& point) override;
    void OnMouseMove(unsigned flags, const Point& point) override;
    std::string message() override;
    void enter() override;
    void OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;

  private:
    StateSynthHrz() = default;
};

// The wedge count a folded model's key asks for with wedgeCount wedges now:
// Enter keeps it, Up adds one, Down removes one, never below 2; 0 for a key
// that asks for none.
int synth_wedge_count(unsigned key, int wedgeCount);

// Every face of the surface's mesh, the corners (front colour with alpha,
// vertex normal, point) in face order, with the depth test off and blending
// on; the enable state is restored. Shared with Browsing mode.
void draw_surface_translucent(const Surface& surface, double alpha);
