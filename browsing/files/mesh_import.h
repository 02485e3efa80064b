#pragma once
// A mesh file (Salad mode drops Wavefront OBJ) made a piece: the mesh
// library's reader, chosen by the file's extension with default options,
// reads one surface.

#include <string>

#include "browsing/salad/piece.h"

namespace Tamb {
class GLViewer;
}

// On success piece becomes a new piece whose only surface is the mesh, with
// face and vertex normals, colour (1.0, 0.9, 0.8) on both sides of every
// vertex, the import-default noise volume (NoiseVolume::set_import_default)
// under two new texture names (view's context made current when given), no
// cut face, no outlines and the default placement. False, with piece
// untouched and no name made, when path is not a regular file or the reader
// refuses the file (no output: the reader prints its own reasons) and, after
// "Couldn't read file: " and the path, when it yields no face (the reader
// accepts empty and junk files) or a point that is not finite, or (an OBJ
// file) when a face line holds an element other than v, v/t, v//n or v/t/n of
// optionally negative integers (the library's OBJ reader aborts on some of
// those) or a vertex line is one the reader cannot parse (it would skip it and
// shift every later index). An OBJ file is scanned by pieces before it is
// held whole or handed to the reader, and refused with that line as soon as
// a NUL byte (no text has one: a binary or sparse file does) or a line of more
// than 1 MiB is seen (the reader copies every line a few times), when it has
// no vertex or no face line, or when it cannot be read (it reports size 0 and
// yields bytes, or grows); it is handed to the reader as text without its
// material lines: the piece's colours are fixed, and the reader would open
// the named material file itself. Its numbers read the same in every locale.
bool import_mesh_as_piece(const std::string& path, Piece& piece, Tamb::GLViewer* view = nullptr);
