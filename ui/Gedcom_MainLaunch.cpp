// Handing files to programs outside the tool: the four show commands (text
// editor), the external validator and the choice of it. Programs are started
// with an argument list through the launcher, never through a shell command
// line, so no file name can change what is run.
#include "Gedcom_Main.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QUrl>
#include <cerrno>

#include "ActionButton.h"
#include "Dialogs.h"
#include "ErrorText.h"
#include "IniFile.h"
#include "Launcher.h"
#include "TextEditor.h"

namespace kvistra {

const QString TGedcom_MainForm::kDefaultDownloadPage = QStringLiteral(
    "https://chronoplexsoftware.com/gedcomvalidator/");

namespace {

const char* const kSettings = "Settings";

// What the failure box names when no editor is installed and the file goes
// to the desktop's default program.
const QString kDesktopOpener = QStringLiteral("xdg-open");

// What the user can act on: a program that is not installed is named.
QString LaunchFailureReason(const QString& program, int error)
{
    if (error == ENOENT)
        return QStringLiteral("Inget program kan öppna filen: ") + program + QStringLiteral(" saknas");
    return QString::fromStdString(SystemErrorText(error));
}

// Everything up to and including the last folder delimiter; empty when there is none.
QString FolderPart(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

}  // namespace

QString TGedcom_MainForm::DownloadPage() const
{
    const std::string page = Ini().ReadString(kSettings, "ValidatorDownloadPage");
    return page.empty() ? kDefaultDownloadPage : QString::fromStdString(page);
}

bool TGedcom_MainForm::OpenInProgram(const QString& aOperation, const QString& aFileName, const QString& aProgram)
{
    const QString verb = aOperation.isEmpty() ? QStringLiteral("open") : aOperation;
    Launcher& launcher = DefaultLauncher();
    QString program = aProgram;
    LaunchResult result;
    if (verb != QLatin1String("open")) {
        result = {false, EINVAL, 0};  // the only verb the window uses
    } else if (aProgram.isEmpty()) {
        program = FindTextEditor(QString::fromStdString(Ini().ReadString(kSettings, "TextEditor")));
        if (program.isEmpty()) {
            program = kDesktopOpener;
            result = launcher.OpenDocument(aFileName);
        } else {
            result = launcher.StartProgram(program, {aFileName}, FolderPart(aFileName), TShowWindow::swShowNormal);
        }
    } else if (aFileName.isEmpty()) {
        result = launcher.OpenDocument(aProgram);  // a document or a web address
    } else {
        result = launcher.StartProgram(aProgram, {aFileName}, FolderPart(aFileName), TShowWindow::swShowNormal);
    }
    if (result.ok)
        return true;
    dialogs_.Message(this,
                     QStringLiteral("Fel vid körning av \"") + program + QStringLiteral("\"\r") +
                         QStringLiteral("Parameter = \"") + aFileName + QStringLiteral("\"\r") +
                         QStringLiteral("Felkod:") + QString::number(result.error) + QStringLiteral("\r") +
                         LaunchFailureReason(program, result.error),
                     QStringLiteral("Fel på externt program"), MsgButtons::Ok);
    return false;
}

void TGedcom_MainForm::ShowInTextEditor(const QString& fileName)
{
    OpenInProgram(QString(), fileName, QString());
}

void TGedcom_MainForm::acDispalyRawFileExecute()
{
    ShowInTextEditor(edGedcomRawFile->text());
}

void TGedcom_MainForm::acDispalyCorrectfileExecute()
{
    ShowInTextEditor(edCorrectFileName->text());
}

void TGedcom_MainForm::acShowIniFileExecute()
{
    ShowInTextEditor(PathToInifile());
}

void TGedcom_MainForm::acShowErrorListExecute()
{
    ShowInTextEditor(gbErrorlist->title());
}

void TGedcom_MainForm::acValidateCorrectedfileExecute()
{
    const QString validator = edValidationProgram->text();
    // Without an external validator the tool checks the file itself.
    if (validator.isEmpty()) {
        RunBuiltInCheck(!FChainedCheck);
        return;
    }
    if (!QFileInfo(validator).isFile()) {  // follows a link to its target
        // Said once; the chooser opens only when the user asks for it, and
        // the setting stays until another program is chosen.
        dialogs_.Message(this,
                         QStringLiteral("Valideringsprogrammet finns inte:\r\"") + validator +
                             QStringLiteral("\"\rVälj ett annat med knappen \"...\", eller töm rutan för att "
                                            "använda den inbyggda kontrollen."),
                         QStringLiteral("Valideringsprogram saknas"), MsgButtons::Ok);
        return;
    }
    const QString corrected = edCorrectFileName->text();
    if (FCorrectedFileSaved && !corrected.isEmpty() && QFileInfo(corrected).isFile()) {
        OpenInProgram(QString(), corrected, validator);
        return;
    }
    dialogs_.Message(this, QStringLiteral("Rättad fil saknas.\rKör rättning och spara filen"),
                     QStringLiteral("Saknar rättad fil"), MsgButtons::Ok);
}

void TGedcom_MainForm::acGetValidationfileExecute()
{
    if (edValidationProgram->text().isEmpty()) {
        const QString page = DownloadPage();
        const QString domain = QUrl(page).host().isEmpty() ? page : QUrl(page).host();
        const MsgAnswer a = dialogs_.Message(
            this, QStringLiteral("Vill du ladda ner valideringsprogram från .\r\"") + domain + QStringLiteral("\"?"),
            QStringLiteral("Valideringsfil saknas."), MsgButtons::YesNo);
        if (a == MsgAnswer::Yes)
            OpenInProgram(QStringLiteral("open"), QString(), page);
    }
    // Programs on this system carry no file-name ending, so every file is offered.
    OpenFileRequest r;
    r.filter = QStringLiteral("Valideringsfil (*)");
    r.title = QStringLiteral("Välj valideringsfil");
    r.fileName = edValidationProgram->text();
    r.folder = FolderPart(r.fileName);
    QString chosen;
    if (!dialogs_.OpenFile(this, r, chosen))
        return;  // the setting stays as it was
    edValidationProgram->setText(chosen);
    Ini().WriteString(kSettings, "FileNameValidate", chosen.toStdString());
    // The built-in check makes the validate command useful without a program.
    btValidateFile->setEnabled(true);
}

}  // namespace kvistra
