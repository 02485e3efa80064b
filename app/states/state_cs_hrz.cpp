/*
 * Implements Step 2: sketching closed horizontal curves for layers and grains in a top view, and
 * dragging the sector borders of a folded model. The index `selected` names either a layer or a
 * grain through selectedLayer and grainSelected, and candidates, mayStartStroke, Delete and draw
 * all read it. Presses, drags and releases of the Draw and Fold angle tools arrive in
 * press_own_tool, drag_own_tool and release_own_tool, and a released stroke becomes a curve only
 * in finishStroke. foldAngles holds sector widths, not absolute angles: border k lies at the sum
 * of widths 0 to k - 1, and border 0 sits at angle 0. has_next allows Next only when every curve
 * is drawn and polarProblem is empty; finish_step then fixes the fold mode and builds the polar
 * profiles.
 */
#include "app/states/state_cs_hrz.h"

#include <GL/glew.h>

#include <cmath>
#include <string>

#include "app/core.h"
#include "app/states/sketch_drawing.h"
#include "app/states/sketch_input.h"
#include "app/states/step_file_commands.h"
#include "modeling/polar_profiles.h"
#include "util/geometry_queries.h"

using Tamb::Polyline2d;
using Tamb::Vec2d;

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr double ThirdTurn = 2.0943951023931953;

Modeler& model() {
    return Core::instance().modeler;
}
void redraw() {
    Core::instance().viewer.redraw();
}

// Distance between two angles going the shorter way round.
double angularDistance(double a, double b) {
    // std::remainder maps the difference into [-pi, pi], so the result lies in 0 to pi; e.g. a =
    // 0.1, b = 6.2 gives remainder(-6.1, 2pi) of about 0.18, not 6.1.
    return std::abs(std::remainder(a - b, TwoPi));
}

// Nothing for fewer than two points (no empty glBegin/glEnd pair, see
// sketch_drawing.h).
void drawLoop(const Polyline2d& curve) {
    if (curve.points.size() < 2)
        return;
    glBegin(GL_LINE_LOOP);
    for (const Vec2d& p : curve.points)
        glVertex3d(p[0], p[1], 0.0);
    glEnd();
}

// The layer's curves are all drawn (the ordinary rule of the step).
bool curvesComplete(const Modeler& m, const Layer& layer) {
    // A layer with no horizontal curve is never complete.
    if (layer.horizontalCurves.empty())
        return false;
    // In fold mode a closed section needs exactly one loop per sector, e.g. three loops for three
    // sectors.
    if (m.foldMode == 1 && layer.type == CLOSED_SECTION &&
        layer.horizontalCurves.size() != m.foldAngles.size())
        return false;
    // A layer with a grain is also incomplete until the grain's curve has points.
    return !(layer.hasGrain && layer.grain.horizontalCurve.points.empty());
}

} // namespace

StateCsHrz& StateCsHrz::instance() {
    static StateCsHrz state;
    return state;
}

// With three layers, selected 4 gives layer 1 (its grain) and selected 6 or -1 gives -1. The layer
// count is read on every call, so a selection left over from a larger model reads as none.
int StateCsHrz::selectedLayer() const {
    const int count = static_cast<int>(model().layers.size());
    if (selected >= 0 && selected < count)
        return selected;
    if (selected >= count && selected < 2 * count)
        return selected - count;
    return -1;
}

bool StateCsHrz::grainSelected() const {
    const int count = static_cast<int>(model().layers.size());
    return selected >= count && selected < 2 * count;
}

// The curves the Deform and Smooth tools may grab; the list is empty when the selection names no
// layer. Grain entries use GrainCurve as their curve id, layer curves their index.
SketchCandidates StateCsHrz::candidates() {
    SketchCandidates list;
    const int layer = selectedLayer();
    if (layer < 0)
        return list;
    Layer& l = model().layers[static_cast<std::size_t>(layer)];
    if (grainSelected()) {
        list.push_back({{layer, GrainCurve}, &l.grain.horizontalCurve});
        return list;
    }
    for (std::size_t k = 0; k < l.horizontalCurves.size(); ++k)
        list.push_back({{layer, static_cast<int>(k)}, &l.horizontalCurves[k]});
    return list;
}

// A grain takes one curve and a non-section layer one loop, each only while empty. A closed
// section takes loops until their count equals the sector count, so with no sectors (0 == 0) it
// can take none.
bool StateCsHrz::mayStartStroke() const {
    const int layer = selectedLayer();
    if (layer < 0)
        return false;
    const Modeler& m = model();
    const Layer& l = m.layers[static_cast<std::size_t>(layer)];
    if (grainSelected())
        return l.grain.horizontalCurve.points.empty();
    if (l.type == CLOSED_SECTION)
        return l.horizontalCurves.size() != m.foldAngles.size();
    return l.horizontalCurves.empty();
}

