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

#include <cstdio>
#include <string_view>

namespace {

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

int refuse(const char* what, std::string_view argument)
{
    std::fprintf(stderr, "vandrel: %s: %.*s\nUse \"vandrel --help\" para ver as opções.\n", what, int(argument.size()),
                 argument.data());
    return 2;
}

// The command line Tessora gives (-c, -pw, -cg, each with its value) goes on to the exchange: -1.
// --help is answered and anything else refused, before the exchange touches a file or the
// network: the exit code.
int answerCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-c" || argument == "-pw" || argument == "-cg") {
            if (++i == argc)
                return refuse("a opção pede um valor", argument);
        } else if (argument.starts_with('-')) {
            return refuse("opção desconhecida", argument);
        } else {
            return refuse("argumento não esperado", argument);
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int answered = answerCommandLine(argc, argv); answered >= 0)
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
        form.show();
        code = QApplication::exec();
        // Whoever started the exchange learns that the orders sent are still waiting.
        if (code == 0 && form.state().uploadNotConfirmed)
            code = commclient::exitUploadNotConfirmed;
    }
    // Nothing of Vandrel outlives its window: any other copy of this program file ends too.
    shared::TerminateProcessesByPath(self, [] {});
    return code;
}
