/*
 * Writes a count followed by that many piece bodies, and reads them back in two passes.
 * check_salad_scene validates everything on its own copy of the reader. Pieces are then built into
 * a local vector that replaces pieces only when every body parsed.
 */
#include "browsing/files/salad_scene_file.h"

#include <cstdint>
#include <ostream>

#include "browsing/files/piece_files.h"
#include "modeling/byte_reader.h"
#include "modeling/byte_writer.h"

void write_salad_scene(std::ostream& out, const std::vector<Piece>& pieces) {
    ByteWriter(out).count(pieces.size());
    for (const Piece& piece : pieces)
        write_piece(out, piece);
}

namespace {

// Every body checked and nothing left over, building nothing.
bool check_salad_scene(ByteReader in) {
    std::size_t count = 0;
    if (!in.read_count(count, MinPieceBodyBytes))
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!check_piece_body(in))
            return false;
    return in.at_end();
}

} // namespace

bool read_salad_scene(ByteReader in, std::vector<Piece>& pieces) {
    if (!check_salad_scene(in))
        return false;
    std::size_t count = 0;
    // The count is read again because the check advanced only its copy of the reader.
    if (!in.read_count(count, MinPieceBodyBytes))
        return false;
    std::vector<Piece> read;
    read.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (!read_piece(in, read.emplace_back()))
            return false;
    pieces = std::move(read);
    return true;
}
