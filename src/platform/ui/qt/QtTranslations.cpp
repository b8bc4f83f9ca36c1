#include "platform/ui/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform::ui {

namespace {

// Texts Qt's Portuguese translation lacks: the type column of the file dialogs (the context the
// file icon provider asks under since Qt 6).
class MissingTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileIconProvider") != 0)
            return {};
        static const struct
        {
            const char* source;
            const char* text;
        } texts[] = {
            {"Folder", "Pasta"}, {"File Folder", "Pasta"}, {"%1 File", "Arquivo %1"},
            {"File", "Arquivo"}, {"Drive", "Unidade"},     {"Shortcut", "Atalho"},
        };
        for (const auto& t : texts)
            if (qstrcmp(source, t.source) == 0)
                return QString::fromUtf8(t.text);
        return {};
    }
};

} // namespace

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
    // Asked after Qt's own translation (the last installed is asked first, and answers only
    // what that one lacks).
    auto* missing = new MissingTexts(app);
    missing->setObjectName(QStringLiteral("tessora_pt_BR"));
    QCoreApplication::installTranslator(missing);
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
