#pragma once
// Browsing mode's entry as it was before the interior-colour input waited
// for the first cut that needs it: the preparation split each blurred
// surface by copying (the old records moved out, which copies a Mesh0, and
// the blurred mesh copied into both shells), the entry then built the input
// of both evaluators (the card's list, buffers and clusters, and the CPU
// scene), and the first frame drew each surface from a kept entry of all its
// records and index lists. For the picture comparison and the before/after
// benchmark.

#include <string>

class Scene;
class StateBrowse;

namespace browse_entry_before {

// Scene::split_blurred_surfaces as it was.
void split_blurred_surfaces(Scene& scene);
// Scene::prepare as it was: the split above, then today's preparation (which
// finds nothing left to split).
void prepare(Scene& scene);
// StateBrowse::enter as it was, with Core's scene: the preparation above,
// then both inputs built in the view's context.
void enter(StateBrowse& mode);
// A dropped mesh list as it was loaded: the read, then enter above. No
// redraw (the caller draws the frame).
void load(const std::string& path, const std::string& ext, StateBrowse& mode);
// The uncut frame as it was drawn (StateBrowse::draw without edges, strokes
// or fan): every surface from its own MeshBufferCache::surface entry, then
// glFinish.
void draw_uncut_frame(const StateBrowse& mode);

} // namespace browse_entry_before
