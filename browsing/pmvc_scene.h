#pragma once
// The input of the interior colours on the graphics card: every triangle of
// the scene's surfaces twice, once per side with that side's colours, and the
// near and far planes of the cube views around a point. The triangles are
// held twice over: as one display list (the plain way, kept for comparison)
// and as a vertex and an index buffer cut into clusters (pmvc_clusters.h)
// that the cube views skip when they cannot see them. The buffers are shared
// with the worker contexts of Pmvc. A plain record; only the card's builds
// make OpenGL calls, with the view's context current.
//
// The input is built when a cut first needs it, for the evaluator in use
// only (update), and kept until the surfaces change: at 10^6 faces the
// card's part and the CPU's each cost seconds and hundreds of megabytes, and
// entering Browsing mode needs neither.
//
// Everything is held relative to origin, the centre of the scene's box,
// taken off in double before anything becomes float: the float positions
// and the cube views then keep their precision wherever the model lies. The
// same scene is also held for ray casting on the CPU (pmvc_cpu_scene.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "browsing/pmvc_clusters.h"
#include "browsing/pmvc_evaluator_choice.h"
#include "browsing/pmvc_parts.h"
#include "util/vector.h"

class PmvcCpuScene;
class Scene;

struct PmvcScene {
    // The list name (a GLuint); 0 until the first build, then kept.
    unsigned int displayList = 0;
    double zNear = 0.0;
    double zFar = 0.0;
    // Buffer names (GLuint), 0 until the first build, then kept: the vertex
    // buffer holds each cluster's own vertices with that side's colours,
    // three floats of position and three of colour.
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    // Index ranges of the buffer, front copies first; see pmvc_clusters.h.
    std::vector<PmvcCluster> clusters;
    // Number of indices of the whole buffer.
    unsigned indexCount = 0;
    // Side g of the g x g x g grid that build groups the triangles in.
    int gridSide = DefaultGridSide;

    // The centre of the scene's box (0 for an empty or non-finite box); the
    // list, the buffers, the clusters and the CPU scene are relative to it.
    Tamb::Vec3d origin;
    // The scene for ray casting on the CPU; null until the first build.
    std::shared_ptr<const PmvcCpuScene> cpuScene;
    // The boxes of the CPU scene's parts (pmvc_parts.h), relative to origin.
    std::vector<PmvcPart> parts;

    // What the input was built from: every surface's mesh by address and
    // display revision (which every change of its points, colours or faces
    // bumps, util/display_revision.h) and the scene's box.
    struct Source {
        std::vector<std::pair<const void*, std::uint64_t>> meshes;
        Tamb::Vec3d boxMin;
        Tamb::Vec3d boxMax;
        friend bool operator==(const Source&, const Source&) = default;
        static Source of(const Scene& scene);
    };
    Source source;
    // Each evaluator's part is current: built from source, and not dropped
    // since. False until its first build.
    bool cardCurrent = false;
    bool raysCurrent = false;
    // Builds of each part since construction.
    std::size_t cardBuilds = 0;
    std::size_t rayBuilds = 0;

    // Both parts: build_rays, then build_card (for comparing the evaluators).
    void build(const Scene& scene);
    // The card's part: the origin, the parts' boxes and the planes (below),
    // the list and the buffers from every surface's whole mesh (hidden and
    // hole surfaces alike). The view's context is current.
    void build_card(const Scene& scene);
    // The CPU's part, with no OpenGL call: the origin, the CPU scene, its
    // parts and the planes. zFar is the diagonal of the scene's box; zNear,
    // the card's near plane for the scene as a whole, CardZNearRatio x zFar
    // (the CPU's near planes are its parts', pmvc_cpu_scene.h). A scene
    // without an edge of non-zero length or without a finite box keeps
    // placeholder planes (CardZNearRatio, 1); nothing is seen then.
    void build_rays(const Scene& scene);

    // The card's near plane for the cube views around eye (in the scene's
    // frame, less origin): CardZNearRatio x the diagonal of the part the eye
    // lies in or nearest to, so that a part keeps its depth precision and
    // its near surfaces whatever else the scene holds far away; zNear when
    // there is no such part.
    double card_z_near(const Tamb::Vec3d& eye) const;

    // The part evaluator reads is current for the scene as it is now.
    bool current(const Scene& scene, PmvcEvaluator evaluator) const;
    // Some part is current for the scene as it is now.
    bool built_from(const Scene& scene) const;
    // Builds the part evaluator reads unless it is current; when the scene
    // changed since the last build, the other part is dropped first (forget).
    // For the card the view's context is current.
    void update(const Scene& scene, PmvcEvaluator evaluator);
    // The surfaces changed: neither part is current, and the CPU scene is
    // freed. No OpenGL call: the card's names stay, their old contents until
    // its next build.
    void forget();
    // Called by Scene::prepare: the input stays current when the scene's
    // surfaces are those it was built from (`unchanged`: built_from, asked
    // before the preparation), which the preparation changes in nothing the
    // input holds (they are split already) but their revisions; otherwise
    // it is forgotten.
    void follow_preparation(const Scene& scene, bool unchanged);

    // The card reads distances back from a depth buffer, whose precision
    // falls with the near plane while a point nearer a surface than the
    // plane loses that surface. Measured on llvmpipe, a linear field inside
    // a sphere of radius 1 (zFar 3.46), worst error over points through the
    // ball / points 1e-4 below the surface: ratio 1e-4: 1.4e-5 / 7.5e-4;
    // 3e-5: 5.6e-5 / 2.5e-5; 1e-5: 1.7e-4 / 1.1e-5; 1e-6: 1.9e-3 / 9.6e-6.
    // The ratio is taken of the diagonal of the part the point lies in.
    static constexpr double CardZNearRatio = 3e-5;
    static constexpr int DefaultGridSide = 16;

  private:
    // The origin and the planes, shared by both parts.
    void set_frame(const Scene& scene);
    // A part's build begins: the input is forgotten when the scene is no
    // longer its source, which then becomes the scene as it is.
    void start_build(const Scene& scene);
};
