#pragma once

#include "app/state.h"

// Salad mode: arranging saved pieces in a free scene.
class StateSalad final : public State {
  public:
    static StateSalad& instance();

    std::string message() override;

  private:
    StateSalad() = default;
};
