#include "PaneGroup.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kvistra {

TPaneGroup::TPaneGroup(const QString& title, QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(3, 2, 3, 3);
    layout_->setSpacing(2);
    caption_ = new QLabel(title, this);
    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setWordWrap(true);
    caption_->setTextFormat(Qt::PlainText);
    layout_->addWidget(caption_);
}

QString TPaneGroup::title() const
{
    return caption_->text();
}

void TPaneGroup::setTitle(const QString& title)
{
    caption_->setText(title);
}

}  // namespace kvistra
