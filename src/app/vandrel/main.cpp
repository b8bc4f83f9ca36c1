// Vandrel's program entry: one exchange with the synchronisation server, then the end.

#include "commclient/TForm1.h"
#include "platform/crash/CrashReports.h"
#include "platform/ui/qt/EnterPressesButton.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/ProgramVersion.h"
#include "platform/ui/qt/QtTranslations.h"
#include "platform/ui/qt/QtUserInterface.h"
#include "shared/ProcessTerminator.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

// The end of the user's session (SIGTERM, SIGHUP, SIGINT) closes the window as "Sair" does: the
// exchange ends in order, what arrived is unpacked and the ending is told. The handler only
// writes a byte; the window's thread takes it.
int signalPipe[2] = {-1, -1};

void takeSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt's own buttons and dialogs in Portuguese, as every text of the program.
    platform::ui::installPortugueseTranslations();
    // The application's title. No display name: the windowing system would add it to the
    // window's caption, which the window writes whole itself.
    QApplication::setApplicationName(QStringLiteral("Discador Kestrum"));
    platform::crash::installCrashReports(QStringLiteral("vandrel"), platform::os::ProgramVersion::own());
    const platform::ui::QtUserInterface ui;
    // Enter presses the focused button in every window.
    const platform::ui::EnterPressesButton enterKey;
    const QString self = platform::os::ProgramFolder::programFile();
    int code = 0;
    {
        commclient::TForm1 form(QApplication::arguments().mid(1));
        std::unique_ptr<QSocketNotifier> sessionEnd;
        if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
            sessionEnd = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
            QObject::connect(sessionEnd.get(), &QSocketNotifier::activated, &form, [&form] {
                char drained[16];
                while (::read(signalPipe[0], drained, sizeof drained) > 0) {
                }
                form.close();
            });
            struct sigaction action = {};
            action.sa_handler = takeSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            for (const int taken : {SIGTERM, SIGHUP, SIGINT})
                ::sigaction(taken, &action, nullptr);
        }
        form.show();
        code = QApplication::exec();
        // Whoever started the exchange learns how it ended: from vandrel.fim, and from the exit
        // status when there was no room to write it.
        if (code == 0) {
            const shared::ExchangeEnding& ending = form.state().ending;
            if (const platform::os::Status written = ending.write(); !written)
                std::fprintf(stderr, "Vandrel: %s\n", qPrintable(written.error()));
            code = ending.exitCode();
        }
    }
    // Nothing of Vandrel outlives its window: any other copy of this program file ends too.
    shared::TerminateProcessesByPath(self, [] {});
    return code;
}
