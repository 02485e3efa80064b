#pragma once

#include "app/state.h"

// Step 3: deleting unwanted regions of the layer surfaces.
class StateDeleteFace final : public State {
  public:
    static StateDeleteFace& instance();

    std::string message() override;
    State* next() override;
    bool has_next() override;

  private:
    StateDeleteFace() = default;
};
