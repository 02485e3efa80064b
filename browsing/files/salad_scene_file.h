#pragma once
// The ".scene" body on its own, without OpenGL: int32 count, then count
// ".piece" bodies back to back (browsing/files/piece_files.h). The salad's load and
// save (browsing/salad/salad_scene.h) wrap these with the file, the texture names
// and the uploads.

#include <iosfwd>
#include <vector>

#include "browsing/salad/piece.h"
#include "browsing/files/piece_files.h"
#include "modeling/byte_reader.h"

// Writes the count and every body in order. The stream's state tells whether
// it was written.
void write_salad_scene(std::ostream& out, const std::vector<Piece>& pieces);

// The count of a ".scene" body is checked against MinPieceBodyBytes before
// anything is read; a salad without pieces takes 4 bytes.
inline constexpr std::size_t EmptySaladSceneBytes = 4;

// Parses a whole ".scene" body, from the reader's position to its end, into
// pieces (replacing them) only when the count is not negative, the bytes
// hold exactly that many bodies and every body is sound; false otherwise,
// with pieces untouched. Every body is checked before any piece is built, so
// a refusal allocates nothing. The parsed pieces have no texture names (0).
bool read_salad_scene(ByteReader bytes, std::vector<Piece>& pieces);
