#pragma once
// Poisson-disk dart throwing over the faces of a Mesh0: points at least s
// apart (distance >= s) that together cover every face (each point of each
// face lies within s of some sample), in acceptance order.
//
// A candidate is a face and a 4 x 4 matrix M mapping barycentric coordinates
// of the unit triangle, extended by a fourth 1, to barycentrics of the face;
// the identity is the whole face. Each round picks one remaining candidate
// uniformly (one index drawn with the 15-bit composition of random_shuffle.h,
// swapped to the end and taken off), tries one point in it from three draws,
// and, unless one sample covers the candidate's three corners, replaces it by
// its four half-size children (corner 0, corner 1, corner 2, middle).
//
// Why one pick, not a shuffle of the whole list before every pick: both give
// the taken candidate the same uniform distribution over the remaining ones,
// but the shuffle costs a draw per candidate and round (10 s for 3.6k samples);
// accepted points are kept in a grid of cells of size s for the same reason.
// The random stream therefore differs from a full shuffle's.
//
// Corners of a face are the to-vertices of its halfedge, of the next and of
// the next-next halfedge. Faces with a non-finite corner are not sampled.

#include <functional>
#include <vector>

#include "modeling/mesh0.h"
#include "util/vector.h"

// The most grains a spacing may ask for on one region.
inline constexpr double MaxGrainCount = 1e6;

// Upper estimate of the sample count of spacing s on the faces, from the
// densest packing of points s apart (Oler's bound for a plane region:
// 2 / sqrt(3) area / s^2 + perimeter / (2 s) + 1), with the area and the
// border length of the sampled faces; a long thin region counts by its
// length. Faces with a non-finite corner count nothing.
double predicted_sample_count(const Mesh0& mesh, double s);

// True when s can be sampled: finite, positive and predicting at most
// MaxGrainCount samples on the mesh.
bool acceptable_spacing(const Mesh0& mesh, double s);

// Samples every face of mesh at minimum distance s. Both result lists are
// emptied first, then get one entry per accepted point: the face index and the
// barycentric weights over its corners. Returns false, with empty results and
// no draw taken, when s is not acceptable_spacing. draw returns values in
// 0 .. 32767 (Tamb::rand in the program; tests script it).
bool poisson_disk_sample(const Mesh0& mesh, double s, std::vector<int>& faces,
                         std::vector<Tamb::Vec3d>& bary, const std::function<int()>& draw = {});
