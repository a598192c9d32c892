#include "Led.h"

#include <QPainter>

namespace kvistra {

TLed::TLed(QWidget* parent) : QWidget(parent)
{
    setFixedSize(17, 17);
}

void TLed::SetOn(const QColor& color)
{
    on_ = true;
    Show(color);
}

void TLed::SetOff(const QColor& background)
{
    on_ = false;
    Show(background);
}

void TLed::Show(const QColor& c)
{
    color_ = c;
    repaint();
}

void TLed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), color_);
}

}  // namespace kvistra
