#pragma once
// MainPage: the main window as the scenarios use it. The commands by what
// the user does ("Öppna", "Läs in", "Rätta fil" ...), the lamps by their
// step, the panes by what they show, and the controls by their role. It
// finds each part by the object name the window gives it, as a user finds
// it by its label, so the window keeps its widgets to itself and a renamed
// or missing part fails here, with its name, instead of in every scenario.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "ActionButton.h"
#include "ChoiceGroup.h"
#include "Gedcom_Main.h"
#include "Led.h"
#include "Pane.h"
#include "PaneGroup.h"
#include "PathEdit.h"

namespace kvistra::test {

// The four steps of the chain, each with its lamp.
enum class Step { Read, Correct, Save, Validate };

// The window's commands, as the menus and buttons offer them.
enum class Command {
    Open,             // "Öppna"
    Read,             // "Läs in"
    Close,            // "Stäng"
    Correct,          // "Rätta fil"
    ConvertRow,       // the test tool's "Rätta rad"
    TestTool,         // shows or hides the test tool
    Save,             // "Spara rättad fil"
    SaveErrorList,    // "Spara fellista"
    ShowSource,       // the source file in the text editor
    ShowCorrected,    // the corrected file in the text editor
    ShowSettings,     // the settings file in the text editor
    Validate,         // "Validera rättad fil"
    ShowErrorList,    // the error list in the text editor
    ChooseValidator,  // the choice of the external validator
    About,            // "Om"
    Help,             // "Hjälp"
};

class MainPage {
public:
    explicit MainPage(TGedcom_MainForm& window) : w_(window) {}

    TGedcom_MainForm& window() const { return w_; }

    // Commands.
    QAction* command(Command c) const { return Find<QAction>(kCommandNames[static_cast<int>(c)]); }
    void run(Command c) const { command(c)->trigger(); }
    void open() const { run(Command::Open); }
    void read() const { run(Command::Read); }
    void correct() const { run(Command::Correct); }
    void save() const { run(Command::Save); }
    void saveErrorList() const { run(Command::SaveErrorList); }
    void validate() const { run(Command::Validate); }

    // The lamps.
    TLed* lamp(Step s) const { return Find<TLed>(kLampNames[static_cast<int>(s)]); }

    // The panes: the source file, the corrected file, the error list and
    // the media list, with their captioned groups.
    TPane* source() const { return Find<TPane>("Gedcomfile"); }
    TPane* corrected() const { return Find<TPane>("CorrectedFile"); }
    TPane* errorList() const { return Find<TPane>("CorrectedLines"); }
    TPane* mediaList() const { return Find<TPane>("Mediafiler"); }
    QString correctedText() const { return corrected()->PaneText(); }
    QString errorListText() const { return errorList()->PaneText(); }
    TPaneGroup* correctedGroup() const { return Find<TPaneGroup>("gbCorrectedfile"); }
    TPaneGroup* errorListGroup() const { return Find<TPaneGroup>("gbErrorlist"); }
    TPaneGroup* mediaGroup() const { return Find<TPaneGroup>("gbMediaFiles"); }
    QGroupBox* contentBox() const { return Find<QGroupBox>("GroupBox2"); }     // "Filinnehåll"
    QTabWidget* resultTabs() const { return Find<QTabWidget>("tabResults"); }  // the error list and the check
    QComboBox* mediaFolders() const { return Find<QComboBox>("cbMediaPaths"); }

    // The file area.
    QGroupBox* fileArea() const { return Find<QGroupBox>("gbFileManeager"); }  // "Filhantering"
    QGroupBox* sourceBox() const { return Find<QGroupBox>("GroupBox3"); }      // "Gedcom fil att rätta"
    QLabel* info() const { return Find<QLabel>("laInfo"); }
    TPathEdit* sourceFile() const { return Find<TPathEdit>("edGedcomRawFile"); }
    TPathEdit* savedFile() const { return Find<TPathEdit>("edCorrectFileName"); }
    TActionButton* openButton() const { return Find<TActionButton>("btOpenFile"); }
    TActionButton* readButton() const { return Find<TActionButton>("btReadRawFile"); }
    TActionButton* validateButton() const { return Find<TActionButton>("btValidateFile"); }
    TActionButton* chooseValidatorButton() const { return Find<TActionButton>("Button7"); }
    QPushButton* stopButton() const { return Find<QPushButton>("btStopStep"); }  // "Avbryt"
    TChoiceGroup* readEncoding() const { return Find<TChoiceGroup>("rgReadFileType_2"); }
    TChoiceGroup* saveEncoding() const { return Find<TChoiceGroup>("rgSaveFileType_2"); }
    TChoiceGroup* version() const { return Find<TChoiceGroup>("rgVersion"); }  // "Testa som version"
    QCheckBox* manualSteps() const { return Find<QCheckBox>("cbManuelStep"); }
    QCheckBox* strict() const { return Find<QCheckBox>("cbStrictGedcom"); }
    QCheckBox* gedcom7() const { return Find<QCheckBox>("cbGedcom7"); }  // "Spara som GEDCOM 7.0"
    QLineEdit* validatorProgram() const { return Find<QLineEdit>("edValidationProgram"); }
    QLineEdit* rowsInFile() const { return Find<QLineEdit>("RowToCorrect_2"); }    // "Rader att rätta"
    QLineEdit* rowsRead() const { return Find<QLineEdit>("CorrectRows"); }         // "Lästa rader"
    QLineEdit* rowsCorrected() const { return Find<QLineEdit>("CorrectedRows"); }  // "Rättade rader/överförda"
    QProgressBar* progress() const { return Find<QProgressBar>("ProgressBar1"); }
    QLabel* status() const { return Find<QLabel>("StatusPanel"); }  // the status bar's panel

    // The single-row test tool.
    QGroupBox* testTool() const { return Find<QGroupBox>("gbTestfunction"); }
    TChoiceGroup* testVersion() const { return Find<TChoiceGroup>("rgTestVersion"); }
    QLineEdit* testRow() const { return Find<QLineEdit>("edLineToCorrect"); }
    TActionButton* testRowButton() const { return Find<TActionButton>("Button5"); }
    QLineEdit* testResult() const { return Find<QLineEdit>("CorrectedTestRow"); }

    // The menus.
    QMenu* menu(const char* name) const { return Find<QMenu>(name); }  // "Arkiv", "Bearbeta", "Visafil", "Om"

private:
    template <class T>
    T* Find(const char* name) const
    {
        T* part = w_.findChild<T*>(QLatin1String(name));
        if (!part)
            qFatal("the main window has no %s", name);
        return part;
    }

    static constexpr const char* kCommandNames[] = {
        "acOpen",         "acReadGedcomFile",        "acClose",         "acCorrectFile",       "acConvertRow",
        "acTestfunction", "acCorrectedFileSave",     "acSaveErrorlist", "acDispalyRawFile",    "acDispalyCorrectfile",
        "acShowIniFile",  "acValidateCorrectedfile", "acShowErrorList", "acGetValidationfile", "acAbout",
        "acHelp",
    };
    static constexpr const char* kLampNames[] = {"ledReadRawFile", "ledCorrectFile", "ledCorrectedFileSave",
                                                 "ledValidateCorrectedfile"};

    TGedcom_MainForm& w_;
};

}  // namespace kvistra::test

Q_DECLARE_METATYPE(kvistra::test::Step)
Q_DECLARE_METATYPE(kvistra::test::Command)
