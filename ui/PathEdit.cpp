#include "PathEdit.h"

namespace kvistra {

TPathEdit::TPathEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        setToolTip(text().isEmpty() ? hint_ : text());
        if (!hasFocus())
            ShowEnd();
    });
}

void TPathEdit::SetHint(const QString& hint)
{
    hint_ = hint;
    setStatusTip(hint);
    setToolTip(text().isEmpty() ? hint_ : text());
}

void TPathEdit::ShowEnd()
{
    // The caret at the end scrolls the file name into view.
    setCursorPosition(static_cast<int>(text().size()));
}

void TPathEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    if (!hasFocus())
        ShowEnd();
}

void TPathEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    ShowEnd();
}

}  // namespace kvistra
