/*
 * Numbers are converted to and from text with std::to_chars and std::from_chars, which never
 * consult the locale. Both parsers first trim the text through number_part and then demand that
 * from_chars consume every remaining character. The output argument is assigned only on success.
 */
#include "util/text_numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace Tamb {

namespace {

// These are the six characters isspace accepts in the C locale.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// text without surrounding blanks and without one '+' before a digit or point.
std::string_view number_part(std::string_view text) {
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // from_chars rejects a leading '+', so one is stripped: "+5" becomes "5". "+-5", "++5" and a
    // lone "+" keep it and then fail to parse.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

} // namespace

char* format_g6_to(double value, char* out) {
    // to_chars with a precision prints as printf does in the C locale.
    return std::to_chars(out, out + G6Chars, value, std::chars_format::general, 6).ptr;
}

bool parse_finite_double(std::string_view text, double& value) {
    const std::string_view number = number_part(text);
    double read = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), read);
    // The end check rejects trailing junk such as "1.5x". isfinite rejects the "inf" and "nan"
    // that from_chars accepts.
    if (result.ec != std::errc() || result.ptr != number.data() + number.size() || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool parse_int(std::string_view text, int& value) {
    const std::string_view number = number_part(text);
    int read = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), read);
    // A value outside int gives result_out_of_range, so "3000000000" returns false.
    if (result.ec != std::errc() || result.ptr != number.data() + number.size())
        return false;
    value = read;
    return true;
}

} // namespace Tamb
