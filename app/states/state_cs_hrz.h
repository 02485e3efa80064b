#pragma once

#include "app/state.h"

// Step 2: sketching the horizontal profiles of the layers.
class StateCsHrz final : public State {
  public:
    static StateCsHrz& instance();

    std::string message() override;
    State* next() override;
    bool has_next() override;

  private:
    StateCsHrz() = default;
};
