/*
 * Builds a two-layer test model, a variant with other values in the same structure, and the six
 * step formats as pairs of save and load functions over streams. bytes_of and load_bytes run one
 * format against an in-memory string. snapshot joins all six saved forms with each layer's closed
 * flags and surface face count into one string. Tests compare snapshots taken before and after a
 * load to show that a refused file changed nothing, so a field that none of the six saves write
 * would go unchecked. Loads through formats() pass image loaders that do nothing, so they read no
 * background file.
 */
#pragma once
// A small model that fills every field the six step files carry (two layers,
// the first with a grain, a folded model with three sectors), a variant with
// the same structure but other values, and the six formats as a table.

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "modeling/level_set_clipping.h"
#include "modeling/modeler.h"
#include "modeling/step_files.h"
#include "tests/support/test_meshes.h"

namespace step_fixtures {

using Tamb::Vec2d;
using Tamb::Vec3d;

// An n x n planar grid over [0, 1]^2 with face and vertex normals.
inline Mesh4 grid(int n) {
    // grid_shape(n, 0.0, 1.0) yields n * n vertices here: grid(2) writes a vertex count of four in
    // the step3 fixture, and the step3 offsets count nine values for grid(3).
    Mesh4 mesh = test_meshes::build<Mesh4>(test_meshes::grid_shape(n, 0.0, 1.0));
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    mesh.update_normals();
    return mesh;
}

// Places point k at angle 2πk/n on a circle of radius r centred at x = shift, and adds 0.5 * k to
// its y. So curve(3, 1.0, 0.0, true) gives (1, 0), about (-0.5, 1.37) and about (-0.5, 0.13).
inline Tamb::Polyline2d curve(int n, double r, double shift, bool closed = false) {
    Tamb::Polyline2d c;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * std::numbers::pi * k / n;
        c.points.push_back({r * std::cos(a) + shift, r * std::sin(a) + 0.5 * k});
    }
    c.closed = closed;
    return c;
}

// Level-set values with a clipped corner, colours, flags and blur by index.
inline void fill_mesh(Mesh4& levelSet, Mesh0& surface, double seed) {
    // Vertex 0 gets -seed and every other vertex gets seed plus its index. With seed 2 the values
    // are -2, 3, 4, ..., so one corner lies on the other side of zero from the rest.
    for (const auto v : levelSet.vertices())
        levelSet.data(v).value = v.idx() == 0 ? -seed : seed + v.idx();
    // The surface is rebuilt before its data are filled, because a rebuild gives default vertex
    // data (white front colour in the step3 test), which the loop below then overwrites.
    surface = Mesh0::from_level_set(levelSet);
    // Seeds above 1 (the layers' 2 and 3) give a two-sided, non-hole surface, and the grain's 0.5
    // gives the reverse, so both values of each flag appear in the files.
    surface.isTwoSided = seed > 1.0;
    surface.isHole = seed < 1.0;
    surface.hasBlur = true;
    for (const auto v : surface.vertices()) {
        auto& d = surface.data(v);
        const double i = v.idx();
        // Each value mixes index and seed, so vertices, layers and grain all differ; vertex 0 with
        // seed 2 has front colour (0, 0.5, 1).
        d.frontColor = {0.1 * i, seed / 4.0, 1.0 - 0.05 * i};
        d.backColor = {0.5, 0.01 * i, seed / 8.0};
        d.frontFixed = v.idx() % 2 == 0;
        d.backFixed = v.idx() % 3 == 0;
        d.blur = 0.125 * i + seed;
    }
    // Odd faces carry the grain mark and even ones do not, so both mark values are written.
    for (const auto f : surface.faces())
        surface.data(f).grainMark = f.idx() % 2 == 1;
}

inline Modeler model() {
    Modeler m;
    // Folded mode with three angles 2 + 2 + (2π - 4) = 2π. The step2 tests refuse angle sets that
    // do not add up to 2π.
    m.foldMode = 1;
    m.foldAngles = {2.0, 2.0, 2.0 * std::numbers::pi - 4.0};
    m.bgVrt.fileName = "side.png";
    m.bgVrt.corners = {Vec2d{-1.0, -0.5}, Vec2d{1.0, -0.5}, Vec2d{-1.0, 0.5}, Vec2d{1.0, 0.5}};
    m.bgHrz.fileName = "top.png";
    m.bgHrz.corners = {Vec2d{-2.0, -2.0}, Vec2d{2.0, -2.0}, Vec2d{-2.0, 2.0}, Vec2d{2.0, 2.0}};

    // Layer a is a folded revolution with an open four-point profile, grain curves A and B of
    // three and four points, one closed horizontal curve and a five-point grain curve. Its 3 x 3
    // level set holds nine values.
    Layer& a = m.layers.emplace_back();
    a.type = FOLDED_REVOLUTION;
    a.verticalProfile = curve(4, 0.5, 1.0);
    a.grain.curveA = curve(3, 0.1, 0.6);
    a.grain.curveB = curve(4, 0.1, 0.7);
    a.horizontalCurves = {curve(3, 1.0, 0.0, true)};
    a.hasGrain = true;
    a.grain.horizontalCurve = curve(5, 0.2, 0.0, true);
    a.levelSet = grid(3);
    fill_mesh(a.levelSet, a.surface, 2.0);
    a.grain.levelSet = grid(2);
    fill_mesh(a.grain.levelSet, a.grain.surface, 0.5);
    a.grain.spacing = 0.25;

    // Layer b is a closed section with a closed profile, three closed horizontal curves and no
    // grain.
    Layer& b = m.layers.emplace_back();
    b.type = CLOSED_SECTION;
    b.verticalProfile = curve(5, 0.3, 2.0, true);
    b.horizontalCurves = {curve(4, 1.5, 0.0, true), curve(4, 1.6, 0.1, true), curve(3, 1.7, 0.2, true)};
    b.levelSet = grid(3);
    fill_mesh(b.levelSet, b.surface, 3.0);
    return m;
}

