// Random variations of a plain model: the profile pyramids and the plain
// synthesis driver (Step 7).

#include <cmath>
#include <cstddef>
#include <iostream>
#include <numbers>
#include <vector>

#include "modeling/grain_placement.h"
#include "modeling/layer.h"
#include "modeling/level_set_clipping.h"
#include "modeling/modeler.h"
#include "modeling/surface_sweeps.h"

using Tamb::Vec2d;

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2.0 * std::numbers::pi;

// (r_i, theta_{i+1} - theta_i) with the step mapped by adjust.
template <class Adjust>
std::vector<Vec2d> angleSteps(const std::vector<Vec2d>& points, Adjust adjust, double& total) {
    const std::size_t n = points.size();
    std::vector<Vec2d> steps(n);
    total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double step = adjust(points[(i + 1) % n][1] - points[i][1]);
        steps[i] = {points[i][0], step};
        total += step;
    }
    return steps;
}

// A profile that turns round the axis once, either way.
bool turnsRound(double total) { return std::fabs(total) >= Pi; }

} // namespace

void Layer::build_pyramid() {
    const std::vector<Vec2d> empty;
    const std::vector<Vec2d>& points = polarProfiles.empty() ? empty : polarProfiles[0].points;
    double total = 0.0;
    std::vector<Vec2d> steps = angleSteps(
        points, [](double step) { return step < -Pi ? step + TwoPi : step; }, total);
    // A clockwise curve: its steps are negative but for the one jump across
    // angle 0, so the rule above sums to 0 and the profile could not be scaled
    // to a turn. Taken the other way round it turns by -2 pi.
    if (total < Pi) {
        double reversedTotal = 0.0;
        std::vector<Vec2d> reversed = angleSteps(
            points, [](double step) { return step > Pi ? step - TwoPi : step; }, reversedTotal);
        if (turnsRound(reversedTotal)) {
            steps = std::move(reversed);
        } else if (!points.empty()) {
            std::cout << "build_pyramid: the horizontal profile does not go round the axis; the "
                         "layer keeps its own profile"
                      << std::endl;
        }
    }
    pyramid.build(steps);
}

void Layer::synthesize_profile() {
    const std::vector<Vec2d> steps = pyramid.reconstruct();
    sweepProfiles.resize(1);
    Tamb::Polyline2d& profile = sweepProfiles[0];
    if (polarProfiles.empty()) {
        profile = {};
        return;
    }
    const Tamb::Polyline2d& own = polarProfiles[0];
    double total = 0.0;
    for (const Vec2d& step : steps) total += step[1];
    if (steps.size() != own.points.size() || !turnsRound(total)) {
        profile = own;
        return;
    }
    profile.closed = own.closed;
    profile.points.resize(own.points.size());
    double angle = 0.0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        profile.points[i] = {steps[i][0], angle};
        angle += steps[i][1];
    }
    // A clockwise profile runs from 0 to -2 pi, like the layer's own mesh.
    const double scale = TwoPi / std::fabs(total);
    for (Vec2d& p : profile.points) p[1] *= scale;
}

void Modeler::build_pyramids() {
    for (Layer& layer : layers) layer.build_pyramid();
}

void Modeler::synthesize(std::vector<Mesh0>& meshes) {
    meshes.clear();
    meshes.reserve(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        Layer& layer = layers[i];
        layer.synthesize_profile();
        if (layer.polarProfiles.empty()) {
            std::cout << "synthesize: layer " << i << " has no horizontal profile; no surface generated"
                      << std::endl;
            continue;
        }
        Mesh4 swept = sweep_profile(layer.sweepProfiles[0], layer);
        copy_vertex_values(swept, layer.levelSet);
        Mesh0 mesh = Mesh0::from_level_set(swept);
        // Prints its line when the new mesh does not fit the layer's surface.
        if (!mesh.assign_keep_geometry(layer.surface)) continue;
        meshes.push_back(std::move(mesh));
        place_variation_grains(layer, meshes);
    }
}
