#pragma once
// Joining the wedge meshes of a FOLDED_REVOLUTION variation into one closed
// surface (Step 7). Every wedge has the layer surface's vertex and face
// structure (same counts, twins and tags); only the points differ.
//
// The template (layer.surface) classifies its vertices: special (tag 1 bottom
// apex, tag 2 top apex, shared by all wedges), regular (tag 0 and twin -1 or
// above the own index: interior, first seam, seam vertices whose partner was
// deleted) and second-seam (twin below the own index: replaced by the twin's
// copy in the next wedge). R regular vertices per wedge.
//
// Result: W * R vertices, wedge by wedge (copy of wedge w's vertex i at index
// w * R + regularIndex(i), its whole record copied), then the bottom and the
// top apex with the template's records; W * (template faces) faces, wedge by
// wedge in template face order, each with the template face's grainMark. The
// flags, bbox and averaging operator are the template's (the operator does
// not fit the joined vertex count: never diffuse on a joined mesh), twin and
// tag are the template's indices, not renumbered, and must not be used as
// indices. Boundary data is not recomputed; normals are.

#include <vector>

#include "modeling/layer.h"
#include "modeling/mesh0.h"

// W = 0 or a wedge whose vertex or face count is not the template's prints one
// line, leaves out empty and returns false. A face whose corners cannot be
// mapped to three distinct vertices, or that the mesh library refuses, is left
// out with one line for all of them; the result is still returned (true).
bool join_wedge_meshes(const std::vector<Mesh0>& wedges, const Layer& layer, Mesh0& out);
