#pragma once
// What the two sketch steps share of the mouse and the tool keys: the
// right-button drag that pans or zooms but never orbits, the cursor that moves
// a drag under way, the keys Q to T that choose the tools, and the left-button
// handling of the tools both steps have (Deform, Smooth, BgImg), which each
// step numbers in its own list of sketch.mode values. The step's own tools
// (drawing, the fold angle) come in through the three hooks, called for every
// mode that is not one of the shared tools.

#include "app/state.h"
#include "app/states/sketch_tools.h"
#include "util/vector.h"

struct BackgroundImage;

class SketchState : public State {
  public:
    void OnLButtonDown(unsigned flags, const Point& point) final;
    void OnLButtonUp(unsigned flags, const Point& point) final;
    void OnRButtonDown(unsigned flags, const Point& point) final;
    void OnRButtonUp(unsigned flags, const Point& point) final;
    void OnMouseMove(unsigned flags, const Point& point) final;

    SketchTools sketch;

  protected:
    // The step's values of sketch.mode for the tools on the keys Q, W, E, R
    // and T: Draw, Deform, Smooth and BgImg in both steps, then one of its own.
    struct ToolModes {
        int draw;
        int deform;
        int smooth;
        int bgImg;
        int keyT;
    };
    explicit SketchState(ToolModes modes) : modes_(modes) {}
    ~SketchState() = default;

    // Q, W, E, R and T choose their tool and end any Deform grab; false, and
    // nothing done, for any other key.
    bool choose_tool(unsigned key);

    // The polylines Deform and Smooth may act on in this event.
    virtual SketchCandidates candidates() = 0;
    // The image BgImg moves.
    virtual BackgroundImage& background() = 0;
    // The step's own tools, at a sketch-plane point: the left press, one drag
    // step with the left button held (true when the view must be redrawn),
    // and the release (false when nothing changed and no redraw is needed).
    virtual void press_own_tool(const Tamb::Vec2d& p) = 0;
    virtual bool drag_own_tool(const Tamb::Vec2d& p) = 0;
    virtual bool release_own_tool() = 0;

  private:
    ToolModes modes_;
};
