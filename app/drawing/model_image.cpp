/*
 * Keeps the model's picture in an off-screen colour-and-depth target and copies it into the drawn
 * framebuffer each frame. draw first checks blit support, an unscissored viewport and storage of
 * matching size through ensure_storage. It then builds a key from the caller's model key,
 * gl_start_state and the double model-view. draw_into_image runs only when that key differs from
 * key_, drawing either the whole image or a clamped repair box. Each step that rebinds
 * framebuffers puts back the draw and read bindings it found.
 */
#include "app/drawing/model_image.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// What the model's drawing may rely on at its start. Light and material
// colours are the context's fixed defaults and are not read; the drawing sets
// its own current colours.
constexpr std::array<GLenum, 12> KeyedEnables = {
    GL_LIGHTING,  GL_LIGHT0, GL_LIGHT1,      GL_LIGHT2,              GL_DEPTH_TEST,     GL_CULL_FACE,
    GL_BLEND,     GL_LINE_SMOOTH,            GL_POLYGON_OFFSET_FILL, GL_COLOR_MATERIAL, GL_TEXTURE_2D,
    GL_NORMALIZE};

// Widens each of count values to double and appends it, so integer, float and double queries share
// one key vector.
template <class T> void append(std::vector<double>& key, const T* values, int count) {
    for (int i = 0; i < count; ++i)
        key.push_back(static_cast<double>(values[i]));
}

// The GL state the model's drawing starts from.
std::vector<double> gl_start_state() {
    // The reads always come in the same order, so two keys compare element by element; any state
    // added later must keep a fixed place.
    std::vector<double> key;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    append(key, viewport, 4);
    GLdouble matrix[16] = {};
    glGetDoublev(GL_MODELVIEW_MATRIX, matrix);
    append(key, matrix, 16);
    glGetDoublev(GL_PROJECTION_MATRIX, matrix);
    append(key, matrix, 16);
    GLfloat values[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, values);
    append(key, values, 4);
    glGetFloatv(GL_LINE_WIDTH, values);
    append(key, values, 1);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, values);
    append(key, values, 1);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, values);
    append(key, values, 1);
    GLint modes[2] = {};
    // Cull mode and front face share one array so a single append adds both.
    glGetIntegerv(GL_CULL_FACE_MODE, &modes[0]);
    glGetIntegerv(GL_FRONT_FACE, &modes[1]);
    append(key, modes, 2);
    // Light positions as GL stored them, already transformed by the model-view current when they
    // were set; only the three keyed lights are read.
    for (const GLenum light : {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2}) {
        glGetLightfv(light, GL_POSITION, values);
        append(key, values, 4);
    }
    // Each enable becomes 1 or 0, so the key keeps one length whatever is on.
    for (const GLenum capability : KeyedEnables)
        key.push_back(glIsEnabled(capability) ? 1.0 : 0.0);
    return key;
}

// The name bound at a binding query, 0 for the default framebuffer.
GLint bound(GLenum binding) {
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return name;
}

} // namespace

// Storage stays while its size matches; a new size makes the kept picture invalid first. allocate
// may change bindings, so both bindings found are put back whether or not it succeeded.
bool ModelImage::ensure_storage(int width, int height) {
    if (image_.framebuffer != 0 && width == image_.width && height == image_.height)
        return true;
    valid_ = false;
    const GLint drawn = bound(GL_DRAW_FRAMEBUFFER_BINDING_EXT);
    const GLint read = bound(GL_READ_FRAMEBUFFER_BINDING_EXT);
    const bool made = image_.allocate(width, height);
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, static_cast<GLuint>(drawn));
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, static_cast<GLuint>(read));
    return made;
}