BackgroundImage& StateCsHrz::background() {
    return model().bgHrz;
}

// Returns with nothing grabbed when there are no sectors.
void StateCsHrz::press_own_tool(const Vec2d& p) {
    Modeler& m = model();
    switch (sketch.mode) {
    case FoldAngle: {
        // A press never keeps a grab from an earlier one.
        foldBoundary = -1;
        const auto& widths = m.foldAngles;
        if (widths.empty())
            return;
        // Only the press's direction matters: it is put on the unit circle and compared with each
        // border's point on that circle.
        const double theta = Tamb::positiveAtan2(p[1], p[0]);
        const Vec2d onCircle{std::cos(theta), std::sin(theta)};
        // The loop starts at border 1, so border 0 at angle 0 is never grabbed; when several
        // borders are within the threshold, the last one found wins.
        double a = widths[0];
        for (std::size_t k = 1; k < widths.size(); ++k) {
            if (Tamb::length(onCircle - Vec2d{std::cos(a), std::sin(a)}) <
                Modeler::THRESHOLD_UI_DISTANCE) {
                foldBoundary = static_cast<int>(k);
                // a is border k, so this is where sector k - 1 begins and the next line where
                // sector k ends.
                foldSectorStart = a - widths[k - 1];
                foldSectorEnd = a + widths[k];
            }
            a += widths[k];
        }
        break;
    }
    case Draw:
        if (mayStartStroke())
            sketch.add_stroke_point(p);
        break;
    default:
        break;
    }
}

// Returns false when no border is grabbed or no stroke is in progress.
bool StateCsHrz::drag_own_tool(const Vec2d& p) {
    Modeler& m = model();
    switch (sketch.mode) {
    case FoldAngle: {
        const int k = foldBoundary;
        if (k < 1 || k >= static_cast<int>(m.foldAngles.size()))
            return false;
        // Example: sectors from 0 to 4.19 with MinSectorWidth 0.001 give lo 0.001 and hi 4.189; a
        // drag to 5.0 is 1.28 from lo and 0.81 from hi round the circle, so the border goes to hi.
        double angle = Tamb::positiveAtan2(p[1], p[0]);
        // Clamped so that neither sector becomes narrower than MinSectorWidth;
        // outside that range the border goes to the nearer limit.
        const double lo = foldSectorStart + MinSectorWidth;
        const double hi = foldSectorEnd - MinSectorWidth;
        // Two sectors narrower together than twice the minimum: the border stays midway.
        if (lo > hi)
            angle = 0.5 * (foldSectorStart + foldSectorEnd);
        else if (angle < lo || angle > hi)
            angle = angularDistance(angle, lo) <= angularDistance(angle, hi) ? lo : hi;
        // The two widths always add up to foldSectorEnd - foldSectorStart, so the total turn is
        // unchanged by a drag.
        m.foldAngles[static_cast<std::size_t>(k - 1)] = angle - foldSectorStart;
        m.foldAngles[static_cast<std::size_t>(k)] = foldSectorEnd - angle;
        return true;
    }
    case Draw:
        if (sketch.stroke.points.empty())
            return false;
        sketch.add_stroke_point(p);
        return true;
    default:
        return false;
    }
}

// Precondition: the stroke has points, which release_own_tool checks. The stroke is cleared first,
// so every early return discards it.
void StateCsHrz::finishStroke() {
    Polyline2d curve = sketch.stroke;
    sketch.stroke.points.clear();
    // Horizontal curves are closed loops that end where they began.
    if (!(Tamb::length(curve.points.back() - curve.points.front()) <
          Modeler::THRESHOLD_UI_DISTANCE))
        return;
    // The last point duplicates the start once the loop closes.
    curve.points.pop_back();
    curve.closed = true;
    const double length = curve.length();
    // The entry may have changed while the button was held (Space, Delete).
    if (!(length > 0.0) || !mayStartStroke())
        return;
    Tamb::resamplePolyline(curve, sketch_sample_count(length));
    Layer& layer = model().layers[static_cast<std::size_t>(selectedLayer())];
    // candidates hands out pointers into horizontalCurves, and push_back may move that storage, so
    // the grab is dropped first.
    sketch.drop_grab();
    if (grainSelected())
        layer.grain.horizontalCurve = std::move(curve);
    else
        layer.horizontalCurves.push_back(std::move(curve));
}

