#pragma once
// The ".scene" body on its own, without OpenGL: int32 count, then count
// ".piece" bodies back to back (browsing/piece_files.h). The salad's load and
// save (browsing/salad_scene.h) wrap these with the file, the texture names
// and the uploads.

#include <iosfwd>
#include <string_view>
#include <vector>

#include "browsing/piece.h"

// The fewest bytes a ".piece" body can take: both cut-face counts, the
// surface, outline and noise counts (all 0) and the 288 placement bytes. The
// count of a ".scene" body is checked against it before anything is read.
inline constexpr std::size_t MinPieceBodyBytes = 8 + 4 + 4 + 4 + 288;

// Writes the count and every body in order. The stream's state tells whether
// it was written.
void write_salad_scene(std::ostream& out, const std::vector<Piece>& pieces);

// Parses a whole ".scene" body into pieces (replacing them) only when the
// count is not negative, the bytes hold exactly that many bodies and every
// body is sound; false otherwise, with pieces untouched. Every body is
// checked before any piece is built, so a refusal allocates nothing. The
// parsed pieces have no texture names (0).
bool read_salad_scene(std::string_view bytes, std::vector<Piece>& pieces);
