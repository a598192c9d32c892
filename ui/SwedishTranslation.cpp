#include "SwedishTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace kvistra {

namespace {

struct Text {
    const char* context;
    const char* source;
    const char16_t* swedish;
};

// Texts that Debian's Swedish catalogue does not hold. The standard button
// texts of message boxes and dialog button rows: Qt asks for them under the
// context "QPlatformTheme", and the catalogue is made for the older
// "QDialogButtonBox" context.
const Text kStandardTexts[] = {
    {"QPlatformTheme", "OK", u"OK"},
    {"QPlatformTheme", "Save", u"Spara"},
    {"QPlatformTheme", "Save All", u"Spara alla"},
    {"QPlatformTheme", "Open", u"Öppna"},
    {"QPlatformTheme", "&Yes", u"&Ja"},
    {"QPlatformTheme", "Yes to &All", u"Ja till &alla"},
    {"QPlatformTheme", "&No", u"&Nej"},
    {"QPlatformTheme", "N&o to All", u"N&ej till alla"},
    {"QPlatformTheme", "Abort", u"Avbryt"},
    {"QPlatformTheme", "Retry", u"Försök igen"},
    {"QPlatformTheme", "Ignore", u"Ignorera"},
    {"QPlatformTheme", "Close", u"Stäng"},
    {"QPlatformTheme", "Cancel", u"Avbryt"},
    {"QPlatformTheme", "Discard", u"Förkasta"},
    {"QPlatformTheme", "Help", u"Hjälp"},
    {"QPlatformTheme", "Apply", u"Verkställ"},
    {"QPlatformTheme", "Reset", u"Återställ"},
    {"QPlatformTheme", "Restore Defaults", u"Återställ standardvärden"},
    {"QPlatformTheme", "Don't Save", u"Spara inte"},
    {"QPlatformTheme", "Close without Saving", u"Stäng utan att spara"},
    // The text panes' context menu: QScintilla has no Swedish catalogue.
    {"QsciScintilla", "&Undo", u"&Ångra"},
    {"QsciScintilla", "&Redo", u"&Gör om"},
    {"QsciScintilla", "Cu&t", u"Klipp &ut"},
    {"QsciScintilla", "&Copy", u"&Kopiera"},
    {"QsciScintilla", "&Paste", u"Klistra &in"},
    {"QsciScintilla", "Delete", u"Ta bort"},
    {"QsciScintilla", "Select All", u"Markera alla"},
    // The file dialog's texts that Qt 6 asks for and the catalogue (made
    // for an older Qt) lacks.
    {"QFileDialog", "Look in:", u"Leta i:"},
    {"QFileDialog", "Show ", u"Visa "},
    {"QFileDialog", "&New Folder", u"&Ny mapp"},
    {"QFileDialog", "&Choose", u"&Välj"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", u"Vill du verkligen ta bort \"%1\"?"},
    {"QFileDialog", "Recent Places", u"Senaste platser"},
    {"QFileDialog", "Go back", u"Gå tillbaka"},
    {"QFileDialog", "Go forward", u"Gå framåt"},
    {"QFileDialog", "Go to the parent directory", u"Gå till överordnad mapp"},
    {"QFileDialog", "Create a New Folder", u"Skapa en ny mapp"},
    {"QFileDialog", "Change to list view mode", u"Visa som lista"},
    {"QFileDialog", "Change to detail view mode", u"Visa med detaljer"},
    {"QFileDialog", "Sidebar", u"Sidopanel"},
    {"QFileDialog", "List of places and bookmarks", u"Platser och bokmärken"},
    {"QFileDialog", "Files", u"Filer"},
    {"QFileSystemModel", "Computer", u"Dator"},
    {"QFileSystemModel", "Invalid filename", u"Ogiltigt filnamn"},
    {"QAbstractFileIconProvider", "Drive", u"Enhet"},
    {"QAbstractFileIconProvider", "Folder", u"Mapp"},
    {"QAbstractFileIconProvider", "File Folder", u"Mapp"},
    {"QAbstractFileIconProvider", "Shortcut", u"Genväg"},
    {"QAbstractFileIconProvider", "Alias", u"Alias"},
    {"QAbstractFileIconProvider", "Unknown", u"Okänd"},
    {"QSidebar", "Remove", u"Ta bort"},
};

class TStandardTexts final : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char* /*disambiguation*/, int /*n*/) const override
    {
        if (!context || !source)
            return {};
        for (const Text& t : kStandardTexts)
            if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, source) == 0)
                return QString::fromUtf16(t.swedish);
        return {};
    }
    bool isEmpty() const override { return false; }
};

}  // namespace

bool InstallSwedishTranslation(QCoreApplication& app)
{
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* catalogue = new QTranslator(&app);
    // Newer Qt packages split the catalogue per module; qt_sv is the whole one.
    const bool found = catalogue->load(swedish, QStringLiteral("qtbase"), QStringLiteral("_"), folder) ||
                       catalogue->load(swedish, QStringLiteral("qt"), QStringLiteral("_"), folder);
    if (found)
        QCoreApplication::installTranslator(catalogue);
    else
        delete catalogue;
    // Installed last, so it is asked first.
    auto* own = new TStandardTexts;
    own->setParent(&app);
    QCoreApplication::installTranslator(own);
    return found;
}

}  // namespace kvistra
