#pragma once
// TActionButton: a push button that runs a command (QAction) and shows its
// caption, with the same Alt key (the "&" of the caption). Its hint is the action's unless the button is given one of its own.

#include <QPushButton>

class QAction;

namespace kvistra {

class TActionButton : public QPushButton {
    Q_OBJECT
public:
    TActionButton(QAction* action, QWidget* parent = nullptr, const QString& ownHint = {});
    QAction* Action() const { return action_; }

private:
    void Mirror();
    QAction* action_;
    QString ownHint_;
};

}  // namespace kvistra
