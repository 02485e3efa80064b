#pragma once
// The brush-stroke renderer: draws the outlines of what the view shows as
// hand-drawn strokes. From 3D lines (featureLines handed in from outside, plus
// the silhouette chains the scene extracts for the current eye) it finds the
// visible points with an off-screen id pass, cuts the lines into visible runs
// in window pixels, smooths and resamples them, breaks long runs into short
// overlapping strokes at random places (Tamb::rand), widens every stroke into
// a ribbon and draws the ribbons textured with "brush.png" over the picture.
// update does the work when the view or the lines change; draw is cheap and
// runs on every paint. Between updates, reproject carries the strokes of the
// last update to a moved camera (each stroke point is kept as the world point
// under it), so a camera drag need not update on every frame. The CPU stages
// live in browsing/strokes/silhouette_strokes.h.
//
// Two instances exist, SilhouetteRendererT<Scene> (Browsing mode) and
// SilhouetteRendererT<SaladScene> (Salad mode). They differ only in the scene
// hooks update calls, which the scene type supplies as members:
//   void extract_silhouettes(const Tamb::Vec3d& eye, std::vector<Tamb::Polyline3d>& lines);
//       appends the scene's silhouette chains for that eye to lines;
//   void draw_occluders() const;    (or non-const)
//       draws every mesh that can hide a line, geometry only;
//   void collect_feature_lines();   (optional)
//       when the scene type has it, called first: it may clear the renderer
//       and refill featureLines (the salad's placed piece outlines).
// A new scene type needs nothing but those members.
//
// Sizes are device pixels (the client area times the device pixel ratio, the
// size GLViewer::project works in); window points are pixels with the origin
// at the top left and y down. Construction and destruction make no OpenGL
// call: GL objects come with gl_init and go with gl_deinit, with the view's
// context current. The id pass renders into its own framebuffer; its unbind
// restores the view's default framebuffer and the viewport. The GL objects
// sit behind an opaque pointer (browsing/strokes/silhouette_renderer_gl.h, for the
// code that draws with them), so the scenes that hold a renderer include no
// GL header.

#include <memory>
#include <vector>

#include "util/polyline.h"
#include "util/vector.h"

namespace Tamb {
class GLViewer;
} // namespace Tamb

// What one update needs of its scene; SilhouetteRendererT adapts a scene type
// to it.
class SilhouetteSceneHooks {
  public:
    virtual ~SilhouetteSceneHooks() = default;
    virtual void collect_feature_lines() = 0;
    virtual void extract_silhouettes(const Tamb::Vec3d& eye, std::vector<Tamb::Polyline3d>& lines) = 0;
    virtual void draw_occluders() = 0;
};

// The data and OpenGL work of every instance; SilhouetteRendererT adds the
// scene-typed update. A plain value: copies share the GL names, and only
// gl_deinit releases them.
class SilhouetteRenderer {
  public:
    // The id pass's target and the brush texture (silhouette_renderer_gl.h).
    struct GLObjects;

    // Lines given from outside, world coordinates; kept across updates.
    std::vector<Tamb::Polyline3d> featureLines;
    // The lines of the current update: featureLines, then the silhouette chains.
    std::vector<Tamb::Polyline3d> lines;
    // Window pixels, origin top left, y down.
    std::vector<Tamb::Polyline2d> strokes;
    // The last read-back of the id pass: RGBA8, width x height x 4, bottom row first.
    std::vector<unsigned char> pixels;
    // 0 or 1 per point of lines, in running order (all lines, each line's points).
    std::vector<int> visible;
    // One per stroke: two points per stroke point (p - w, p + w).
    std::vector<std::vector<Tamb::Vec2d>> ribbons;
    // One per stroke of the last update: the world point of every stroke
    // point (its window point and depth unprojected with that update's camera).
    std::vector<std::vector<Tamb::Vec3d>> anchors;

    SilhouetteRenderer();
    SilhouetteRenderer(const SilhouetteRenderer& other);
    SilhouetteRenderer& operator=(const SilhouetteRenderer& other);
    ~SilhouetteRenderer();

    GLObjects& gl() { return *gl_; }
    const GLObjects& gl() const { return *gl_; }

