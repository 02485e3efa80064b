// Text numbers against the C library's own "%g" and "%d" in the C locale,
// and the same results under a decimal-comma locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>
#include <string>

#include "tests/support/scoped_locale.h"
#include "util/text_numbers.h"

namespace {

// The samples include signed zero, the 1e-4 and 9.9999e-5 pair on either side of the point where
// "%g" switches from fixed to exponent form, values whose rounding to six digits adds a digit
// (999999.5 prints as "1e+06", 0.999999951 as "1"), and extremes down into the subnormal range.
const double Samples[] = {0.0,     -0.0,   0.25,   -2.125,  0.1,     1.0 / 3.0, 123456.0, 1234567.0,
                          1e-4,    9.9999e-5, 1e-5, 123456789.0, -1e300, 4.94066e-324, 1e308, 0.999999951,
                          999999.5, 1e-300};

// Prints with whatever locale is current, so it is only a C-locale reference when called before
// the decimal-comma locale is set.
std::string printed_g(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The value returned by format_g6_to marks how much of the buffer was written, and the string is
// built from that rather than from a terminator.
std::string formatted_g6(double value) {
    char text[Tamb::G6Chars];
    return std::string(text, Tamb::format_g6_to(value, text));
}

TEST(TextNumbers, FormatIsPercentGOfTheCLocaleInEveryLocale) {
    for (const double x : Samples) {
        SCOPED_TRACE(x);
        // The reference is taken before this iteration's ScopedLocale exists, so it is not printed
        // under the comma locale.
        const std::string reference = printed_g(x);
        EXPECT_EQ(formatted_g6(x), reference);
        Tamb::testing::ScopedLocale comma(Tamb::testing::DecimalCommaLocale);
        ASSERT_TRUE(comma.has_decimal_comma()) << "no decimal-comma locale: run scripts/install-deps";
        EXPECT_EQ(formatted_g6(x), reference);
    }
}

TEST(TextNumbers, ParsingTakesWholeDecimalNumbersOnly) {
    Tamb::testing::ScopedLocale comma(Tamb::testing::DecimalCommaLocale);
    ASSERT_TRUE(comma.has_decimal_comma());
    struct Case {
        const char* text;
        bool read;
        double value;
    };
    const Case cases[] = {
        {"0.25", true, 0.25},     {" -2.125 ", true, -2.125}, {"+1.5", true, 1.5},     {"1e-3", true, 1e-3},
        {"1.23457e+08", true, 1.23457e+08}, {".5", true, 0.5}, {"4.94066e-324", true, 4.94066e-324},
        {"0,5", false, 0},        {"1e999", false, 0},         {"1e-400", false, 0},   {"nan", false, 0},
        {"inf", false, 0},        {"-infinity", false, 0},     {"0x1p3", false, 0},    {"", false, 0},
        {"+", false, 0},          {"+-1", false, 0},           {"1 2", false, 0},      {"3abc", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The output starts at 7.0 so that a rejected text can be seen to leave it untouched.
        double value = 7.0;
        EXPECT_EQ(Tamb::parse_finite_double(c.text, value), c.read);
        EXPECT_EQ(value, c.read ? c.value : 7.0);
    }
    // Every sample reads back as "%g" rounded it.
    for (const double x : Samples) {
        double value = 0.0;
        ASSERT_TRUE(Tamb::parse_finite_double(formatted_g6(x), value));
        EXPECT_EQ(formatted_g6(value), formatted_g6(x));
    }
    // i starts at 5 for the same reason as 7.0 above; the rejected texts cover one past the int
    // maximum, a fraction, an exponent, empty input, trailing junk and hex, and each must leave i
    // at 5.
    int i = 5;
    EXPECT_TRUE(Tamb::parse_int(" +12 ", i));
    EXPECT_EQ(i, 12);
    EXPECT_TRUE(Tamb::parse_int("-2147483648", i));
    EXPECT_EQ(i, std::numeric_limits<int>::min());
    for (const char* bad : {"2147483648", "1.5", "1e3", "", "12x", "0x10"}) {
        SCOPED_TRACE(bad);
        i = 5;
        EXPECT_FALSE(Tamb::parse_int(bad, i));
        EXPECT_EQ(i, 5);
    }
}

} // namespace
