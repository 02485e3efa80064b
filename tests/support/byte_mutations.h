#pragma once
// Seeded damage of valid files for the loaders' mutation tests: positions and
// values drawn from the project's 15-bit generator, so a failing case is
// reproduced by its seed.

#include <cstddef>
#include <cstring>
#include <string>

#include "util/random.h"

namespace Tamb::testing {

// A uniform index below n from two 15-bit draws (0 when n is 0).
inline std::size_t pick(std::size_t n) {
    const auto r = static_cast<std::size_t>(Tamb::rand()) * (Tamb::RandMax + 1u) + Tamb::rand();
    return n == 0 ? 0 : r % n;
}

// The bytes of value written over a random place of bytes; nothing when it does not fit.
template <class T> void overwrite(std::string& bytes, T value) {
    if (bytes.size() < sizeof(T))
        return;
    std::memcpy(bytes.data() + pick(bytes.size() - sizeof(T) + 1), &value, sizeof(T));
}

// How far one damage of a binary body inserts and removes bytes.
struct ByteDamage {
    std::size_t insert_most;  // up to this many bytes inserted
    bool varied_insert;       // each inserted byte drawn on its own, else one drawn byte repeated
    std::size_t erase_most;   // up to this many bytes removed
};

// One damage of a binary body, its kind drawn evenly: a bit flipped, one of
// ints or of values written over a random place, the end cut off, bytes
// inserted, a stretch removed.
template <class Int, std::size_t IntCount, class Real, std::size_t RealCount>
void damage_bytes(std::string& bytes, const Int (&ints)[IntCount], const Real (&values)[RealCount],
                  const ByteDamage& how) {
    switch (pick(6)) {
    case 0:
        if (!bytes.empty())
            bytes[pick(bytes.size())] ^= static_cast<char>(1 << pick(8));
        break;
    case 1:
        overwrite(bytes, ints[pick(IntCount)]);
        break;
    case 2:
        overwrite(bytes, values[pick(RealCount)]);
        break;
    case 3:
        bytes.resize(pick(bytes.size() + 1));
        break;
    case 4:
        if (how.varied_insert) {
            std::string extra(1 + pick(how.insert_most), '\0');
            for (char& c : extra)
                c = static_cast<char>(pick(256));
            bytes.insert(pick(bytes.size() + 1), extra);
        } else {
            bytes.insert(pick(bytes.size() + 1),
                         std::string(1 + pick(how.insert_most), static_cast<char>(pick(256))));
        }
        break;
    default:
        if (!bytes.empty())
            bytes.erase(pick(bytes.size()), 1 + pick(how.erase_most));
        break;
    }
}

// How far one damage of a text body replaces, scrambles and removes.
struct TextDamage {
    std::size_t replace_most;  // a piece replaces up to this many characters
    std::size_t byte_below;    // a scrambled character is drawn below this
    std::size_t erase_most;    // up to this many characters removed
};

// One damage of a text body, its kind drawn evenly: one of pieces put over a
// random place (an empty piece stands for one NUL), the end cut off, a
// character scrambled, a stretch removed.
template <std::size_t PieceCount>
void damage_text(std::string& text, const char* const (&pieces)[PieceCount], const TextDamage& how) {
    switch (pick(4)) {
    case 0: {
        const std::string p = pieces[pick(PieceCount)];
        text.replace(pick(text.size() + 1), pick(how.replace_most), p.empty() ? std::string(1, '\0') : p);
        break;
    }
    case 1:
        text.resize(pick(text.size() + 1));
        break;
    case 2:
        if (!text.empty())
            text[pick(text.size())] = static_cast<char>(pick(how.byte_below));
        break;
    default:
        if (!text.empty())
            text.erase(pick(text.size()), 1 + pick(how.erase_most));
        break;
    }
}

} // namespace Tamb::testing
