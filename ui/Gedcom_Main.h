#pragma once
// TGedcom_MainForm: Kvistra's one main window. It owns the four panes, the
// commands shared by menus and buttons, the encoding and version choices,
// the step lamps and the saved-file state. Every command and the steps it
// chains into run to their end inside one handler; the long work of a step
// (reading, correcting, saving, checking) runs on a worker meanwhile
// (TStepRunner), so the window keeps repainting and "Avbryt" (Esc) can stop
// it.
//
// The window is split over several source files by theme: Gedcom_Main.cpp
// (start-up, settings, hints, closing, the error handler),
// Gedcom_MainLayout.cpp (controls, commands, menus), Gedcom_MainPipeline.cpp
// (lamps and steps), Gedcom_MainRead.cpp, Gedcom_MainCorrect.cpp,
// Gedcom_MainSave.cpp, Gedcom_MainLaunch.cpp (the text editor, the external
// validator and its choice), Gedcom_MainMedia.cpp (the media panel),
// Gedcom_MainTestTool.cpp (the single-row test tool) and Gedcom_MainCheck.cpp
// (the built-in check of the saved file).

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "LineList.h"
#include "PaneGroup.h"
#include "PathEdit.h"
#include "RowMap.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace kvistra {

class Dialogs;
class TActionButton;
class TCheckResultPanel;
class TWindowAboutDialogs;
class TChoiceGroup;
class TIniFile;
class TLed;
class TPane;
class Utf8Rows;
struct TChangeMarks;
class TStepProgress;
class TStepRunner;

// The media file a media line names, looked for in folder (which ends in
// "/"): the name as a path below the folder, else its file name in the
// folder or, nearest first, in its subfolders. Empty when there is none.
QString FindMediaFile(const QString& folder, const QString& name);
// The file name of a media line's name: the part after its last backslash
// or slash.
QString MediaFileName(const QString& name);

// The lamps' colours: red in the low byte, then green, then blue.
using Color = std::uint32_t;
constexpr Color RgbColor(unsigned r, unsigned g, unsigned b)
{
    return r | (g << 8) | (b << 16);
}
constexpr Color kColorBlack = RgbColor(0, 0, 0);
constexpr Color kColorGreen = RgbColor(0, 128, 0);
constexpr Color kColorTeal = RgbColor(0, 128, 128);
// The lamp of a step that found something wrong (the read of a file in the
// wrong encoding) or that the user stopped before its end.
constexpr Color kColorRed = RgbColor(200, 0, 0);

class TGedcom_MainForm : public QMainWindow {
    Q_OBJECT
public:
    // baseName names the settings file <APPDATA>/<base>/<base>.ini; empty
    // means the program file's own name without folder and extension.
    explicit TGedcom_MainForm(Dialogs& dialogs, QWidget* parent = nullptr, const QString& baseName = {});
    ~TGedcom_MainForm() override;

    QString PathToInifile() const { return FPathToInifile; }
    bool CorrectedFileSaved() const { return FCorrectedFileSaved; }

    // Shows the long part of a hint (after "|") in the status bar; an empty
    // hint leaves the bar as it was.
    void DisplayHint(const QString& hint);

    // Lights a lamp by its name; names other than the four lamps are ignored.
    virtual void SetLedByName(const QString& led, bool state, Color color);
    // A step the correction pass reported: its lamp in its colour.
    void ShowPassStep(PassStep step);

    // The general error handler: runs a command and shows any error that
    // escapes it in a message box. Nested calls let the error pass on to the
    // outermost one, so a chain of steps stops where the error arose.
    void RunGuarded(const std::function<void()>& command);

