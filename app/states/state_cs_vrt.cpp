/*
 * Implements Step 1: sketching vertical profiles, each of which creates a layer, and a pair of
 * open grain curves A and B for a chosen layer. Draw strokes go through finishProfileStroke, which
 * appends a new layer (a closed stroke makes a CLOSED_SECTION), and DrawGrain strokes go through
 * finishGrainStroke, which fills curve A and then curve B of selectedLayer. candidates exposes
 * every profile and grain curve of all layers to the Deform and Smooth tools. finish_step snaps
 * profile ends onto the axis and grain ends together, fixes the fold mode, decides hasGrain and
 * gives the two grain curves the same point count.
 */
#include "app/states/state_cs_vrt.h"

#include <GL/glew.h>

#include <algorithm>

#include "app/core.h"
#include "app/states/sketch_drawing.h"
#include "app/states/sketch_input.h"
#include "app/states/step_file_commands.h"

using Tamb::Polyline2d;
using Tamb::Vec2d;

namespace {

Modeler& model() {
    return Core::instance().modeler;
}
void redraw() {
    Core::instance().viewer.redraw();
}

// Two points and a positive length: a grain curve that can be resampled.
bool usableCurve(const Polyline2d& curve) {
    // resamplePolyline is given only curves that pass this test.
    return curve.points.size() >= 2 && curve.length() > 0.0;
}

// Any x below the threshold snaps to 0, negative x included; e.g. a point at x = -0.5 moves onto
// the axis.
void snapToAxis(Vec2d& point) {
    if (point[0] < Modeler::THRESHOLD_UI_DISTANCE)
        point[0] = 0.0;
}

// Only a moves; b is left where it is.
void snapTogether(Vec2d& a, const Vec2d& b) {
    if (Tamb::length(a - b) < Modeler::THRESHOLD_UI_DISTANCE)
        a = b;
}

} // namespace

StateCsVrt& StateCsVrt::instance() {
    static StateCsVrt state;
    return state;
}

// Three entries per layer, empty grain curves included, for every layer whatever is selected.
SketchCandidates StateCsVrt::candidates() {
    SketchCandidates list;
    auto& layers = model().layers;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const int layer = static_cast<int>(i);
        list.push_back({{layer, VerticalProfile}, &layers[i].verticalProfile});
        list.push_back({{layer, GrainCurveA}, &layers[i].grain.curveA});
        list.push_back({{layer, GrainCurveB}, &layers[i].grain.curveB});
    }
    return list;
}

// selectedLayer is -1 after a layer is deleted, so this is false until a new selection is made.
bool StateCsVrt::selectionValid() const {
    return selectedLayer >= 0 && selectedLayer < static_cast<int>(model().layers.size());
}

BackgroundImage& StateCsVrt::background() {
    return model().bgVrt;
}

void StateCsVrt::press_own_tool(const Vec2d& p) {
    switch (sketch.mode) {
    case Draw:
        // A profile stroke always starts; it is checked only on release.
        sketch.add_stroke_point(p);
        break;
    case DrawGrain:
        if (selectionValid()) {
            LayerGrain& grain = model().layers[static_cast<std::size_t>(selectedLayer)].grain;
            // A third stroke starts the pair again.
            if (!grain.curveA.points.empty() && !grain.curveB.points.empty()) {
                grain.curveA.points.clear();
                grain.curveB.points.clear();
                sketch.drop_grab();
            }
        }
        sketch.add_stroke_point(p);
        break;
    default:
        break;
    }
}

bool StateCsVrt::drag_own_tool(const Vec2d& p) {
    if (sketch.mode != Draw && sketch.mode != DrawGrain)
        return false;
    sketch.add_stroke_point(p);
    return true;
}

// The stroke is cleared first, so every early return discards it; fewer than three points is taken
// as no stroke.
void StateCsVrt::finishProfileStroke() {
    Polyline2d curve = sketch.stroke;
    sketch.stroke.points.clear();
    if (curve.points.size() < 3)
        return;
    // A stroke ending within the threshold of its start is a closed profile, and its duplicate
    // last point is removed.
    curve.closed =
        Tamb::length(curve.points.front() - curve.points.back()) < Modeler::THRESHOLD_UI_DISTANCE;
    if (curve.closed)
        curve.points.pop_back();
    const double length = curve.length();
    if (!(length > 0.0))
        return;
    Tamb::resamplePolyline(curve, sketch_sample_count(length));
    Layer layer;
    layer.verticalProfile = std::move(curve);
    if (layer.verticalProfile.closed)
        layer.type = CLOSED_SECTION;
    // Appending may move the layers vector that candidates points into, so the grab is dropped
    // first.
    sketch.drop_grab();
    model().layers.push_back(std::move(layer));
}

