#pragma once
// The one place where mesh points and normals meet Tamb vectors.
//
// The meshes keep OpenMesh's own 3-double vector as point and normal type, so
// every OpenMesh algorithm (normals, iterators, readers) works on them as
// shipped; colours and other item data are Tamb vectors. Convert here only.

#include <OpenMesh/Core/Geometry/VectorT.hh>

#include "util/vector.h"

using MeshPoint = OpenMesh::Vec3d;

inline Tamb::Vec3d toVec3d(const MeshPoint& p) { return {p[0], p[1], p[2]}; }
inline MeshPoint toMeshPoint(const Tamb::Vec3d& v) { return MeshPoint(v[0], v[1], v[2]); }
