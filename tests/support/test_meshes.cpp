/*
 * Builds the shared test meshes as plain point lists and corner-index triples, and for the Mesh0
 * variants turns a shape into a mesh through build, then adds normals, colours and boundary flags.
 * Every *_shape function appends points in a fixed loop order and computes each triangle's corners
 * from that order with a small index lambda, wrapping the last column back to the first with a
 * modulo where a ring closes. The winding is chosen per builder so that the cross product of the
 * corner edges points away from the surface's inside, which depends on which way that builder's
 * angle turns. The Mesh0 builders request normal properties before updating them, and
 * shaded_uv_sphere moves points only after uv_sphere has built the mesh.
 */
#include "tests/support/test_meshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

#include "util/random.h"
#include "util/vector.h"

namespace test_meshes {

namespace {

constexpr double pi = std::numbers::pi;

// ring_sphere's faces: the quads between the rings, then the pole fans.
void add_ring_sphere_faces(MeshShape& shape, int perRing, int rings, int bottom, int top) {
    // Vertex j perRing + k of ring j; k % perRing makes column perRing the same vertex as column
    // 0, so the last quad of each ring closes the seam (perRing 8: v(0, 8) is 0).
    const auto v = [perRing](int j, int k) { return j * perRing + k % perRing; };
    // Each of the rings - 1 gaps between neighbouring rings gets two triangles per column; with
    // the 2 perRing pole faces this gives 2 perRing rings faces in all.
    for (int j = 0; j + 1 < rings; ++j)
        for (int k = 0; k < perRing; ++k) {
            shape.triangles.push_back({v(j, k), v(j, k + 1), v(j + 1, k)});
            shape.triangles.push_back({v(j + 1, k), v(j, k + 1), v(j + 1, k + 1)});
        }
    // Bottom joins ring 0 and top joins ring rings - 1, since ring_sphere_shape lays its rings out
    // from the bottom up; the two fans take their columns in opposite orders so that both face
    // away from the centre.
    for (int k = 0; k < perRing; ++k) {
        shape.triangles.push_back({bottom, v(0, k + 1), v(0, k)});
        shape.triangles.push_back({top, v(rings - 1, k), v(rings - 1, k + 1)});
    }
}

// A point of ring_sphere: theta from the bottom pole, phi from +z towards +x.
MeshPoint ring_sphere_point(double theta, double phi, double radius) {
    // theta 0 gives y = -radius, the bottom pole; phi 0 lies on +z and phi pi/2 on +x.
    return MeshPoint(radius * std::sin(theta) * std::sin(phi), -radius * std::cos(theta),
                     radius * std::sin(theta) * std::cos(phi));
}

// The normal properties are requested before update_normals fills them; ring_sphere and
// ring_sphere_wedge both finish through here.
void finish_with_normals(Mesh0& mesh) {
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    mesh.update_normals();
    mesh.update_boundary();
}

} // namespace

MeshShape uv_sphere_shape(int stacks, int slices, double radius) {
    MeshShape shape;
    // Vertex 0 is the top pole; ring i (1 to stacks - 1) sits at polar angle pi i / stacks from
    // +y, so stacks 6 gives five rings at 30-degree steps.
    shape.points.emplace_back(0.0, radius, 0.0);
    for (int i = 1; i < stacks; ++i) {
        const double phi = pi * i / stacks;
        for (int j = 0; j < slices; ++j) {
            const double theta = 2.0 * pi * j / slices;
            shape.points.emplace_back(radius * std::sin(phi) * std::sin(theta), radius * std::cos(phi),
                                      radius * std::sin(phi) * std::cos(theta));
        }
    }
    shape.points.emplace_back(0.0, -radius, 0.0);
    const int top = 0;
    // The bottom pole is the last point, index 1 + (stacks - 1) slices: 41 for stacks 6, slices 8.
    const int bottom = static_cast<int>(shape.points.size()) - 1;
    // ring counts i from 1, like the phi loop, and wraps j so that the last column meets column 0.
    const auto ring = [slices](int i, int j) { return 1 + (i - 1) * slices + (j % slices); };
    // Seen from +y, a rising j turns from +z towards +x, which is counter-clockwise, so top, j, j
    // + 1 faces up and outwards.
    for (int j = 0; j < slices; ++j)
        shape.triangles.push_back({top, ring(1, j), ring(1, j + 1)});
    // Quads between rings i and i + 1 over the stacks - 2 gaps; with both fans this makes 2 slices
    // (stacks - 1) faces, 80 for 6 by 8.
    for (int i = 1; i + 1 < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            shape.triangles.push_back({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)});
            shape.triangles.push_back({ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)});
        }
    // Putting the pole second reverses the top fan's turn, so this fan faces down.
    for (int j = 0; j < slices; ++j)
        shape.triangles.push_back({ring(stacks - 1, j), bottom, ring(stacks - 1, j + 1)});
    return shape;
}

