#pragma once
// One OpenGL target of the interior colours on the graphics card: the render
// targets, the solid-angle texture and the two programs of one context, and
// the passes that run there. For each point the scene is rendered onto the
// six faces of a small cube around it (N x N pixels each);
// PmvcIntegralPrepare.frag turns every texel into (w r, w g, w b, w),
// PmvcIntegralReduce.frag sums the faces by repeated 2 x 2 halving, and the
// colour is the weighted sum over the six faces divided by the sum of the
// weights. Many points are rendered side by side into one target (a batch)
// and read back together.
//
// The view's context (PmvcCard) and each worker context (PmvcWorkerPool)
// hold one alike, made and used with that context current. Construction
// makes no OpenGL call. Its objects sit behind an opaque pointer
// (browsing/interior/pmvc_gl.h, for the code that draws with them), so that the
// holders include no GL header.

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <vector>

#include "util/vector.h"

struct PmvcInput;

// How the cube views draw the card's input: every cluster of the buffers,
// or only the clusters that can be seen.
enum class PmvcDrawing { AllClusters, CulledClusters };

// Where the points of one batch go in a target of side texSize.
struct PmvcBatchGeometry {
    int P = 0;  // points per row: texSize / (6 N)
    int R = 0;  // rows: texSize / N
    int W0 = 0; // used width 6 N P
    int H0 = 0; // used height N R

    static PmvcBatchGeometry of(int texSize, int N);
    int capacity() const { return P * R; }
    // Lower-left pixel of face m of the k-th point of a batch.
    void block(int k, int m, int N, int& x, int& y) const;
};

class PmvcTarget {
  public:
    // The render targets, the solid-angle texture and the two programs
    // (pmvc_gl.h).
    struct GLObjects;
    // The render targets: not yet asked for, made, or refused by the driver.
    enum class Targets { None, Made, Unallocatable, Incomplete };

    PmvcTarget();
    ~PmvcTarget();
    PmvcTarget(const PmvcTarget&) = delete;
    PmvcTarget& operator=(const PmvcTarget&) = delete;

    // Side of one cube face in pixels (a power of two).
    int N = 32;
    // Side of the render targets.
    int texSize = 0;
    PmvcDrawing drawing = PmvcDrawing::CulledClusters;

    // Releases the render targets, then (re-)creates the programs and the
    // solid-angle texture for render targets of the given side. False when
    // that side holds no batch, the texture could not be made or a program
    // did not link; the last two are printed on report (null: nowhere).
    bool init(int side, std::ostream* report);
    // The render targets of side texSize, attached to the framebuffer; false
    // when they could not be allocated (then given back) or the framebuffer
    // is incomplete. Leaves the framebuffer bound (none when given back):
    // the caller returns to its context's own. The texture set-up stays the
    // caller's.
    bool make_targets();
    void release_targets();
    // Every object.
    void deinit();
    Targets targets() const { return targets_; }

    // The cube views' state (and the input's buffers) pushed / popped.
    void push_views(const PmvcInput& input);
    void pop_views();
    // Clears the target and renders the cube views of count points, each
    // with its own near plane (PmvcInput::card_z_near), from nears; the
    // framebuffer bound and the views pushed.
    void render_batch(const PmvcInput& input, const Tamb::Vec3d* points, const double* nears,
                      std::size_t count);
    // The passes and read-back of one rendered batch, for its first count
    // points, each rendered with its near plane of nears (count of them);
    // the framebuffer bound. A point with no weight gets NaN.
    std::vector<Tamb::Vec3d> integrate(const PmvcInput& input, int count, const double* nears);
    // Every point, with its near plane, through this target's batches, no
    // console output: binds the framebuffer, pushes the views, renders and
    // integrates, pops the views, and leaves the framebuffer bound.
    void evaluate(const PmvcInput& input, const Tamb::Vec3d* points, const double* nears,
                  std::size_t count, Tamb::Vec3d* out);

    PmvcBatchGeometry batch() const { return PmvcBatchGeometry::of(texSize, N); }
    GLObjects& gl() { return *gl_; }
    const GLObjects& gl() const { return *gl_; }

  private:
    void draw_input(const PmvcInput& input, double zNear, const Tamb::Vec3d& eye, int face);

    // Never null.
    std::unique_ptr<GLObjects> gl_;
    Targets targets_ = Targets::None;
    // Scratch of the culled drawing: per cluster whether it can face the
    // point, and the merged index ranges of one cube view.
    std::vector<char> facing_;
    std::vector<int> rangeCounts_;
    std::vector<const void*> rangeStarts_;
};
