#pragma once

#include "app/state.h"

// Step 4: distributing the grains of the layers that have one.
class StateGrain final : public State {
  public:
    static StateGrain& instance();

    std::string message() override;
    State* next() override;
    bool has_next() override;

  private:
    StateGrain() = default;
};
