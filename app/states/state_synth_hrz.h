#pragma once

#include "app/state.h"

// Step 7: synthesising random variations of the model.
class StateSynthHrz final : public State {
  public:
    static StateSynthHrz& instance();

    std::string message() override;
    State* next() override;
    bool has_next() override;

  private:
    StateSynthHrz() = default;
};