Mesh0 uv_sphere(int stacks, int slices, double radius, SurfaceFlags flags) {
    Mesh0 mesh = build<Mesh0>(uv_sphere_shape(stacks, slices, radius));
    for (const auto vh : mesh.vertices()) {
        const double y = mesh.point(vh)[1];
        // y / radius runs from 1 at the top pole to -1 at the bottom, so the front red goes from 1
        // to 0 and the back blue from 0 to 1.
        mesh.data(vh).frontColor = {0.5 + 0.5 * y / radius, 0.2, 0.1};
        mesh.data(vh).backColor = {0.1, 0.2, 0.5 - 0.5 * y / radius};
    }
    // Only face normals are made here; shaded_uv_sphere adds the vertex normals.
    mesh.request_face_normals();
    mesh.update_face_normals();
    mesh.update_boundary();
    mesh.isTwoSided = flags.twoSided;
    mesh.isHole = flags.hole;
    return mesh;
}

Mesh0 shaded_uv_sphere(int stacks, int slices, bool bumpy) {
    // The radius stays at the default 1.
    Mesh0 mesh = uv_sphere(stacks, slices);
    if (bumpy) {
        // Reseeding on every call gives the same bumps each time, each vertex taking the next draw
        // in vertex order.
        Tamb::srand(7);
        // Each point is scaled by 1 + 0.01 rand / RandMax, which lies between 1 and 1.01 while
        // rand stays within 0 to RandMax.
        for (const auto vh : mesh.vertices())
            mesh.set_point(vh, mesh.point(vh) * (1.0 + 0.01 * Tamb::rand() / Tamb::RandMax));
    }
    mesh.request_vertex_normals();
    // Face normals are recomputed because uv_sphere computed them before the points moved.
    mesh.update_face_normals();
    mesh.update_vertex_normals();
    return mesh;
}

MeshShape ring_sphere_shape(int perRing, int rings, double radius) {
    MeshShape shape;
    for (int j = 0; j < rings; ++j) {
        // rings + 1 equal steps divide the half circle, so the rings keep clear of both poles:
        // rings 5 puts them at pi/6 to 5 pi/6 from the bottom.
        const double theta = pi * (j + 1) / (rings + 1);
        for (int k = 0; k < perRing; ++k)
            shape.points.push_back(ring_sphere_point(theta, 2.0 * pi * k / perRing, radius));
    }
    // The poles come after all the rings, bottom first, at the indices add_ring_sphere_faces is
    // given as bottom and bottom + 1.
    shape.points.emplace_back(0.0, -radius, 0.0);
    shape.points.emplace_back(0.0, radius, 0.0);
    const int bottom = rings * perRing;
    add_ring_sphere_faces(shape, perRing, rings, bottom, bottom + 1);
    return shape;
}

Mesh0 ring_sphere(int perRing, int rings, double radius) {
    Mesh0 mesh = build<Mesh0>(ring_sphere_shape(perRing, rings, radius));
    finish_with_normals(mesh);
    return mesh;
}

Mesh0 ring_sphere_wedge(int perRing, int rings, double wedge, double radius) {
    MeshShape shape;
    // One column more than perRing: phi runs from 0 to wedge inclusive, and the last column is a
    // vertex of its own rather than a wrap, so the wedge's two cut edges stay boundary.
    const int columns = perRing + 1;
    for (int j = 0; j < rings; ++j) {
        const double theta = pi * (j + 1) / (rings + 1);
        for (int k = 0; k < columns; ++k)
            shape.points.push_back(ring_sphere_point(theta, wedge * k / perRing, radius));
    }
    // There is no modulo, since k + 1 reaches at most perRing, the extra column; there are no pole
    // fans either, so the first and last rings are boundary as well.
    const auto v = [columns](int j, int k) { return j * columns + k; };
    for (int j = 0; j + 1 < rings; ++j)
        for (int k = 0; k < perRing; ++k) {
            shape.triangles.push_back({v(j, k), v(j, k + 1), v(j + 1, k)});
            shape.triangles.push_back({v(j + 1, k), v(j, k + 1), v(j + 1, k + 1)});
        }
    Mesh0 mesh = build<Mesh0>(shape);
    finish_with_normals(mesh);
    return mesh;
}

