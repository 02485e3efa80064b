#pragma once
// The mesh-list readers and the LMV writer as they were before reading by
// pieces (mesh_list_before.cpp): the whole file in memory, checked once and
// read again into meshes grown without reserving; LMV written field by field
// to the stream. The XML parser is today's, fed from the bytes in memory.

#include <string>

#include "browsing/scene.h"

namespace mesh_list_before {

bool load_mesh_list_xml(const std::string& path, Scene& scene);
bool load_mesh_list_lmv(const std::string& path, Scene& scene);
bool save_mesh_list_lmv(const std::string& path, const Scene& scene);

} // namespace mesh_list_before
