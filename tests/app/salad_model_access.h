#pragma once
// Core's salad and viewer for the Salad mode window tests, for files that
// include Qt (which must never see a GL header). Implemented without Qt.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

using Triple = std::array<double, 3>;

// A small closed piece (an octahedron of radius 0.4 about its origin, a
// closed outline round its middle, the import-default noise) written as a
// ".piece" file at path; colour its front colour.
void write_test_piece(const std::string& path, const Triple& colour);
// A Wavefront file of one tetrahedron.
void write_test_obj(const std::string& path);

std::size_t salad_piece_count();
Triple salad_translation(std::size_t piece);
void set_salad_translation(std::size_t piece, const Triple& t);
double salad_scale(std::size_t piece);
// Where the piece's own front (0, 0, 1) points in the world.
Triple salad_front(std::size_t piece);
// rotation is exactly the transpose of glRotation.
bool salad_rotation_pair_sound(std::size_t piece);
// Front colour of the first vertex of the piece's first surface.
Triple salad_surface_colour(std::size_t piece);
// The file every piece of the salad would be saved as.
std::string salad_scene_bytes();
std::size_t salad_renderer_lines();
void clear_salad_renderer();

// Both texture names of every piece in order, and how many of the names are
// live textures of the view's context (made current here).
std::vector<unsigned> salad_texture_names();
int live_textures(const std::vector<unsigned>& names);

// The viewer's camera, applied to the view's context.
void set_camera(const Triple& eye, const Triple& center, const Triple& up);
// The world point in device pixels of the view (y down).
std::array<double, 2> project_to_view(const Triple& point);
Triple camera_eye();

// The OpenGL shut-down the view runs before its context goes, in the view's
// context; then the start-up a re-created context gets.
void run_gl_shutdown();
void run_gl_startup_again();
