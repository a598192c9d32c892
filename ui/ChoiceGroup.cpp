#include "ChoiceGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

namespace kvistra {

TChoiceGroup::TChoiceGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), items_(items)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    columns = std::max(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // Exclusive by hand, so that "none selected" is a state of its own.
        b->setAutoExclusive(false);
        grid->addWidget(b, i / columns, i % columns);
        connect(b, &QRadioButton::toggled, this, [this, i](bool on) { Toggled(i, on); });
        buttons_.push_back(b);
    }
}

QString TChoiceGroup::ItemText(int index) const
{
    return index >= 0 && index < items_.size() ? items_[index] : QString();
}

void TChoiceGroup::SetItemIndex(int index)
{
    index = std::clamp(index, -1, Count() - 1);
    if (index == index_)
        return;
    index_ = index;
    ShowSelection();
    Q_EMIT Click();
}

void TChoiceGroup::Toggled(int index, bool checked)
{
    if (!checked) {
        // A click on the selected entry would uncheck it; a choice group keeps it.
        if (index == index_)
            ShowSelection();
        return;
    }
    SetItemIndex(index);
}

void TChoiceGroup::ShowSelection()
{
    for (int i = 0; i < buttons_.size(); ++i) {
        QRadioButton* b = buttons_[i];
        const bool on = i == index_;
        if (b->isChecked() != on) {
            const bool was = b->blockSignals(true);
            b->setChecked(on);
            b->blockSignals(was);
        }
    }
}

}  // namespace kvistra
