#include "ScriptedDialogs.h"

namespace kvistra {

namespace {
MsgAnswer Cautious(MsgButtons buttons)
{
    switch (buttons) {
        case MsgButtons::Ok:
        case MsgButtons::OkSaveAs:
            return MsgAnswer::Ok;
        case MsgButtons::OkCancel:
        case MsgButtons::OkCancelOther:
            return MsgAnswer::Cancel;
        case MsgButtons::YesNo:
            return MsgAnswer::No;
    }
    return MsgAnswer::Cancel;
}
}  // namespace

MsgAnswer TScriptedDialogs::MessageWithOther(QWidget* parent, const QString& text, const QString& title,
                                             const QString& other)
{
    return Ask(parent, text, title, MsgButtons::OkCancelOther, other);
}

MsgAnswer TScriptedDialogs::Message(QWidget* parent, const QString& text, const QString& title, MsgButtons buttons)
{
    return Ask(parent, text, title, buttons, QString());
}

MsgAnswer TScriptedDialogs::Ask(QWidget*, const QString& text, const QString& title, MsgButtons buttons,
                                const QString& other)
{
    Asked a;
    a.text = text;
    a.title = title;
    a.buttons = buttons;
    a.other = other;
    // A box with only OK needs no queued answer and takes none.
    if (buttons == MsgButtons::Ok) {
        asked_.push_back(a);
        return MsgAnswer::Ok;
    }
    if (buttons == MsgButtons::OkSaveAs) {
        asked_.push_back(a);
        return saves_.empty() ? MsgAnswer::Ok : MsgAnswer::SaveAs;
    }
    MsgAnswer answer = Cautious(buttons);
    if (answers_.empty()) {
        a.unexpected = true;
    } else {
        answer = answers_.front();
        answers_.pop_front();
    }
    asked_.push_back(a);
    return answer;
}

bool TScriptedDialogs::OpenFile(QWidget*, const OpenFileRequest& request, QString& chosen)
{
    Asked a;
    a.fileDialog = true;
    a.title = request.title;
    a.request = request;
    bool ok = false;
    if (files_.empty()) {
        a.unexpected = true;
    } else {
        chosen = files_.front();
        files_.pop_front();
        ok = !chosen.isEmpty();
    }
    asked_.push_back(a);
    return ok;
}

bool TScriptedDialogs::SaveFile(QWidget*, const OpenFileRequest& request, QString& chosen)
{
    Asked a;
    a.fileDialog = true;
    a.saveDialog = true;
    a.title = request.title;
    a.request = request;
    bool ok = false;
    if (saves_.empty()) {
        a.unexpected = true;
    } else {
        chosen = saves_.front();
        saves_.pop_front();
        ok = !chosen.isEmpty();
    }
    asked_.push_back(a);
    return ok;
}

QList<TScriptedDialogs::Asked> TScriptedDialogs::messages() const
{
    QList<Asked> out;
    for (const Asked& a : asked_)
        if (!a.fileDialog)
            out.push_back(a);
    return out;
}

int TScriptedDialogs::unexpectedCount() const
{
    int n = 0;
    for (const Asked& a : asked_)
        n += a.unexpected ? 1 : 0;
    return n;
}

}  // namespace kvistra
