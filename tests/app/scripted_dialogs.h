#pragma once
// Dialogs for tests: each call runs the test's script (which may send events
// to the window while the "dialog" is open) and returns its scripted answer.

#include <functional>

#include "app/dialogs.h"

class ScriptedDialogs : public Dialogs {
  public:
    std::function<void()> whileOpen;
    std::optional<SaveFileChoice> saveAnswer;
    std::optional<Rgb8> colorAnswer;
    bool okAnswer = true;
    int opened = 0;

  protected:
    std::optional<SaveFileChoice> run_save_file(const std::string&, const std::string&,
                                                const std::string&) override {
        open();
        return saveAnswer;
    }
    std::optional<Rgb8> run_choose_color(Rgb8) override {
        open();
        return colorAnswer;
    }
    bool run_ok_cancel(const std::string&) override {
        open();
        return okAnswer;
    }

  private:
    void open() {
        ++opened;
        if (whileOpen)
            whileOpen();
    }
};
