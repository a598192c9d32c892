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

// The standard button texts of message boxes and dialog button rows. Qt
// asks for them under the context "QPlatformTheme", which Debian's Swedish
// catalogue (made for the older "QDialogButtonBox" context) does not hold.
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
};

class TStandardTexts final : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override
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
