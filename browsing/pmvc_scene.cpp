/*
 * Builds and tracks the two interior-colour inputs of a PmvcScene. The card's input is a display
 * list drawing every face twice plus cluster-grouped vertex and index buffers; the CPU's is a
 * PmvcCpuScene. Both share the frame that set_frame derives from the scene's box. A Source records
 * each surface mesh's address and display revision plus the box. update rebuilds a part only when
 * its flag is unset or the Source differs, and start_build drops both parts through forget when
 * the Source changed. The card builds make OpenGL calls, so a context must be current.
 */
#include <GL/glew.h>

#include "browsing/pmvc_scene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "browsing/pmvc_cpu_scene.h"
#include "browsing/scene.h"

namespace {

// The colour is sent before the vertex, which takes the current colour; colours are passed here
// unclamped.
void emit(const Mesh0& mesh, Mesh0::VertexHandle v, bool front, const Tamb::Vec3d& origin) {
    const Tamb::Vec3d& c = front ? mesh.data(v).frontColor : mesh.data(v).backColor;
    glColor3d(c[0], c[1], c[2]);
    const MeshPoint& p = mesh.point(v);
    glVertex3d(p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]);
}

// One vertex of the buffer: position and colour, as the card reads them.
struct BufferVertex {
    // Six floats interleaved: position, then colour.
    float x, y, z;
    float r, g, b;
};

// Subtracts origin in double before narrowing to float.
BufferVertex bufferVertex(const MeshPoint& p, const Tamb::Vec3d& origin, const Tamb::Vec3d& c) {
    return {static_cast<float>(p[0] - origin[0]), static_cast<float>(p[1] - origin[1]),
            static_cast<float>(p[2] - origin[2]),
            static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
}

// The vertex and index buffers and their clusters (pmvc_clusters.h).
void fillBuffers(PmvcScene& out, const Scene& scene) {
    // Vertices of all surfaces are appended in order under a running base; after a 4-vertex first
    // surface, the second's triangles index from 4. Front and back arrays run in parallel. The
    // sources from group_pmvc_clusters pick a vertex, and backStart splits front-coloured from
    // back-coloured output.
    PmvcClusterInput input;
    std::vector<BufferVertex> front;
    std::vector<BufferVertex> back;
    for (const Surface& surface : scene.surfaces) {
        const Mesh0& mesh = surface.mesh;
        const unsigned base = static_cast<unsigned>(front.size());
        // By index, so that a face's vertex index is its buffer position.
        for (std::size_t i = 0; i < mesh.n_vertices(); ++i) {
            const Mesh0::VertexHandle v(static_cast<int>(i));
            const MeshPoint& p = mesh.point(v);
            front.push_back(bufferVertex(p, out.origin, mesh.data(v).frontColor));
            back.push_back(bufferVertex(p, out.origin, mesh.data(v).backColor));
            input.points.push_back(Tamb::Vec3f(front.back().x, front.back().y, front.back().z));
        }
        for (const auto f : mesh.faces()) {
            const auto h = mesh.halfedge_handle(f);
            const auto a = mesh.to_vertex_handle(h);
            const auto b = mesh.to_vertex_handle(mesh.next_halfedge_handle(h));
            const auto c =
                mesh.to_vertex_handle(mesh.next_halfedge_handle(mesh.next_halfedge_handle(h)));
            input.triangles.push_back({base + static_cast<unsigned>(a.idx()),
                                       base + static_cast<unsigned>(b.idx()),
                                       base + static_cast<unsigned>(c.idx())});
        }
    }
    const PmvcClusterSet set = group_pmvc_clusters(input, out.gridSide);
    std::vector<BufferVertex> vertices;
    vertices.reserve(set.sources.size());
    // Output vertex i copies source vertex sources[i], with its front colour below backStart and
    // its back colour from there on.
    for (std::size_t i = 0; i < set.sources.size(); ++i)
        vertices.push_back(i < set.backStart ? front[set.sources[i]] : back[set.sources[i]]);

    // Buffers are generated once and their contents replaced on each build; both are unbound
    // afterwards so later drawing does not read from them.
    if (out.vertexBuffer == 0)
        glGenBuffersARB(1, &out.vertexBuffer);
    if (out.indexBuffer == 0)
        glGenBuffersARB(1, &out.indexBuffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, out.vertexBuffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB,
                    static_cast<GLsizeiptrARB>(vertices.size() * sizeof(BufferVertex)),
                    vertices.data(), GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, out.indexBuffer);
    glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB,
                    static_cast<GLsizeiptrARB>(set.indices.size() * sizeof(unsigned)),
                    set.indices.data(), GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    out.indexCount = static_cast<unsigned>(set.indices.size());
    out.clusters = set.clusters;
}

} // namespace

PmvcScene::Source PmvcScene::Source::of(const Scene& scene) {
    // Holds what later comparisons are made on: each mesh's address with its display revision, in
    // surface order, and the box.
    Source out;
    out.meshes.reserve(scene.surfaces.size());
    for (const Surface& surface : scene.surfaces)
        out.meshes.emplace_back(&surface.mesh, surface.mesh.displayRevision.value());
    out.boxMin = scene.box.min;
    out.boxMax = scene.box.max;
    return out;
}

