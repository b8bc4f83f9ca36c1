// Tessora's program entry: one copy per program file, a received updater put in place, the
// hand-over to the updater when a package waits, then the splash, the main window and the loop.

#include "core/mainwindow/CrashMarker.h"
#include "core/mainwindow/MainWindowCreation.h"
#include "core/mainwindow/TForm1.h"
#include "core/routines/Routines.h"
#include "core/startup/SingleInstance.h"
#include "core/startup/TerminationSignal.h"
#include "core/startup/Tfrmsplash.h"
#include "core/startup/UpdaterHandOver.h"
#include "core/startup/UpdaterReplacement.h"
#include "platform/crash/CrashReports.h"
#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/os/Process.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/ProgramVersion.h"
#include "platform/ui/Dialogs.h"
#include "shared/ProcessTerminator.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace {

platform::os::Status startDetached(const QString& program, const QStringList& arguments, const QString& folder)
{
    const auto started = platform::os::startProcessDetached(program, arguments, folder);
    return started ? platform::os::Status() : platform::os::Status::failure(started.error());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tessora"));
    const QString version = platform::os::ProgramVersion::own();
    platform::crash::installCrashReports(QStringLiteral("tessora"), version);
    const QString self = platform::os::ProgramFolder::programFile();

    core::SingleInstance instance(self);
    switch (instance.acquire()) {
    case core::SingleInstance::Outcome::AnotherRunning:
        return 0;
    case core::SingleInstance::Outcome::Failed:
        // Two copies on one database would damage it: without the lock there is no start.
        platform::ui::error(QStringLiteral("Não foi possível verificar se o Tessora já está em execução:\r%1")
                                .arg(instance.errorString()));
        return 1;
    case core::SingleInstance::Outcome::First:
        break;
    }

    // From here on the end of the session closes the program in order.
    core::TerminationSignal termination;

    for (const QString& failure : core::UpdaterReplacement::run())
        qWarning("Tessora: updater not replaced: %s", qPrintable(failure));

    if (core::UpdaterHandOver::packageWaiting()) {
        const platform::os::Status started = core::UpdaterHandOver::start(self, startDetached);
        if (started)
            return 0;
        platform::ui::warning(core::UpdaterHandOver::failureMessage(started.error()));
    }

    auto splash = std::make_unique<core::Tfrmsplash>(platform::os::Paths::resolve(u"logo.jpg"), version + u'.');
    splash->show();
    QApplication::processEvents();
    platform::os::pause(300);

    core::MainWindowCreation creation;
    if (!creation.run())
        return 1;
    core::TForm1 form;
    form.setMainColour(core::toQColor(core::colorFromText(creation.mainColourText())));
    QObject::connect(&form, &core::TForm1::closing, [] { core::CrashMarker::clear(); });
    QObject::connect(&instance, &core::SingleInstance::activationRequested, &form, &core::TForm1::HandleReactivateMessage);
    QObject::connect(&termination, &core::TerminationSignal::requested, &form, &QWidget::close);
    if (termination.wasRequested())
        QTimer::singleShot(0, &form, &QWidget::close);
    form.startLoadTimer();
    splash.reset();
    // Without a window manager (a bare X server) maximizing does nothing: start at screen size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        form.setGeometry(screen->availableGeometry());
    form.showMaximized();
    const int code = QApplication::exec();

    // Any other copy started from this program file ends with this one.
    shared::TerminateProcessesByPath(self, [] {});
    return code;
}
