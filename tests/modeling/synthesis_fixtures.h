#pragma once
// Layers ready for Step 7's synthesis: profiles, level-set mesh and coloured
// surface built the way Steps 2 and 3 build them.

#include <cmath>
#include <numbers>
#include <vector>

#include "modeling/layer.h"
#include "modeling/modeler.h"
#include "modeling/surface_sweeps.h"
#include "sweep_fixtures.h"

namespace synthesis_fixtures {

constexpr double Pi = std::numbers::pi;

// Colours and blur that differ from vertex to vertex.
inline void paint(Mesh0& surface) {
    for (const auto v : surface.vertices()) {
        const int i = v.idx();
        surface.data(v).frontColor = {(i % 7) / 7.0, (i % 3) / 3.0, 0.5};
        surface.data(v).backColor = {0.25, (i % 5) / 5.0, 1.0};
        surface.data(v).blur = 0.001 * (i % 4);
    }
}

// Closed at both ends by apexes: two rings.
inline Tamb::Polyline2d apexProfile(double scale = 1.0) {
    return sweep_fixtures::polyline({{0.0, 0.0}, {scale, 0.5}, {scale, 1.5}, {0.0, 2.0}});
}

// n (r, theta) samples of a wavy closed curve, counter-clockwise from angle
// start (theta kept in [0, 2 pi) as Step 2 stores it).
inline Tamb::Polyline2d wavyCurve(int n, double start = 0.3, double wave = 0.2) {
    Tamb::Polyline2d profile;
    profile.closed = true;
    for (int i = 0; i < n; ++i) {
        const double theta = std::fmod(start + 2.0 * Pi * i / n + 0.05 * std::sin(1.7 * i), 2.0 * Pi);
        profile.points.push_back({1.0 + wave * std::sin(3.0 * theta) + 0.03 * std::cos(5.0 * i), theta});
    }
    return profile;
}

inline Layer plainLayer(const Tamb::Polyline2d& polar, double scale = 1.0) {
    Layer layer;
    layer.type = REVOLUTION;
    layer.verticalProfile = apexProfile(scale);
    layer.polarProfiles = {polar};
    layer.levelSet = sweep_profile(polar, layer);
    layer.surface = Mesh0::from_level_set(layer.levelSet);
    paint(layer.surface);
    return layer;
}

// K sector profiles of n (r, t) points each, a little different per sector.
inline Layer foldedLayer(int K, int n = 5, double scale = 1.0) {
    Layer layer;
    layer.type = FOLDED_REVOLUTION;
    layer.verticalProfile = apexProfile(scale);
    for (int k = 0; k < K; ++k) {
        Tamb::Polyline2d profile;
        for (int j = 0; j < n; ++j) {
            const double t = static_cast<double>(j) / (n - 1);
            profile.points.push_back({1.0 + 0.1 * k * std::sin(Pi * t) + 0.02 * (j % 2), t});
        }
        layer.polarProfiles.push_back(profile);
    }
    layer.levelSet = sweep_profile_wedge(layer.polarProfiles[0], layer, 0.0, 2.0 * Pi / K);
    layer.surface = Mesh0::from_level_set(layer.levelSet);
    paint(layer.surface);
    return layer;
}

// A ring-like section inside the wedge, K slightly different horizontal ones.
inline Layer sectionLayer(int K) {
    Layer layer = sweep_fixtures::layerWithProfile(
        {{1.0, 0.0}, {1.5, 0.5}, {1.8, 1.0}, {1.5, 1.5}, {1.0, 2.0}, {0.8, 1.0}}, true);
    for (int k = 0; k < K; ++k) {
        const double d = 0.05 * k;
        layer.polarProfiles.push_back(sweep_fixtures::polyline(
            {{1.0, 0.3 - d}, {2.0 + d, 0.3}, {2.0, 0.7 + d}, {1.0 - d, 0.7}}, true));
    }
    layer.levelSet = sweep_section_wedge(layer.polarProfiles[0], layer, 0.0, 2.0 * Pi / K);
    layer.surface = Mesh0::from_level_set(layer.levelSet);
    paint(layer.surface);
    return layer;
}

// Two folded revolutions and a closed section, K equal sectors.
inline Modeler foldedModel(int K) {
    Modeler modeler;
    modeler.foldMode = 1;
    modeler.foldAngles.assign(static_cast<std::size_t>(K), 2.0 * Pi / K);
    modeler.layers = {foldedLayer(K, 5, 1.0), foldedLayer(K, 7, 0.6), sectionLayer(K)};
    return modeler;
}

} // namespace synthesis_fixtures
