#pragma once
// Browsing mode's scene, cut and display state for the window tests, for
// files that include Qt (which must never see a GL header). Implemented
// without Qt.

#include <string>
#include <vector>

#include "util/camera.h"
#include "util/vector.h"
#include "util/viewer_window.h"

// Three nested closed two-sided spheres about the origin (radii 0.9, 0.6,
// 0.3), coloured by position, as Core's scene; the cut parameters at their
// defaults (freeform, no stroke, paramDelta 1).
void install_browse_scene();
// Empties the scene, the cut face and the renderer's lines.
void clear_browse_scene();

// What the tests compare of Browsing mode.
struct BrowseSnapshot {
    int mode;
    std::vector<Tamb::Vec2d> stroke;
    std::size_t fanPoints;
    double sliceTop, sliceBottom, wedgeBegin, wedgeEnd;
    bool cutDone;
    std::size_t cutFaceVertices, cutFaceFaces;
    // Sum of the cut face's points: equal for equal cuts.
    double cutFacePointSum;
    std::size_t featureLines;
    Tamb::Camera camera;
    int selected;
    double paramDelta;
    bool showStrokes, flagNoise, transparent, showEdges, needsUpdate;
    std::vector<int> shows;
    std::vector<bool> visible;
    std::size_t surfaces;
    int noiseN;
};
BrowseSnapshot browse_snapshot();

// The interior-colour evaluator is ray casting on the CPU.
bool interior_colours_on_cpu();
// The view's OpenGL renderer is a software rasteriser (makes the view's context current).
bool renderer_is_software();
// The colours of the cut face's sampled points (not on its outline, used by a face).
std::vector<Tamb::Vec3d> cut_face_sample_colours();

// A cut face of one triangle of region 0 and cutDone, as a cut leaves them.
void fake_cut();
void set_cut_mode(int mode);
void set_param_delta(double delta);
void set_selected(int index);

// Mouse-button flags of Core and the viewer's drag.
bool browse_viewer_dragging();
int browse_viewer_drag_mode();

// Writes Core's scene as a mesh list; false when refused.
bool save_browse_scene(const std::string& path, bool xml);
// A ".noise" file of edge N (texels of bytes 7) at path.
void write_noise_file(const std::string& path, int N);

// Counts the synchronous redraws the modes ask the viewer for: while it
// lives it stands between Core's viewer and the view, forwarding everything.
class RedrawCounter final : public Tamb::ViewerWindow {
  public:
    explicit RedrawCounter(Tamb::ViewerWindow& view);
    ~RedrawCounter() override;
    RedrawCounter(const RedrawCounter&) = delete;
    RedrawCounter& operator=(const RedrawCounter&) = delete;

    void makeCurrent() override { view_.makeCurrent(); }
    void repaintNow() override {
        ++count;
        view_.repaintNow();
    }
    int clientWidth() const override { return view_.clientWidth(); }
    int clientHeight() const override { return view_.clientHeight(); }
    bool hasCapture() const override { return view_.hasCapture(); }
    void setCapture() override { view_.setCapture(); }
    void releaseCapture() override { view_.releaseCapture(); }
    unsigned defaultFramebuffer() const override { return view_.defaultFramebuffer(); }

    int count = 0;

  private:
    Tamb::ViewerWindow& view_;
    Tamb::ViewerWindow* previous_;
};