MeshShape column_sphere_shape(int rings, int perRing) {
    MeshShape shape;
    // The top pole is at +y, ring r sits at pi (r + 1) / (rings + 1) from it, and the bottom pole
    // comes last.
    shape.points.emplace_back(0.0, 1.0, 0.0);
    for (int r = 0; r < rings; ++r)
        for (int k = 0; k < perRing; ++k) {
            const double theta = pi * (r + 1) / (rings + 1), phi = 2.0 * pi * k / perRing;
            // x from cos and z from sin make a rising k turn from +x towards +z, clockwise seen
            // from +y, the opposite of uv_sphere_shape.
            shape.points.emplace_back(std::sin(theta) * std::cos(phi), std::cos(theta),
                                      std::sin(theta) * std::sin(phi));
        }
    shape.points.emplace_back(0.0, -1.0, 0.0);
    const int top = 0;
    const int bottom = static_cast<int>(shape.points.size()) - 1;
    const auto at = [perRing](int r, int k) { return 1 + r * perRing + (k % perRing); };
    for (int k = 0; k < perRing; ++k) {
        // For that reason the top face lists k + 1 before k to face up, and the bottom face lists
        // k first to face down.
        shape.triangles.push_back({top, at(0, k + 1), at(0, k)});
        shape.triangles.push_back({bottom, at(rings - 1, k), at(rings - 1, k + 1)});
        // The quads of the same column follow, so faces are grouped by k rather than by ring: 2 +
        // 2 (rings - 1) = 2 rings faces per column.
        for (int r = 0; r + 1 < rings; ++r) {
            shape.triangles.push_back({at(r, k), at(r, k + 1), at(r + 1, k + 1)});
            shape.triangles.push_back({at(r, k), at(r + 1, k + 1), at(r + 1, k)});
        }
    }
    return shape;
}

MeshShape poleless_sphere_shape(int rings, int segments, double poleGap) {
    MeshShape shape;
    for (int i = 0; i <= rings; ++i) {
        // theta spans pi poleGap to pi (1 - poleGap); with poleGap 0.01 and rings 6 it steps by
        // 0.98 pi / 6. With poleGap 0 sin theta would be 0 and the whole first ring would land on
        // the pole.
        const double theta = pi * (poleGap + (1.0 - 2.0 * poleGap) * i / rings);
        for (int j = 0; j < segments; ++j) {
            const double phi = 2.0 * pi * j / segments;
            shape.points.emplace_back(std::sin(theta) * std::sin(phi), std::cos(theta),
                                      std::sin(theta) * std::cos(phi));
        }
    }
    // Only the rings gaps get faces and there are no pole fans, so the first and last rings are
    // left as 2 segments boundary edges.
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            // b wraps with % segments; adding segments to a or b gives the same column one ring
            // further from +y.
            const int a = i * segments + j, b = i * segments + (j + 1) % segments;
            shape.triangles.push_back({a, a + segments, b + segments});
            shape.triangles.push_back({a, b + segments, b});
        }
    return shape;
}

MeshShape z_sphere_shape(int rings, int perRing) {
    MeshShape shape;
    // The south pole is index 0; ring i sits at latitude pi i / rings - pi / 2, so rings 6 gives
    // five rings from -60 to 60 degrees.
    shape.points.emplace_back(0.0, 0.0, -1.0);
    for (int i = 1; i < rings; ++i) {
        const double theta = pi * i / rings - pi / 2.0;
        for (int j = 0; j < perRing; ++j) {
            const double phi = 2.0 * pi * j / perRing;
            shape.points.emplace_back(std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi),
                                      std::sin(theta));
        }
    }
    shape.points.emplace_back(0.0, 0.0, 1.0);
    const int south = 0;
    const int north = static_cast<int>(shape.points.size()) - 1;
    // ring takes a 0-based ring index, unlike the point loop's i from 1, and does not wrap j; the
    // face loop wraps through k instead.
    const auto ring = [perRing](int i, int j) { return 1 + i * perRing + j; };
    for (int j = 0; j < perRing; ++j) {
        const int k = (j + 1) % perRing;
        shape.triangles.push_back({south, ring(0, k), ring(0, j)});
        // The rings - 1 rings have rings - 2 gaps between them; the last ring, index rings - 2, is
        // joined to the north pole after the loop.
        for (int i = 0; i + 1 < rings - 1; ++i) {
            shape.triangles.push_back({ring(i, j), ring(i, k), ring(i + 1, k)});
            shape.triangles.push_back({ring(i, j), ring(i + 1, k), ring(i + 1, j)});
        }
        shape.triangles.push_back({ring(rings - 2, j), ring(rings - 2, k), north});
    }
    return shape;
}

