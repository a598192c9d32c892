// The step lamps and the step sequencer: read (0), correct (1), save (2),
// validate (3). With manual mode off each finished step starts the next.
#include "Gedcom_Main.h"

#include <QCheckBox>
#include <QGroupBox>

#include "Led.h"

namespace kvistra {

namespace {
QColor ToQColor(Color c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
}  // namespace

void TGedcom_MainForm::SetLed(TLed* lamp, bool state, Color color)
{
    if (state)
        lamp->SetOn(ToQColor(color));
    else
        lamp->SetOff(GroupBox3->palette().color(GroupBox3->backgroundRole()));
}

void TGedcom_MainForm::SetLedByName(const QString& led, bool state, Color color)
{
    TLed* const lamps[] = {ledReadRawFile, ledCorrectFile, ledCorrectedFileSave, ledValidateCorrectedfile};
    for (TLed* lamp : lamps) {
        if (lamp->objectName() == led) {
            SetLed(lamp, state, color);
            return;
        }
    }
}

void TGedcom_MainForm::SetLedByName(std::u16string_view led, bool state, Color color)
{
    SetLedByName(QString::fromUtf16(led.data(), static_cast<qsizetype>(led.size())), state, color);
}

void TGedcom_MainForm::SetLedsOff()
{
    for (TLed* lamp : {ledReadRawFile, ledCorrectFile, ledCorrectedFileSave, ledValidateCorrectedfile})
        SetLed(lamp, false, kColorBlack);
}

void TGedcom_MainForm::SetLedsBlack()
{
    for (TLed* lamp : {ledReadRawFile, ledCorrectFile, ledCorrectedFileSave, ledValidateCorrectedfile})
        SetLed(lamp, true, kColorBlack);
}

void TGedcom_MainForm::RunStep(int step)
{
    switch (step) {
    case 0:
        SetLed(ledReadRawFile, true, kColorGreen);
        LoadGedcomFile();  // goes on to step 1 itself when manual mode is off
        break;
    case 1:
        SetLed(ledCorrectFile, true, kColorGreen);
        if (!Manual())
            acCorrectFileExecute();
        break;
    case 3:
        SetLed(ledValidateCorrectedfile, true, kColorGreen);
        if (!Manual()) {
            // The chain's check fills its page without bringing it forward.
            struct Chained {
                bool& flag;
                explicit Chained(bool& f) : flag(f) { flag = true; }
                ~Chained() { flag = false; }
            } chained(FChainedCheck);
            acValidateCorrectedfileExecute();
        }
        break;
    default:
        break;
    }
}

void TGedcom_MainForm::cbManuelStepClick()
{
    if (Manual())
        SetLedsOff();
    else
        SetLedsBlack();
}

}  // namespace kvistra
