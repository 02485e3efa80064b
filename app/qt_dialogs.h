#pragma once
// The Qt implementation of the States' modal dialogs.

#include <QtCore/QString>

#include "app/dialogs.h"

class QWidget;

class QtDialogs : public Dialogs {
  public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}

    // "scene files|*.scene||" -> "scene files (*.scene)", one filter per pair.
    static QString qt_filter(const std::string& filter);

  protected:
    std::optional<SaveFileChoice> run_save_file(const std::string& defaultExt,
                                                const std::string& initialName,
                                                const std::string& filter) override;
    std::optional<Rgb8> run_choose_color(Rgb8 initial) override;
    bool run_ok_cancel(const std::string& text) override;

  private:
    QWidget* parent_;
};
