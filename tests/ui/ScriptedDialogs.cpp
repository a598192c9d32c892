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
    return AskFile(request, false, files_, chosen);
}

bool TScriptedDialogs::SaveFile(QWidget*, const OpenFileRequest& request, QString& chosen)
{
    return AskFile(request, true, saves_, chosen);
}

bool TScriptedDialogs::AskFile(const OpenFileRequest& request, bool save, std::deque<QString>& queue, QString& chosen)
{
    Asked a;
    a.fileDialog = true;
    a.saveDialog = save;
    a.title = request.title;
    a.request = request;
    bool ok = false;
    if (queue.empty()) {
        a.unexpected = true;
    } else {
        chosen = queue.front();
        queue.pop_front();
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
