#pragma once
// Scenes of the Step 3 and Step 5 frames for the frame benchmark and the
// picture comparison (their surfaces from tests/support/test_meshes.h):
// colours, painted constraints, a folded model, and an off-screen target the
// viewer draws into. A GLTestContext must be current; Core's modeler is
// replaced.

#include <cstddef>
#include <memory>
#include <vector>

#include "modeling/mesh0.h"
#include "util/colour_depth_target.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_viewer_window.h"

class State;
class StateColor;
class StateDeleteFace;
class StateGrain;

namespace frame_scenes {

// A framebuffer object laid out like the view's (util/colour_depth_target.h),
// bound as the viewer's default framebuffer while it lives.
class OffscreenTarget {
  public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool complete() const { return complete_; }
    unsigned framebuffer() const { return target_.framebuffer; }
    // The colour buffer, RGBA bytes, rows bottom-up.
    std::vector<unsigned char> read() const;

  private:
    int width_;
    int height_;
    Tamb::ColourDepthTarget target_;
    bool complete_ = false;
};

// Core's viewer drawing into an off-screen target of the given size with the
// program's GL defaults (viewer defaults and init_gl_state) and the default
// camera (eye on +z looking at the origin).
class FrameSetup {
  public:
    FrameSetup(Tamb::testing::GLTestContext* context, int width, int height);
    ~FrameSetup();
    FrameSetup(const FrameSetup&) = delete;
    FrameSetup& operator=(const FrameSetup&) = delete;

    bool ready() const { return target.complete(); }

    Tamb::testing::TestViewerWindow window;
    OffscreenTarget target;

  private:
    State* previousState;
};

// Front and back colours varying smoothly over the surface.
void color_by_position(Mesh0& mesh);
// Marks `count` vertices spread over the index range as constraints (front;
// on a two-sided mesh alternately front, back and both).
void fix_evenly(Mesh0& mesh, int count);

// One layer holding the surface in Step 5 (Paint mode, the cursor inside the
// view, line width 1 and point size 15 as after enter).
void step5_scene(Mesh0 surface);
// A folded model of `layers` layers in Step 3, each layer surface one wedge of
// 2 pi / wedges; the first layer is being cut with a stroke of 30 points in
// progress.
void step3_folded_scene(std::vector<Mesh0> layerWedges, int wedges);

// One grain layer in Step 4's Mark mode: every face of the surface marked and
// the template's copies placed at the spacing (rand seeded with 7). Returns
// the number of placed grains.
std::size_t step4_scene(Mesh0 surface, Mesh0 grainTemplate, double spacing);

// One frame as the view paints it: clear, the State's draw, glFinish.
void draw_frame();

// The same frames as the display drew them before it kept GL buffers: batches
// gathered on every call and emitted from client arrays, one GLUT sphere per
// constraint marker (glutInit must have run), the fold shadow gathered once
// per wedge. For the picture comparison and the before/after benchmark.
void reference_step5_frame(const Mesh0& mesh, const StateColor& state);
void reference_step3_frame(const StateDeleteFace& state);
// The same frames as the display drew them from its kept buffers before it
// drew edges in the faces' pass and markers as points: faces, then the edges
// as lines, then the markers' tessellated spheres (Step 5); the grains'
// faces, then their edges as lines (Step 4). For the before/after benchmark.
void lines_step5_frame(const Mesh0& mesh, const StateColor& state);
// Step 3's frame from the kept buffers, the surface and its edges in one
// pass, with every copy of the fold shadow, also the one the layer being
// cut covers. For the picture comparison and the before/after benchmark.
void full_shadow_step3_frame(const StateDeleteFace& state);
void lines_step3_frame(const StateDeleteFace& state);
void lines_step4_frame(const StateGrain& state);
// Step 4's marking frame with every placed grain drawn on its own from its
// own kept buffers (faces, then edges), as the step drew them before.
void reference_step4_frame(const StateGrain& state);

} // namespace frame_scenes