// Binds the image for drawing and reading, then clears it and runs drawModel; glClear honours the
// scissor, so a repair clears only its box.
bool ModelImage::draw_into_image(const PixelRect* box, const DrawModel& drawModel) {
    const auto target = static_cast<GLuint>(bound(GL_DRAW_FRAMEBUFFER_BINDING_EXT));
    const auto read = static_cast<GLuint>(bound(GL_READ_FRAMEBUFFER_BINDING_EXT));
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, image_.framebuffer);
    if (box) {
        glPushAttrib(GL_SCISSOR_BIT | GL_ENABLE_BIT);
        glEnable(GL_SCISSOR_TEST);
        // PixelRect is half-open, so the box {10, 20, 30, 25} scissors a 20 by 5 area starting at
        // (10, 20).
        glScissor(box->x0, box->y0, box->x1 - box->x0, box->y1 - box->y0);
        ++repairCount_;
    } else {
        ++redrawCount_;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawModel(box);
    if (box)
        glPopAttrib();
    // Checked before the bindings are restored: a drawModel that left another framebuffer bound
    // did not finish its picture in the image.
    const bool stayed = static_cast<GLuint>(bound(GL_DRAW_FRAMEBUFFER_BINDING_EXT)) == image_.framebuffer;
    glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, target);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, read);
    return stayed;
}

void ModelImage::draw(const Tamb::Matrix4& modelView, const std::vector<double>& modelKey,
                      const DrawModel& drawModel, const ModelRepair* repair) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The image spans window pixels from 0 to the viewport's far edge: a viewport at x 10 with
    // width 100 needs an image 110 wide.
    const int width = viewport[0] + viewport[2];
    const int height = viewport[1] + viewport[3];
    // A scissored frame keeps what lies outside the scissor box; the image,
    // copied whole, would not.
    const bool usable = GLEW_EXT_framebuffer_object && GLEW_EXT_framebuffer_blit && viewport[2] > 0 &&
                        viewport[3] > 0 && !glIsEnabled(GL_SCISSOR_TEST) && ensure_storage(width, height);
    // The kept picture is dropped, so the next usable frame draws it anew before copying.
    if (!usable) {
        valid_ = false;
        ++redrawCount_;
        drawModel(nullptr);
        return;
    }
    // The double model-view joins the key because GL's float matrix may not change for a small
    // camera move far from the origin.
    std::vector<double> state = gl_start_state();
    state.insert(state.end(), modelView.data(), modelView.data() + 16);
    // Appends the frame's state to a model key; applying it to repair->fromKey too means a repair
    // applies only when the GL state is also the kept picture's.
    const auto keyOf = [&state](const std::vector<double>& model) {
        std::vector<double> key = model;
        key.insert(key.end(), state.begin(), state.end());
        return key;
    };
    std::vector<double> key = keyOf(modelKey);
    if (!valid_ || key != key_) {
        const bool repairable = valid_ && repair && keyOf(repair->fromKey) == key_;
        PixelRect box;
        // The repair rectangle is clamped to the image: {-5, 0, 2000, 40} in an image 1000 wide
        // becomes {0, 0, 1000, 40}.
        if (repairable)
            box = {std::max(repair->rect.x0, 0), std::max(repair->rect.y0, 0), std::min(repair->rect.x1, width),
                   std::min(repair->rect.y1, height)};
        // A repair rectangle that lies wholly outside the image changes no pixel, so the picture
        // just takes the new key without drawing.
        const bool unchanged = repairable && box.empty();
        if (!unchanged && !draw_into_image(repairable ? &box : nullptr, drawModel)) {
            // A drawing that bound another framebuffer left the image
            // incomplete: keep nothing and draw this frame straight.
            valid_ = false;
            ++redrawCount_;
            drawModel(nullptr);
            return;
        }
        key_ = std::move(key);
        valid_ = true;
    }
    // Only the read binding moves for the copy; the draw binding stays the caller's. The sizes are
    // equal, so nearest filtering copies pixel for pixel.
    const auto read = static_cast<GLuint>(bound(GL_READ_FRAMEBUFFER_BINDING_EXT));
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, image_.framebuffer);
    glBlitFramebufferEXT(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, read);
}

void ModelImage::release() {
    image_.release();
    forget();
}

void ModelImage::forget() {
    // Resetting the target drops its names without GL calls, for a context that is gone.
    image_ = {};
    valid_ = false;
    key_.clear();
}
