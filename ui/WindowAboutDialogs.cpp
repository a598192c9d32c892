#include "WindowAboutDialogs.h"

#include "Dialogs.h"

namespace kvistra {

void TWindowAboutDialogs::ShowError(QWidget* parent, const QString& message)
{
    dialogs_.Message(parent, message, QStringLiteral("Kvistra"), MsgButtons::Ok);
}

bool TWindowAboutDialogs::AskOkCancel(QWidget* parent, const QString& title, const QString& text)
{
    return dialogs_.Message(parent, text, title, MsgButtons::OkCancel) == MsgAnswer::Ok;
}

std::optional<QStringList> TWindowAboutDialogs::ChooseFiles(QWidget* parent)
{
    QStringList chosen;
    if (!dialogs_.OpenFiles(parent, OpenFileRequest{}, chosen))
        return std::nullopt;
    return chosen;
}

}  // namespace kvistra
