// Start-up, settings file, hints, closing and the general error handler.
#include "Gedcom_Main.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QSplitter>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QCheckBox>
#include <exception>

#include "ActionButton.h"
#include "ChoiceGroup.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "Pane.h"
#include "PathEdit.h"
#include "About1Zorv.h"
#include "Aboutdlg32.h"
#include "SettingsPath.h"
#include "StepRunner.h"
#include "WindowAboutDialogs.h"

namespace kvistra {

const QString TGedcom_MainForm::kCaption = QStringLiteral("Kvistra. Rättning av GEDCOM fil");
const QString TGedcom_MainForm::kSupportMail = QStringLiteral("support@kvistra.se");

namespace {
const char* const kSettings = "Settings";

QString ProgramBaseName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
}  // namespace

TGedcom_MainForm::TGedcom_MainForm(Dialogs& dialogs, QWidget* parent, const QString& baseName)
    : QMainWindow(parent),
      dialogs_(dialogs),
      base_(baseName.isEmpty() ? ProgramBaseName() : baseName),
      FAboutDialogs(std::make_unique<TWindowAboutDialogs>(dialogs))
{
    setObjectName(QStringLiteral("Gedcom_MainForm"));
    // The About box asks its questions through the window's dialogs.
    SetAboutDialogs(FAboutDialogs.get());
    BuildActions();
    BuildControls();
    BuildMenus();
    Connect();
    RunGuarded([this] { FormCreate(); });
}

TGedcom_MainForm::~TGedcom_MainForm()
{
    // The controls die after this body; focus moving off them must not reach the window.
    disconnect(FFocusWatch);
    if (&AboutDialogs() == FAboutDialogs.get())
        SetAboutDialogs(nullptr);
}

void TGedcom_MainForm::acAboutExecute()
{
    TAboutBoxDlg::Execute(this, QString());
}

const QString TGedcom_MainForm::kHelpText = QStringLiteral(
    "Kvistra rättar GEDCOM-filer som Holger 8 har exporterat.\r\r"
    "Stegen, som körs efter varandra av sig själva:\r"
    "1. Öppna (Ctrl+O) väljer en .ged-fil, och Läs in läser den i vald kodning till vänstra rutan. "
    "Blir rader oläsliga i kodningen lyser lampan rött och filen rättas inte: välj en annan kodning vid \"Läs fil som\".\r"
    "2. Rätta fil rättar varje rad. Ändrade rader markeras i båda rutorna, och fellistan visar vad som ändrades per person.\r"
    "3. Spara rättad fil (Ctrl+S) sparar i samma mapp som källfilen, med kodningen i namnet, "
    "till exempel \"SläktCorr_UTF-8.ged\". Källfilen ändras aldrig.\r"
    "4. Validera rättad fil kontrollerar den sparade filen, med den inbyggda kontrollen eller ditt valideringsprogram.\r"
    "Kryssa i \"Kör stegen manuellt\" för att köra ett steg i taget.\r\r"
    "Källfilen visas skrivskyddad: ändra den med \"Visa gedcom fil\" i textredigeraren och läs in den igen.\r\r"
    "Strikt GEDCOM (förlustfri rättning) rättar också det som standarden inte tillåter, utan att något du "
    "skrivit går förlorat: \"ca 1850\" blir \"ABT 1850\" i stället för \"1850\".");

void TGedcom_MainForm::acHelpExecute()
{
    dialogs_.Message(this, kHelpText, QStringLiteral("Hjälp"), MsgButtons::Ok);
}

TIniFile TGedcom_MainForm::Ini() const
{
    return TIniFile(FPathToInifile.toStdString());
}

QString TGedcom_MainForm::ProgramFolder() const
{
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool TGedcom_MainForm::Manual() const
{
    return cbManuelStep->isChecked();
}

void TGedcom_MainForm::FormCreate()
{
    QString caption = kCaption;
    if (sizeof(void*) == 8)
        caption += QStringLiteral(" (64-bit)");
    setWindowTitle(caption);

    FPathToInifile = QString::fromStdString(SettingsFilePath(base_.toStdString()));
    TIniFile ini = Ini();
    ini.WriteString("ProgramPath", "FileName", QCoreApplication::applicationFilePath().toStdString());

    int size = ini.ReadInteger(kSettings, "Size", 2);
    if (size < 0 || size > 2)
        size = 2;
    static constexpr Qt::WindowState kStates[] = {Qt::WindowNoState, Qt::WindowMinimized, Qt::WindowMaximized};
    setWindowState(kStates[size]);

    edGedcomRawFile->setText(QString::fromStdString(ini.ReadString(kSettings, "FileName")));
    if (edGedcomRawFile->text().isEmpty())
        edGedcomRawFile->setText(ProgramFolder());

    LoadRadioGroupIndex(rgReadFileType_2);
    LoadRadioGroupIndex(rgSaveFileType_2);
    {
        const QSignalBlocker quiet(cbStrictGedcom);
        cbStrictGedcom->setChecked(ini.ReadInteger(kSettings, "StrictGedcom", 0) == 1);
    }
    {
        const QSignalBlocker quiet(cbGedcom7);
        cbGedcom7->setChecked(ini.ReadInteger(kSettings, "Gedcom7", 0) == 1);
    }
    ShowGedcom7Choice();

    edValidationProgram->setText(QString::fromStdString(ini.ReadString(kSettings, "FileNameValidate")));
    // Without a validator program the built-in check runs, so the button
    // is always usable.
    btValidateFile->setEnabled(true);

    cbMediaPathsEnter();
    RestorePaneWidths();
}

void TGedcom_MainForm::FormClose()
{
    TIniFile ini = Ini();
    ini.WriteString(kSettings, "FileName", edGedcomRawFile->text().toStdString());
    const Qt::WindowStates s = windowState();
    const int size = (s & Qt::WindowMinimized) ? 1 : (s & Qt::WindowMaximized) ? 2 : 0;
    ini.WriteInteger(kSettings, "Size", size);
    StorePaneWidths();
    cbMediaPathsExit();
}

void TGedcom_MainForm::RestorePaneWidths()
{
    const QStringList parts = QString::fromStdString(Ini().ReadString(kSettings, "PaneWidths")).split(QLatin1Char(','));
    QList<int> widths;
    for (const QString& p : parts) {
        bool ok = false;
        const int w = p.trimmed().toInt(&ok);
        if (!ok || w <= 0 || w > 100000)
            return;
        widths << w;
    }
    if (widths.size() == Splitter1->count())
        Splitter1->setSizes(widths);
}

void TGedcom_MainForm::StorePaneWidths()
{
    QStringList parts;
    for (const int w : Splitter1->sizes())
        parts << QString::number(w);
    Ini().WriteString(kSettings, "PaneWidths", parts.join(QLatin1Char(',')).toStdString());
}

void TGedcom_MainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!FSteps->Busy() && !DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TGedcom_MainForm::dropEvent(QDropEvent* event)
{
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    OpenDroppedFiles(files);
}

void TGedcom_MainForm::OpenDroppedFiles(const QStringList& files)
{
    if (FSteps->Busy())
        return;  // a file dropped while a step runs waits for no one
    // The first file is opened, after the drop has ended, so that the
    // dragging program is not kept waiting while the chain runs.
    const QString file = files.value(0);
    if (file.isEmpty())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, file] {
            if (!FSteps->Busy())
                RunGuarded([this, file] { OpenGedcomFile(file); });
        },
        Qt::QueuedConnection);
}

