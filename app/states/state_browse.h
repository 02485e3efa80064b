#pragma once

#include <cstdint>
#include <string>

#include "app/state.h"
#include "app/states/stroke_follow.h"

// Browsing mode: the coloured solid of Step 7 or of a loaded mesh list, cut
// and inspected. Entry prepares Core's Scene and places the camera and the
// slab on its box; the left button draws a freeform cut stroke, the right
// button turns the camera and the middle button pans it; keys choose, move
// and apply slab and wedge cuts, select surfaces and change how each is
// shown, and save the cut (".cutinfo") and the piece of the current cut
// (".piece"). Dropped ".xml" and ".lmv" mesh lists, ".noise" volumes and
// ".cutinfo" cuts are loaded; a mesh list that is read replaces the scene and
// enters the mode again, one that is refused changes nothing.
//
// The instance keeps its fields between visits; entry resets only the
// selection and the cut (the cut mode, stroke, paramDelta, wedge angles and
// display flags stay).
struct Surface;

namespace Tamb {
struct ProgramObject;
}

class StateBrowse final : public State {
  public:
    // paramDelta is kept within these bounds (Left and Right scale it by 10).
    static constexpr double MinParamDelta = 1e-12;
    static constexpr double MaxParamDelta = 1e12;

    // Mesh lists from these sizes on take about half a second or more from
    // the drop to the picture: read, preparation and first frame take some
    // 9 us per face of a two-sided blurred XML list (154 bytes a face) and
    // 5 us of an LMV one (31 bytes), on llvmpipe at a load of 10 to 17
    // (bench/browse_entry_bench.cpp, bench/mesh_list_files_bench.cpp).
    // Their load shows the wait cursor and "Loading <file name>...".
    static constexpr std::uintmax_t LongXmlLoadBytes = 8u << 20;
    static constexpr std::uintmax_t LongLmvLoadBytes = 3u << 20;
    // Whether the dropped list at path (of extension ext, "xml" or "lmv")
    // is that long; false for a file whose size cannot be read.
    static bool long_load(const std::string& path, const std::string& ext);

    static StateBrowse& instance();

    void draw() override;
    void OnLButtonDown(unsigned flags, const Point& point) override;
    void OnLButtonUp(unsigned flags, const Point& point) override;
    void OnRButtonDown(unsigned flags, const Point& point) override;
    void OnRButtonUp(unsigned flags, const Point& point) override;
    void OnMButtonDown(unsigned flags, const Point& point) override;
    void OnMButtonUp(unsigned flags, const Point& point) override;
    void OnMouseMove(unsigned flags, const Point& point) override;
    std::string message() override;
    void enter() override;
    void restore_gl_settings() override;
    void view_resized() override;
    void OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;
    void load(const std::string& path, const std::string& ext) override;

    // Draw the brush-stroke outlines of the Scene's renderer (Q).
    bool showStrokes = false;
    // The noise program's "u_flagNoise" (W).
    bool flagNoise = false;
    // The uncut display translucent (alpha 0.75) without depth test (E).
    bool transparent = false;
    // Mesh edges and cut-face triangle outlines (R).
    bool showEdges = false;
    // The stroke outlines are recomputed before the next draw.
    bool needsUpdate = false;
    // Index into Scene::surfaces; -1 none.
    int selected = -1;
    // The step of Up and Down.
    double paramDelta = 1.0;

  private:
    StateBrowse() = default;

    // The surface selected, or null when selected is not an index of one.
    Surface* selected_surface();
    // update_cut with the viewer; then the outlines follow when shown.
    bool cut();
    // program: the program in use (its uniforms are set), or null for
    // fixed-function drawing.
    void draw_uncut(const Tamb::ProgramObject* program);
    void draw_cut(const Tamb::ProgramObject* program);
    void save_cut();
    void save_piece_of_cut();
    // After a camera drag: shown strokes that only followed the camera are
    // recomputed for where it came to rest, and the view redrawn.
    void settle_strokes();

    // Shown strokes during camera drags.
    StrokeFollow strokeFollow;
};
