#pragma once
// The picture of a frame's model, kept between frames while nothing it shows
// changes. A mode whose frames mostly move something drawn over the model
// (Step 5's paint cursor, Step 3's stroke in progress) draws the model through
// here: the model is drawn into an off-screen image only when its key changed,
// and every frame copies that image into the framebuffer it draws to. The copy
// is pixel for pixel what drawing the model there would give (same size and
// formats, same GL state), at the cost of one full-window copy.
//
// The key is the caller's description of the model (data revisions, indices,
// flags) plus the GL state the model's drawing starts from, read here: the
// bound framebuffer's viewport, both matrices, the clear colour, line width,
// polygon offset, the light positions and the enables the drawing relies on,
// and the double-precision model-view the drawing uses (relative_drawing.h):
// far from the world's origin a small camera move may leave OpenGL's float
// matrix as it was. A change of camera, window size or data therefore
// redraws the model.
//
// A frame that changed only a known rectangle of the model's picture (a few
// painted vertices) repairs that rectangle: the model is drawn again under a
// scissor box into the kept image, and told the rectangle so it can leave out
// what cannot reach it. Inside the box the pixels are those of a full drawing.
//
// The copy carries colour only: what is drawn over the model afterwards must
// not rely on the model's depth (both overlays are drawn without depth test).
//
// GL names belong to the context current when they were made: release() runs
// before it goes; the destructor makes no GL call. No OpenGL header here (it
// is included by Core).

#include <cstddef>
#include <functional>
#include <vector>

#include "app/drawing/screen_ranges.h"
#include "util/colour_depth_target.h"
#include "util/matrix.h"

// The model changed from the one of fromKey only inside rect (window pixels
// of the drawn framebuffer).
struct ModelRepair {
    std::vector<double> fromKey;
    PixelRect rect;
};

class ModelImage {
  public:
    ModelImage() = default;
    ModelImage(const ModelImage&) = delete;
    ModelImage& operator=(const ModelImage&) = delete;
    ~ModelImage() = default;

    // Draws the model described by modelKey and drawn under modelView:
    // drawModel runs (into the kept image) only when the key, modelView or
    // the GL state differs from the kept image's, with a null rectangle; or, when repair is given and the kept image is
    // that of repair->fromKey in the same GL state, with repair's rectangle
    // under a scissor box. Without framebuffer blits, or when the image cannot
    // be made, drawModel draws straight (null rectangle) every time.
    using DrawModel = std::function<void(const PixelRect* only)>;
    void draw(const Tamb::Matrix4& modelView, const std::vector<double>& modelKey, const DrawModel& drawModel,
              const ModelRepair* repair = nullptr);

    // Deletes the GL objects; the context they were made in is current.
    void release();
    // Forgets the names without GL calls (the context is gone).
    void forget();

    // Times drawModel ran since start, for tests of the change rule.
    std::size_t redraws() const { return redrawCount_; }
    std::size_t repairs() const { return repairCount_; }

  private:
    bool ensure_storage(int width, int height);
    // drawModel into the image, the whole of it or only `box`; false when the
    // drawing bound another framebuffer (the image is then not kept).
    bool draw_into_image(const PixelRect* box, const DrawModel& drawModel);

    Tamb::ColourDepthTarget image_;
    bool valid_ = false;
    std::vector<double> key_;
    std::size_t redrawCount_ = 0;
    std::size_t repairCount_ = 0;
};
