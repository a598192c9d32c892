#pragma once
// The one door through which the window asks the user anything: message boxes
// and the file dialogs. The program uses TQtDialogs; tests answer through a
// scripted implementation of their own.

#include <QString>
#include <QStringList>

class QWidget;

namespace kvistra {

// OkCancelOther: OK, Cancel and one more answer with a caption of its own.
// OkSaveAs: an error box with OK and "Spara som…" (answered Ok or SaveAs).
enum class MsgButtons { Ok, OkCancel, YesNo, OkCancelOther, OkSaveAs };
enum class MsgAnswer { Ok, Cancel, Yes, No, Other, SaveAs };

// What a file dialog is set up with. The filter is in Qt's form, entries
// separated by ";;" ("Gedcom-filer (*.ged *.GED);;Alla filer (*)"); an empty
// title means the platform's own.
struct OpenFileRequest {
    QString filter;
    QString defaultSuffix;
    QString title;
    QString folder;
    QString fileName;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // text and title exactly as the window words them; "\r" breaks a line.
    virtual MsgAnswer Message(QWidget* parent, const QString& text, const QString& title, MsgButtons buttons) = 0;
    // A question with OK, Cancel and a third answer captioned other, which
    // gives MsgAnswer::Other. By default the question without the third answer.
    virtual MsgAnswer MessageWithOther(QWidget* parent, const QString& text, const QString& title, const QString& other)
    {
        (void)other;
        return Message(parent, text, title, MsgButtons::OkCancel);
    }
    // True with the chosen full path in chosen; false when the user cancels.
    virtual bool OpenFile(QWidget* parent, const OpenFileRequest& request, QString& chosen) = 0;
    // The save dialog: true with the chosen full path; false when cancelled.
    virtual bool SaveFile(QWidget* parent, const OpenFileRequest& request, QString& chosen) = 0;
    // The same open dialog allowing several existing files. By default it is the
    // one-file dialog, whose choice becomes a list of one.
    virtual bool OpenFiles(QWidget* parent, const OpenFileRequest& request, QStringList& chosen)
    {
        QString one;
        if (!OpenFile(parent, request, one))
            return false;
        chosen = QStringList{one};
        return true;
    }
};

}  // namespace kvistra
