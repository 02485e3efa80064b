#pragma once
// Mesh-list files: every coloured surface of the Scene in one file, as an XML
// document (".xml", in TinyXML's printed layout) or a little-endian binary
// without header (".lmv"). Stored per surface: isTwoSided, isHole, hasBlur;
// per vertex the point, frontColor, backColor (two-sided only) and blur (with
// blur only); per face its three vertex indices (to-vertices of h, next(h),
// next(next(h))). Nothing else of the Surface is kept.
//
// XML: <mesh_list size> of <mesh is_two_sided is_hole has_blur>, each holding
// <vertex_list size> of <vertex x y z front_r front_g front_b back_r back_g
// back_b blur_value> (or r g b for one-sided) and <face_list size> of <face
// vid0 vid1 vid2>. Doubles are printed with six significant digits ("%g"), so
// they come back rounded; the size attributes are not trusted.
// LMV: int32 count; per mesh three flag bytes, int32 nV, nV x (3 float point,
// 3 float front colour, [3 float back colour], [1 float blur]), int32 nF,
// nF x 3 int32. Doubles are narrowed to the nearest float.
//
// Numbers are written and read the same in every locale.
//
// Writers replace the file atomically (a failure leaves an old file as it
// was) and print it as they walk the Scene, holding no copy of it.
// Readers take only a regular file (a FIFO would block, a device never end)
// and no more of it than the size it reported at open (a file of size 0,
// such as one made as it is read, may yield the writer's form of an empty
// scene and no more), check all of it before they make anything
// (browsing/files/mesh_list_readers.h says what is damaged), then read it again and
// make a new surface (show
// NONE, invisible, face and vertex normals computed), allocated at its final
// size, of every mesh that ends with a face, and replace scene.surfaces,
// clearing the scene's renderer. A mesh without faces makes no surface: it
// holds nothing to show or cut, and thousands of them in a small file would
// each cost a whole Surface. Both read by pieces, so a refused file costs
// next to no memory, and a count that cannot fit the file's size is refused
// before the rest is read. A file that cannot be opened prints "Couldn't open
// file: " and the path, one that opened but is damaged or cannot be read
// "Couldn't read file: " and the path; either leaves the Scene as it was. A
// face the mesh library refuses (a non-manifold one) is reported by the
// library and left out.

#include <string>

#include "browsing/scene.h"

// False when the file cannot be created (no output) or written (one line).
bool save_mesh_list_xml(const Scene& scene, const std::string& path);
// False, after "Couldn't open file: " and the path, when the file cannot be
// created; after "Couldn't write file: " when writing fails.
bool save_mesh_list_lmv(const std::string& path, const Scene& scene);
// False without output when the file cannot be read or is not well-formed XML.
bool load_mesh_list_xml(const std::string& path, Scene& scene);
// False, after "Couldn't open file: " and the path, when it cannot be opened.
bool load_mesh_list_lmv(const std::string& path, Scene& scene);
