#include "TextEditor.h"

#include <QStandardPaths>

namespace kvistra {

const QStringList& UsualTextEditors()
{
    // GNOME, then the older GNOME editor, KDE, Xfce, Cinnamon, MATE, LXQt,
    // LXDE, and a general one many desktops carry.
    static const QStringList editors = {
        QStringLiteral("gnome-text-editor"),
        QStringLiteral("gedit"),
        QStringLiteral("kate"),
        QStringLiteral("kwrite"),
        QStringLiteral("mousepad"),
        QStringLiteral("xed"),
        QStringLiteral("pluma"),
        QStringLiteral("featherpad"),
        QStringLiteral("leafpad"),
        QStringLiteral("geany"),
    };
    return editors;
}

QString FindTextEditor(const QString& configured)
{
    if (!configured.trimmed().isEmpty())
        return configured.trimmed();
    for (const QString& name : UsualTextEditors()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

}  // namespace kvistra
