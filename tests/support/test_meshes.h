#pragma once
// The named meshes tests and benchmarks share: spheres, a torus, open tubes,
// a flat grid.
// Each builder fixes its vertex order, its face order and winding, because
// tests compare pictures and exact counts on them; where two callers need a
// different order or pole handling they are separate builders, not options.
// A *_shape builder gives points and corner triples only, for any mesh type
// (build<Mesh3>(...)); the Mesh0 builders add what their callers expect.

#include <array>
#include <vector>

#include "modeling/mesh0.h"
#include "modeling/mesh_points.h"

namespace test_meshes {

// Points, then faces as corner indices into them, in the order they are added.
struct MeshShape {
    std::vector<MeshPoint> points;
    std::vector<std::array<int, 3>> triangles;
};

// A mesh of the shape's points and faces, nothing else requested.
template <class Mesh> Mesh build(const MeshShape& shape) {
    Mesh mesh;
    for (const MeshPoint& p : shape.points)
        mesh.add_vertex(p);
    for (const auto& t : shape.triangles)
        mesh.add_face(typename Mesh::VertexHandle(t[0]), typename Mesh::VertexHandle(t[1]),
                      typename Mesh::VertexHandle(t[2]));
    return mesh;
}

// isTwoSided and isHole of a built sphere.
struct SurfaceFlags {
    bool twoSided = false;
    bool hole = false;
};

// --- Spheres about the y axis with two poles ---

// Top pole first, then stacks - 1 rings of slices vertices from the top down
// (angle from +z towards +x), bottom pole last; the top fan, the rings' quads,
// the bottom fan; faces outwards.
MeshShape uv_sphere_shape(int stacks, int slices, double radius = 1.0);
// uv_sphere_shape coloured by height (front reddening upwards, back bluing
// downwards), face normals current, boundary flags set.
Mesh0 uv_sphere(int stacks, int slices, double radius = 1.0, SurfaceFlags flags = {});
// uv_sphere with vertex normals too; bumpy: every point pushed out by up to
// 1% from the random stream seeded with 7.
Mesh0 shaded_uv_sphere(int stacks, int slices, bool bumpy);

// rings rings of perRing vertices from the bottom up (angle from +z towards
// +x), then the bottom and the top pole: 2 perRing rings faces, outwards.
MeshShape ring_sphere_shape(int perRing, int rings, double radius = 1.0);
// ring_sphere_shape with face and vertex normals and boundary flags.
Mesh0 ring_sphere(int perRing, int rings, double radius = 1.0);
// The open wedge 0 <= angle <= wedge of ring_sphere, without poles:
// perRing + 1 vertices a ring, 2 perRing (rings - 1) faces, normals and
// boundary flags.
Mesh0 ring_sphere_wedge(int perRing, int rings, double wedge, double radius);

// Unit sphere: top pole, rings rings of perRing vertices from the top down
// (angle from +x towards +z), bottom pole; faces column by column (both pole
// faces, then the quads down the column), outwards.
MeshShape column_sphere_shape(int rings, int perRing);

// rings + 1 rings of segments vertices and no poles: the rings run from
// pi poleGap to pi (1 - poleGap) off the top, so every face is a proper
// triangle; 2 rings segments faces, outwards, open at both ends.
MeshShape poleless_sphere_shape(int rings, int segments, double poleGap);

// --- A sphere about the z axis ---

// Unit sphere: south pole (0, 0, -1), rings - 1 rings of perRing vertices
// from the south up, north pole; faces column by column from the south,
// outwards: 2 perRing (rings - 1) triangles.
MeshShape z_sphere_shape(int rings, int perRing);

// --- Other closed surfaces ---

// Unit icosphere: 10 x 4^level + 2 points and 20 x 4^level faces, outwards.
MeshShape icosphere_shape(int level);

// A torus around the z axis: tube radius r around the circle of radius R in
// the plane z = 0, around x tube vertices, outwards.
MeshShape torus_shape(double R, double r, int around, int tube);

// --- Open tubes about the y axis, their rims boundary edges ---

// Radius r from y = -h up to h: rings + 1 rings of around vertices (angle
// from +z towards +x), outwards.
MeshShape open_tube_shape(double r, double h, int around, int rings);
// Radius 1, rings rings at y = 2, 1, ..., 3 - rings of slices vertices
// (angle from +z towards +x), outwards.
MeshShape falling_tube_shape(int rings, int slices);
// Radius 1, y from 0 up to 2: rings rings of segments vertices (angle from
// +x towards +z), outwards.
MeshShape open_cylinder_shape(int segments, int rings);

// --- Flat ---

// A planar grid of n x n points over [lo, hi]^2 at z = 0, row by row from
// y = lo; two faces a square, counter-clockwise seen from +z (from -z when
// flipped).
MeshShape grid_shape(int n, double lo, double hi, bool flipped = false);

} // namespace test_meshes
