// The step lamps and the step sequencer: read (0), correct (1), save (2),
// validate (3). With manual mode off each finished step starts the next.
#include "Gedcom_Main.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ChoiceGroup.h"
#include "Led.h"
#include "Pane.h"
#include "StepRunner.h"

namespace kvistra {

namespace {
QColor ToQColor(Color c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The steps of the correction pass as the window shows them: a lamp, by its
// name, in a colour.
struct PassStepLamp {
    PassStep step;
    const char* lamp;
    Color color;
};
constexpr PassStepLamp kPassStepLamps[] = {
    {PassStep::Correcting, "ledCorrectFile", kColorTeal},
};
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

void TGedcom_MainForm::ShowPassStep(PassStep step)
{
    for (const PassStepLamp& shown : kPassStepLamps)
        if (shown.step == step)
            SetLedByName(QString::fromLatin1(shown.lamp), true, shown.color);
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

bool TGedcom_MainForm::RunStepWork(TLed* lamp, const QString& stopped, const std::function<void(TStepProgress&)>& work)
{
    // The status bar says what runs and how to stop it, and afterwards what
    // it said before.
    const QString before = StatusPanel->text();
    StatusPanel->setText(stopped + QStringLiteral(" pågår. \"Avbryt\" eller Esc stoppar den."));
    bool done = false;
    try {
        done = FSteps->Run(work);
    } catch (...) {
        StatusPanel->setText(before);
        throw;
    }
    StatusPanel->setText(before);
    if (done)
        return true;
    SetLed(lamp, true, kColorRed);
    StatusPanel->setText(stopped + QStringLiteral(" avbröts."));
    if (FCloseAfterStep)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return false;
}

void TGedcom_MainForm::HoldCommands(bool busy)
{
    btStopStep->setEnabled(busy);
    if (!busy) {
        for (const QPointer<QObject>& held : FHeld) {
            if (auto* action = qobject_cast<QAction*>(held.data()))
                action->setEnabled(true);
            else if (auto* pane = qobject_cast<TPane*>(held.data()))
                pane->setReadOnly(false);
            else if (auto* widget = qobject_cast<QWidget*>(held.data()))
                widget->setEnabled(true);
        }
        FHeld.clear();
        return;
    }
    // Closing stays: it asks whether to stop the step.
    for (QAction* action : findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (action != acClose && action->isEnabled()) {
            action->setEnabled(false);
            FHeld.emplace_back(action);
        }
    }
    QWidget* const inputs[] = {edGedcomRawFile, rgReadFileType_2, cbManuelStep,        rgVersion,    cbStrictGedcom,
                               cbGedcom7,       rgSaveFileType_2, edValidationProgram, cbMediaPaths, gbTestfunction};
    for (QWidget* w : inputs) {
        if (w->isEnabled()) {
            w->setEnabled(false);
            FHeld.emplace_back(w);
        }
    }
    // The panes can still be scrolled and read, not typed into.
    for (TPane* pane : {Gedcomfile, CorrectedFile, CorrectedLines, Mediafiler}) {
        if (!pane->isReadOnly()) {
            pane->setReadOnly(true);
            FHeld.emplace_back(pane);
        }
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