// Returns true for every mode except Draw with no stroke in progress.
bool StateCsHrz::release_own_tool() {
    if (sketch.mode == Draw) {
        if (sketch.stroke.points.empty())
            return false;
        finishStroke();
    }
    return true;
}

std::string StateCsHrz::message() {
    // Indexed by Mode values; any value outside 1 to 4, BgImg included, shows as BgImg.
    static const char* const names[] = {"BgImg", "Fold angle", "Draw", "Deform", "Smooth"};
    const int mode = sketch.mode;
    const char* name = mode >= 1 && mode <= 4 ? names[mode] : "BgImg";
    std::string text = std::string("Step 2: Sketch horizontal profiles\nMode: ") + name;
    // A greyed-out Next whose curves are all drawn would not say why otherwise.
    const std::string problem = polarProblem();
    if (!problem.empty())
        text += "\nNo Next: " + problem;
    return text;
}

// Only layers whose curves are complete are checked, and the first failure is returned. folded
// comes from the sector count, not from foldMode.
std::string StateCsHrz::polarProblem() const {
    const Modeler& m = model();
    const bool folded = !m.foldAngles.empty();
    for (std::size_t i = 0; i < m.layers.size(); ++i) {
        const Layer& layer = m.layers[i];
        if (!curvesComplete(m, layer))
            continue;
        const std::string problem = polar_profile_problem(layer, folded, m.foldAngles);
        if (!problem.empty())
            return "layer " + std::to_string(i) + ": " + problem;
    }
    return {};
}

bool StateCsHrz::has_next() const {
    const Modeler& m = model();
    for (const Layer& layer : m.layers)
        if (!curvesComplete(m, layer))
            return false;
    // Next builds the polar profiles; a curve they cannot take holds the step.
    return polarProblem().empty();
}

// The fold mode and layer types are set before build_polar_profiles is called, so it sees their
// final values.
void StateCsHrz::finish_step() {
    Modeler& m = model();
    m.foldMode = m.foldAngles.empty() ? 0 : 1;
    if (m.foldMode == 1)
        for (Layer& layer : m.layers)
            if (layer.type != CLOSED_SECTION)
                layer.type = FOLDED_REVOLUTION;
    m.build_polar_profiles();
}

// Each entry starts with three equal sectors, the first layer selected, the Draw tool and no grab.
void StateCsHrz::enter() {
    Core& core = Core::instance();
    core.viewer.makeCurrent();
    core.modeler.bgHrz.fileName.clear();
    // Three widths of a third of a turn each.
    core.modeler.foldAngles.assign(3, ThirdTurn);
    selected = 0;
    sketch.mode = Draw;
    sketch.drop_grab();
    foldBoundary = -1;
    reset_sketch_camera();
    restore_gl_settings();
}

void StateCsHrz::restore_gl_settings() {
    glLineWidth(5.0f);
}

// A count of 0 leaves no sectors (unfolded); otherwise the widths are equal and add up to a full
// turn. The grabbed border index is cleared because it may no longer exist.
void StateCsHrz::setSectorCount(std::size_t count) {
    model().foldAngles.assign(count, count == 0 ? 0.0 : TwoPi / static_cast<double>(count));
    foldBoundary = -1;
}

void StateCsHrz::OnKeyDown(unsigned nChar, unsigned /*nRepCnt*/, unsigned /*nFlags*/) {
    if (choose_tool(nChar)) {
        foldBoundary = -1;
        redraw();
        return;
    }
    Modeler& m = model();
    const std::size_t K = m.foldAngles.size();
    switch (nChar) {
    case VK_SPACE: {
        const int count = static_cast<int>(m.layers.size());
        // Example: three layers, only layer 1 with a grain; from selected 2, s becomes 3, the
        // grainless layer 0 is skipped, and 4 (layer 1's grain) is chosen. Past the last entry the
        // selection wraps to 0.
        int s = selected + 1;
        // Layers first, then the grains of the layers that have one.
        while (s < 2 * count && s >= count &&
               !m.layers[static_cast<std::size_t>(s - count)].hasGrain)
            ++s;
        selected = s >= 2 * count ? 0 : s;
        sketch.drop_grab();
        redraw();
        break;
    }
    case VK_UP:
        // Up from no sectors goes straight to two; a single sector is never made.
        setSectorCount(K == 0 ? 2 : K + 1);
        redraw();
        break;
    case VK_DOWN:
        // Down from two removes the sectors entirely, which a model already in fold mode does not
        // allow, so it keeps at least two there.
        if (K == 0 || (m.foldMode == 1 && K == 2))
            return;
        setSectorCount(K == 2 ? 0 : K - 1);
        redraw();
        break;
    case VK_DELETE: {
        const int layer = selectedLayer();
        if (layer >= 0) {
            Layer& l = m.layers[static_cast<std::size_t>(layer)];
            // A grain loses its curve, a layer its most recent loop, and a layer with no loops in
            // BgImg mode its background image.
            if (grainSelected())
                l.grain.horizontalCurve.points.clear();
            else if (!l.horizontalCurves.empty())
                l.horizontalCurves.pop_back();
            else if (sketch.mode == BgImg)
                m.bgHrz.fileName.clear();
        }
        sketch.drop_grab();
        redraw();
        break;
    }
    case 'S':
        save_step_file(2);
        break;
    default:
        // The tuning keys print only; nothing drawn depends on them here.
        sketch_tuning_key(nChar);
        break;
    }
}

