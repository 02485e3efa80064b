#pragma once
// The C library's locale switched for a scope, as the toolkit switches it to
// the user's at start-up; restored on leaving.

#include <clocale>
#include <cstring>
#include <string>

namespace Tamb::testing {

// Writes 0.5 as "0,5" through printf; made by scripts/install-deps.
inline constexpr const char* DecimalCommaLocale = "de_DE.UTF-8";

class ScopedLocale {
  public:
    explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
        active_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // The locale is in force and prints a decimal comma.
    bool has_decimal_comma() const { return active_ && std::strcmp(std::localeconv()->decimal_point, ",") == 0; }
    bool active() const { return active_; }

  private:
    std::string previous_;
    bool active_ = false;
};

} // namespace Tamb::testing
