// Sorvanel's program entry: Tessora starts it with its own program file as the only argument
// when a package waits; the update runs behind a small status window, which closes at the end.

#include "platform/crash/CrashReports.h"
#include "platform/ui/qt/EnterPressesButton.h"
#include "platform/os/Process.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/ProgramVersion.h"
#include "platform/ui/qt/QtTranslations.h"
#include "updater/TForm6.h"
#include "updater/UpdateLog.h"
#include "updater/Updater.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt's own buttons and dialogs in Portuguese, as every text of the program.
    platform::ui::installPortugueseTranslations();
    QApplication::setApplicationName(QStringLiteral("Sorvanel"));
    platform::crash::installCrashReports(QStringLiteral("sorvanel"), platform::os::ProgramVersion::own());
    // Enter presses the focused button in every window.
    const platform::ui::EnterPressesButton enterKey;

    updater::UpdateLog log;
    updater::Updater update(platform::os::ProgramFolder::programFile(), QApplication::arguments().value(1), log,
                            [](const QString& program, const QStringList& arguments, const QString& folder) {
                                return platform::os::startProcessDetached(program, arguments, folder);
                            });
    updater::TForm6 form([&update] { update.run(); });
    log.setStatusListener([&form](const QString& text) { form.showStatus(text); });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        form.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, form.size(), screen->availableGeometry()));
    form.show();
    return QApplication::exec();
}
