#include "platform/ui/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform::ui {

bool installPortugueseTranslations()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // Month and day names of the widgets (a date edit's calendar) in Portuguese too. The program's
    // numbers and dates are written by its own formats, which no locale changes.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Kept with the application; loaded once however often this is called.
    if (app->findChild<QTranslator*>(QStringLiteral("qtbase_pt_BR")))
        return true;
    auto* translator = new QTranslator(app);
    translator->setObjectName(QStringLiteral("qtbase_pt_BR"));
    if (!translator->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("Qt's Portuguese translations (qtbase_pt_BR) were not found; Qt's own texts stay in English");
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace platform::ui
