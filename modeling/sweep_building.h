#pragma once
// The building blocks shared by every swept level-set mesh (the layer sweeps
// and the grain): vertices added one by one, rings joined strip by strip, ends
// closed by apex fans, normals computed last. Indices are vertex indices in
// creation order.

#include <string_view>

#include "modeling/mesh4.h"
#include "util/polyline.h"
#include "util/vector.h"

// Appends a vertex with the default item data; returns its index.
int add_sweep_vertex(Mesh4& mesh, const Tamb::Vec3d& point);

// Connects ring p (starting at vertex prevStart) to ring c (at curStart), both
// of ringSize vertices: for each position j with next position k the faces
// (p_j, p_k, c_j), (c_j, p_k, c_k). An open ring has no pair wrapping from the
// last position to the first.
void add_ring_faces(Mesh4& mesh, int prevStart, int curStart, int ringSize, bool closed);

// Closes the ring at ringStart with a fan around apex: (apex, r_k, r_j) at the
// bottom, (apex, r_j, r_k) at the top, so that both ends face away from the
// tube.
void add_apex_fan(Mesh4& mesh, int apex, int ringStart, int ringSize, bool closed, bool bottom);

// Room for the whole mesh up front; no sweep has more edges than V + F.
void reserve_sweep(Mesh4& mesh, int nVertices, int nFaces);

// Requests and computes "f:normals", then "v:normals".
void compute_sweep_normals(Mesh4& mesh);

// Both coordinates of every point are finite.
bool all_finite(const Tamb::Polyline2d& polyline);

// The one console line of a builder that refuses its input and leaves its
// mesh empty: "<builder>: <reason>; no surface generated".
void report_no_surface(std::string_view builder, std::string_view reason);
