#pragma once
// Interior colours on the graphics card: the colour at points inside the
// solid, interpolated from the coloured surfaces with positive mean value
// coordinates. For each point the scene is rendered onto the six faces of a
// small cube around it (N x N pixels each); PmvcIntegralPrepare.frag turns
// every texel into (w r, w g, w b, w), PmvcIntegralReduce.frag sums the faces
// by repeated 2 x 2 halving, and the colour is the weighted sum over the six
// faces divided by the sum of the weights. Many points are rendered side by
// side into one target (a batch) and read back together.
//
// Construction makes no OpenGL call; gl_init and gl_deinit run with the
// view's context current. Not copyable: it owns the worker threads while they
// run. One Pmvc lives in the CutContext. Its OpenGL objects sit behind an
// opaque pointer (browsing/pmvc_gl.h, for the code that draws with them), so
// the cut context that holds it includes no GL header.

#include <cstddef>
#include <memory>
#include <vector>

#include "browsing/pmvc_evaluator_choice.h"
#include "browsing/pmvc_scene.h"
#include "util/vector.h"

namespace Tamb {
class GLViewer;
}

class PmvcCpu;
class PmvcWorkerFactory;
class Scene;
class PmvcWorkerPool;

// How the cube views draw the scene: the whole display list (the plain way),
// every cluster of the buffers, or only the clusters that can be seen.
enum class PmvcDrawing { DisplayList, AllClusters, CulledClusters };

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

class Pmvc {
  public:
    // The render-target side is min(GL_MAX_TEXTURE_SIZE / 2, MaxTargetSide):
    // a larger target costs gigabytes and seconds to allocate for the same
    // colours, only fewer batches.
    static constexpr int MaxTargetSide = 4096;
    // Worker contexts: how many, and the side of each one's render targets
    // (smaller batches, a fraction of the memory).
    static constexpr int DefaultWorkers = 4;
    static constexpr int WorkerTargetSide = 1024;

    // The render targets, the solid-angle texture and the two programs
    // (pmvc_gl.h).
    struct GLObjects;

    Pmvc();
    ~Pmvc();
    Pmvc(const Pmvc&) = delete;
    Pmvc& operator=(const Pmvc&) = delete;

    int N = 32;
    int texSize = 0;
    PmvcDrawing drawing = PmvcDrawing::CulledClusters;
    // Which evaluator compute uses; set by gl_init (choose_pmvc_evaluator).
    PmvcEvaluator evaluator = PmvcEvaluator::Card;

    // Creates (or re-creates) the programs and the solid-angle texture; the
    // render targets (fbo, depth, color) are made by the first compute, once
    // per gl_init. view, when given, is the view whose context compute makes
    // current; without one the caller keeps a context current. Prints
    // "GL_MAX_TEXTURE_SIZE: " and the queried value, then chooses the
    // evaluator from GL_RENDERER and the environment and prints the line
    // that says which and why. The card's objects are made whichever is
    // chosen (a test may switch). A size that yields no
    // batch or a program that did not link is reported here and makes compute
    // refuse; a failed allocation or an incomplete framebuffer is reported by
    // the compute that made the targets, and by each compute after it.
    void gl_init(Tamb::GLViewer* view = nullptr);
    // Also ends the worker contexts (the first compute after the next gl_init
    // starts them again).
    void gl_deinit();

    // The window system's worker contexts (not owned; null for none). The
    // workers start on the first compute that finds none running; without a
    // factory, or when no worker could start, compute runs on the view's
    // context alone. Setting a factory (or null) ends running workers, so the
    // application sets null before the view's context goes away.
    void set_worker_factory(PmvcWorkerFactory* factory, int count = DefaultWorkers);
    // Workers that started and take part in compute (0 before the first compute).
    int running_workers() const;

    // The interior-colour input of the scene for the evaluator in use
    // (PmvcScene::update), built unless it is current: the CPU's part with
    // no OpenGL call; the card's in the view's context (made current here),
    // and only after a gl_init that succeeded, so that compute refuses a
    // card without a set-up as before.
    void update_input(PmvcScene& input, const Scene& scene);

