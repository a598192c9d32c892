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
    QString caption = action_->text();
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    setText(caption);
    const QString hint = ownHint_.isEmpty() ? action_->statusTip() : ownHint_;
    setToolTip(hint);
    setStatusTip(hint);
}

}  // namespace kvistra
