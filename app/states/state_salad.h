#pragma once

#include "app/state.h"
#include "app/states/stroke_follow.h"

// Salad mode: a free arrangement of saved pieces in Core's salad. Dropped
// ".piece" files, ".scene" files and ".obj" meshes add pieces (a scene
// replaces them); the left button moves the selected piece on the ground
// plane, Shift moves it up and down, Ctrl turns it, Ctrl+Shift scales it
// (app/states/salad_drags.h); the right button drags the camera. Space
// selects the next piece, Delete removes the last one, Esc empties the salad,
// E cycles faces / edges / both, Q switches the brush strokes, W the noise,
// S saves the salad as ".scene". The pieces are drawn with the noise program.
//
// The one instance keeps its switches, display mode and selection between
// visits; the salad itself is emptied at every entry. Pieces that leave the
// salad take their texture names with them (browsing/salad/salad_scene.h).
class StateSalad final : public State {
  public:
    static StateSalad& instance();

    void draw() override;
    void OnLButtonDown(unsigned flags, const Point& point) override;
    void OnRButtonDown(unsigned flags, const Point& point) override;
    void OnRButtonUp(unsigned flags, const Point& point) override;
    void OnMouseMove(unsigned flags, const Point& point) override;
    std::string message() override;
    void enter() override;
    void restore_gl_settings() override;
    void view_resized() override;
    void OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;
    void load(const std::string& path, const std::string& ext) override;

    // Keep the brush strokes current and draw them (Q).
    bool autoUpdate = false;
    // The noise program's "u_flagNoise" (W).
    bool flagNoise = false;
    // 1 faces, 2 edges, 3 faces and edges (E).
    int displayMode = 3;
    // The strokes are recomputed at the next draw.
    bool needsUpdate = false;
    // Index of the selected piece.
    int selected = 0;
    // Window point of the last press or drag step.
    int lastX = 0;
    int lastY = 0;

  private:
    StateSalad() = default;

    // One left-button drag step on the selected piece, by the modifier keys.
    void drag_piece(unsigned flags, const Point& point);
    void save_scene();
    // Says, once per drag, that a plain drag cannot move the piece while the
    // eye is level with it.
    void explain_level_drag();
    // After a camera drag: strokes that only followed the camera are
    // recomputed for where it came to rest, and the view redrawn.
    void settle_strokes();

    // The current drag has said why it cannot move the piece.
    bool dragExplained = false;

    // The strokes during camera drags.
    StrokeFollow strokeFollow;
};
