#include "AboutDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace kvistra {

namespace {
TAboutDialogs* gDialogs = nullptr;
}

void QtAboutDialogs::ShowError(QWidget* parent, const QString& message) {
    QMessageBox::critical(parent, QApplication::applicationName(), message);
}

bool QtAboutDialogs::AskOkCancel(QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
           QMessageBox::Ok;
}

std::optional<QStringList> QtAboutDialogs::ChooseFiles(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedFiles();
}

TAboutDialogs& AboutDialogs() {
    static QtAboutDialogs qt;
    return gDialogs ? *gDialogs : qt;
}

void SetAboutDialogs(TAboutDialogs* dialogs) { gDialogs = dialogs; }

}  // namespace kvistra
