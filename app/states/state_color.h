#pragma once

#include "app/state.h"

// Step 5: painting front and back colours on the surfaces.
class StateColor final : public State {
  public:
    static StateColor& instance();

    std::string message() override;
    State* next() override;
    bool has_next() override;

  private:
    StateColor() = default;
};