    // Opens a GEDCOM file as "Öppna" does once the file is chosen: the file
    // from the command line and a file dropped on the window come this way.
    void OpenGedcomFile(const QString& path);

public Q_SLOTS:
    // Commands (the actions call them through RunGuarded).
    void acOpenExecute();
    void acReadGedcomFileExecute();
    void acCloseExecute();
    void acCorrectFileExecute();
    void acCorrectedFileSaveExecute();
    void acSaveErrorlistExecute();
    // Launching, media panel, test tool and About.
    virtual void acValidateCorrectedfileExecute();
    virtual void acGetValidationfileExecute();
    virtual void acDispalyRawFileExecute();
    virtual void acDispalyCorrectfileExecute();
    virtual void acShowIniFileExecute();
    virtual void acShowErrorListExecute();
    virtual void acTestfunctionExecute();
    virtual void acConvertRowExecute();
    virtual void acAboutExecute();
    void acHelpExecute();
    virtual void cbMediaPathsEnter();
    virtual void cbMediaPathsExit();

public:
    // The result of the built-in check, a page beside the error list.
    TCheckResultPanel* CheckPanel() const { return FCheckPanel; }
    // What the correction did, row by row (empty before a correction).
    const TRowMap& RowMap() const { return FRowMap; }
    // The validator's download page unless Settings/ValidatorDownloadPage
    // names another.
    static const QString kDefaultDownloadPage;

protected:
    // Media panel after a pass: caption and folder list.
    virtual void UpdateMediaPanel();
    virtual void MediafilerDblClick();
    virtual void GedcomfileDblClick();

    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // The settings file, opened by its path for each access.
    TIniFile Ini() const;
    QString ProgramFolder() const;  // with a trailing delimiter
    bool Manual() const;

public:
    // Texts the window shows.
    static const QString kCaption;
    static const QString kSupportMail;
    static const QString kHelpText;  // what F1 shows
    // The GEDCOM file dialogs' filter.
    static const QString kGedcomFilter;

private:
    struct ActionSpec;
    static const ActionSpec kActions[];

    // Commands, named as in the action list. The window keeps its widgets
    // to itself; tests reach them by their object names (tests/ui/MainPage.h).
    QAction* acOpen = nullptr;
    QAction* acReadGedcomFile = nullptr;
    QAction* acClose = nullptr;
    QAction* acCorrectFile = nullptr;
    QAction* acConvertRow = nullptr;
    QAction* acTestfunction = nullptr;
    QAction* acCorrectedFileSave = nullptr;
    QAction* acSaveErrorlist = nullptr;
    QAction* acDispalyRawFile = nullptr;
    QAction* acDispalyCorrectfile = nullptr;
    QAction* acShowIniFile = nullptr;
    QAction* acValidateCorrectedfile = nullptr;
    QAction* acShowErrorList = nullptr;
    QAction* acGetValidationfile = nullptr;
    QAction* acAbout = nullptr;
    QAction* acHelp = nullptr;

    // Controls, named as on the form.
    QGroupBox* gbFileManeager = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QGroupBox* gbTestfunction = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* laInfo = nullptr;
    TPathEdit* edGedcomRawFile = nullptr;
    QLineEdit* RowToCorrect_2 = nullptr;
    TActionButton* btOpenFile = nullptr;
    TActionButton* btReadRawFile = nullptr;
    TChoiceGroup* rgReadFileType_2 = nullptr;
    TLed* ledReadRawFile = nullptr;
    QCheckBox* cbManuelStep = nullptr;
    TChoiceGroup* rgVersion = nullptr;
    QCheckBox* cbStrictGedcom = nullptr;  // strict GEDCOM: lossless corrections beyond the default ones
    QCheckBox* cbGedcom7 = nullptr;       // the corrected file written as GEDCOM 7.0 (strict, UTF-8)
    QLabel* Label3 = nullptr;
    TPathEdit* edCorrectFileName = nullptr;
    TChoiceGroup* rgSaveFileType_2 = nullptr;
    QLineEdit* edValidationProgram = nullptr;
    TActionButton* Button7 = nullptr;
    TActionButton* btCorrectFile = nullptr;
    TActionButton* btSaveCorrectedFile = nullptr;
    TActionButton* btValidateFile = nullptr;
    TActionButton* Button6 = nullptr;
    TLed* ledCorrectFile = nullptr;
    TLed* ledCorrectedFileSave = nullptr;
    TLed* ledValidateCorrectedfile = nullptr;
    QLineEdit* CorrectRows = nullptr;
    QLineEdit* CorrectedRows = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    TChoiceGroup* rgTestVersion = nullptr;
    QLineEdit* edLineToCorrect = nullptr;
    TActionButton* Button5 = nullptr;
    QLineEdit* CorrectedTestRow = nullptr;
    QSplitter* Splitter1 = nullptr;
    TPaneGroup* gbRawFile = nullptr;
    TPaneGroup* gbCorrectedfile = nullptr;
    TPaneGroup* gbMediaFiles = nullptr;
    TPaneGroup* gbErrorlist = nullptr;
    QTabWidget* tabResults = nullptr;  // the error list and the check result
    TPane* Gedcomfile = nullptr;
    TPane* CorrectedFile = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cbMediaPaths = nullptr;
    TPane* Mediafiler = nullptr;
    TPane* CorrectedLines = nullptr;
    TActionButton* btSaveErrorList = nullptr;
    QPushButton* btStopStep = nullptr;  // "Avbryt": stops the running step (Esc)
    QLabel* StatusPanel = nullptr;      // the status bar's one panel
    QMenu* Arkiv = nullptr;
    QMenu* Bearbeta = nullptr;
    QMenu* Visafil = nullptr;
    QMenu* Om = nullptr;
    QAction* Konvdatum1 = nullptr;  // menu entry of acConvertRow


