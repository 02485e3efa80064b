#pragma once
// Numbers in text files, the same in every locale: the program's locale
// follows the user's environment (the toolkit sets it), and the C library's
// printf and scanf families would then write and read "0,5" where the files
// hold "0.5". These never consult the locale.

#include <cstddef>
#include <string_view>

namespace Tamb {

// Room enough for any text of format_g6_to.
constexpr std::size_t G6Chars = 32;
// value as "%g" prints it in the C locale, into out (G6Chars of room) without
// allocating; returns the end. Six significant digits, trailing zeros
// dropped, an exponent below 1e-4 and from 1e6 on ("1.23457e+08").
char* format_g6_to(double value, char* out);

// The whole of text as a decimal number; surrounding blanks and one leading
// '+' are allowed. False, value untouched, for anything else: junk after the
// number, hexadecimal, nan, infinity, or a number beyond the range of a
// double (an underflow below the smallest subnormal counts as beyond too).
bool parse_finite_double(std::string_view text, double& value);

// The whole of text as a decimal int, with the same blanks and sign; false,
// value untouched, for junk or a value outside int.
bool parse_int(std::string_view text, int& value);

} // namespace Tamb
