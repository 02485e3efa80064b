#pragma once
// The grain placement as it was before the placement bound (grains_before.cpp).

#include <vector>

#include "modeling/layer.h"
#include "util/vector.h"

namespace grains_before {

// Poisson-disk samples of the faces at minimum distance s (Tamb::rand).
void sample(const Mesh0& mesh, double s, std::vector<int>& faces, std::vector<Tamb::Vec3d>& bary);
// layer.grainInstances := copies of the template on the marked faces of mesh.
void distribute(Layer& layer, const Mesh0& mesh);

} // namespace grains_before
