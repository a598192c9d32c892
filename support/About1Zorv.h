#pragma once
// TAboutBoxZorv: the About box. It shows the program's name, version and
// version strings, the user, the computer and its address, the operating
// system, the physical memory (refreshed every 2 seconds) and the free disk
// space, and writes file-version data, database-connection data or the
// process's memory counters into its text pane on request. It is opened
// through TAboutBoxDlg::Execute.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace kvistra {

class TAboutBoxZorv : public QDialog {
    Q_OBJECT

public:
    // programFile: the program whose version resource and disk the box
    // describes; empty means the running program.
    explicit TAboutBoxZorv(QWidget* parent = nullptr, const QString& programFile = {});

    const QString& SMTP() const { return F_SMTP; }
    void SetSMTP(const QString& value);
    void SetPrgId(const QString& value);
    void SetDBConnection(const QString& value) { F_DBConnection = value; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    QWidget* BuildLeftPanel();
    QWidget* BuildRightPanel();

    void FormCreate();
    void FillFromProgramFile();
    void Timer1Timer();
    void Button1Click();
    bool Button1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void Button2Click();
    void Button2KeyUp(int key, Qt::KeyboardModifiers modifiers);
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void edSMTPChange(const QString& text);
    void SendFile(const QString& fileName);
    void ShowLines(const QStringList& lines);

    QString F_SMTP;
    QString F_DBConnection;
    QString FProgramFile;
    bool FCentred = false;

    QLabel* InternVersion = nullptr;
    QLabel* LblPrgId = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* laVersion = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* laAuthor = nullptr;
    QLabel* Comments = nullptr;
    QLabel* UserName = nullptr;
    QLabel* laCompanyName = nullptr;
    QLabel* DosVersion = nullptr;
    QLineEdit* edComputerName = nullptr;
    QLabel* CPU = nullptr;
    QLineEdit* edIP = nullptr;
    QLabel* TotMemory = nullptr;
    QLabel* FreeMemory = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* FreeDisk = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLineEdit* edSMTP = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QTimer* Timer1 = nullptr;
};

}  // namespace kvistra
