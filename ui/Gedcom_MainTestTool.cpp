// The single-row test tool: shown and hidden by its command, fed by a
// double-click in the source pane, and correcting with a fresh engine.
#include "Gedcom_Main.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>

#include "ChoiceGroup.h"
#include "Gedcom_Convert.h"
#include "Pane.h"

namespace kvistra {

void TGedcom_MainForm::acTestfunctionExecute()
{
    const bool show = gbTestfunction->isHidden();
    gbTestfunction->setVisible(show);
    Konvdatum1->setVisible(show);
    // The upper area grows or shrinks by the tool's height at once; the panes
    // below give up or take back that space.
    gbFileManeager->layout()->activate();
    centralWidget()->layout()->invalidate();
    centralWidget()->layout()->activate();
}

void TGedcom_MainForm::GedcomfileDblClick()
{
    edLineToCorrect->setText(Gedcomfile->Row(Gedcomfile->CaretRow()));
}

void TGedcom_MainForm::acConvertRowExecute()
{
    // A fresh engine each time: nothing remembered from earlier rows or runs.
    TGedCom_Converts engine(QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdU16String());
    engine.SetFileVer(rgTestVersion->ItemIndex() == 1 ? std::u16string_view(u"5.5.1") : std::u16string_view(u"5.5"));
    const QString row = edLineToCorrect->text();
    const std::u16string corrected = engine.CorrectaRow(
        {reinterpret_cast<const char16_t*>(row.utf16()), static_cast<std::size_t>(row.size())});
    CorrectedTestRow->setText(QString::fromStdU16String(corrected));
}

}  // namespace kvistra
