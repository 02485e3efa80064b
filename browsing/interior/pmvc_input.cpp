/*
 * Keeps the interior-colour input in step with the surfaces. Every build first compares a Source
 * snapshot (mesh addresses, revisions and box) with the recorded one and drops both evaluators'
 * parts when they differ. It then recomputes the origin and planes before building its own part.
 * current and update combine that snapshot with a per-evaluator flag, so only the evaluator asked
 * for is rebuilt. forget and follow_preparation decide whether new revisions invalidate the input.
 */
#include "browsing/interior/pmvc_input.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "browsing/interior/pmvc_cpu_scene.h"

PmvcInput::Source PmvcInput::Source::of(const std::vector<Surface>& surfaces,
                                        const BoundingBox& box) {
    Source out;
    out.meshes.reserve(surfaces.size());
    for (const Surface& surface : surfaces)
        out.meshes.emplace_back(&surface.mesh, surface.mesh.displayRevision.value());
    out.boxMin = box.min;
    out.boxMax = box.max;
    return out;
}

void PmvcInput::set_frame(const std::vector<Surface>& surfaces, const BoundingBox& box) {
    const Tamb::Vec3d centre = box.center();
    origin = Tamb::is_finite(centre) ? centre : Tamb::Vec3d();

    // Only whether some edge has non-zero length matters; the shortest length itself feeds no
    // plane.
    double shortest = std::numeric_limits<double>::max();
    for (const Surface& surface : surfaces) {
        for (const auto e : surface.mesh.edges()) {
            const double length = surface.mesh.calc_edge_length(e);
            // Duplicate points make zero-length edges; they say nothing of the
            // scene's scale.
            if (length > 0.0)
                shortest = std::min(shortest, length);
        }
    }
    const double diagonal = box.diagonal();
    // A NaN or infinite diagonal, an empty box, or no real edge all take the placeholder planes.
    if (shortest == std::numeric_limits<double>::max() || !std::isfinite(diagonal) ||
        !(diagonal > 0.0)) {
        zNear = CardZNearRatio;
        zFar = 1.0;
        return;
    }
    // Example: a box of diagonal 10 gives zFar 10 and zNear 3e-4.
    zFar = diagonal;
    zNear = CardZNearRatio * zFar;
}

double PmvcInput::card_z_near(const Tamb::Vec3d& eye) const {
    const int part = pmvc_part_of(parts, eye);
    if (part < 0)
        return zNear;
    // Example: an eye in a part of diagonal 1, in a scene of diagonal 1000, gets 3e-5 instead of
    // 3e-2. The part's value can only lower zNear, never raise it.
    const double near = CardZNearRatio * parts[part].diagonal();
    // A part of no extent says nothing of the scale.
    return near > 0.0 && near < zNear ? near : zNear;
}

bool PmvcInput::planes_usable() const {
    // NaN planes fail every comparison and so count as unusable.
    return std::isfinite(zNear) && std::isfinite(zFar) && zNear > 0.0 && zFar > zNear;
}

std::vector<Tamb::Vec3d> PmvcInput::relative(const std::vector<Tamb::Vec3d>& points) const {
    std::vector<Tamb::Vec3d> out;
    out.reserve(points.size());
    for (const Tamb::Vec3d& p : points)
        out.push_back(p - origin);
    return out;
}

void PmvcInput::start_build(const std::vector<Surface>& surfaces, const BoundingBox& box) {
    Source now = Source::of(surfaces, box);
    // A changed source drops both parts, so the other evaluator's part is never reported current
    // for surfaces it was not built from.
    if (now != source)
        forget();
    source = std::move(now);
    set_frame(surfaces, box);
}

void PmvcInput::build_rays(const std::vector<Surface>& surfaces, const BoundingBox& box) {
    start_build(surfaces, box);
    // The old scene goes before the new one is made: both at once would
    // double the largest allocation of the cut.
    cpuScene.reset();
    cpuScene = std::make_shared<const PmvcCpuScene>(surfaces, origin);
    parts.clear();
    for (const PmvcCpuScene::Part& part : cpuScene->parts())
        parts.push_back(part.box);
    raysCurrent = true;
    ++rayBuilds;
}

void PmvcInput::build_card(const std::vector<Surface>& surfaces, const BoundingBox& box) {
    // After start_build, raysCurrent can still be true only when the source is unchanged, and only
    // then is parts reused below.
    start_build(surfaces, box);
    // The CPU scene holds the same partition when it is current.
    if (!raysCurrent)
        parts = partition_pmvc_scene(surfaces, origin).parts;
    card.build(surfaces, origin);
    cardCurrent = true;
    ++cardBuilds;
}

void PmvcInput::build(const std::vector<Surface>& surfaces, const BoundingBox& box) {
    build_rays(surfaces, box);
    build_card(surfaces, box);
}

bool PmvcInput::current(const std::vector<Surface>& surfaces, const BoundingBox& box,
                        PmvcEvaluator evaluator) const {
    // Each evaluator has its own flag, but both share the one source snapshot.
    const bool part = evaluator == PmvcEvaluator::Cpu ? raysCurrent : cardCurrent;
    return part && source == Source::of(surfaces, box);
}

bool PmvcInput::built_from(const std::vector<Surface>& surfaces, const BoundingBox& box) const {
    return (cardCurrent || raysCurrent) && source == Source::of(surfaces, box);
}

void PmvcInput::update(const std::vector<Surface>& surfaces, const BoundingBox& box,
                       PmvcEvaluator evaluator) {
    if (current(surfaces, box, evaluator))
        return;
    if (evaluator == PmvcEvaluator::Cpu)
        build_rays(surfaces, box);
    else
        build_card(surfaces, box);
}

void PmvcInput::forget() {
    cardCurrent = false;
    raysCurrent = false;
    // This drops only this input's hold; anyone still holding the shared pointer keeps the scene
    // alive.
    cpuScene.reset();
    source = Source();
}

void PmvcInput::follow_preparation(const std::vector<Surface>& surfaces, const BoundingBox& box,
                                   bool unchanged) {
    // Unchanged surfaces just take on their new revisions, and both flags keep their values.
    if (unchanged)
        source = Source::of(surfaces, box);
    else
        forget();
}