// The same structure (layer count, grain flags, mesh sizes) with other values
// in every field a step file carries.
inline Modeler other_model() {
    // Starting from model() keeps the layer count, grain flags and mesh sizes that the fit checks
    // compare, so only values change.
    Modeler m = model();
    // Two angles of π still add up to 2π.
    m.foldAngles = {std::numbers::pi, std::numbers::pi};
    m.bgVrt.fileName = "other.png";
    m.bgVrt.corners[0] = {5.0, 5.0};
    m.bgHrz.fileName.clear();
    m.bgHrz.corners[3] = {7.0, 7.0};
    for (Layer& layer : m.layers) {
        for (Vec2d& p : layer.verticalProfile.points)
            p = p + Vec2d{0.25, 0.0};
        layer.grain.curveA.points.clear();
        layer.grain.curveB.points.clear();
        // Drops one horizontal curve per layer, so layer a keeps none and layer b keeps two.
        layer.horizontalCurves.pop_back();
        for (const auto v : layer.levelSet.vertices())
            layer.levelSet.data(v).value = 50.0;
        for (Mesh0* mesh : {&layer.surface, &layer.grain.surface}) {
            mesh->isTwoSided = !mesh->isTwoSided;
            mesh->isHole = !mesh->isHole;
            mesh->hasBlur = !mesh->hasBlur;
            for (const auto v : mesh->vertices()) {
                auto& d = mesh->data(v);
                d.frontColor = {0.9, 0.9, 0.9};
                d.frontFixed = !d.frontFixed;
                d.blur = -1.0;
                mesh->set_point(v, mesh->point(v) + MeshPoint(0.0, 0.0, 1.0));
            }
            for (const auto f : mesh->faces())
                mesh->data(f).grainMark = !mesh->data(f).grainMark;
        }
    }
    // The loop above leaves the grain level sets alone, so one grain value is changed here.
    m.layers[0].grain.levelSet.data(Mesh4::VertexHandle(1)).value = 9.0;
    m.layers[0].grain.spacing = 0.75;
    return m;
}

// An image loader that only records the names it was asked for.
struct RecordingLoader {
    // Names are kept in call order. The returned loader holds this pointer, so the RecordingLoader
    // must outlive it.
    std::vector<std::string> names;
    BackgroundImageLoader loader() {
        return [this](BackgroundImage& image) { names.push_back(image.fileName); };
    }
};

struct Format {
    const char* name;
    std::function<void(const Modeler&, std::ostream&)> save;
    std::function<bool(Modeler&, std::istream&)> load;
};

inline std::vector<Format> formats() {
    // Loaders from this table ignore the image, so loading never touches a background file.
    const BackgroundImageLoader none = [](BackgroundImage&) {};
    return {
        {"step1", [](const Modeler& m, std::ostream& o) { save_CsVrt(m, o); },
         [none](Modeler& m, std::istream& i) { return load_CsVrt(m, i, none); }},
        {"step2", [](const Modeler& m, std::ostream& o) { save_CsHrz(m, o); },
         [none](Modeler& m, std::istream& i) { return load_CsHrz(m, i, none); }},
        {"step3", [](const Modeler& m, std::ostream& o) { save_DeleteFace(m, o); },
         [](Modeler& m, std::istream& i) { return load_DeleteFace(m, i); }},
        {"step4", [](const Modeler& m, std::ostream& o) { save_Grain(m, o); },
         [](Modeler& m, std::istream& i) { return load_Grain(m, i); }},
        {"step5", [](const Modeler& m, std::ostream& o) { save_Color(m, o); },
         [](Modeler& m, std::istream& i) { return load_Color(m, i); }},
        {"step6", [](const Modeler& m, std::ostream& o) { save_Blur(m, o); },
         [](Modeler& m, std::istream& i) { return load_Blur(m, i); }},
    };
}

inline std::string bytes_of(const Format& format, const Modeler& m) {
    std::ostringstream out(std::ios::binary);
    format.save(m, out);
    return out.str();
}

inline bool load_bytes(const Format& format, Modeler& m, const std::string& bytes) {
    std::istringstream in(bytes, std::ios::binary);
    return format.load(m, in);
}

// Everything the six files carry, plus what loading rebuilds or sets (the
// surfaces' sizes and colours are in the .step5 part; curve closed flags).
inline std::string snapshot(const Modeler& m) {
    // Each format's bytes are followed by '|'. Then, for each layer, 'c' or 'o' is added for the
    // profile, each horizontal curve and the grain curve, then the surface's face count and a
    // comma; layer a of model() adds o, c, c and its count.
    std::string all;
    for (const Format& f : formats())
        all += bytes_of(f, m) + '|';
    for (const Layer& layer : m.layers) {
        all += layer.verticalProfile.closed ? 'c' : 'o';
        for (const auto& c : layer.horizontalCurves)
            all += c.closed ? 'c' : 'o';
        all += layer.grain.horizontalCurve.closed ? 'c' : 'o';
        all += std::to_string(layer.surface.n_faces()) + ',';
    }
    return all;
}

} // namespace step_fixtures
