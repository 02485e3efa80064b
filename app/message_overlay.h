#pragma once
// The current State's message drawn over the picture: red 30-point
// "Comic Sans MS", top left, newlines honoured, no wrapping. A transparent
// child widget does the drawing, so the text never changes the GL state the
// modes rely on between frames, and the mouse passes through to the view.

#include <QtWidgets/QWidget>

class MessageOverlay : public QWidget {
    Q_OBJECT
  public:
    explicit MessageOverlay(QWidget* parent);

    void setText(const QString& text);
    const QString& text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
};
