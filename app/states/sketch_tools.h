#pragma once
// The tools both sketch steps share on the sketch plane z = 0: the stroke
// being drawn, Deform (an as-rigid-as-possible drag of one point of a
// polyline), Smooth, and the corner / move / rotate drags of a background
// image. Points are sketch-plane points (world units); each step keeps its
// own SketchTools and hands the tools the polylines they may act on.
//
// A Deform drag holds its polyline by CurveId, never by address: the model's
// vectors may be reallocated between events. The step rebuilds its candidate
// list for every event, and calls drop_grab() whenever it adds, removes or
// replaces polylines or changes the tool.

#include <cfloat>
#include <optional>
#include <vector>

#include "app/states/sketch_deformer.h"
#include "modeling/background_image.h"
#include "util/polyline.h"
#include "util/vector.h"

// Names one polyline of the model; what curve means is the step's choice.
struct CurveId {
    int layer = -1;
    int curve = -1;
    friend bool operator==(const CurveId&, const CurveId&) = default;
};

// A polyline the tools may act on, valid for the one event it was made for.
struct SketchCandidate {
    CurveId id;
    Tamb::Polyline2d* curve = nullptr;
};
using SketchCandidates = std::vector<SketchCandidate>;

struct NearestPoint {
    // Index into the candidates, -1 when there is no point at all.
    int candidate = -1;
    int index = -1;
    double distance = DBL_MAX;
};

// The first point with the smallest distance to p, over the candidates in
// order and within each in index order.
NearestPoint nearest_point(const SketchCandidates& candidates, const Tamb::Vec2d& p);

// Points of a finished or edited polyline of length L (closing segment
// included): trunc(L / Modeler::STROKE_SEGMENT_LENGTH + 3).
int sketch_sample_count(double length);

// Weights (w0, w1, w2) adding up to s that best reproduce q from p0, p1, p2
// (the ordinary barycentric coordinates for a proper triangle and s = 1);
// (0, 0, 0) when the three points lie on one line.
Tamb::Vec3d barycentricCoordinates2d(const Tamb::Vec2d& q, const Tamb::Vec2d& p0,
                                     const Tamb::Vec2d& p1, const Tamb::Vec2d& p2, double s);

class SketchTools {
  public:
    // The current tool; each step numbers its own.
    int mode = 0;
    // The stroke being drawn (open); empty when none is in progress.
    Tamb::Polyline2d stroke;
    // Index into the image's corners of the corner nearest the last image
    // press; -1 before any.
    int grabbedCorner = -1;
    // 0 drag one corner, 1 move the image, 2 rotate it.
    int imageDragMode = 0;
    Tamb::Vec2d imageDragStart{};
    PolylineDeformer deformer;
    // The polyline of the current Deform drag; none when nothing is grabbed.
    std::optional<CurveId> grabbedCurve;
    int grabbedIndex = 0;
    Tamb::Vec2d deformDragStart{};
    // Points free to move on each side of the grabbed one; only grows in a drag.
    int deformReach = 0;

    // Appends p to the stroke unless it repeats the last point: a click with
    // jitter must not make a stroke of equal points.
    void add_stroke_point(const Tamb::Vec2d& p);
    // Ends the Deform drag, if any.
    void drop_grab();

    // The tool operations. Those returning bool say whether the view must be
    // redrawn; the image drag always redraws.
    void deform_press(const SketchCandidates& candidates, const Tamb::Vec2d& p);
    bool deform_drag(const SketchCandidates& candidates, const Tamb::Vec2d& p);
    // Resamples the grabbed polyline to sketch_sample_count of its length
    // unless MK_SHIFT is in flags, then ends the drag.
    bool deform_release(const SketchCandidates& candidates, unsigned flags);
    bool smooth_drag(const SketchCandidates& candidates, const Tamb::Vec2d& p);
    void image_press(const BackgroundImage& image, const Tamb::Vec2d& p);
    void image_drag(BackgroundImage& image, const Tamb::Vec2d& p);

  private:
    // The grabbed polyline among this event's candidates; null (and the drag
    // ended) when it is gone or no longer matches the rest shape.
    Tamb::Polyline2d* grabbed(const SketchCandidates& candidates);
    // Set when fewer than two points are fixed: the deformer's systems would
    // be singular, so the polyline follows the mouse rigidly.
    bool rigidDrag_ = false;
};
