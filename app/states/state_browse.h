#pragma once

#include "app/state.h"

// Browsing mode: cutting and inspecting the result.
class StateBrowse final : public State {
  public:
    static StateBrowse& instance();

    std::string message() override;

  private:
    StateBrowse() = default;
};
