/*
 * Writes a list of pieces as a count followed by each piece's body, and parses such bytes back by
 * reading bodies in turn into a local list.
 */
#include "browsing/salad_scene_file.h"

#include <cstdint>
#include <ostream>

#include "browsing/piece_files.h"
#include "modeling/byte_reader.h"
#include "modeling/byte_writer.h"

void write_salad_scene(std::ostream& out, const std::vector<Piece>& pieces) {
    ByteWriter(out).count(pieces.size());
    for (const Piece& piece : pieces)
        write_piece(out, piece);
}

bool read_salad_scene(std::string_view bytes, std::vector<Piece>& pieces) {
    ByteReader in(bytes);
    std::size_t count = 0;
    if (!in.read_count(count, MinPieceBodyBytes))
        return false;
    std::vector<Piece> read;
    for (std::size_t i = 0; i < count; ++i) {
        Piece piece;
        if (!read_piece(in, piece))
            return false;
        read.push_back(std::move(piece));
    }
    // Assigned only here, after every body parsed: a failure midway returns with pieces untouched
    // and the partial list dropped.
    pieces = std::move(read);
    return true;
}