    void FormCreate();
    void FormClose();
    // The close question; true when the window may close.
    bool CloseQuery();
    // Runs a command and shows any error it raises, also inside another
    // command: for handlers that nothing may escape (the close event).
    void ReportErrors(const std::function<void()>& command);
    void OpenDroppedFiles(const QStringList& files);
    void RestorePaneWidths();
    void StorePaneWidths();
    void BuildActions();
    void BuildMenus();
    void BuildControls();
    QWidget* BuildFileArea();
    QWidget* BuildPanes();
    void Connect();

    // Lamps and steps.
    // Runs a step's long work on the worker (TStepRunner) while the window
    // takes events. False when the user stopped it: the step's lamp turns
    // red, the status bar says which step stopped, and the caller ends the
    // step without a result and chains on to nothing.
    bool RunStepWork(TLed* lamp, const QString& stopped, const std::function<void(TStepProgress&)>& work);
    // While a step's work runs, the commands and choices wait; "Avbryt",
    // scrolling and closing stay.
    void HoldCommands(bool busy);
    void SetLed(TLed* lamp, bool state, Color color);
    void SetLedsOff();
    void SetLedsBlack();
    void RunStep(int step);
    void cbManuelStepClick();

    // Reading.
    void LoadGedcomFile();
    // What a correction showed goes: the saved name, the row map, the change
    // marks, the corrected pane, the error and media lists, the counters and
    // the check result. ResetResults and ResetAfterRead both begin with it.
    void ClearCorrection();
    // Everything shown of an earlier correction goes: panes, counters,
    // captions, the saved name, the check result and the change marks.
    void ResetResults();
    // A correction made for another encoding, version or mode is out of
    // date: the lamps after the read turn black, and the corrected pane, the
    // error and media lists, the counters, the marks, the saved name and the
    // check result go together; with a file read, "Rätta igen" is shown.
    void ResetAfterRead();
    // The shown correction is the current one again (the "Rätta igen" goes).
    void ShowCorrectionCurrent();
    void rgReadFileTypeSave();
    void LoadRadioGroupIndex(TChoiceGroup* group);
    bool AskForGedcomFile(const QString& folder, const QString& fileName, QString& chosen);

    // The rows of the source and of the corrected pane, as they were put
    // there or, after the user changed the pane, read back from it once.
    std::shared_ptr<const Utf8Rows> SourceRows();
    std::shared_ptr<const Utf8Rows> CorrectedText();

