#pragma once
// TChoiceGroup: a captioned group of radio buttons with one entry or none
// selected. ItemIndex is the selected entry (-1: none). Setting it from code
// clamps the value into -1..last and, exactly when the selection changes,
// emits Click just as a click by the user does; setting the selected value
// again emits nothing.

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QRadioButton;

namespace kvistra {

class TChoiceGroup : public QGroupBox {
    Q_OBJECT
public:
    // columns: entries per row (the entries run left to right, then down).
    TChoiceGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);

    int ItemIndex() const { return index_; }
    void SetItemIndex(int index);
    int Count() const { return static_cast<int>(buttons_.size()); }
    QString ItemText(int index) const;  // empty outside 0..Count()-1
    QRadioButton* Button(int index) const { return buttons_.value(index); }

Q_SIGNALS:
    void Click();

private:
    void Toggled(int index, bool checked);
    void ShowSelection();

    QList<QRadioButton*> buttons_;
    QStringList items_;
    int index_ = -1;
};

}  // namespace kvistra