    // One RGB colour per point, in order. Prints one "." per batch (one also
    // for no point). A point that sees no surface is white, counted in one
    // console line. When gl_init failed (for the card), or the part of the
    // scene the evaluator reads is not current, the call prints why and
    // every colour is white. On the CPU
    // a batch holds as many points as the card's target would.
    std::vector<Tamb::Vec3d> compute(const PmvcScene& scene,
                                     const std::vector<Tamb::Vec3d>& points);
    // The passes and read-back of one rendered batch, for its first count
    // points, each rendered with its near plane of nears (count of them);
    // called by compute while fbo is bound. A point with no weight gets NaN
    // here; compute makes it white.
    std::vector<Tamb::Vec3d> integrate(const PmvcScene& scene, int count, const double* nears);

    GLObjects& gl() { return *gl_; }
    const GLObjects& gl() const { return *gl_; }

    PmvcBatchGeometry batch() const { return PmvcBatchGeometry::of(texSize, N); }
    // gl_init succeeded: compute can run (if its targets can be made).
    bool usable() const { return usable_; }

    // The solid angle of every cell of a cube face cut into n x n cells, row
    // major, in single precision; symmetric in both axes and the diagonal,
    // summing to 4 pi / 6.
    static std::vector<float> solid_angle_table(int n);
    // The target side for a queried GL_MAX_TEXTURE_SIZE.
    static int target_side(int maxTextureSize);

  private:
    friend class PmvcWorkerPool;

    // The programs and the solid-angle texture for render targets of the
    // given side; a worker's Pmvc makes its targets here too.
    bool init_objects(int side);
    // The render targets of side texSize, attached to fbo; false when they
    // could not be allocated or the framebuffer is incomplete.
    bool make_targets();
    void release_targets();
    // State for the cube views (and the scene's buffers) pushed / popped.
    void push_views(const PmvcScene& scene);
    void pop_views();
    // Clears the target and renders the cube views of count points, each
    // with its own near plane (PmvcScene::card_z_near), from nears.
    void render_batch(const PmvcScene& scene, const Tamb::Vec3d* points, const double* nears,
                      std::size_t count);
    void draw_scene(const PmvcScene& scene, double zNear, const Tamb::Vec3d& eye, int face);
    // On a worker's context: every point, with its near plane, through this
    // target's batches, no console output.
    void evaluate(const PmvcScene& scene, const Tamb::Vec3d* points, const double* nears,
                  std::size_t count, Tamb::Vec3d* out);
    void start_workers();
    std::vector<Tamb::Vec3d> compute_on_cpu(const PmvcScene& scene,
                                            const std::vector<Tamb::Vec3d>& points);

    // Never null.
    std::unique_ptr<GLObjects> gl_;
    Tamb::GLViewer* view_ = nullptr;
    // gl_init ran (and gl_deinit has not since); usable_ says whether it worked.
    bool setUp_ = false;
    bool usable_ = false;
    // The render targets of the current gl_init: not yet asked for, made, or
    // refused by the driver (the refusal is printed by every compute).
    enum class Targets { None, Made, Unallocatable, Incomplete };
    Targets targets_ = Targets::None;
    // Set on the Pmvc of a worker context: unbinding returns to framebuffer 0
    // of that context, not to the view's.
    bool worker_ = false;
    PmvcWorkerFactory* factory_ = nullptr;
    int workerCount_ = DefaultWorkers;
    std::unique_ptr<PmvcWorkerPool> pool_;
    // Made by the first compute on the CPU.
    std::unique_ptr<PmvcCpu> cpu_;
    // Scratch of the culled drawing: per cluster whether it can face the
    // point, and the merged index ranges of one cube view.
    std::vector<char> facing_;
    std::vector<int> rangeCounts_;
    std::vector<const void*> rangeStarts_;
};
