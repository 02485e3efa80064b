#pragma once

#include "app/state.h"

// Step 6: painting blur values on the surfaces.
class StateBlur final : public State {
  public:
    static StateBlur& instance();

    std::string message() override;
    State* next() override;
    bool has_next() override;

  private:
    StateBlur() = default;
};
