#pragma once
// TPaneGroup: a pane with its caption above it. The caption wraps onto more
// lines when the pane is narrow, so that however the user sets the pane
// widths no caption is cut ("Mediafiler = 12. Dubbelklicka för att visa
// filen." in a narrow media pane).

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace kvistra {

class TPaneGroup : public QFrame {
    Q_OBJECT
public:
    explicit TPaneGroup(const QString& title, QWidget* parent = nullptr);
    QString title() const;
    void setTitle(const QString& title);
    QVBoxLayout* Layout() const { return layout_; }

private:
    QLabel* caption_;
    QVBoxLayout* layout_;
};

}  // namespace kvistra
