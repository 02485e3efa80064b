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

class Scene;
struct CutParam;
struct CutTriangulation;

// The merging distance in cut coordinates: a fixed fraction of the scene's
// box diagonal for the slabs and the wedge, of the diagonal of the outline
// points' box in cut coordinates for the freeform cut; 0 for an empty box.
double outline_merge_tolerance(const CutTriangulation& tri, const Scene& scene, const CutParam& param);

// Works on tri's input half as collect_cut_segments leaves it, against the
// Scene's cutMesh it came from (its first cutVertexCount vertices): every
// merged point takes the coordinates of the point it joins (so the
// triangulation sees one point there and the merged one is used by no face),
// every segment end is renamed to the point kept, a segment whose two ends
// became one is dropped, and segments between the same two points cancel in
// pairs (a loop narrower than the tolerance collapses to a line that would
// otherwise dangle inside the face; two pieces of outline closer than the
// tolerance are joined there), an odd one out keeping its first; segmentSources follow the segments, and the markers are renumbered
// 1, 2, ... Returns the number of points merged.
int merge_close_outline_points(CutTriangulation& tri, const Scene& scene, double tolerance);
