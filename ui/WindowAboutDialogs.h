#pragma once
// TWindowAboutDialogs: the About box's dialogs (error box, OK/Cancel question,
// multi-file choice) asked through the main window's Dialogs, so that the
// window and the About box answer the user the same way and a test answers
// both through one script.

#include "AboutDialogs.h"

namespace kvistra {

class Dialogs;

class TWindowAboutDialogs final : public TAboutDialogs {
public:
    explicit TWindowAboutDialogs(Dialogs& dialogs) : dialogs_(dialogs) {}

    void ShowError(QWidget* parent, const QString& message) override;
    bool AskOkCancel(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QStringList> ChooseFiles(QWidget* parent) override;

private:
    Dialogs& dialogs_;
};

}  // namespace kvistra