MeshShape icosphere_shape(int level) {
    using Tamb::Vec3d;
    // t is the golden ratio, so these twelve points are the corners of a regular icosahedron; they
    // are pushed onto the unit sphere below.
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<Vec3d> p = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                            {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                            {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<int, 3>> f = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (Vec3d& v : p)
        v /= Tamb::length(v);
    // Each level splits every triangle into four and adds one midpoint per edge: faces go 20, 80,
    // 320 and points 12, 42, 162.
    for (int l = 0; l < level; ++l) {
        // The map starts empty on each level because its keys are the edges of that level's faces.
        std::map<std::pair<int, int>, int> middle;
        auto mid = [&](int a, int b) {
            // minmax makes the key the same in both directions, so the two triangles that share an
            // edge get one shared midpoint; without it each would add its own, and the mesh would
            // come apart along every edge.
            const auto key = std::minmax(a, b);
            const auto found = middle.find(key);
            if (found != middle.end())
                return found->second;
            // The midpoint of the chord lies inside the sphere, so it is pushed back out to unit
            // length.
            Vec3d m = 0.5 * (p[a] + p[b]);
            m /= Tamb::length(m);
            p.push_back(m);
            middle[key] = static_cast<int>(p.size()) - 1;
            return static_cast<int>(p.size()) - 1;
        };
        std::vector<std::array<int, 3>> finer;
        for (const auto& tri : f) {
            const int a = mid(tri[0], tri[1]);
            const int b = mid(tri[1], tri[2]);
            const int c = mid(tri[2], tri[0]);
            // The three corner triangles and the middle one keep the parent's corner order, so the
            // winding stays outward.
            finer.push_back({tri[0], a, c});
            finer.push_back({tri[1], b, a});
            finer.push_back({tri[2], c, b});
            finer.push_back({a, b, c});
        }
        f = std::move(finer);
    }
    MeshShape shape;
    for (const Vec3d& q : p)
        shape.points.emplace_back(q[0], q[1], q[2]);
    shape.triangles = std::move(f);
    return shape;
}

MeshShape torus_shape(double R, double r, int around, int tube) {
    MeshShape shape;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            const double u = 2.0 * pi * i / around;
            const double w = 2.0 * pi * j / tube;
            // u turns about the z axis and w about the tube; w 0 is the outer equator at R + r
            // from the axis (1.9 for R 1.5, r 0.4), and w pi the inner one at R - r.
            const double rho = R + r * std::cos(w);
            shape.points.emplace_back(rho * std::cos(u), rho * std::sin(u), r * std::sin(w));
        }
    // Both indices wrap, so the surface closes in both directions and has no boundary.
    const auto at = [around, tube](int i, int j) { return (i % around) * tube + (j % tube); };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            shape.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            shape.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return shape;
}

MeshShape open_tube_shape(double r, double h, int around, int rings) {
    MeshShape shape;
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j < around; ++j) {
            const double a = 2.0 * pi * j / around;
            // rings + 1 levels from -h to h in steps of 2 h / rings: h 1 and rings 4 give -1,
            // -0.5, 0, 0.5, 1.
            shape.points.emplace_back(r * std::sin(a), -h + 2.0 * h * i / rings, r * std::cos(a));
        }
    const auto at = [around](int i, int j) { return i * around + (j % around); };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < around; ++j) {
            shape.triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
            shape.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
        }
    return shape;
}

MeshShape falling_tube_shape(int rings, int slices) {
    MeshShape shape;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < slices; ++j) {
            const double theta = 2.0 * pi * j / slices;
            // Ring i sits at y = 2 - i, so the index grows downwards; the triangles therefore step
            // to ring i + 1 before column j + 1, the reverse of open_tube_shape, to stay outward.
            shape.points.emplace_back(std::sin(theta), 2.0 - i, std::cos(theta));
        }
    const auto at = [slices](int i, int j) { return i * slices + j % slices; };
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j < slices; ++j) {
            shape.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            shape.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return shape;
}

MeshShape open_cylinder_shape(int segments, int rings) {
    MeshShape shape;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double a = 2.0 * pi * j / segments;
            // y = 2 i / (rings - 1) puts the first ring at 0 and the last at 2; rings 6 gives
            // steps of 0.4.
            shape.points.emplace_back(std::cos(a), 2.0 * i / (rings - 1), std::sin(a));
        }
    for (int i = 0; i + 1 < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const int a = i * segments + j, b = i * segments + (j + 1) % segments;
            shape.triangles.push_back({a, a + segments, b});
            shape.triangles.push_back({b, a + segments, b + segments});
        }
    return shape;
}

MeshShape grid_shape(int n, double lo, double hi, bool flipped) {
    MeshShape shape;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            shape.points.emplace_back(lo + (hi - lo) * j / (n - 1), lo + (hi - lo) * i / (n - 1), 0.0);
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            // a is the square's corner at the lowest x and y, b the next one along x, d the next
            // one along y, and c the far corner; a, b, c turns counter-clockwise seen from +z.
            const int a = i * n + j, b = a + 1, c = a + n + 1, d = a + n;
            // Flipping reverses each triangle's corner order, so the faces point towards -z.
            if (flipped) {
                shape.triangles.push_back({a, c, b});
                shape.triangles.push_back({a, d, c});
            } else {
                shape.triangles.push_back({a, b, c});
                shape.triangles.push_back({a, c, d});
            }
        }
    return shape;
}

} // namespace test_meshes
