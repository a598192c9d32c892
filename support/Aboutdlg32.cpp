#include "Aboutdlg32.h"

#include <QWidget>
#include <memory>

#include "About1Zorv.h"

namespace kvistra {

TAboutBoxDlg::TAboutBoxDlg(QObject* aOwner) : QObject(aOwner) {}

TAboutBoxDlg::~TAboutBoxDlg() = default;

void TAboutBoxDlg::SetSMTP(const QString& value) {
    FSMTP = value;
    if (FAboutBox) FAboutBox->SetSMTP(value);
}

bool TAboutBoxDlg::Execute(const QString& aDBconnection) {
    auto* ownerWidget = qobject_cast<QWidget*>(parent());
    // The box is released on every way out, and FAboutBox goes back to none.
    std::unique_ptr<TAboutBoxZorv> box = std::make_unique<TAboutBoxZorv>(ownerWidget);
    FAboutBox = box.get();
    struct Forget {
        QPointer<TAboutBoxZorv>& box;
        ~Forget() { box = nullptr; }
    } forget{FAboutBox};
    box->SetSMTP(FSMTP);
    box->SetDBConnection(aDBconnection);
    emit AboutBoxOpened(box.get());
    return box->exec() == QDialog::Accepted;
}

bool TAboutBoxDlg::Execute(QWidget* parent, const QString& aDBconnection) {
    TAboutBoxDlg dialog(parent);
    return dialog.Execute(aDBconnection);
}

}  // namespace kvistra
