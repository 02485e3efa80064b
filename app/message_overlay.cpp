/*
 * Keeps one string and paints it over the view: setText stores a changed string and schedules a
 * repaint, and paintEvent draws it in red from the top left.
 */
#include "app/message_overlay.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>

MessageOverlay::MessageOverlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

void MessageOverlay::setText(const QString& text) {
    // An unchanged string returns here, so setting the same message on every frame never queues
    // another repaint.
    if (text == text_)
        return;
    text_ = text;
    update();
}

void MessageOverlay::paintEvent(QPaintEvent*) {
    // Empty text paints nothing, which leaves the whole widget transparent.
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPointSize(30);
    painter.setFont(font);
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, text_);
}
