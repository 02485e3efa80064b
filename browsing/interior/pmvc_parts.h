#pragma once
// The parts of the interior-colour scene: its triangles grouped by where they
// lie, so that each group can be held in a frame of its own. A float position
// is only as precise as its distance from its frame's origin allows; one
// frame for the whole scene would make a model's colours depend on what else
// the scene holds far away (a small part 10^4 away moves the box centre
// 5 x 10^3 from the model, where a float is 5 x 10^-4 apart).
//
// Every connected piece of surface (triangles sharing corners, within one
// surface) goes into a part with the pieces around it as long as the part
// spans at most Spread times its largest piece: nested layers and pieces that
// touch share a part, a piece far from the rest gets its own. At most
// MaxParts parts: beyond that a part spans what it must.
//
// Pure CPU code, no OpenGL.

#include <vector>

#include "browsing/surface.h"
#include "util/vector.h"

struct PmvcPart {
    // Box of the part's triangle corners, in the scene's frame (less its origin).
    Tamb::Vec3d lo;
    Tamb::Vec3d hi;

    Tamb::Vec3d centre() const { return 0.5 * (lo + hi); }
    double diagonal() const { return Tamb::length(hi - lo); }
    // Euclidean distance from the point to the box (0 inside).
    double distance(const Tamb::Vec3d& point) const;
};

struct PmvcPartition {
    static constexpr double Spread = 2.0;
    static constexpr int MaxParts = 16;

    std::vector<PmvcPart> parts;
    // Per surface of the scene and per face index, the face's part; -1 for a
    // face with a corner that is not finite as a float (it belongs to no part).
    std::vector<std::vector<int>> faceParts;
};

// The parts of every surface's whole mesh (hidden and hole surfaces alike),
// positions less origin.
PmvcPartition partition_pmvc_scene(const std::vector<Surface>& surfaces,
                                   const Tamb::Vec3d& origin);

// The part a point lies in or nearest to: the nearest box, and of boxes that
// hold the point the smallest. -1 when there is no part or the point is not
// finite.
int pmvc_part_of(const std::vector<PmvcPart>& parts, const Tamb::Vec3d& point);