void StateCsVrt::finishGrainStroke() {
    Polyline2d curve = sketch.stroke;
    sketch.stroke.points.clear();
    // Grain curves are always open, whatever their ends.
    if (curve.points.size() < 3 || !selectionValid())
        return;
    curve.closed = false;
    const double length = curve.length();
    if (!(length > 0.0))
        return;
    Tamb::resamplePolyline(curve, sketch_sample_count(length));
    LayerGrain& grain = model().layers[static_cast<std::size_t>(selectedLayer)].grain;
    (grain.curveA.points.empty() ? grain.curveA : grain.curveB) = std::move(curve);
    sketch.drop_grab();
}

// Always true, whichever tool is active.
bool StateCsVrt::release_own_tool() {
    if (sketch.mode == Draw)
        finishProfileStroke();
    else if (sketch.mode == DrawGrain)
        finishGrainStroke();
    return true;
}

std::string StateCsVrt::message() {
    static const char* const names[] = {"Draw", "Deform", "Smooth", "BgImg"};
    const int mode = sketch.mode;
    // Indices 0 to 3 name those tools; any other mode value shows as Draw grain.
    const char* name = mode >= 0 && mode <= 3 ? names[mode] : "Draw grain";
    return std::string("Step 1: Sketch vertical profiles\nMode: ") + name;
}

// The snapping comes first, so the hasGrain test and the resampling below use the snapped ends.
void StateCsVrt::finish_step() {
    Modeler& m = model();
    for (Layer& layer : m.layers) {
        auto& profile = layer.verticalProfile.points;
        // Open profiles only: their ends within the threshold of the axis move onto it.
        if (layer.type != CLOSED_SECTION && !profile.empty()) {
            snapToAxis(profile.front());
            snapToAxis(profile.back());
        }
        LayerGrain& grain = layer.grain;
        if (!grain.curveA.points.empty() && !grain.curveB.points.empty()) {
            snapTogether(grain.curveA.points.front(), grain.curveB.points.front());
            snapTogether(grain.curveA.points.back(), grain.curveB.points.back());
        }
    }

    m.foldMode = 0;
    // A single closed section puts the whole model in fold mode, turning every REVOLUTION layer
    // into FOLDED_REVOLUTION.
    const bool anySection = std::any_of(m.layers.begin(), m.layers.end(),
                                        [](const Layer& l) { return l.type == CLOSED_SECTION; });
    if (anySection) {
        m.foldMode = 1;
        for (Layer& layer : m.layers)
            if (layer.type == REVOLUTION)
                layer.type = FOLDED_REVOLUTION;
    }

    for (Layer& layer : m.layers) {
        LayerGrain& grain = layer.grain;
        // Both curves must be resamplable; only curve B decides when drawn here.
        layer.hasGrain =
            !grain.curveB.points.empty() && usableCurve(grain.curveA) && usableCurve(grain.curveB);
        if (!layer.hasGrain) {
            grain.curveA.points.clear();
            grain.curveB.points.clear();
            continue;
        }
        // The curve with fewer points is resampled to the other's count; e.g. A with 40 points and
        // B with 25 gives B 40 points.
        const std::size_t a = grain.curveA.points.size();
        const std::size_t b = grain.curveB.points.size();
        if (a < b)
            Tamb::resamplePolyline(grain.curveA, static_cast<int>(b));
        if (b < a)
            Tamb::resamplePolyline(grain.curveB, static_cast<int>(a));
    }
}

// Entering Step 1 discards every layer of the model and the background image.
void StateCsVrt::enter() {
    Core& core = Core::instance();
    core.viewer.makeCurrent();
    core.modeler.bgVrt.fileName.clear();
    core.modeler.layers.clear();
    sketch.mode = Draw;
    sketch.drop_grab();
    reset_sketch_camera();
    restore_gl_settings();
}

void StateCsVrt::restore_gl_settings() {
    glLineWidth(5.0f);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}

