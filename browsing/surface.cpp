/*
 * Maps a show flag to its printable name through a table in enumeration order, giving "?" for any
 * out-of-range value.
 */
#include "browsing/surface.h"

#include <array>
#include <cstddef>

namespace ShowFlag {

std::string_view name(Srf value) {
    static constexpr std::array<std::string_view, SrfCount> names = {
        "MESH0", "MESH3", "MESH0_OPPOSITE", "MESH3_OPPOSITE", "NONE"};
    const int i = static_cast<int>(value);
    if (i < 0 || i >= SrfCount) return "?";
    return names[static_cast<std::size_t>(i)];
}

} // namespace ShowFlag
