#pragma once
// Which text editor the show commands start. The settings file may name one
// (Settings/TextEditor: a program name looked up on the PATH, or a full path);
// without that key the first of the usual Linux desktop editors found on the
// PATH is used. When there is none either, the result is empty and the file
// is opened with the desktop's default program for it.

#include <QString>
#include <QStringList>

namespace kvistra {

// The usual desktop text editors, in the order they are looked for.
const QStringList& UsualTextEditors();

// configured: the value of Settings/TextEditor (empty when absent). Returns
// the configured name unchanged, else the full path of the first usual editor
// on the PATH, else an empty text.
QString FindTextEditor(const QString& configured);

}  // namespace kvistra
