// The CGAL side of the cut-face triangulation: a constrained Delaunay
// triangulation with a constraint hierarchy (so every piece of a split or
// crossing segment still knows its input segments), refined by the 2D
// Delaunay mesher with shape criteria only. The mesher makes every
// constrained edge Gabriel, so the result is conforming Delaunay.
//
// CGAL keeps the whole convex hull triangulated; the triangles handed out
// are the faces not reachable from the infinite face without crossing a
// constrained edge, which is also the domain the mesher refines when it has
// no seeds.

#include "browsing/cut/pslg_triangulation.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <numbers>
#include <utility>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/exceptions.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

namespace {

// Output index of a vertex: the input point that owns it, or the number of
// a new point; -1 until known (new vertices are made with this value). The
// marker: the smallest of the segments through the vertex, 0 for none.
struct PointIndex {
    int value = -1;
    int marker = 0;
};

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_2;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<
    PointIndex, Kernel, CGAL::Delaunay_mesh_vertex_base_2<Kernel>>;
using FaceBase = CGAL::Delaunay_mesh_face_base_2<Kernel>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using Cdt = CGAL::Constrained_triangulation_plus_2<
    CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>>;
using Criteria = CGAL::Delaunay_mesh_size_criteria_2<Cdt>;
using Mesher = CGAL::Delaunay_mesher_2<Cdt, Criteria>;
using VertexHandle = Cdt::Vertex_handle;
using ConstraintId = Cdt::Constraint_id;

// The quality ladder, degrees; 0 is the plain constrained triangulation.
constexpr double Angles[] = {32.0, 30.0, 20.7, 0.0};
// Inserted points allowed per quality phase, per distinct input point: the
// output then holds at most 8 points per input point. A phase that needs
// more is refining round features far smaller than the outline's spacing.
constexpr long BudgetPerPoint = 7;
// Coordinates beyond this could overflow when squared in a circumcentre.
constexpr double CoordinateLimit = 1e150;

// Cut points a rounding error apart (a vertex lying on the cut, met by
// several crossing edges at t ~ 1e-17) would make the mesher construct
// points that round onto existing ones, which corrupts its triangulation.
// The points are therefore placed on a grid of about 2^-44 of the input's
// extent, and at least 2^-40 of the largest coordinate (2^12 units in the
// last place): two points then coincide exactly or lie at least a step apart.
// The step is a power of two and the grid holds 0, so coordinates with few
// significant bits (1.0, 0.5) stay exactly where they are.
struct Snap {
    double step = 0.0;

    static Snap of(const std::vector<double>& points) {
        Snap snap;
        double extent = 0.0;
        double largest = 0.0;
        for (std::size_t i = 0; 2 * i + 1 < points.size(); ++i)
            for (int k = 0; k < 2; ++k) {
                extent = std::max(extent, std::abs(points[2 * i + k] - points[k]));
                largest = std::max(largest, std::abs(points[2 * i + k]));
            }
        if (extent > 0.0)
            snap.step = std::ldexp(1.0, std::ilogb(extent) + 1 - 44);
        // Far from the origin a step must still span many units in the last
        // place, or points a few of them apart stay apart.
        if (largest > 0.0)
            snap.step = std::max(snap.step, std::ldexp(1.0, std::ilogb(largest) + 1 - 40));
        return snap;
    }

