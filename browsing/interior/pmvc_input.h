#pragma once
// The input of the interior colours, built from the surfaces: each
// evaluator's own part (the card's buffers, pmvc_card_input.h; the CPU's ray
// scene, pmvc_cpu_scene.h) and what both share: the near and far planes of
// the cube views around a point and the parts' boxes. Held by the cut
// machinery (CutContext) beside the evaluator. A plain record; only the
// card's builds make OpenGL calls, with the view's context current.
//
// The input is built when a cut first needs it, for the evaluator in use
// only (update), and kept until the surfaces change: at 10^6 faces the
// card's part and the CPU's each cost seconds and hundreds of megabytes, and
// entering Browsing mode needs neither.
//
// Everything is held relative to origin, the centre of the surfaces' box,
// taken off in double before anything becomes float: the float positions
// and the cube views then keep their precision wherever the model lies.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "browsing/interior/pmvc_card_input.h"
#include "browsing/interior/pmvc_evaluator_choice.h"
#include "browsing/interior/pmvc_parts.h"
#include "browsing/surface.h"
#include "modeling/bounding_box.h"
#include "util/vector.h"

class PmvcCpuScene;

struct PmvcInput {
    double zNear = 0.0;
    double zFar = 0.0;
    // The centre of the surfaces' box (0 for an empty or non-finite box); the
    // card's buffers, the clusters and the CPU scene are relative to it.
    Tamb::Vec3d origin;
    // The card's part.
    PmvcCardInput card;
    // The scene for ray casting on the CPU; null until the first build.
    std::shared_ptr<const PmvcCpuScene> cpuScene;
    // The boxes of the CPU scene's parts (pmvc_parts.h), relative to origin.
    std::vector<PmvcPart> parts;

    // What the input was built from: every surface's mesh by address and
    // display revision (which every change of its points, colours or faces
    // bumps, util/display_revision.h) and the surfaces' box.
    struct Source {
        std::vector<std::pair<const void*, std::uint64_t>> meshes;
        Tamb::Vec3d boxMin;
        Tamb::Vec3d boxMax;
        friend bool operator==(const Source&, const Source&) = default;
        static Source of(const std::vector<Surface>& surfaces, const BoundingBox& box);
    };
    Source source;
    // Each evaluator's part is current: built from source, and not dropped
    // since. False until its first build.
    bool cardCurrent = false;
    bool raysCurrent = false;
    // Builds of each part since construction.
    std::size_t cardBuilds = 0;
    std::size_t rayBuilds = 0;

    // Every call takes the surfaces with their box (Scene::box, the union of
    // their meshes' boxes once prepared).

    // Both parts: build_rays, then build_card (for comparing the evaluators).
    void build(const std::vector<Surface>& surfaces, const BoundingBox& box);
    // The card's part: the origin, the parts' boxes and the planes (below),
    // the buffers from every surface's whole mesh (hidden and hole surfaces
    // alike). The view's context is current.
    void build_card(const std::vector<Surface>& surfaces, const BoundingBox& box);
    // The CPU's part, with no OpenGL call: the origin, the CPU scene, its
    // parts and the planes. zFar is the diagonal of the box; zNear, the
    // card's near plane for the surfaces as a whole, CardZNearRatio x zFar
    // (the CPU's near planes are its parts', pmvc_cpu_scene.h). Surfaces
    // without an edge of non-zero length or without a finite box keep
    // placeholder planes (CardZNearRatio, 1); nothing is seen then.
    void build_rays(const std::vector<Surface>& surfaces, const BoundingBox& box);

    // The card's near plane for the cube views around eye (in the input's
    // frame, less origin): CardZNearRatio x the diagonal of the part the eye
    // lies in or nearest to, so that a part keeps its depth precision and
    // its near surfaces whatever else the scene holds far away; zNear when
    // there is no such part.
    double card_z_near(const Tamb::Vec3d& eye) const;
    // The near and far planes are finite, positive and in order.
    bool planes_usable() const;
    // The points as the input holds them: less origin, in double.
    std::vector<Tamb::Vec3d> relative(const std::vector<Tamb::Vec3d>& points) const;

    // The part evaluator reads is current for the surfaces as they are now.
    bool current(const std::vector<Surface>& surfaces, const BoundingBox& box,
                 PmvcEvaluator evaluator) const;
    // Some part is current for the surfaces as they are now.
    bool built_from(const std::vector<Surface>& surfaces, const BoundingBox& box) const;
    // Builds the part evaluator reads unless it is current; when the
    // surfaces changed since the last build, the other part is dropped first
    // (forget). For the card the view's context is current.
    void update(const std::vector<Surface>& surfaces, const BoundingBox& box,
                PmvcEvaluator evaluator);
    // The surfaces changed: neither part is current, and the CPU scene is
    // freed. No OpenGL call: the card's names stay, their old contents until
    // its next build.
    void forget();
    // After Scene::prepare (CutContext::prepare): the input stays current
    // when the surfaces are those it was built from (`unchanged`:
    // built_from, asked before the preparation), which the preparation
    // changes in nothing the input holds (they are split already) but their
    // revisions; otherwise it is forgotten.
    void follow_preparation(const std::vector<Surface>& surfaces, const BoundingBox& box,
                            bool unchanged);

    // The card reads distances back from a depth buffer, whose precision
    // falls with the near plane while a point nearer a surface than the
    // plane loses that surface. Measured on llvmpipe, a linear field inside
    // a sphere of radius 1 (zFar 3.46), worst error over points through the
    // ball / points 1e-4 below the surface: ratio 1e-4: 1.4e-5 / 7.5e-4;
    // 3e-5: 5.6e-5 / 2.5e-5; 1e-5: 1.7e-4 / 1.1e-5; 1e-6: 1.9e-3 / 9.6e-6.
    // The ratio is taken of the diagonal of the part the point lies in.
    static constexpr double CardZNearRatio = 3e-5;

  private:
    // The origin and the planes, shared by both parts.
    void set_frame(const std::vector<Surface>& surfaces, const BoundingBox& box);
    // A part's build begins: the input is forgotten when the surfaces are
    // no longer its source, which then becomes the surfaces as they are.
    void start_build(const std::vector<Surface>& surfaces, const BoundingBox& box);
};
