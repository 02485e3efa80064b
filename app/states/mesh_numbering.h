#pragma once
// The numbering of the meshes that Steps 5 and 6 edit (and Step 3 cuts): for
// k below the layer count L the surface of layer k, for k of L or more the
// grain template of layer k - L. Space steps through every layer surface in
// layer order, then the grain templates of the layers that have one, then
// back to layer 0.

#include "modeling/modeler.h"

// The surface that k names; null when k is 2L or more. An index of L or more
// on a layer without a grain (never reached by next_mesh) names that layer's
// empty grain template.
Mesh0* current_mesh(Modeler& modeler, unsigned k);

// The index after k. A model without layers stays at 0.
unsigned next_mesh(const Modeler& modeler, unsigned k);