void StateCsHrz::load(const std::string& path, const std::string& ext) {
    if (ext == "step2") {
        if (load_step_file(2, path)) {
            // The fold angles and curves were replaced: nothing stays grabbed.
            sketch.drop_grab();
            foldBoundary = -1;
            redraw();
        }
        return;
    }
    if (sketch_image_drop(model().bgHrz, path, ext))
        redraw();
}

void StateCsHrz::draw() {
    Modeler& m = model();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    const int count = static_cast<int>(m.layers.size());
    // Only a layer selection shows the background, sector lines and layer loops; a grain selection
    // shows just its own curve.
    if (selected < count) {
        if (!m.bgHrz.fileName.empty())
            draw_background_image(m.bgHrz, true);
        if (!m.foldAngles.empty()) {
            glColor4d(0.0, 0.0, 1.0, 0.5);
            glBegin(GL_LINES);
            double a = 0.0;
            // One line from the origin per border, starting with border 0 at angle 0.
            for (double width : m.foldAngles) {
                glVertex3d(0.0, 0.0, 0.0);
                glVertex3d(3.0 * std::cos(a), 3.0 * std::sin(a), 0.0);
                a += width;
            }
            glEnd();
        }
        glColor4d(0.0, 1.0, 0.0, 1.0);
        draw_sketch_point({0.0, 0.0});
        for (int j = 0; j < count; ++j) {
            // The selected layer in black, the others grey.
            const double g = j == selected ? 0.0 : 0.5;
            glColor3d(g, g, g);
            for (const Polyline2d& curve : m.layers[static_cast<std::size_t>(j)].horizontalCurves)
                drawLoop(curve);
        }
    }
    if (grainSelected()) {
        const Polyline2d& curve =
            m.layers[static_cast<std::size_t>(selectedLayer())].grain.horizontalCurve;
        if (!curve.points.empty()) {
            glColor3d(0.0, 0.0, 0.0);
            drawLoop(curve);
            // The leftmost and rightmost points by x, marked in the colours Step 1 uses for curves
            // A and B.
            std::size_t lowest = 0, highest = 0;
            for (std::size_t i = 1; i < curve.points.size(); ++i) {
                if (curve.points[i][0] < curve.points[lowest][0])
                    lowest = i;
                if (curve.points[i][0] > curve.points[highest][0])
                    highest = i;
            }
            glColor3d(0.0, 1.0, 1.0);
            draw_sketch_point(curve.points[lowest]);
            glColor3d(1.0, 1.0, 0.0);
            draw_sketch_point(curve.points[highest]);
        }
    }
    if (!sketch.stroke.points.empty()) {
        glColor3d(0.0, 0.5, 1.0);
        draw_sketch_strip(sketch.stroke);
    }

    // The inset: Step 1's view of the selected entry.
    glMatrixMode(GL_MODELVIEW);
    // Moved to the side at half size; the matrix is popped again after the inset.
    glPushMatrix();
    glTranslated(1.5, 1.0, 0.0);
    glScaled(0.5, 0.5, 1.0);
    if (!m.bgVrt.fileName.empty())
        draw_background_image(m.bgVrt, false);
    const int layer = selectedLayer();
    if (layer >= 0) {
        const Layer& l = m.layers[static_cast<std::size_t>(layer)];
        glColor3d(0.0, 0.0, 0.0);
        if (grainSelected()) {
            draw_sketch_strip(l.grain.curveA);
            draw_sketch_strip(l.grain.curveB);
        } else {
            draw_sketch_polyline(l.verticalProfile);
        }
    }
    glPopMatrix();
}
