#pragma once
// The XML mesh list as TinyXML builds and prints it: the whole document as a
// tree, printed at once with four-space indents. The program writes the same
// bytes as a stream; tests compare the two and benchmarks time the tree.

#include <string>

#include "browsing/scene.h"

namespace mesh_list_reference {

std::string tinyxml_mesh_list(const Scene& scene);

} // namespace mesh_list_reference