void StateCsVrt::OnKeyDown(unsigned nChar, unsigned /*nRepCnt*/, unsigned /*nFlags*/) {
    if (choose_tool(nChar)) {
        // Choosing the tool on key T starts the selection at the first layer.
        if (nChar == 'T')
            selectedLayer = 0;
        redraw();
        return;
    }
    Modeler& m = model();
    switch (nChar) {
    case VK_SPACE:
        if (sketch.mode != DrawGrain || m.layers.empty())
            return;
        // Cycles through the layers and wraps to the first.
        selectedLayer = (selectedLayer + 1) % static_cast<int>(m.layers.size());
        redraw();
        break;
    case VK_DELETE:
        if (sketch.mode == Draw) {
            if (m.layers.empty())
                return;
            // Delete in Draw removes the most recently added layer and leaves no layer selected.
            m.layers.pop_back();
            selectedLayer = -1;
            sketch.drop_grab();
        } else if (sketch.mode == DrawGrain && selectionValid()) {
            Layer& layer = m.layers[static_cast<std::size_t>(selectedLayer)];
            layer.hasGrain = false;
            // Delete in DrawGrain gives the selected layer an empty grain pair and no grain.
            layer.grain = LayerGrain();
            sketch.drop_grab();
        } else if (sketch.mode == BgImg) {
            m.bgVrt.fileName.clear();
        }
        redraw();
        break;
    case 'S':
        save_step_file(1);
        break;
    default:
        // F4 and F5 change which ends are marked as snapping.
        if (sketch_tuning_key(nChar) && (nChar == VK_F4 || nChar == VK_F5))
            redraw();
        break;
    }
}

void StateCsVrt::load(const std::string& path, const std::string& ext) {
    if (ext == "step1") {
        if (load_step_file(1, path)) {
            // The grabbed curve may belong to a layer that is gone.
            sketch.drop_grab();
            redraw();
        }
        return;
    }
    if (sketch_image_drop(model().bgVrt, path, ext))
        redraw();
}

void StateCsVrt::draw() {
    const Modeler& m = model();
    glDisable(GL_LIGHTING);
    if (!m.bgVrt.fileName.empty())
        draw_background_image(model().bgVrt, true);

    // A red line along x from 0 to 1 and a green line along the axis x = 0.
    glBegin(GL_LINES);
    glColor3d(1.0, 0.0, 0.0);
    glVertex3d(0.0, 0.0, 0.0);
    glVertex3d(1.0, 0.0, 0.0);
    glColor3d(0.0, 1.0, 0.0);
    glVertex3d(0.0, -10.0, 0.0);
    glVertex3d(0.0, 10.0, 0.0);
    glEnd();

    // The half-plane of negative r.
    glColor4d(0.0, 0.0, 0.0, 0.25);
    glBegin(GL_QUADS);
    glVertex3d(-20.0, -10.0, 0.0);
    glVertex3d(0.0, -10.0, 0.0);
    glVertex3d(0.0, 10.0, 0.0);
    glVertex3d(-20.0, 10.0, 0.0);
    glEnd();

    const double threshold = Modeler::THRESHOLD_UI_DISTANCE;
    for (std::size_t i = 0; i < m.layers.size(); ++i) {
        const Layer& layer = m.layers[i];
        // The selected layer is shown in magenta, but only in DrawGrain mode.
        if (sketch.mode == DrawGrain && static_cast<int>(i) == selectedLayer)
            glColor3d(1.0, 0.0, 1.0);
        else
            glColor3d(0.0, 0.0, 0.0);
        const Polyline2d& profile = layer.verticalProfile;
        draw_sketch_polyline(profile);
        if (!profile.closed && !profile.points.empty()) {
            // The ends that will snap onto the axis.
            if (profile.points.front()[0] < threshold)
                draw_sketch_point(profile.points.front());
            if (profile.points.back()[0] < threshold)
                draw_sketch_point(profile.points.back());
        }
        const LayerGrain& grain = layer.grain;
        glColor3d(0.0, 1.0, 1.0);
        draw_sketch_strip(grain.curveA);
        glColor3d(1.0, 1.0, 0.0);
        draw_sketch_strip(grain.curveB);
        if (!grain.curveA.points.empty() && !grain.curveB.points.empty()) {
            // The ends that will snap together.
            const auto& a = grain.curveA.points;
            const auto& b = grain.curveB.points;
            glColor3d(0.0, 0.0, 0.0);
            // Matches the test snapTogether applies in finish_step.
            if (Tamb::length(a.front() - b.front()) < threshold)
                draw_sketch_point(a.front());
            if (Tamb::length(a.back() - b.back()) < threshold)
                draw_sketch_point(a.back());
        }
    }

    if (!sketch.stroke.points.empty()) {
        glColor3d(0.0, 0.5, 1.0);
        draw_sketch_strip(sketch.stroke);
    }
}