    // Correcting.
    void ReadVersionFromHeader(TPane* memo);
    void rgVersionClick();
    void cbStrictGedcomClick();
    void cbGedcom7Click();
    // Whether the corrected file is written as GEDCOM 7.0.
    bool Gedcom7() const;
    // 7.0 on: strict shown checked and fixed, only UTF-8 to save in; off:
    // both as the settings hold them.
    void ShowGedcom7Choice();
    // A 7.0 file is corrected as 7.0: a header that names 7.0 turns 7.0 on
    // (FGedcom7ByHeader; not stored, the settings keep the user's choice),
    // and a later file whose header does not turns it off again.
    void FollowGedcom7Header(bool source70);
    void ReplaceHeaderRow(const QString& find, const QString& replacement);

    // Saving.
    void rgSaveFileType_2Click();
    int SaveEncoding() const;
    // Strict mode chooses between ASCII and ANSEL on the corrected text when
    // the version step chose ASCII and the user picked no save encoding since.
    bool StrictSaveChoiceOpen() const;
    // Shows a save encoding that the program chose, without the change of
    // the user's own choice (the corrected pane stays).
    void ShowChosenSaveEncoding(int encoding);
    // The answer "Spara som ANSEL": the save choice becomes ANSEL, the CHAR
    // rows say so, and the corrected pane is saved again.
    void SaveAsAnsel();
    // What the save dialog of "Spara som…" is set up with.
    struct SaveAsRequest {
        QString title, filter, suffix;
    };
    // Writes bytes to target, never over a read-only file. A write that
    // fails gives one message with the reason and the offer to save
    // elsewhere ("Spara som…"). True with target set to the path written.
    bool SaveOrSaveElsewhere(const std::string& bytes, const SaveAsRequest& what, std::string& target);

    // Launching: starts aProgram with aFileName as its one argument, or opens
    // the document or address aProgram when aFileName is empty; an empty
    // aProgram means the text editor. A failure is reported in a box.
    bool OpenInProgram(const QString& aOperation, const QString& aFileName, const QString& aProgram);
    QString DownloadPage() const;
    void ShowInTextEditor(const QString& fileName);

    // The built-in check of the saved corrected file and of the source pane.
    // shown: bring the result's page forward (the user asked for the check).
    void RunBuiltInCheck(bool shown);
    void GoToCorrectedRow(int row);

    // See what changed: marks after a correction, and a row chosen in one
    // pane shows its counterpart in the other.
    void MarkChanges(const TChangeMarks& marks);
    void PaneScrolled(TPane* pane, int firstRow);
    void SourceRowChosen(int row);
    void CorrectedRowChosen(int row);
    void ErrorRowChosen(int row);

    // Media panel.
    void MediaFocusChanged(QWidget* old, QWidget* now);
    bool InMediaPaths(const QWidget* w) const;

    Dialogs& dialogs_;
    QString base_;
    bool FCorrectedFileSaved = false;
    QString FPathToInifile;
    QString FDialogFolder;                // the open dialog's starting folder, kept between uses
    int FSavedEncoding = -1;              // the encoding the corrected file was last saved in
    bool FSaveEncodingByVersion = false;  // the save choice is the version step's, not the user's
    bool FSource70 = false;               // the source's header names GEDCOM 7.0
    bool FGedcom7ByHeader = false;        // 7.0 is on because the header names it, not by the user's choice
    TCheckResultPanel* FCheckPanel = nullptr;
    TRowMap FRowMap;
    bool FChainedCheck = false;  // the validate step runs in the chain, not at the user's own request
    std::unique_ptr<TWindowAboutDialogs> FAboutDialogs;
    QMetaObject::Connection FFocusWatch;  // the application's focus changes, for the media folder list
    int guardDepth_ = 0;
    TStepRunner* FSteps = nullptr;
    // The rows the source and the corrected pane show, read from their own
    // text, at these revisions of them.
    std::shared_ptr<const Utf8Rows> FSource, FCorrected;
    quint64 FSourceRevision = 0, FCorrectedRevision = 0;
    std::vector<QPointer<QObject>> FHeld;  // what HoldCommands disabled
    bool FCloseAfterStep = false;          // the user chose to stop the step and close
};

}  // namespace kvistra
