#pragma once
// The current State's message drawn over the picture: red 30-point
// "Comic Sans MS", top left, newlines honoured, no wrapping. The text is
// rasterised by the toolkit into a transparent image (premultiplied alpha)
// that the view lays over its frame; the image is kept while the text and the
// view's size stay the same.

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

class QWidget;

class MessageOverlay {
  public:
    void setText(const QString& text) { text_ = text; }
    const QString& text() const { return text_; }

    // The text as drawn into the view (its size, device pixel ratio and
    // logical resolution, which sets the font's pixel size): an ARGB32
    // premultiplied image of the view's top-left part the text covers, in
    // device pixels; a null image when the text is empty or shows nothing.
    const QImage& image(const QWidget& view);

  private:
    QString text_;
    QImage image_;
    QString imageText_;
    QSize imageViewSize_;
    qreal imageRatio_ = 0.0;
    int imageDpiX_ = 0;
    int imageDpiY_ = 0;
};
