#include "QtDialogs.h"

#include <QFileDialog>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace kvistra {

namespace {
void SetUp(QMessageBox& box, const QString& text, const QString& title)
{
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(title);
    // The window's texts break lines with a carriage return.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
}
}  // namespace

MsgAnswer TQtDialogs::MessageWithOther(QWidget* parent, const QString& text, const QString& title, const QString& other)
{
    QMessageBox box(parent);
    SetUp(box, text, title);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    QAbstractButton* third = box.addButton(other, QMessageBox::AcceptRole);
    box.exec();
    if (box.clickedButton() == third)
        return MsgAnswer::Other;
    return box.clickedButton() == box.button(QMessageBox::Ok) ? MsgAnswer::Ok : MsgAnswer::Cancel;
}

MsgAnswer TQtDialogs::Message(QWidget* parent, const QString& text, const QString& title, MsgButtons buttons)
{
    QMessageBox box(parent);
    SetUp(box, text, title);
    switch (buttons) {
        case MsgButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            box.exec();
            return MsgAnswer::Ok;
        case MsgButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
            return box.exec() == QMessageBox::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
        case MsgButtons::OkSaveAs: {
            box.setStandardButtons(QMessageBox::Ok);
            QPushButton* saveAs = box.addButton(QStringLiteral("&Spara som…"), QMessageBox::AcceptRole);
            box.setDefaultButton(saveAs);
            box.exec();
            return box.clickedButton() == saveAs ? MsgAnswer::SaveAs : MsgAnswer::Ok;
        }
        case MsgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            return box.exec() == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
        case MsgButtons::OkCancelOther:
            return MessageWithOther(parent, text, title, QString());
    }
    return MsgAnswer::Cancel;
}

namespace {

// One file dialog as the request sets it up; true with the chosen paths.
bool RunFileDialog(QWidget* parent, const OpenFileRequest& request, QFileDialog::FileMode mode,
                   QFileDialog::AcceptMode accept, QStringList& chosen)
{
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    QString suffix = request.defaultSuffix;
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = dialog.selectedFiles();
    return true;
}

// A dialog for one file, existing or not; true with its path.
bool RunOneFileDialog(QWidget* parent, const OpenFileRequest& request, QFileDialog::AcceptMode accept, QString& chosen)
{
    QStringList files;
    if (!RunFileDialog(parent, request, QFileDialog::AnyFile, accept, files))
        return false;
    chosen = files.constFirst();
    return true;
}

}  // namespace

bool TQtDialogs::OpenFile(QWidget* parent, const OpenFileRequest& request, QString& chosen)
{
    // Like the classic open dialog, a typed name that does not exist is let
    // through; reading it then fails with the system's message.
    return RunOneFileDialog(parent, request, QFileDialog::AcceptOpen, chosen);
}

bool TQtDialogs::SaveFile(QWidget* parent, const OpenFileRequest& request, QString& chosen)
{
    return RunOneFileDialog(parent, request, QFileDialog::AcceptSave, chosen);
}

bool TQtDialogs::OpenFiles(QWidget* parent, const OpenFileRequest& request, QStringList& chosen)
{
    return RunFileDialog(parent, request, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen, chosen);
}

}  // namespace kvistra
