#pragma once
// TPathEdit: a one-line box that holds a file's full path. When the path is
// wider than the box, the box shows its end (the file name) while it is not
// being edited, and the whole path is its tool tip; an empty box shows its
// hint as tool tip.

#include <QLineEdit>

namespace kvistra {

class TPathEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TPathEdit(QWidget* parent = nullptr);
    // The tool tip of an empty box.
    void SetHint(const QString& hint);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowEnd();
    QString hint_;
};

}  // namespace kvistra
