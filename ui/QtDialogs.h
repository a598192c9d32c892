#pragma once
// The real dialogs: QMessageBox without icon and QFileDialog.

#include "Dialogs.h"

namespace kvistra {

class TQtDialogs final : public Dialogs {
public:
    MsgAnswer Message(QWidget* parent, const QString& text, const QString& title, MsgButtons buttons) override;
    MsgAnswer MessageWithOther(QWidget* parent, const QString& text, const QString& title,
                               const QString& other) override;
    bool OpenFile(QWidget* parent, const OpenFileRequest& request, QString& chosen) override;
    bool SaveFile(QWidget* parent, const OpenFileRequest& request, QString& chosen) override;
    bool OpenFiles(QWidget* parent, const OpenFileRequest& request, QStringList& chosen) override;
};

}  // namespace kvistra