    double operator()(double x) const {
        return step > 0.0 ? std::round(x / step) * step : x;
    }
};

struct Graph {
    Cdt cdt;
    // Per input point, the vertex it became.
    std::vector<VertexHandle> vertices;
    std::map<ConstraintId, int> markers;
};

void build_graph(const std::vector<double>& points, const std::vector<int>& segments,
                 const std::vector<int>& segmentMarkers, Graph& graph) {
    const std::size_t n = points.size() / 2;
    std::vector<Point> located;
    located.reserve(n);
    const Snap snap = Snap::of(points);
    for (std::size_t i = 0; i < n; ++i)
        located.emplace_back(snap(points[2 * i]), snap(points[2 * i + 1]));

    // Walking from the previous vertex along a spatial order keeps every
    // point location short; input order can make each a walk across the mesh.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    using SortTraits = CGAL::Spatial_sort_traits_adapter_2<
        Kernel, CGAL::Pointer_property_map<Point>::type>;
    CGAL::spatial_sort(order.begin(), order.end(), SortTraits(CGAL::make_property_map(located)));

    graph.vertices.assign(n, VertexHandle());
    Cdt::Face_handle hint;
    for (const std::size_t i : order) {
        const VertexHandle v = graph.cdt.insert(located[i], hint);
        hint = v->face();
        // Equal points share a vertex, which the first of them owns.
        if (v->info().value < 0 || static_cast<int>(i) < v->info().value)
            v->info().value = static_cast<int>(i);
        graph.vertices[i] = v;
    }

    // A repeated segment only lowers the marker of the first one.
    std::map<std::pair<VertexHandle, VertexHandle>, ConstraintId> seen;
    for (std::size_t k = 0; 2 * k + 1 < segments.size(); ++k) {
        VertexHandle a = graph.vertices[static_cast<std::size_t>(segments[2 * k])];
        VertexHandle b = graph.vertices[static_cast<std::size_t>(segments[2 * k + 1])];
        if (a == b)
            continue;
        if (b < a)
            std::swap(a, b);
        const int marker = segmentMarkers[k];
        if (const auto it = seen.find({a, b}); it != seen.end()) {
            int& first = graph.markers[it->second];
            first = std::min(first, marker);
            continue;
        }
        const ConstraintId id = graph.cdt.insert_constraint(a, b);
        if (id == ConstraintId(nullptr))
            continue;
        seen.emplace(std::make_pair(a, b), id);
        graph.markers.emplace(id, marker);
    }
}

// Smallest marker of the input segments that contain the constrained edge
// a-b; 0 when it is not part of one.
int edge_marker(Graph& graph, VertexHandle a, VertexHandle b) {
    int marker = 0;
    for (auto context : graph.cdt.contexts(a, b)) {
        const auto it = graph.markers.find(context.id());
        if (it != graph.markers.end() && (marker == 0 || it->second < marker))
            marker = it->second;
    }
    return marker;
}

// Every vertex on a segment (its ends, input points on it, crossings and the
// points that split it) gets the smallest marker of the segments through it.
void mark_vertices(Graph& graph) {
    for (const auto& [id, marker] : graph.markers)
        for (auto v = graph.cdt.vertices_in_constraint_begin(id);
             v != graph.cdt.vertices_in_constraint_end(id); ++v)
            if ((*v)->info().marker == 0 || marker < (*v)->info().marker)
                (*v)->info().marker = marker;
}

// Refines to the minimum angle (0: none) and the longest edge (0: any);
// false when the point budget runs out.
bool refine(Graph& graph, double angle, double longestEdge, long budget) {
    const double s = std::sin(angle * std::numbers::pi / 180.0);
    Mesher mesher(graph.cdt, Criteria(s * s, longestEdge));
    mesher.init();
    long inserted = 0;
    while (mesher.step_by_step_refine_mesh())
        if (++inserted > budget)
            return false;
    return true;
}

bool in_domain(const Cdt& cdt, Cdt::Face_handle f) {
    return !cdt.is_infinite(f) && f->is_in_domain();
}

// The longest edge that spreads about half the budget's points over the
// enclosed region: its area in near-equilateral triangles (two per point)
// and its border split to that length. 0 when nothing is enclosed.
double edge_for_budget(Graph& graph, long budget) {
    Cdt& cdt = graph.cdt;
    if (cdt.dimension() < 2 || budget < 4)
        return 0.0;
    std::vector<Point> noSeeds;
    Mesher::mark_facets(cdt, noSeeds.begin(), noSeeds.end());
    double area = 0.0;
    double border = 0.0;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        if (!f->is_in_domain())
            continue;
        area += std::abs(CGAL::to_double(cdt.triangle(f).area()));
        for (int i = 0; i < 3; ++i)
            if (f->is_constrained(i))
                border += std::sqrt(CGAL::to_double(cdt.segment(f, i).squared_length()));
    }
    if (!(area > 0.0))
        return 0.0;
    // Points: perArea x area / edge^2 inside and border / edge on the border.
    const double perArea = 2.0 / std::sqrt(3.0);
    const double points = 0.5 * static_cast<double>(budget);
    const double inverse =
        (-border + std::sqrt(border * border + 4.0 * perArea * area * points)) / (2.0 * perArea * area);
    return inverse > 0.0 ? 1.0 / inverse : 0.0;
}

