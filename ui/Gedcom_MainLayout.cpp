// The window's commands, menus and controls, laid out top to bottom: the
// "Filhantering" area, the four panes side by side, the status bar.
#include "Gedcom_Main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ActionButton.h"
#include "ChoiceGroup.h"
#include "Led.h"
#include "Pane.h"
#include "PathEdit.h"
#include "CheckResultPanel.h"
#include "StepRunner.h"

namespace kvistra {

namespace {

QString Text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

QLineEdit* LabelledEdit(QWidget* parent, const char* name, const char16_t* label, const char16_t* hint,
                        QHBoxLayout* row, int width)
{
    auto* l = new QLabel(Text(label), parent);
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setToolTip(Text(hint));
    e->setStatusTip(Text(hint));
    l->setBuddy(e);
    l->setMinimumWidth(l->sizeHint().width());  // a label is never cut
    if (width > 0)
        e->setFixedWidth(width);
    row->addWidget(l);
    row->addSpacing(4);
    row->addWidget(e);
    return e;
}

TLed* Lamp(QWidget* parent, const char* name)
{
    auto* led = new TLed(parent);
    led->setObjectName(QLatin1String(name));
    return led;
}

template <class W>
W* Named(W* w, const char* name, const char16_t* hint = nullptr)
{
    w->setObjectName(QLatin1String(name));
    if (hint) {
        w->setToolTip(Text(hint));
        w->setStatusTip(Text(hint));
    }
    return w;
}

const QStringList kEncodingTexts = {QStringLiteral("okänd"),      QStringLiteral("ASCII"),   QStringLiteral("UTF-7"),
                                    QStringLiteral("UTF-8"),      QStringLiteral("UNICODE"), QStringLiteral("ANSI"),
                                    QStringLiteral("Big-endian"), QStringLiteral("ANSEL")};

}  // namespace

// The commands: the window field each fills, its name, caption, hint, handler
// and key.
struct TGedcom_MainForm::ActionSpec {
    QAction* TGedcom_MainForm::*slot;
    const char* name;
    const char16_t* caption;
    const char16_t* hint;
    void (TGedcom_MainForm::*execute)();
    QKeyCombination shortcut = QKeyCombination();  // none when empty
};

const TGedcom_MainForm::ActionSpec TGedcom_MainForm::kActions[] = {
    {&TGedcom_MainForm::acOpen, "acOpen", u"&Öppna", u"Hämtar en ny fil", &TGedcom_MainForm::acOpenExecute,
     Qt::CTRL | Qt::Key_O},
    {&TGedcom_MainForm::acReadGedcomFile, "acReadGedcomFile", u"&Läs in", u"Läser in önskad Gedcom fil.",
     &TGedcom_MainForm::acReadGedcomFileExecute},
    {&TGedcom_MainForm::acClose, "acClose", u"S&täng", u"Stänger programmet", &TGedcom_MainForm::acCloseExecute,
     Qt::CTRL | Qt::Key_Q},
    {&TGedcom_MainForm::acCorrectFile, "acCorrectFile", u"&Rätta fil", u"Rätta inläst fil",
     &TGedcom_MainForm::acCorrectFileExecute},
    {&TGedcom_MainForm::acConvertRow, "acConvertRow", u"Rätta ra&den", u"Rättar aktuell gedcomrad.",
     &TGedcom_MainForm::acConvertRowExecute},
    {&TGedcom_MainForm::acTestfunction, "acTestfunction", u"Visa &testfunktion. (Testa en enskild rad)",
     u"Visar funktion för att testa en enskild rad i gedkomfilen. Klicka på raden i rutan för gedcomfil.",
     &TGedcom_MainForm::acTestfunctionExecute},
    {&TGedcom_MainForm::acCorrectedFileSave, "acCorrectedFileSave", u"&Spara rättad fil",
     u"Spara rättad fil till mapp för gedcom fil", &TGedcom_MainForm::acCorrectedFileSaveExecute, Qt::CTRL | Qt::Key_S},
    {&TGedcom_MainForm::acSaveErrorlist, "acSaveErrorlist", u"Spara &fellista", u"Sparar fellistan.",
     &TGedcom_MainForm::acSaveErrorlistExecute},
    {&TGedcom_MainForm::acDispalyRawFile, "acDispalyRawFile", u"Visa &gedcom fil", u"Visa Gedcomfil i texteditor",
     &TGedcom_MainForm::acDispalyRawFileExecute},
    {&TGedcom_MainForm::acDispalyCorrectfile, "acDispalyCorrectfile", u"Visa &rättad fil",
     u"Visa rättad fil i texteditor", &TGedcom_MainForm::acDispalyCorrectfileExecute},
    {&TGedcom_MainForm::acShowIniFile, "acShowIniFile", u"Visa &inifil", u"Visa ini fil i texteditor",
     &TGedcom_MainForm::acShowIniFileExecute},
    {&TGedcom_MainForm::acValidateCorrectedfile, "acValidateCorrectedfile", u"Valid&era rättad fil",
     u"Öppna valideringsprogram och startar test", &TGedcom_MainForm::acValidateCorrectedfileExecute},
    {&TGedcom_MainForm::acShowErrorList, "acShowErrorList", u"Visa &fellista", u"Visar fellista i texteditor",
     &TGedcom_MainForm::acShowErrorListExecute},
    {&TGedcom_MainForm::acGetValidationfile, "acGetValidationfile", u"...", u"Väljer valideringsprogram.",
     &TGedcom_MainForm::acGetValidationfileExecute},
    {&TGedcom_MainForm::acHelp, "acHelp", u"&Hjälp", u"Kort hjälp om stegen, filerna och strikt läge",
     &TGedcom_MainForm::acHelpExecute, QKeyCombination(Qt::Key_F1)},
    {&TGedcom_MainForm::acAbout, "acAbout", u"&Om", u"Om programmet Kvistra_test", &TGedcom_MainForm::acAboutExecute},
};

void TGedcom_MainForm::BuildActions()
{
    for (const ActionSpec& a : kActions) {
        auto* action = new QAction(Text(a.caption), this);
        action->setObjectName(QLatin1String(a.name));
        action->setStatusTip(Text(a.hint));
        action->setToolTip(Text(a.hint));
        this->*a.slot = action;
        if (a.shortcut.key() != Qt::Key_unknown && a.shortcut.toCombined() != 0)
            action->setShortcut(QKeySequence(a.shortcut));
        const auto execute = a.execute;
        connect(action, &QAction::triggered, this,
                [this, execute] { RunGuarded([this, execute] { (this->*execute)(); }); });
    }
}

void TGedcom_MainForm::BuildMenus()
{
    QMenuBar* bar = menuBar();
    Arkiv = Named(bar->addMenu(QStringLiteral("&Arkiv")), "Arkiv");
    Arkiv->addAction(acOpen);
    Arkiv->addAction(acReadGedcomFile);
    Arkiv->addAction(acClose);

    Bearbeta = Named(bar->addMenu(QStringLiteral("&Bearbeta")), "Bearbeta");
    Bearbeta->menuAction()->setStatusTip(QStringLiteral("Bearbeta gedcomfilen."));
    Bearbeta->addAction(acCorrectFile);
    Konvdatum1 = acConvertRow;
    acConvertRow->setVisible(false);  // shown with the test tool
    Bearbeta->addAction(acConvertRow);
    Bearbeta->addAction(acTestfunction);

    Visafil = Named(bar->addMenu(QStringLiteral("&Visafil")), "Visafil");
    Visafil->addAction(acDispalyRawFile);
    Visafil->addAction(acDispalyCorrectfile);
    Visafil->addAction(acShowIniFile);
    Visafil->addAction(acValidateCorrectedfile);
    Visafil->addAction(acShowErrorList);

    Om = Named(bar->addMenu(QStringLiteral("&Om")), "Om");
    Om->addAction(acHelp);
    Om->addAction(acAbout);
    // Commands that only buttons offer keep their keys (Ctrl+S) wherever the
    // focus is in the window.
    addAction(acCorrectedFileSave);
}

QWidget* TGedcom_MainForm::BuildFileArea()
{
    gbFileManeager = Named(new QGroupBox(QStringLiteral("Filhantering"), this), "gbFileManeager");
    auto* outer = new QHBoxLayout(gbFileManeager);
    outer->setContentsMargins(6, 4, 6, 6);
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    outer->addLayout(left, 1);

    // The source side: which file, in which encoding, how many rows.
    GroupBox3 = Named(new QGroupBox(QStringLiteral("Gedcom fil att rätta"), gbFileManeager), "GroupBox3");
    {
        auto* g = new QGridLayout(GroupBox3);
        g->setContentsMargins(6, 2, 6, 4);
        g->setVerticalSpacing(4);
        btOpenFile = Named(new TActionButton(acOpen, GroupBox3, Text(u"Välj gedcomfil att testa.")), "btOpenFile");
        edGedcomRawFile = Named(new TPathEdit(GroupBox3), "edGedcomRawFile", u"Senaste gedcomfilens namn");
        edGedcomRawFile->SetHint(Text(u"Senaste gedcomfilens namn"));
        edGedcomRawFile->setContextMenuPolicy(Qt::ActionsContextMenu);
        edGedcomRawFile->addAction(acDispalyRawFile);
        btReadRawFile = Named(new TActionButton(acReadGedcomFile, GroupBox3, Text(u"Läser in önskad gedcomfil.")),
                              "btReadRawFile");
        ledReadRawFile = Lamp(GroupBox3, "ledReadRawFile");
        rgReadFileType_2 = Named(new TChoiceGroup(QStringLiteral("Läs fil som "), kEncodingTexts,
                                                  static_cast<int>(kEncodingTexts.size()), GroupBox3),
                                 "rgReadFileType_2", u"Filformat på Gedcom  fil som läses in.");
        auto* rows = new QHBoxLayout;
        RowToCorrect_2 = LabelledEdit(GroupBox3, "RowToCorrect_2", u"Rader att rätta ", u"Rader i gedcomfilen.", rows,
                                      70);
        RowToCorrect_2->setReadOnly(true);
        cbManuelStep = Named(new QCheckBox(QStringLiteral("Kör stegen manuellt"), GroupBox3), "cbManuelStep",
                             u"Kryssa i så kan du köra alla steg manuellt.");

        // The file, its row count and the manual switch on the first row; the
        // read encoding, with room for more entries, on the second.
        auto* fileRow = new QHBoxLayout;
        fileRow->addWidget(edGedcomRawFile, 1);
        fileRow->addSpacing(8);
        fileRow->addLayout(rows);
        fileRow->addSpacing(8);
        fileRow->addWidget(cbManuelStep);
        g->addWidget(btOpenFile, 0, 0);
        g->addLayout(fileRow, 0, 2, 1, 2);
        g->addWidget(btReadRawFile, 1, 0, Qt::AlignVCenter);
        g->addWidget(ledReadRawFile, 1, 1, Qt::AlignVCenter);
        g->addWidget(rgReadFileType_2, 1, 2, 1, 2, Qt::AlignLeft);
        g->setColumnStretch(3, 1);
    }
    left->addWidget(GroupBox3);

    // The output side: correct, save, validate, with their counters.
    GroupBox4 = Named(new QGroupBox(QStringLiteral("Rättad fil"), gbFileManeager), "GroupBox4");
    {
        auto* g = new QGridLayout(GroupBox4);
        g->setContentsMargins(6, 2, 6, 4);
        g->setVerticalSpacing(4);
        btCorrectFile = Named(new TActionButton(acCorrectFile, GroupBox4), "btCorrectFile");
        ledCorrectFile = Lamp(GroupBox4, "ledCorrectFile");
        rgVersion = Named(new TChoiceGroup(QStringLiteral("Testa som version"),
                                           {QStringLiteral("5.5"), QStringLiteral("5.5.1")}, 2, GroupBox4),
                          "rgVersion",
                          u"Ändrar versionstyp i gedcomfilen. Och sätter rätt filformat på filen som sparas.");
        cbStrictGedcom = Named(
            new QCheckBox(QStringLiteral("Strikt GEDCOM (förlustfri rättning)"), GroupBox4), "cbStrictGedcom",
            u"Rättar också det som GEDCOM-standarden inte tillåter, utan att något du skrivit går förlorat.");
        cbGedcom7 = Named(new QCheckBox(QStringLiteral("Spara som GEDCOM 7.0"), GroupBox4), "cbGedcom7",
                          u"Skriver den rättade filen som GEDCOM 7.0: alltid i UTF-8 och med strikt rättning.");
        // The version row: the choice and the options of the correction;
        // the counters share the last row with the progress bar.
        auto* version = new QHBoxLayout;
        version->addWidget(rgVersion);
        version->addSpacing(12);
        auto* options = new QVBoxLayout;
        options->setSpacing(2);
        options->addWidget(cbStrictGedcom);
        options->addWidget(cbGedcom7);
        version->addLayout(options);
        version->addStretch(1);
        auto* counters = new QHBoxLayout;
        CorrectRows = LabelledEdit(GroupBox4, "CorrectRows", u"Lästa rader ", u"Lästa rader under rättning", counters,
                                   70);
        counters->addSpacing(12);
        CorrectedRows = LabelledEdit(GroupBox4, "CorrectedRows", u"Rättade rader/överförda",
                                     u"Rättade rader av lästa i gedcomfilen.", counters, 100);
        CorrectRows->setReadOnly(true);
        CorrectedRows->setReadOnly(true);

        btSaveCorrectedFile = Named(new TActionButton(acCorrectedFileSave, GroupBox4,
                                                      Text(u"Spara rättad fil. Läggs i samma mapp som gedcom filen.")),
                                    "btSaveCorrectedFile");
        ledCorrectedFileSave = Lamp(GroupBox4, "ledCorrectedFileSave");
        rgSaveFileType_2 = Named(new TChoiceGroup(QStringLiteral("Spara rätta fil som"), kEncodingTexts,
                                                  static_cast<int>(kEncodingTexts.size()), GroupBox4),
                                 "rgSaveFileType_2", u"Filformat som rättad fil skall sparas i.");

        // The validate row also names the file that was saved.
        btValidateFile = Named(new TActionButton(acValidateCorrectedfile, GroupBox4), "btValidateFile");
        ledValidateCorrectedfile = Lamp(GroupBox4, "ledValidateCorrectedfile");
        auto* files = new QHBoxLayout;
        Label3 = Named(new QLabel(QStringLiteral("Sparade fil"), GroupBox4), "Label3");
        edCorrectFileName = Named(new TPathEdit(GroupBox4), "edCorrectFileName", u"Rättad datas filnamn.");
        edCorrectFileName->SetHint(Text(u"Rättad datas filnamn."));
        edCorrectFileName->setReadOnly(true);
        edCorrectFileName->setContextMenuPolicy(Qt::ActionsContextMenu);
        edCorrectFileName->addAction(acDispalyCorrectfile);
        edCorrectFileName->addAction(acValidateCorrectedfile);
        Label3->setBuddy(edCorrectFileName);
        Label3->setMinimumWidth(Label3->sizeHint().width());
        files->addWidget(Label3);
        files->addSpacing(4);
        files->addWidget(edCorrectFileName, 3);
        files->addSpacing(12);
        edValidationProgram = LabelledEdit(GroupBox4, "edValidationProgram", u"Valideringsprogram",
                                           u"Sökväg och namn på valideringsprogram.", files, 0);
        files->setStretchFactor(edValidationProgram, 2);
        Button7 = Named(new TActionButton(acGetValidationfile, GroupBox4, Text(u"Väljer valideringsprogram.")),
                        "Button7");
        Button7->setFixedWidth(32);
        files->addWidget(Button7);

        ProgressBar1 = Named(new QProgressBar(GroupBox4), "ProgressBar1");
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setValue(0);
        ProgressBar1->setTextVisible(false);
        ProgressBar1->setFixedHeight(12);

        counters->addSpacing(12);
        counters->addWidget(ProgressBar1, 1);
        // Stops the step that runs; Esc does the same.
        btStopStep = Named(new QPushButton(QStringLiteral("Avbryt"), GroupBox4), "btStopStep",
                           u"Avbryter steget som pågår (Esc).");
        btStopStep->setEnabled(false);
        counters->addWidget(btStopStep);
        g->addWidget(btCorrectFile, 0, 0);
        g->addWidget(ledCorrectFile, 0, 1);
        g->addLayout(version, 0, 2, 1, 2);
        g->addWidget(btSaveCorrectedFile, 1, 0);
        g->addWidget(ledCorrectedFileSave, 1, 1);
        g->addWidget(rgSaveFileType_2, 1, 2, 1, 2, Qt::AlignLeft);
        g->addWidget(btValidateFile, 2, 0);
        g->addWidget(ledValidateCorrectedfile, 2, 1);
        g->addLayout(files, 2, 2, 1, 2);
        g->addLayout(counters, 3, 0, 1, 4);
        g->setColumnStretch(3, 1);
    }
    left->addWidget(GroupBox4);

    // The single-row test tool, hidden until its command shows it.
    gbTestfunction = Named(
        new QGroupBox(QStringLiteral("Testfunktion. Dubbelklicka på en rad i Gedcomfilrutan. "), gbFileManeager),
        "gbTestfunction");
    {
        auto* h = new QHBoxLayout(gbTestfunction);
        h->setContentsMargins(6, 2, 6, 4);
        rgTestVersion = Named(new TChoiceGroup(QStringLiteral("Version att testa"),
                                               {QStringLiteral("5.5"), QStringLiteral("5.5.1")}, 2, gbTestfunction),
                              "rgTestVersion", u"Version av gedcom som skall testas.");
        edLineToCorrect = Named(new QLineEdit(QStringLiteral("2 DATE 23 Sep 2010"), gbTestfunction), "edLineToCorrect",
                                u"Testrad för att testa rättning.");
        Button5 = Named(new TActionButton(acConvertRow, gbTestfunction), "Button5");
        Button5->setVisible(true);
        CorrectedTestRow = Named(new QLineEdit(gbTestfunction), "CorrectedTestRow", u"Rättad rad.");
        h->addWidget(rgTestVersion);
        h->addWidget(edLineToCorrect, 1);
        h->addWidget(Button5);
        h->addWidget(CorrectedTestRow, 1);
    }
    gbTestfunction->setVisible(false);
    left->addWidget(gbTestfunction);

    // Instructions and the close button on the right.
    auto* right = new QVBoxLayout;
    laInfo = Named(new QLabel(gbFileManeager), "laInfo");
    laInfo->setWordWrap(true);
    laInfo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    laInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QString info = QStringLiteral(
                             "Välj en Gedcomfil med knappen \"Öppna\".\rStarta kontrollen med knappen \"Läs in\"\r"
                             "Vid problem med olika format kan vi hjälpa till.\rSkicka mail till ") +
                         kSupportMail;
    laInfo->setText(QString(info).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    laInfo->setFixedWidth(176);
    Button6 = Named(new TActionButton(acClose, gbFileManeager), "Button6");
    right->addWidget(laInfo, 1);
    right->addWidget(Button6, 0, Qt::AlignRight | Qt::AlignBottom);
    outer->addLayout(right);

    // Command buttons share one width, so that the lamps line up.
    int width = 0;
    for (QWidget* b :
         {static_cast<QWidget*>(btOpenFile), static_cast<QWidget*>(btReadRawFile), static_cast<QWidget*>(btCorrectFile),
          static_cast<QWidget*>(btSaveCorrectedFile), static_cast<QWidget*>(btValidateFile)})
        width = std::max(width, b->sizeHint().width());
    for (QWidget* b :
         {static_cast<QWidget*>(btOpenFile), static_cast<QWidget*>(btReadRawFile), static_cast<QWidget*>(btCorrectFile),
          static_cast<QWidget*>(btSaveCorrectedFile), static_cast<QWidget*>(btValidateFile)})
        b->setFixedWidth(width);
    return gbFileManeager;
}

QWidget* TGedcom_MainForm::BuildPanes()
{
    GroupBox2 = Named(new QGroupBox(QStringLiteral("Filinnehåll"), this), "GroupBox2");
    auto* v = new QVBoxLayout(GroupBox2);
    v->setContentsMargins(4, 2, 4, 4);

    auto paneGroup = [this](const char* name, const char16_t* caption) {
        return Named(new TPaneGroup(Text(caption), GroupBox2), name);
    };
    auto pane = [](TPaneGroup* g, const char* name, const char16_t* hint) {
        auto* p = Named(new TPane(g), name, hint);
        g->Layout()->addWidget(p);
        return p;
    };

    gbRawFile = paneGroup("gbRawFile", u"Gedcom fil.");
    Gedcomfile = pane(
        gbRawFile, "Gedcomfile",
        u"Data i inläst gedcomfil. Skrivskyddad: ändra filen med \"Visa gedcom fil\" och läs in den igen.");
    // The source pane shows the file as it is; edits belong in the text
    // editor, so that what is corrected is always what the file holds.
    Gedcomfile->setReadOnly(true);

    gbCorrectedfile = paneGroup("gbCorrectedfile", u"Rättad fil.");
    CorrectedFile = pane(gbCorrectedfile, "CorrectedFile", u"Rättade data baserat på gedcomfil.");

    gbMediaFiles = paneGroup("gbMediaFiles", u"Mediafiler. Dubbelklicka för att visa filen.");
    Label1 = Named(new QLabel(QStringLiteral("Sökväg mediafiler"), gbMediaFiles), "Label1");
    cbMediaPaths = Named(new QComboBox(gbMediaFiles), "cbMediaPaths", u"Sökväg till mediafiler.");
    cbMediaPaths->setEditable(true);
    cbMediaPaths->setMaxVisibleItems(10);
    cbMediaPaths->setInsertPolicy(QComboBox::NoInsert);
    cbMediaPaths->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbMediaPaths->setMinimumContentsLength(8);
    gbMediaFiles->Layout()->addWidget(Label1);
    gbMediaFiles->Layout()->addWidget(cbMediaPaths);
    Mediafiler = pane(gbMediaFiles, "Mediafiler",
                      u"Mediafiler. Ägarperson och filnamn. Dubbelklicka för att visa filen.");

    // The error list shares its place with the result of the built-in check.
    tabResults = Named(new QTabWidget(GroupBox2), "tabResults");
    tabResults->setDocumentMode(true);
    gbErrorlist = paneGroup("gbErrorlist", u"Fellista");
    btSaveErrorList = Named(
        new TActionButton(acSaveErrorlist, gbErrorlist, Text(u"Sparar fellistan i mappen för gedcomfilen")),
        "btSaveErrorList");
    gbErrorlist->Layout()->addWidget(btSaveErrorList, 0, Qt::AlignLeft);
    CorrectedLines = pane(gbErrorlist, "CorrectedLines", u"Rader som är rättade.");
    CorrectedLines->SetPaneText(QStringLiteral("Rättade rader"));
    FCheckPanel = new TCheckResultPanel(tabResults);
    tabResults->addTab(gbErrorlist, QStringLiteral("Fellista"));
    tabResults->addTab(FCheckPanel, FCheckPanel->Caption());

    // The four panes share the width; the user drags the borders, and the
    // widths are kept in the settings file. A corrected row of 60 characters
    // fits in its pane on a full HD screen.
    Splitter1 = Named(new QSplitter(Qt::Horizontal, GroupBox2), "Splitter1");
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setHandleWidth(6);
    QWidget* const panes[] = {gbRawFile, gbCorrectedfile, gbMediaFiles, tabResults};
    constexpr int kShares[] = {30, 33, 15, 22};
    for (int i = 0; i < 4; ++i) {
        Splitter1->addWidget(panes[i]);
        Splitter1->setStretchFactor(i, kShares[i]);
        panes[i]->setMinimumWidth(120);
    }
    Splitter1->setSizes({300, 330, 150, 220});
    v->addWidget(Splitter1);
    return GroupBox2;
}

void TGedcom_MainForm::BuildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Client"));
    central->setStatusTip(QStringLiteral("Om programmet."));
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(4, 4, 4, 0);
    v->setSpacing(4);
    v->addWidget(BuildFileArea(), 0);
    v->addWidget(BuildPanes(), 1);
    setCentralWidget(central);

    StatusPanel = Named(new QLabel(QStringLiteral("Help"), this), "StatusPanel");
    StatusPanel->setFixedWidth(700);
    statusBar()->addWidget(StatusPanel);
    QFont f = statusBar()->font();
    f.setPointSize(14);
    statusBar()->setFont(f);

    setWindowTitle(kCaption);
    setAcceptDrops(true);
    resize(1060, 702 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

void TGedcom_MainForm::Connect()
{
    FSteps = new TStepRunner(ProgressBar1, this);
    FSteps->ShowStepsWith([this](PassStep step) { ShowPassStep(step); });
    connect(FSteps, &TStepRunner::BusyChanged, this, &TGedcom_MainForm::HoldCommands);
    connect(btStopStep, &QPushButton::clicked, FSteps, &TStepRunner::Stop);
    // Esc stops at once (a button's own shortcut would click it a moment later).
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, FSteps, &TStepRunner::Stop);
    connect(cbManuelStep, &QCheckBox::toggled, this, [this] { RunGuarded([this] { cbManuelStepClick(); }); });
    connect(rgReadFileType_2, &TChoiceGroup::Click, this, [this] { RunGuarded([this] { rgReadFileTypeSave(); }); });
    connect(rgSaveFileType_2, &TChoiceGroup::Click, this, [this] { RunGuarded([this] { rgSaveFileType_2Click(); }); });
    connect(rgVersion, &TChoiceGroup::Click, this, [this] { RunGuarded([this] { rgVersionClick(); }); });
    connect(cbStrictGedcom, &QCheckBox::toggled, this, [this] { RunGuarded([this] { cbStrictGedcomClick(); }); });
    connect(cbGedcom7, &QCheckBox::toggled, this, [this] { RunGuarded([this] { cbGedcom7Click(); }); });
    connect(Gedcomfile, &TPane::SCN_DOUBLECLICK, this,
            [this](int, int, int) { RunGuarded([this] { GedcomfileDblClick(); }); });
    connect(Mediafiler, &TPane::SCN_DOUBLECLICK, this,
            [this](int, int, int) { RunGuarded([this] { MediafilerDblClick(); }); });
    // See what changed: a row chosen in one pane shows its counterpart.
    connect(Gedcomfile, &TPane::RowChosen, this, [this](int r) { RunGuarded([this, r] { SourceRowChosen(r); }); });
    connect(CorrectedFile, &TPane::RowChosen, this,
            [this](int r) { RunGuarded([this, r] { CorrectedRowChosen(r); }); });
    connect(CorrectedLines, &TPane::RowChosen, this, [this](int r) { RunGuarded([this, r] { ErrorRowChosen(r); }); });
    for (TPane* p : {Gedcomfile, CorrectedFile})
        connect(p, &TPane::Scrolled, this, [this, p](int first) { PaneScrolled(p, first); });
    for (TPane* p : {Gedcomfile, CorrectedFile, Mediafiler, CorrectedLines})
        connect(p, &TPane::FilesDropped, this, &TGedcom_MainForm::OpenDroppedFiles);
    // The check result's list selects the row of the corrected pane.
    connect(FCheckPanel, &TCheckResultPanel::RowChosen, this,
            [this](int row) { RunGuarded([this, row] { GoToCorrectedRow(row); }); });
    connect(FCheckPanel, &TCheckResultPanel::ExternalValidatorWanted, this,
            [this] { RunGuarded([this] { acGetValidationfileExecute(); }); });
    // The media folder list is loaded when it gains focus and stored when it loses it.
    FFocusWatch = connect(qApp, &QApplication::focusChanged, this,
                          [this](QWidget* old, QWidget* now) { RunGuarded([&] { MediaFocusChanged(old, now); }); });
}

}  // namespace kvistra
