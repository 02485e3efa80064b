#include "app/message_overlay.h"

#include <cmath>

#include <QtCore/QRect>
#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace {

QFont messageFont() {
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPointSize(30);
    return font;
}

constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop;

} // namespace

const QImage& MessageOverlay::image(const QWidget& widget) {
    const QSize viewSize = widget.size();
    const qreal devicePixelRatio = widget.devicePixelRatioF();
    const int dpiX = widget.logicalDpiX();
    const int dpiY = widget.logicalDpiY();
    if (text_ == imageText_ && viewSize == imageViewSize_ && devicePixelRatio == imageRatio_ &&
        dpiX == imageDpiX_ && dpiY == imageDpiY_)
        return image_;
    imageText_ = text_;
    imageViewSize_ = viewSize;
    imageRatio_ = devicePixelRatio;
    imageDpiX_ = dpiX;
    imageDpiY_ = dpiY;
    image_ = QImage();
    // Images take the view's logical resolution, so 30 points are as many
    // pixels as on the view itself.
    const auto perMetre = [](int dpi) { return qRound(dpi / 0.0254); };
    if (text_.isEmpty() || viewSize.isEmpty())
        return image_;
    const QRect view(QPoint(0, 0), viewSize);
    // Only the part the text covers (with a margin for antialiased edges);
    // the glyphs sit where drawing into the whole view puts them.
    QRect covered;
    {
        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        probe.setDotsPerMeterX(perMetre(dpiX));
        probe.setDotsPerMeterY(perMetre(dpiY));
        QPainter p(&probe);
        p.setFont(messageFont());
        covered = p.boundingRect(view, TextFlags, text_);
    }
    covered = QRect(0, 0, covered.right() + 3, covered.bottom() + 3).intersected(view);
    if (covered.isEmpty())
        return image_;
    const QSize device(static_cast<int>(std::ceil(covered.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(covered.height() * devicePixelRatio)));
    image_ = QImage(device, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(devicePixelRatio);
    image_.setDotsPerMeterX(perMetre(dpiX));
    image_.setDotsPerMeterY(perMetre(dpiY));
    image_.fill(Qt::transparent);
    QPainter painter(&image_);
    painter.setFont(messageFont());
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(view, TextFlags, text_);
    return image_;
}
