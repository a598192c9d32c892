#pragma once
// TAboutBoxDlg: the way into the About box. The main window's "Om" command
// calls the static TAboutBoxDlg::Execute with an empty database-connection
// text and ignores the result.

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace kvistra {

class TAboutBoxZorv;

class TAboutBoxDlg : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString SMTP READ SMTP WRITE SetSMTP)

public:
    explicit TAboutBoxDlg(QObject* aOwner = nullptr);
    ~TAboutBoxDlg() override;

    const QString& SMTP() const { return FSMTP; }
    // Also sets the SMTP of a box that is open.
    void SetSMTP(const QString& value);

    // Opens a new box modally (over the owner, when the owner is a widget).
    // True only when the box ended with the OK result, which none of its
    // ways out gives: "OK" and the close box both cancel.
    bool Execute(const QString& aDBconnection);

    // The same for a dialog object of its own, over parent:
    // TAboutBoxDlg::Execute(this, QString()) from the main window.
    static bool Execute(QWidget* parent, const QString& aDBconnection);

    // The box while Execute runs, otherwise none.
    TAboutBoxZorv* AboutBox() const { return FAboutBox; }

signals:
    // The box is made and filled and about to be shown.
    void AboutBoxOpened(kvistra::TAboutBoxZorv* box);

private:
    QPointer<TAboutBoxZorv> FAboutBox;
    QString FSMTP;
};

}  // namespace kvistra
