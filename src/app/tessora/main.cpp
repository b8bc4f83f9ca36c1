// Tessora's program entry: one copy per program folder, a received updater put in place, the
// hand-over to the updater when a package waits, then the splash, the main window and the loop.

#include "app/tessora/MainWindowRun.h"
#include "core/mainwindow/Tfrmsplash.h"
#include "core/startsteps/MainCaption.h"
#include "core/startsteps/MainWindowCreation.h"
#include "core/startup/SingleInstance.h"
#include "core/startup/TerminationSignal.h"
#include "core/startup/UpdaterHandOver.h"
#include "core/startup/UpdaterReplacement.h"
#include "orders/window/TFrmPedidos.h"
#include "platform/crash/CrashReports.h"
#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/os/Process.h"
#include "platform/os/ProgramFiles.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/ProgramVersion.h"
#include "platform/os/StepHold.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/qt/EnterPressesButton.h"
#include "platform/ui/qt/QtTranslations.h"
#include "platform/ui/qt/QtUserInterface.h"
#include "shared/FinishedVersion.h"
#include "shared/ProcessTerminator.h"

#include <QApplication>
#include <QDialog>

#include <memory>
#include <optional>

#include <unistd.h>

namespace {

platform::os::Status startDetached(const QString& program, const QStringList& arguments, const QString& folder)
{
    const auto started = platform::os::startProcessDetached(program, arguments, folder);
    return started ? platform::os::Status() : platform::os::Status::failure(started.error());
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread exists: the end of the session reaches no thread of the program but the
    // one that takes it, neither the database engine's handlers nor its work.
    core::TerminationSignal::holdSignals();
    // The web engine's sandbox cannot run as root and ends the program instead; run so, the
    // page views go without it (a web page still reaches no local file, see platform/html).
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The page views need the shared graphics context, asked for before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Qt's own buttons and dialogs in Portuguese, as every text of the program.
    platform::ui::installPortugueseTranslations();
    // No display name: the windowing system would add it to every caption, which the program
    // writes whole itself.
    QApplication::setApplicationName(QStringLiteral("Tessora"));
    const QString version = platform::os::ProgramVersion::own();
    platform::crash::installCrashReports(QStringLiteral("tessora"), version);
    const platform::ui::QtUserInterface ui;
    // Enter presses the focused button in every window.
    const platform::ui::EnterPressesButton enterKey;
    // From here on the end of the session (SIGTERM, SIGHUP, SIGINT) ends the program in order:
    // nothing waits for a click any more, the start stops at its next step, the window closes.
    core::TerminationSignal termination;
    // A test holding the start at one of its steps lets it go on with the session's end.
    platform::os::StepHold::setRelease(&core::TerminationSignal::wasRequested);
    std::optional<platform::ui::DialogsScope> quiet;
    QObject::connect(&termination, &core::TerminationSignal::requested, [&quiet] {
        if (!quiet)
            quiet.emplace(platform::ui::loggingDialogs());
        // An order being keyed keeps what was typed into it before its window goes.
        if (orders::TFrmPedidos* order = orders::TFrmPedidos::instance(); order && order->isVisible())
            order->closeAsTheSessionEnds();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                dialog->reject();
    });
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

    instance.useOwnEngineLockFolder();

    for (const QString& failure : core::UpdaterReplacement::run())
        qWarning("Tessora: updater not replaced: %s", qPrintable(failure));

    if (core::UpdaterHandOver::packageWaiting()) {
        const platform::os::Status started = core::UpdaterHandOver::start(self, startDetached);
        if (started)
            return 0;
        platform::ui::warning(core::UpdaterHandOver::failureMessage(started.error()));
    }

    // This is the new version once an update put it in place whole: what the updater kept of the
    // old one goes, also when the updater was ended before it could remove it.
    shared::FinishedVersion::removeLeftovers();

    auto splash = std::make_unique<core::Tfrmsplash>(platform::os::Paths::resolve(u"logo.jpg"),
                                                 core::MainCaption::dottedVersion());
    splash->show();
    core::beginStartStep("splash");
    QApplication::processEvents();
    platform::os::pause(300);

    const int code = app::runMainWindow(instance, termination, std::move(splash));

    // Any other copy started from this program file ends with this one.
    shared::TerminateProcessesByPath(self, [] {});
    return code;
}
