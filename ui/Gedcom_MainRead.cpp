// Opening and reading the GEDCOM file; the read and save encoding groups at
// start-up and the read-encoding change.
#include "Gedcom_Main.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <stdexcept>

#include "ChoiceGroup.h"
#include "Dialogs.h"
#include "IniFile.h"
#include "Pane.h"
#include "StepRunner.h"
#include "TextFile.h"
#include "WaitCursor.h"
#include "CorrectChain.h"
#include "ReadChecks.h"

namespace kvistra {

const QString TGedcom_MainForm::kGedcomFilter = QStringLiteral("Gedcom-filer (*.ged *.GED);;Alla filer (*)");

namespace {
bool NamesExistingFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}
}  // namespace

bool TGedcom_MainForm::AskForGedcomFile(const QString& folder, const QString& fileName, QString& chosen)
{
    OpenFileRequest r;
    r.filter = kGedcomFilter;
    r.title = QStringLiteral("Öppna gedcomfil");
    r.defaultSuffix = QStringLiteral("ged");
    r.folder = folder;
    r.fileName = fileName;
    return dialogs_.OpenFile(this, r, chosen);
}

void TGedcom_MainForm::acOpenExecute()
{
    SetLedsOff();
    const QString remembered = edGedcomRawFile->text();
    edGedcomRawFile->clear();
    edLineToCorrect->clear();

    QString folder = FDialogFolder.isEmpty() ? ProgramFolder() : FDialogFolder;
    QString preset;
    if (NamesExistingFile(remembered)) {
        folder = QFileInfo(remembered).absolutePath();
        preset = remembered;
    }
    QString chosen;
    if (!AskForGedcomFile(folder, preset, chosen))
        return;
    FDialogFolder = ProgramFolder();
    OpenGedcomFile(chosen);
}

void TGedcom_MainForm::OpenGedcomFile(const QString& path)
{
    SetLedsOff();
    edLineToCorrect->clear();
    const QString chosen = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    edGedcomRawFile->setText(chosen);
    edGedcomRawFile->repaint();
    Ini().WriteString("Settings", "FileName", chosen.toStdString());

    rgReadFileType_2->SetItemIndex(GuessReadEncoding(chosen.toStdString()));
    rgReadFileType_2->repaint();

    if (!Manual())
        RunStep(0);
}

void TGedcom_MainForm::acReadGedcomFileExecute()
{
    SetLedsOff();
    const QString path = edGedcomRawFile->text();
    if (NamesExistingFile(path)) {
        RunStep(0);
        return;
    }
    QString chosen;
    if (!AskForGedcomFile(FDialogFolder.isEmpty() ? ProgramFolder() : FDialogFolder, path, chosen))
        return;
    edGedcomRawFile->setText(chosen);
    LoadGedcomFile();
}

void TGedcom_MainForm::LoadGedcomFile()
{
    TWaitCursor hourglass;
    ResetResults();
    Gedcomfile->ClearPane();
    FSource.reset();
    const int encoding = rgReadFileType_2->ItemIndex();
    SourceKind kind = SourceKind::Gedcom;
    int nulRows = 0;
    int badRows = 0;
    if (encoding >= 0 && encoding < kEncodingCount) {
        const std::string path = edGedcomRawFile->text().toStdString();
        const auto size = static_cast<std::size_t>(QFileInfo(edGedcomRawFile->text()).size());
        // The rows go into the pane's form as they are read: the file is
        // never whole in memory as UTF-16.
        auto source = std::make_shared<Utf8Rows>();
        std::unique_ptr<TPaneDocument> shown = Gedcomfile->NewDocument(size);
        const bool read = RunStepWork(ledReadRawFile, QStringLiteral("Inläsningen"), [&](TStepProgress& progress) {
            source->Reserve(size / 16 + 16, size + size / 8 + 16);
            RowsRead found;
            std::string error;
            if (!ReadFileRows(path, encoding, *source, found, error, [&] { progress.Checkpoint(); }))
                throw std::runtime_error(error);
            progress.Checkpoint();
            nulRows = found.nulRows;
            badRows = UndecodableRows(found.replaced, found.replacedRows);
            kind = KindOfSource(*source);
            shown->AddBytes(source->Bytes());
        });
        if (!read)
            return;
        Gedcomfile->ShowDocument(std::move(shown));
        source->Rebase(Gedcomfile->Utf8Text());
        FSource = std::move(source);
        FSourceRevision = Gedcomfile->Revision();
    }
    RowToCorrect_2->setText(QString::number(Gedcomfile->RowCount()));
    RowToCorrect_2->repaint();
    if (kind == SourceKind::Empty) {
        // Nothing to correct: the figures and results of an earlier file go.
        Gedcomfile->ClearPane();
        CorrectedFile->ClearPane();
        CorrectedLines->ClearPane();
        RowToCorrect_2->setText(QStringLiteral("0"));
        CorrectRows->clear();
        CorrectedRows->clear();
        dialogs_.Message(this, QStringLiteral("Filen är tom."), QStringLiteral("Läs in Gedcomfil."), MsgButtons::Ok);
        return;
    }
    if (kind == SourceKind::NotGedcom) {
        dialogs_.Message(this, QStringLiteral("Filen är ingen GEDCOM-fil: första raden är inte \"0 HEAD\"."),
                         QStringLiteral("Läs in Gedcomfil."), MsgButtons::Ok);
        return;
    }
    if (nulRows > 0 || badRows > 0) {
        // Read in the wrong encoding, most likely: the read lamp says so and
        // the chain stops before anything is corrected. The rows stay in the
        // pane, so that the damage shows.
        SetLed(ledReadRawFile, true, kColorRed);
        const std::string text = nulRows > 0 ? NulRowsMessage(nulRows) : UndecodableRowsMessage(badRows, encoding);
        dialogs_.Message(this, QString::fromStdString(text), QStringLiteral("Läs in Gedcomfil."), MsgButtons::Ok);
        return;
    }
    if (!Manual())
        RunStep(1);
}

void TGedcom_MainForm::rgReadFileTypeSave()
{
    Ini().WriteInteger("Settings", rgReadFileType_2->objectName().toStdString(), rgReadFileType_2->ItemIndex());
    if (Gedcomfile->IsEmpty())
        return;
    dialogs_.Message(this, QStringLiteral("Filkodningen ändrad.\rLäs in filen på nytt"),
                     QStringLiteral("Ny filkodning"), MsgButtons::Ok);
    // Nothing shown is true any more: the file is read again first.
    ResetResults();
    Gedcomfile->ClearPane();
}

void TGedcom_MainForm::LoadRadioGroupIndex(TChoiceGroup* group)
{
    // A first start chooses UTF-8, what GEDCOM 5.5.1 files are written in.
    group->SetItemIndex(Ini().ReadInteger("Settings", group->objectName().toStdString(), kEncUtf8));
}

}  // namespace kvistra
