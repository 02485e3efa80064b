#include <GL/glew.h>

#include "browsing/interior/pmvc_card.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "browsing/interior/pmvc_gl.h"
#include "browsing/interior/pmvc_input.h"
#include "browsing/interior/pmvc_worker_pool.h"
#include "util/gl_error.h"
#include "util/gl_viewer.h"

namespace {

using Tamb::Vec3d;

bool cardInputBuilt(const PmvcInput& input) {
    return input.cardCurrent && input.card.vertexBuffer != 0 && input.card.indexBuffer != 0 &&
           input.planes_usable();
}

} // namespace

int PmvcCard::target_side(int maxTextureSize) {
    return std::min(maxTextureSize / 2, MaxTargetSide);
}

PmvcCard::PmvcCard() = default;

PmvcCard::~PmvcCard() = default;

void PmvcCard::gl_init(Tamb::GLViewer* view) {
    view_ = view;
    setUp_ = true;
    usable_ = false;
    // Workers of an earlier context share nothing with the new one.
    pool_.reset();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    std::cout << "GL_MAX_TEXTURE_SIZE: " << maxSize << std::endl;
    const int side = target_side(maxSize);
    const int N = target_.N;
    if (PmvcBatchGeometry::of(side, N).capacity() == 0)
        std::cout << "Pmvc::gl_init(): GL_MAX_TEXTURE_SIZE " << maxSize
                  << " holds no cube faces of " << N << " pixels; interior colours stay white"
                  << std::endl;
    usable_ = target_.init(side, &std::cout);
}

void PmvcCard::gl_deinit() {
    setUp_ = false;
    usable_ = false;
    pool_.reset();
    target_.deinit();
}

void PmvcCard::set_worker_factory(PmvcWorkerFactory* factory, int count) {
    pool_.reset();
    factory_ = factory;
    workerCount_ = count;
}

int PmvcCard::running_workers() const {
    return pool_ ? pool_->size() : 0;
}

void PmvcCard::make_current() {
    if (view_ != nullptr)
        view_->makeCurrent();
}

void PmvcCard::start_workers() {
    const int side = std::min(target_.texSize, WorkerTargetSide);
    pool_ = std::make_unique<PmvcWorkerPool>(*factory_, workerCount_, side);
}

std::string PmvcCard::compute(const PmvcInput& input, const std::vector<Vec3d>& points,
                              std::vector<Vec3d>& colours) {
    // A program without the OpenGL start-up (a benchmark, a tool) is told
    // so, rather than of a failure that never happened.
    if (!setUp_)
        return "the evaluator was never set up";
    if (!usable_)
        return "the graphics set-up failed at start-up";
    if (!cardInputBuilt(input))
        return "the scene was not built";

    make_current();
    PmvcTarget::GLObjects& gl = target_.gl();
    // The targets cost seconds and hundreds of megabytes: made by the first
    // compute of this context, not at start-up. A failed attempt is not
    // retried before the next gl_init.
    if (target_.targets() == PmvcTarget::Targets::None) {
        target_.make_targets();
        gl.fbo.unbind();
    }
    if (target_.targets() == PmvcTarget::Targets::Unallocatable)
        return "the " + std::to_string(target_.texSize) + " x " +
               std::to_string(target_.texSize) + " render targets could not be allocated";
    if (target_.targets() == PmvcTarget::Targets::Incomplete)
        return "the render target is incomplete";
    gl.fbo.bind();
    if (!Tamb::checkFramebufferStatus("Pmvc::compute()")) {
        gl.fbo.unbind();
        return "the render target is incomplete";
    }
    if (factory_ != nullptr && !pool_)
        start_workers();

    const std::size_t n = points.size();
    const std::size_t capacity = static_cast<std::size_t>(target_.batch().capacity());
    // The cube views look from the points less the input's origin, each
    // with the near plane of the part it lies in.
    const std::vector<Vec3d> eyes = input.relative(points);
    std::vector<double> nears(n);
    for (std::size_t i = 0; i < n; ++i)
        nears[i] = input.card_z_near(eyes[i]);
    std::vector<Vec3d> result;
    result.reserve(n);
    if (pool_ && pool_->size() > 0) {
        // The workers read the input's buffers: everything this context did
        // to them is done.
        glFinish();
        result.resize(n);
        std::size_t first = 0;
        do {
            const std::size_t last = std::min(first + capacity, n);
            std::cout << "." << std::flush;
            pool_->evaluate(input, target_.drawing, eyes.data() + first, nears.data() + first,
                            last - first, result.data() + first);
            first = last;
        } while (first < n);
    } else {
        target_.push_views(input);
        std::size_t first = 0;
        do {
            const std::size_t last = std::min(first + capacity, n);
            std::cout << "." << std::flush;
            target_.render_batch(input, eyes.data() + first, nears.data() + first, last - first);
            const std::vector<Vec3d> batch =
                target_.integrate(input, static_cast<int>(last - first), nears.data() + first);
            result.insert(result.end(), batch.begin(), batch.end());
            first = last;
        } while (first < n);
        target_.pop_views();
    }
    gl.fbo.unbind();
    colours = std::move(result);
    return {};
}
