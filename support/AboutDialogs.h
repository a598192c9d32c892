#pragma once
// TAboutDialogs: the modal dialogs the About box may open: the standard
// error box, a message box with OK and Cancel, and the multi-file open
// dialog. Tests put a scripted implementation in place of the Qt one.

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace kvistra {

class TAboutDialogs {
public:
    virtual ~TAboutDialogs() = default;

    // The program's standard box for an error a handler did not handle.
    virtual void ShowError(QWidget* parent, const QString& message) = 0;

    // A message box with OK and Cancel; true for OK.
    virtual bool AskOkCancel(QWidget* parent, const QString& title, const QString& text) = 0;

    // The file-open dialog that allows several files; none when cancelled.
    virtual std::optional<QStringList> ChooseFiles(QWidget* parent) = 0;
};

class QtAboutDialogs : public TAboutDialogs {
public:
    void ShowError(QWidget* parent, const QString& message) override;
    bool AskOkCancel(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QStringList> ChooseFiles(QWidget* parent) override;
};

// The dialogs the About box uses: the Qt ones unless a test has put others
// in their place (nullptr puts the Qt ones back).
TAboutDialogs& AboutDialogs();
void SetAboutDialogs(TAboutDialogs* dialogs);

}  // namespace kvistra
