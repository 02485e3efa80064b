#pragma once
// ".piece" files: one piece body, little-endian, no header, no padding; int32
// counts before their elements, doubles IEEE binary64.
//
//   int32 nV, int32 nF                     the cut face
//   nV x (3 doubles point, 3 doubles colour)
//   nF x 3 int32 vertex indices            loop order from the face's halfedge
//   int32 nS, then nS surfaces:
//     int32 nV, int32 nF, nV x (point, front colour, back colour), nF x 3 int32
//   int32 nL, then nL outlines: int32 n, int32 closed (1 closed, 0 open), n x 3 doubles
//   noise block (browsing/salad/noise_volume.h): int32 N, 4 N^3 + 4 N^3 bytes
//   288 bytes placement (browsing/salad/placement.h)
//
// Only points and colours of the meshes are stored; the other per-item data
// come back at their defaults, and the reader computes face and vertex
// normals. Doubles are taken as they stand (any bit pattern), so a body
// round-trips bit for bit. A stored closed flag other than 1 reads as open.
//
// Reading is split: read_piece is a pure parser (no OpenGL) that fills a
// piece only when the whole body is sound; upload_piece_noise then gives the
// piece's volume its own two texture names. Damage refused by the parser:
// a body shorter than its counts promise, a negative count, a face index
// outside the vertices read before it or repeated within the face, a noise
// edge that is negative or over NoiseVolume::MaxN. The body is walked and
// checked before anything is built, so a refusal allocates nothing, and the
// piece then grows as it is read. Bytes after a body are left to the caller
// (".scene" files hold bodies back to back); a ".piece" file is exactly one
// body.

#include <cstddef>
#include <iosfwd>
#include <string>

#include "browsing/salad/piece.h"

class ByteReader;

// The fewest bytes a ".piece" body can take: both cut-face counts, the
// surface, outline and noise counts (all 0) and the 288 placement bytes.
inline constexpr std::size_t MinPieceBodyBytes = 8 + 4 + 4 + 4 + 288;

namespace Tamb {
class GLViewer;
}

// Writes the body of piece. The stream's state tells whether it was written.
void write_piece(std::ostream& out, const Piece& piece);
// Parses one body at the reader's position into piece, replacing every member
// but the noise volume's texture names, which stay as they were. False on
// damage, with piece untouched and the reader's position unspecified.
bool read_piece(ByteReader& in, Piece& piece);
// The checks of read_piece alone, allocating nothing: true, with the reader
// past the body, when read_piece would take it.
bool check_piece_body(ByteReader& in);

// Makes view's context current (when given), deletes the volume's names when
// the first is not 0, generates two and uploads the texels: the step that
// follows read_piece for a piece read from a file. The edge must fit the
// context (NoiseVolume::gl_supports).
void upload_piece_noise(Piece& piece, Tamb::GLViewer* view = nullptr);

// Replaces the file atomically with the body of piece. False after "Couldn't
// open file: " and the path when it cannot be created, after "Couldn't write
// file: " when writing fails (an old file then stays as it was).
bool save_piece(const std::string& path, const Piece& piece);
// Reads the file into piece (read_piece) and, on success, upload_piece_noise.
// False after "Couldn't open file: " and the path when it is not a regular
// file (a FIFO, a device, a directory) or cannot be opened, after "Couldn't
// read file: " and the path when the body is damaged, bytes follow it, or its
// noise edge is over the context's 3D texture size; piece is then untouched
// and no texture name is made.
bool load_piece(const std::string& path, Piece& piece, Tamb::GLViewer* view = nullptr);
