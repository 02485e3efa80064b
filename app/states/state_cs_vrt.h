#pragma once

#include "app/state.h"

// Step 1: sketching the vertical profiles of the layers.
class StateCsVrt final : public State {
  public:
    static StateCsVrt& instance();

    std::string message() override;
    State* next() override;
    bool has_next() override;

  private:
    StateCsVrt() = default;
};
