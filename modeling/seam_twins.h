#pragma once
// Pairing of seam edges across a wedge. The wedge sweep twins the first and
// last vertex of every ring and tags the apexes (1 bottom, 2 top); the edges
// along one seam then pair with the edges along the other, so that clipping
// can give the vertices it makes on a seam edge their partners.

#include "modeling/mesh4.h"

// Sets the edge twin of every edge from the vertex twins and tags: an edge
// whose one end has a vertex twin and whose other end has a twin or is an apex
// pairs with the edge between the mapped ends (an apex maps to itself, a seam
// vertex to its twin). Edges inside the wedge get -1. Twin indices outside the
// mesh count as no twin.
void link_twin_edges(Mesh4& mesh);
