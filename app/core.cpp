#include "app/core.h"

#include <ctime>

#include "util/random.h"

Core& Core::instance() {
    static Core core;
    return core;
}

Core::Core() {
    Tamb::srand(static_cast<unsigned>(std::time(nullptr)));
}

Core::~Core() = default;