void PmvcScene::set_frame(const Scene& scene) {
    const Tamb::Vec3d centre = scene.box.center();
    const bool finiteCentre =
        std::isfinite(centre[0]) && std::isfinite(centre[1]) && std::isfinite(centre[2]);
    // A non-finite centre falls back to a default Vec3d.
    origin = finiteCentre ? centre : Tamb::Vec3d();

    // shortest is used only to learn whether any edge has positive length.
    double shortest = std::numeric_limits<double>::max();
    for (const Surface& surface : scene.surfaces) {
        for (const auto e : surface.mesh.edges()) {
            const double length = surface.mesh.calc_edge_length(e);
            // Duplicate points make zero-length edges; they say nothing of the
            // scene's scale.
            if (length > 0.0)
                shortest = std::min(shortest, length);
        }
    }
    const double diagonal = scene.box.diagonal();
    // No positive edge or a degenerate diagonal leaves zNear at the bare ratio and zFar at 1;
    // otherwise a diagonal of 10 gives zFar 10 and zNear 10 times the ratio.
    if (shortest == std::numeric_limits<double>::max() || !std::isfinite(diagonal) ||
        !(diagonal > 0.0)) {
        zNear = CardZNearRatio;
        zFar = 1.0;
        return;
    }
    zFar = diagonal;
    zNear = CardZNearRatio * zFar;
}

double PmvcScene::card_z_near(const Tamb::Vec3d& eye) const {
    // An eye in no part keeps the scene-wide zNear. Inside a part of diagonal 2 in a scene of
    // diagonal 10, the near plane shrinks from 10 to 2 times the ratio; a part larger than the
    // scene's box keeps the scene's value.
    const int part = pmvc_part_of(parts, eye);
    if (part < 0)
        return zNear;
    const double near = CardZNearRatio * parts[part].diagonal();
    // A part of no extent says nothing of the scale.
    return near > 0.0 && near < zNear ? near : zNear;
}

void PmvcScene::start_build(const Scene& scene) {
    // The Source is compared before it is replaced, so a changed scene drops both parts and the
    // CPU scene; the frame is recomputed on every build.
    Source now = Source::of(scene);
    if (now != source)
        forget();
    source = std::move(now);
    set_frame(scene);
}

void PmvcScene::build_rays(const Scene& scene) {
    start_build(scene);
    // The old scene goes before the new one is made: both at once would
    // double the largest allocation of the cut.
    cpuScene.reset();
    cpuScene = std::make_shared<const PmvcCpuScene>(scene, origin);
    // parts is copied from the CPU scene's partition so that build_card can reuse it.
    parts.clear();
    for (const PmvcCpuScene::Part& part : cpuScene->parts())
        parts.push_back(part.box);
    raysCurrent = true;
    ++rayBuilds;
}

void PmvcScene::build(const Scene& scene) {
    // Rays first: build_card then finds the same Source, keeps the ray part and reuses its parts.
    build_rays(scene);
    build_card(scene);
}

bool PmvcScene::current(const Scene& scene, PmvcEvaluator evaluator) const {
    // Only the evaluator's own flag counts, and only while the Source still matches.
    const bool part = evaluator == PmvcEvaluator::Cpu ? raysCurrent : cardCurrent;
    return part && source == Source::of(scene);
}

bool PmvcScene::built_from(const Scene& scene) const {
    // True when either part was built from this same Source.
    return (cardCurrent || raysCurrent) && source == Source::of(scene);
}

void PmvcScene::update(const Scene& scene, PmvcEvaluator evaluator) {
    if (current(scene, evaluator))
        return;
    if (evaluator == PmvcEvaluator::Cpu)
        build_rays(scene);
    else
        build_card(scene);
}

void PmvcScene::forget() {
    cardCurrent = false;
    raysCurrent = false;
    cpuScene.reset();
    source = Source();
}

void PmvcScene::follow_preparation(const Scene& scene, bool unchanged) {
    // An unchanged preparation adopts the new Source, with its new revisions, without rebuilding;
    // any other drops both parts.
    if (unchanged)
        source = Source::of(scene);
    else
        forget();
}

void PmvcScene::build_card(const Scene& scene) {
    start_build(scene);
    // The CPU scene holds the same partition when it is current.
    if (!raysCurrent)
        parts = partition_pmvc_scene(scene, origin).parts;
    // The list and buffers are generated once per PmvcScene and recompiled or refilled on each
    // build.
    if (displayList == 0)
        displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
    // An empty scene compiles no empty glBegin/glEnd pair (after one, llvmpipe
    // drops the next line strip).
    const bool anyFace = std::any_of(scene.surfaces.begin(), scene.surfaces.end(),
                                     [](const Surface& s) { return s.mesh.n_faces() > 0; });
    if (anyFace)
        glBegin(GL_TRIANGLES);
    for (const Surface& surface : scene.surfaces) {
        const Mesh0& mesh = surface.mesh;
        for (const auto f : mesh.faces()) {
            const auto h = mesh.halfedge_handle(f);
            // Own winding with the front colours, reversed with the back colours:
            // back-face culling then shows each side only its own colour.
            emit(mesh, mesh.to_vertex_handle(h), true, origin);
            emit(mesh, mesh.to_vertex_handle(mesh.next_halfedge_handle(h)), true, origin);
            emit(mesh,
                 mesh.to_vertex_handle(mesh.next_halfedge_handle(mesh.next_halfedge_handle(h))),
                 true, origin);
            // prev walks the triangle backwards: for a face a, b, c this emits a, c, b.
            emit(mesh, mesh.to_vertex_handle(h), false, origin);
            emit(mesh, mesh.to_vertex_handle(mesh.prev_halfedge_handle(h)), false, origin);
            emit(mesh,
                 mesh.to_vertex_handle(mesh.prev_halfedge_handle(mesh.prev_halfedge_handle(h))),
                 false, origin);
        }
    }
    if (anyFace)
        glEnd();
    glEndList();
    // fillBuffers runs after glEndList, outside the list being compiled.
    fillBuffers(*this, scene);
    // Other contexts (the workers of Pmvc) see the new contents only after a flush.
    glFlush();
    // Set only after the list, buffers and flush, so a card marked current has all three.
    cardCurrent = true;
    ++cardBuilds;
}
