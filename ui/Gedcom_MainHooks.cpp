// Commands and events of the launching, media-panel, test-tool and About
// features. Until those are in place they do nothing; the validate step
// still lights its lamp through the step sequencer.
#include "Gedcom_Main.h"

namespace kvistra {

void TGedcom_MainForm::acValidateCorrectedfileExecute() {}
void TGedcom_MainForm::acGetValidationfileExecute() {}
void TGedcom_MainForm::acDispalyRawFileExecute() {}
void TGedcom_MainForm::acDispalyCorrectfileExecute() {}
void TGedcom_MainForm::acShowIniFileExecute() {}
void TGedcom_MainForm::acShowErrorListExecute() {}
void TGedcom_MainForm::acTestfunctionExecute() {}
void TGedcom_MainForm::acConvertRowExecute() {}
void TGedcom_MainForm::acAboutExecute() {}
void TGedcom_MainForm::cbMediaPathsEnter() {}
void TGedcom_MainForm::cbMediaPathsExit() {}
void TGedcom_MainForm::UpdateMediaPanel() {}
void TGedcom_MainForm::MediafilerDblClick() {}
void TGedcom_MainForm::GedcomfileDblClick() {}

}  // namespace kvistra
