// Vandrel's program entry: one exchange with the synchronisation server, then the end.

#include "commclient/TForm1.h"
#include "platform/crash/CrashReports.h"
#include "platform/os/CommandLine.h"
#include "platform/ui/qt/EnterPressesButton.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/ProgramVersion.h"
#include "platform/ui/qt/QtTranslations.h"
#include "platform/ui/qt/QtUserInterface.h"
#include "platform/os/StepHold.h"
#include "shared/ProcessTerminator.h"

#include <QApplication>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The session's end (SIGTERM, SIGHUP, SIGINT) closes the window as "Sair" does: the exchange
// ends in order and what arrived is unpacked, never left half-written.
std::atomic<bool> sessionEnding{false};
int signalPipe[2] = {-1, -1};

void onSessionEnd(int)
{
    sessionEnding = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

bool takeSessionEnd()
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onSessionEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
    platform::os::StepHold::setRelease([] { return sessionEnding.load(); });
    return true;
}

constexpr char Usage[] =
    "Uso: vandrel [-c <código do usuário>] [-pw <senha>] [-cg <S|N>]\n"
    "\n"
    "O cliente de comunicação do Tessora: uma troca com o servidor de sincronização (recebe cargas\n"
    "e retornos, envia os pedidos) e o fim. O Tessora o inicia na sua pasta de programa, onde estão\n"
    "o servidor e a porta (tessora.ini) e o que enviar.\n"
    "\n"
    "  -c <código>   o código do usuário, quando tessora.ini não o traz\n"
    "  -pw <senha>   a senha (vazia)\n"
    "  -cg <S|N>     o pedido de carga do Tessora\n"
    "  -h, --help    mostra este texto e termina, sem mudar nada\n";

} // namespace

int main(int argc, char** argv)
{
    // --help is answered and anything the program does not take refused, before it touches a file.
    if (const int answered = platform::os::answerCommandLine(argc, argv, {"vandrel", Usage, {"-c", "-pw", "-cg"}, 0}); answered >= 0)
        return answered;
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
        if (takeSessionEnd()) {
            sessionEnd = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
            QObject::connect(sessionEnd.get(), &QSocketNotifier::activated, &form, [&form] {
                char bytes[16];
                while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
                }
                form.close();
            });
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
