#pragma once
// The window's language is Swedish, also in Qt's own dialogs and buttons
// ("Öppna", "Avbryt", "Ja", "Nej"), the file dialog and the text panes'
// context menu: Qt's Swedish catalogue is loaded from Qt's translations
// folder (Debian: qt6-translations-l10n), and the texts that catalogue lacks
// (and QScintilla's, which has no Swedish catalogue) come from a small table
// of our own.

class QCoreApplication;

namespace kvistra {

// Installs both translators on the application. True when Qt's own catalogue
// was found; the table of our own is installed either way.
bool InstallSwedishTranslation(QCoreApplication& app);

}  // namespace kvistra