bool TGedcom_MainForm::CloseQuery()
{
    if (FSteps->Busy()) {
        // The step stops at its next progress point; the window closes when
        // it has (RunStepWork). Once asked, a step the chain starts meanwhile
        // stops too.
        if (!FCloseAfterStep)
            FCloseAfterStep = dialogs_.Message(this, QStringLiteral("Ett steg pågår. Vill du avbryta det och avsluta?"),
                                               QStringLiteral("Avsluta"), MsgButtons::YesNo) == MsgAnswer::Yes;
        if (!FCloseAfterStep)
            return false;  // the step goes on
        if (FSteps->Busy()) {
            FSteps->Stop();
            return false;
        }
        // The step ended while the question was open: the window closes as usual.
    }
    FCloseAfterStep = false;
    if (CorrectedFile->IsEmpty() || !edCorrectFileName->text().isEmpty())
        return true;
    const MsgAnswer a = dialogs_.Message(this, QStringLiteral("Rättningen är inte sparad.\rVill du avsluta "),
                                         QStringLiteral("Avsluta"), MsgButtons::OkCancel);
    if (a == MsgAnswer::Ok)
        return true;
    // Cancel: the window stays, and the correction is saved.
    acCorrectedFileSaveExecute();
    return false;
}

void TGedcom_MainForm::closeEvent(QCloseEvent* event)
{
    // No error may leave a close event: Qt would be left half-way through
    // closing the window, and every later close would go wrong. An error is
    // shown here, and the window closes or stays as the user chose.
    bool mayClose = false;
    bool asked = false;
    ReportErrors([&] {
        asked = true;
        mayClose = CloseQuery();
    });
    // An error inside the question (the save that Cancel runs) keeps the window.
    if (!asked || !mayClose) {
        event->ignore();
        return;
    }
    // A settings file that cannot be written is reported, but does not keep
    // the user from closing the program.
    ReportErrors([this] { FormClose(); });
    event->accept();
}

void TGedcom_MainForm::ReportErrors(const std::function<void()>& command)
{
    const int outer = guardDepth_;
    guardDepth_ = 0;
    RunGuarded(command);
    guardDepth_ = outer;
}

void TGedcom_MainForm::acCloseExecute()
{
    close();
}

bool TGedcom_MainForm::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        DisplayHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TGedcom_MainForm::DisplayHint(const QString& hint)
{
    QFont f = statusBar()->font();
    if (f.pointSize() != 14) {
        f.setPointSize(14);
        statusBar()->setFont(f);
    }
    if (hint.isEmpty())
        return;
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    StatusPanel->setText(bar < 0 ? hint : hint.mid(bar + 1));
}

void TGedcom_MainForm::RunGuarded(const std::function<void()>& command)
{
    // What an event starts while a step's work runs is guarded on its own:
    // its error is shown and does not reach the waiting step.
    if (guardDepth_ > 0 && !FSteps->Busy()) {
        command();
        return;
    }
    struct Depth {
        int& d;
        explicit Depth(int& x) : d(x) { ++d; }
        ~Depth() { --d; }
    };
    QString message;
    try {
        Depth depth(guardDepth_);
        command();
        return;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Okänt fel.");
    }
    dialogs_.Message(this, message, QStringLiteral("Kvistra"), MsgButtons::Ok);
}

}  // namespace kvistra
