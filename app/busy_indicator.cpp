/*
 * Pairs one begin with exactly one end on Core's indicator, chosen at construction; none when not
 * shown.
 */
#include "app/busy_indicator.h"

#include "app/core.h"

BusyScope::BusyScope(const std::string& status, bool shown)
    : indicator_(shown ? Core::instance().busy : nullptr) {
    if (indicator_ != nullptr)
        indicator_->begin(status);
}

BusyScope::~BusyScope() {
    if (indicator_ != nullptr)
        indicator_->end();
}
