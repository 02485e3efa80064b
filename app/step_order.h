#pragma once
// The order of the modelling Steps, in one table: for each Step its State, the
// State that Next goes to and the rule that enables Next. The menu's and the
// toolbar's Next and Tab read it through App, so no State needs to know which
// comes after it, and none includes another State's header.

#include <functional>
#include <vector>

class State;

struct StepLink {
    State* state = nullptr;
    // The State Next goes to, asked after state's leave(). It first finishes
    // the Step's own work on the model where the Step has any (Step 1 snaps
    // the profile ends, Step 2 builds the polar profiles). Null keeps state.
    std::function<State*()> next;
    // Whether Next is enabled while state is current.
    std::function<bool()> hasNext;
};

class StepOrder {
  public:
    explicit StepOrder(std::vector<StepLink> links);

    // Steps 1 to 7 in order, Step 3 going to Step 4 only when a layer has a
    // grain (else to Step 5), and Step 7 to Browsing mode.
    static StepOrder modelling();

    // False for a State the order does not hold (Browsing and Salad mode).
    bool has_next(const State* state) const;
    // The link's next (running its Step's work); null for a State the order
    // does not hold.
    State* next(const State* state) const;

  private:
    const StepLink* find(const State* state) const;

    std::vector<StepLink> links_;
};
