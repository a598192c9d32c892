#pragma once
// Dialogs for tests: every question is recorded, answers come from queues.
// A question with no queued answer is recorded as unexpected and answered
// the cautious way (Cancel, No, or a cancelled file dialog). An error box
// that offers "Spara som…" is answered "Spara som…" while a save path is
// queued, and OK otherwise; the save dialog then takes that path.

#include <QList>
#include <QString>
#include <deque>

#include "Dialogs.h"

namespace kvistra {

class TScriptedDialogs final : public Dialogs {
public:
    struct Asked {
        QString text;   // message text, or "" for a file dialog
        QString title;  // message title, or the file dialog's title
        MsgButtons buttons = MsgButtons::Ok;
        QString other;  // the caption of the third answer (OkCancelOther)
        bool fileDialog = false;
        bool saveDialog = false;
        OpenFileRequest request;  // for a file dialog
        bool unexpected = false;  // nothing was queued for it
    };

    void QueueAnswer(MsgAnswer answer) { answers_.push_back(answer); }
    // An empty path cancels the dialog.
    void QueueFile(const QString& path) { files_.push_back(path); }
    // The path the next save dialog chooses; empty cancels it.
    void QueueSaveFile(const QString& path) { saves_.push_back(path); }

    MsgAnswer Message(QWidget* parent, const QString& text, const QString& title, MsgButtons buttons) override;
    MsgAnswer MessageWithOther(QWidget* parent, const QString& text, const QString& title,
                               const QString& other) override;
    bool OpenFile(QWidget* parent, const OpenFileRequest& request, QString& chosen) override;
    bool SaveFile(QWidget* parent, const OpenFileRequest& request, QString& chosen) override;

    const QList<Asked>& asked() const { return asked_; }
    QList<Asked> messages() const;  // the message boxes only
    int unexpectedCount() const;
    int pendingCount() const { return static_cast<int>(answers_.size() + files_.size() + saves_.size()); }
    void clear()
    {
        asked_.clear();
        answers_.clear();
        files_.clear();
        saves_.clear();
    }

private:
    MsgAnswer Ask(QWidget* parent, const QString& text, const QString& title, MsgButtons buttons, const QString& other);
    // A file dialog answered from its queue (files_ or saves_).
    bool AskFile(const OpenFileRequest& request, bool save, std::deque<QString>& queue, QString& chosen);

    QList<Asked> asked_;
    std::deque<MsgAnswer> answers_;
    std::deque<QString> files_;
    std::deque<QString> saves_;
};

}  // namespace kvistra
