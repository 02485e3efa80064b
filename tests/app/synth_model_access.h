#pragma once
// Step 7's model and scene for the window tests, for files that include Qt
// (which must never see a GL header). Implemented without Qt.

#include <cstddef>
#include <string>

class Dialogs;

// A plain model of two layers, or a folded one of two revolutions and a
// closed section in K sectors, as Core's model.
void install_plain_synth_model();
void install_folded_synth_model(int K);
void clear_synth_model();
std::size_t synth_repeat_count();
std::size_t scene_surface_count();
// Sum of every coordinate of every surface: changes with each variation.
double scene_point_sum();
// Reads a mesh list into a scratch Scene; its surface count, or -1 when refused.
int mesh_list_surface_count(const std::string& path, bool xml);
void install_dialogs(Dialogs* dialogs);
Dialogs* installed_dialogs();