void collect(const std::vector<double>& points, Graph& graph, PslgTriangulation& out) {
    Cdt& cdt = graph.cdt;
    mark_vertices(graph);
    const std::size_t n = points.size() / 2;
    out.points = points;
    out.pointMarkers.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const VertexHandle v = graph.vertices[i];
        if (v->info().value == static_cast<int>(i))
            out.pointMarkers[i] = v->info().marker;
    }
    // Below two dimensions (no points, or all on one line) nothing is enclosed.
    if (cdt.dimension() < 2)
        return;
    std::vector<Point> noSeeds;
    Mesher::mark_facets(cdt, noSeeds.begin(), noSeeds.end());

    int next = static_cast<int>(n);
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
        if (v->info().value >= 0)
            continue;
        bool used = false;
        auto face = cdt.incident_faces(v);
        const auto end = face;
        do
            used = used || in_domain(cdt, face);
        while (++face != end);
        if (!used)
            continue;
        v->info().value = next++;
        out.points.push_back(v->point().x());
        out.points.push_back(v->point().y());
        out.pointMarkers.push_back(v->info().marker);
    }

    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        if (!f->is_in_domain())
            continue;
        for (int i = 0; i < 3; ++i)
            out.triangles.push_back(f->vertex(i)->info().value);
    }

    for (auto e = cdt.finite_edges_begin(); e != cdt.finite_edges_end(); ++e) {
        const Cdt::Face_handle f = e->first;
        const int i = e->second;
        if (!f->is_constrained(i) || !(in_domain(cdt, f) || in_domain(cdt, f->neighbor(i))))
            continue;
        const VertexHandle a = f->vertex(Cdt::cw(i));
        const VertexHandle b = f->vertex(Cdt::ccw(i));
        out.segments.push_back(a->info().value);
        out.segments.push_back(b->info().value);
        out.segmentMarkers.push_back(edge_marker(graph, a, b));
    }
}

} // namespace

bool check_pslg_input(const std::vector<double>& points, const std::vector<int>& segments,
                      const std::vector<int>& segmentMarkers, std::string& error) {
    if (points.size() % 2 != 0 || segments.size() % 2 != 0 ||
        segmentMarkers.size() != segments.size() / 2) {
        error = "inconsistent input sizes";
        return false;
    }
    for (const double x : points)
        if (!std::isfinite(x) || std::abs(x) > CoordinateLimit) {
            error = "a point is not finite";
            return false;
        }
    for (const int m : segmentMarkers)
        if (m < 1) {
            error = "a segment marker is not positive";
            return false;
        }
    const auto n = static_cast<long>(points.size() / 2);
    for (const int s : segments)
        if (s < 0 || s >= n) {
            error = "a segment names a point that does not exist";
            return false;
        }
    return true;
}

bool triangulate_pslg(const std::vector<double>& points, const std::vector<int>& segments,
                      const std::vector<int>& segmentMarkers, PslgTriangulation& result,
                      std::string& error, const PslgLimits& limits) {
    if (!check_pslg_input(points, segments, segmentMarkers, error))
        return false;
    try {
        for (const double angle : Angles) {
            auto graph = std::make_unique<Graph>();
            build_graph(points, segments, segmentMarkers, *graph);
            const long budget = limits.pointBudget >= 0
                                    ? limits.pointBudget
                                    : BudgetPerPoint * static_cast<long>(graph->cdt.number_of_vertices());
            if (angle > 0.0 && !refine(*graph, angle, 0.0, budget)) {
                std::cout << "Cut face: " << angle << " degrees need more than " << budget
                          << " new points; trying a smaller angle." << std::endl;
                continue;
            }
            double longestEdge = 0.0;
            if (angle == 0.0) {
                // Below the last angle, points spread by size alone still
                // sample the inside of the face; failing that, none are added.
                const double edge = edge_for_budget(*graph, budget);
                if (edge > 0.0) {
                    graph = std::make_unique<Graph>();
                    build_graph(points, segments, segmentMarkers, *graph);
                    if (refine(*graph, 0.0, edge, budget)) {
                        longestEdge = edge;
                    } else {
                        std::cout << "Cut face: edges of " << edge << " need more than " << budget
                                  << " new points; no new points." << std::endl;
                        graph = std::make_unique<Graph>();
                        build_graph(points, segments, segmentMarkers, *graph);
                    }
                }
            }
            PslgTriangulation out;
            collect(points, *graph, out);
            out.minimumAngle = angle;
            out.longestEdge = longestEdge;
            result = std::move(out);
            return true;
        }
    } catch (const CGAL::Failure_exception& e) {
        error = std::string("CGAL: ") + e.what();
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty())
        error = "no triangulation";
    return false;
}
