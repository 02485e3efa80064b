// Random variations of a folded model: the PCA of the sector profiles, the
// wedge widths, the wedge profiles with their seam blend and the folded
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
#include "modeling/wedge_join.h"
#include "util/random.h"

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;

// Length of one PCA sample: two values per point of every layer's profile.
std::size_t sampleLength(const std::vector<Layer>& layers) {
    std::size_t d = 0;
    for (const Layer& layer : layers)
        if (!layer.polarProfiles.empty()) d += 2 * layer.polarProfiles[0].points.size();
    return d;
}

// The radii of each wedge fade into the facing radii of its neighbours over
// the outer quarters (t < 0.25, t > 0.75); at t = 0 and 1 both sides meet at
// the mean. Point p - 1 - i of a neighbour stands at the same seam distance.
void blendSeams(std::vector<Tamb::Polyline2d>& profiles) {
    const std::size_t n = profiles.size();
    const std::vector<Tamb::Polyline2d> copy = profiles;
    for (std::size_t w = 0; w < n; ++w) {
        const auto& own = copy[w].points;
        const auto& prev = copy[(w + n - 1) % n].points;
        const auto& next = copy[(w + 1) % n].points;
        const std::size_t p = own.size();
        for (std::size_t i = 0; i < p; ++i) {
            const double r = own[i][0];
            const double t = own[i][1];
            double v = 0.0;
            double D = r;
            if (t < 0.25 && prev.size() == p) {
                v = 2.0 * (0.25 - t);
                D = prev[p - 1 - i][0];
            } else if (t > 0.75 && next.size() == p) {
                v = 2.0 * (t - 0.75);
                D = next[p - 1 - i][0];
            }
            if (v != 0.0) profiles[w].points[i][0] = (1.0 - v) * r + v * D;
        }
    }
}

// Sweep, value copy, clip and surface take-over of one wedge; false (with the
// take-over's line) when the clipped wedge does not fit the layer surface.
template <class Sweep>
bool buildWedge(Layer& layer, const Tamb::Polyline2d& profile, double a0, double a1, Sweep sweep,
                Mesh0& out) {
    Mesh4 swept = sweep(profile, layer, a0, a1);
    copy_vertex_values(swept, layer.levelSet);
    out = Mesh0::from_level_set(swept);
    return out.assign_keep_geometry(layer.surface);
}

} // namespace

void Modeler::build_pca() {
    pca = Tamb::Pca();
    const std::size_t K = foldAngles.size();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const auto& profiles = layers[i].polarProfiles;
        bool fits = profiles.size() >= K && K > 0;
        for (std::size_t k = 0; fits && k < K; ++k)
            fits = profiles[k].points.size() == profiles[0].points.size();
        if (!fits) {
            std::cout << "build_pca: layer " << i
                      << " has no profile of one count for every sector; no variations" << std::endl;
            return;
        }
    }
    std::vector<std::vector<double>> samples(K);
    const std::size_t d = sampleLength(layers);
    for (std::size_t k = 0; k < K; ++k) {
        samples[k].reserve(d);
        for (const Layer& layer : layers)
            for (const Tamb::Vec2d& p : layer.polarProfiles[k].points) {
                samples[k].push_back(p[0]);
                samples[k].push_back(p[1]);
            }
    }
    pca.build(samples);
}

void Modeler::randomize_repeat_angles(int n) {
    repeatAngles.clear();
    const std::size_t K = foldAngles.size();
    if (K == 0 || n < 1) return;
    repeatAngles.resize(static_cast<std::size_t>(n));
    double sum = 0.0;
    for (double& angle : repeatAngles) {
        angle = foldAngles[static_cast<std::size_t>(Tamb::rand()) % K];
        sum += angle;
    }
    // Fold angles are positive by construction; equal widths keep a damaged
    // set from giving non-finite wedges.
    if (!(sum > 0.0) || !std::isfinite(sum)) {
        for (double& angle : repeatAngles) angle = TwoPi / n;
        return;
    }
    const double scale = TwoPi / sum;
    for (double& angle : repeatAngles) angle *= scale;
}

void Modeler::sample_wedge_profiles(int n) {
    const std::size_t wedges = n < 0 ? 0 : static_cast<std::size_t>(n);
    for (Layer& layer : layers) layer.sweepProfiles.assign(wedges, Tamb::Polyline2d());
    const std::size_t d = sampleLength(layers);
    for (std::size_t w = 0; w < wedges; ++w) {
        const std::vector<double> x = pca.sample(0.2, 0.8);
        if (x.size() != d) continue;
        std::size_t next = 0;
        for (Layer& layer : layers) {
            if (layer.polarProfiles.empty()) continue;
            const Tamb::Polyline2d& own = layer.polarProfiles[0];
            Tamb::Polyline2d& profile = layer.sweepProfiles[w];
            profile.closed = own.closed;
            profile.points.resize(own.points.size());
            for (Tamb::Vec2d& p : profile.points) {
                p = {x[next], x[next + 1]};
                next += 2;
            }
        }
    }
    for (Layer& layer : layers)
        if (layer.type != CLOSED_SECTION) blendSeams(layer.sweepProfiles);
}

void Modeler::synthesize_folded(std::vector<Mesh0>& meshes, int n) {
    meshes.clear();
    if (n < 1) {
        std::cout << "synthesize_folded: no wedges; no surface generated" << std::endl;
        return;
    }
    const std::size_t d = sampleLength(layers);
    if (foldAngles.empty() || d == 0 || pca.mean.size() != d) {
        std::cout << "synthesize_folded: no wedge profiles to sample; no surface generated"
                  << std::endl;
        return;
    }
    randomize_repeat_angles(n);
    sample_wedge_profiles(n);
    const std::size_t W = repeatAngles.size();
    std::vector<double> start(W + 1, 0.0);
    for (std::size_t w = 0; w < W; ++w) start[w + 1] = start[w] + repeatAngles[w];
    // Meshes are copied when the vector grows (OpenMesh has no move): room for
    // one per wedge of every layer up front.
    meshes.reserve(layers.size() * W);

    for (Layer& layer : layers) {
        if (layer.type == CLOSED_SECTION) {
            for (std::size_t w = 0; w < W; ++w) {
                Mesh0 wedge;
                if (buildWedge(layer, layer.sweepProfiles[w], start[w], start[w + 1],
                               sweep_section_wedge, wedge)) {
                    meshes.push_back(std::move(wedge));
                    place_variation_grains(layer, meshes);
                }
            }
            continue;
        }
        std::vector<Mesh0> wedges(W);
        bool fits = true;
        for (std::size_t w = 0; w < W && fits; ++w)
            fits = buildWedge(layer, layer.sweepProfiles[w], start[w], start[w + 1],
                              sweep_profile_wedge, wedges[w]);
        if (!fits) continue;
        Mesh0 joined;
        if (join_wedge_meshes(wedges, layer, joined)) {
            meshes.push_back(std::move(joined));
            place_variation_grains(layer, meshes);
        }
    }
}