    // Creates the framebuffer and both renderbuffers (releasing old ones; no
    // storage until gl_resize) and loads "brush.png" from the working
    // directory. A missing or undecodable image is silent: strokes are plain red.
    void gl_init();
    // Releases fbo, depth, color and brush; calling it again does nothing.
    void gl_deinit();
    // The size of the id pass: width x height device pixels for color (RGBA8)
    // and depth, attached to fbo, status checked ("SilhouetteRendererT::gl_resize";
    // a zero size reports the incomplete framebuffer), fbo unbound. A zero size
    // gets its storage at once; any other size when the next update needs it,
    // so a view whose mode never shows this renderer holds no memory for it and
    // every resize of a drag costs nothing until then. Any size (negative
    // counts as 0); without gl_init (or after gl_deinit) nothing.
    void gl_resize(int width, int height);
    // Empties featureLines, lines, strokes, visible, ribbons and anchors.
    void clear();
    // The strokes of the last update for the viewer's current camera and
    // window: every anchor projected anew (a stroke with a point at or behind
    // the eye is left without points), the ribbons rebuilt. Visibility, runs,
    // smoothing and random splits stay the update's: silhouettes do not slide
    // and newly hidden parts are not hidden, so owners update again when the
    // camera rests. Makes the viewer's context current.
    void reproject(Tamb::GLViewer& viewer);
    // The strokes were re-projected since the last update or clear.
    bool reprojected() const { return reprojected_; }
    // The ribbons over the current picture, in window pixels. Expects the
    // view's context current; leaves the GL state as it found it.
    void draw();

    // Of the last gl_resize (0 before, and after gl_init).
    int width() const { return width_; }
    int height() const { return height_; }

  protected:
    // The update pipeline with the scene's hooks: context current; the hook's
    // feature lines; lines = featureLines + silhouettes; the id pass (occluders
    // into the depth buffer, then every point as a 10-pixel dot of its id
    // colour; no program, lighting, blending, culling, dithering or
    // texturing) and its read-back; visible with single gaps filled; runs,
    // short ones dropped, smoothed, resampled, split at random; ribbons.
    // Without storage or with an incomplete target nothing is visible.
    // Leaves the GL state as it found it, the framebuffer binding included.
    void run_update(Tamb::GLViewer& viewer, SilhouetteSceneHooks& hooks);

  private:
    void load_brush();
    // Storage of the last gl_resize's size for color and depth, attached and
    // checked, when it is not made yet (and the objects exist).
    void make_storage();
    // The id pass into fbo and its read-back into pixels; false when nothing
    // could be read (no storage, incomplete target).
    bool render_id_pass(SilhouetteSceneHooks& hooks);

    // Never null; a copy holds a copy of the names.
    std::unique_ptr<GLObjects> gl_;
    int width_ = 0;
    int height_ = 0;
    // The last gl_resize's size has no storage yet.
    bool storagePending_ = false;
    bool reprojected_ = false;
};

template <class SceneT>
class SilhouetteRendererT : public SilhouetteRenderer {
  public:
    // The update pipeline for scene (whose renderer this is), with viewer's
    // camera and window: makes its context current itself.
    void update(SceneT& scene, Tamb::GLViewer& viewer);
};

namespace silhouette_detail {

template <class SceneT>
class SceneHooks final : public SilhouetteSceneHooks {
  public:
    explicit SceneHooks(SceneT& scene) : scene_(scene) {}
    void collect_feature_lines() override {
        if constexpr (requires(SceneT& s) { s.collect_feature_lines(); })
            scene_.collect_feature_lines();
    }
    void extract_silhouettes(const Tamb::Vec3d& eye, std::vector<Tamb::Polyline3d>& lines) override {
        scene_.extract_silhouettes(eye, lines);
    }
    void draw_occluders() override { scene_.draw_occluders(); }

  private:
    SceneT& scene_;
};

} // namespace silhouette_detail

template <class SceneT>
void SilhouetteRendererT<SceneT>::update(SceneT& scene, Tamb::GLViewer& viewer) {
    silhouette_detail::SceneHooks<SceneT> hooks(scene);
    run_update(viewer, hooks);
}
