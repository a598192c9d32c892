#pragma once
// TLed: a step lamp, a 17 x 17 coloured square without border. Off means it
// takes a background colour given by the window, so that it blends in.
// Every change repaints at once, so the colour shows while a command runs.

#include <QColor>
#include <QWidget>

namespace kvistra {

class TLed : public QWidget {
    Q_OBJECT
public:
    explicit TLed(QWidget* parent = nullptr);

    void SetOn(const QColor& color);
    void SetOff(const QColor& background);
    bool IsOn() const { return on_; }
    QColor Color() const { return color_; }  // the colour shown

    QSize sizeHint() const override { return {17, 17}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void Show(const QColor& c);
    bool on_ = true;
    QColor color_ = Qt::black;
};

}  // namespace kvistra
