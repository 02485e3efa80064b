#pragma once
// Cut-face outline points that lie closer together than a small tolerance
// become one point before the triangulation. A vertex lying just off the cut
// makes every crossing edge round it cross right next to it: a cluster of
// outline points and segments far shorter than the mesh's edges, round which
// a quality triangulation would pack thousands of points.
//
// Distances are taken in cut coordinates, where the triangulation works: a
// wedge folds points round its axis onto each other there while they lie
// apart in space. Only points of the same surface are merged, so every
// outline stays the outline of one surface. Each point goes to the nearest
// earlier kept point of its surface within the tolerance or is kept; kept
// points are therefore more than the tolerance apart and are the clipped
// surfaces' cut points, unmoved, so the cut face and the clipped surfaces
// still meet, the face's border within the tolerance of theirs.

#include <vector>

class Scene;
struct CutParam;
struct CutTriangulation;

// Per Surface of the scene, the merging distance in cut coordinates of its
// outline points: a fixed fraction of the surface's own size, so that what
// else the scene holds (a part far away) changes nothing of its cut face.
// The size is the diagonal of the surface's box for the slabs and the wedge,
// whose coordinates are lengths, and of the box of the surface's outline
// points in cut coordinates for the freeform cut, whose coordinates run from
// 0 to 1 along the stroke and towards the eye; 0 for an empty box.
std::vector<double> outline_merge_tolerances(const CutTriangulation& tri, const Scene& scene,
                                             const CutParam& param);

// Works on tri's input half as collect_cut_segments leaves it, against the
// Scene's cutMesh it came from (its first cutVertexCount vertices), with one
// tolerance per surface (a missing, zero or non-finite one merges nothing of
// that surface): every merged point takes the coordinates of the point it
// joins (so the triangulation sees one point there and the merged one is
// used by no face), every segment end is renamed to the point kept, a
// segment whose two ends became one is dropped, and segments between the
// same two points cancel in pairs (a loop of a surface narrower than its
// tolerance collapses to a line that would otherwise dangle inside the
// face; two pieces of its outline closer than that are joined there), an odd
// one out keeping its first; segmentSources follow the segments, and the
// markers are renumbered 1, 2, ... Returns the number of points merged.
int merge_close_outline_points(CutTriangulation& tri, const Scene& scene,
                               const std::vector<double>& tolerances);
