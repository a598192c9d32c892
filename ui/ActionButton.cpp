/*
 * Keeps a push button in step with its action: Mirror copies the text, enabled state and hint at
 * construction and on each change, and a click triggers the action.
 */
#include "ActionButton.h"

#include <QAction>

namespace kvistra {

TActionButton::TActionButton(QAction* action, QWidget* parent, const QString& ownHint)
    : QPushButton(parent), action_(action), ownHint_(ownHint)
{
    Mirror();
    connect(action_, &QAction::changed, this, &TActionButton::Mirror);
    connect(this, &QPushButton::clicked, action_, [this] { action_->trigger(); });
}

void TActionButton::Mirror()
{
    // The command's "&" marks the button's Alt key as well.
    setText(action_->text());
    setEnabled(action_->isEnabled());
    const QString hint = ownHint_.isEmpty() ? action_->statusTip() : ownHint_;
    setToolTip(hint);
    setStatusTip(hint);
}

}  // namespace kvistra
