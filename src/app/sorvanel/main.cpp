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

#include <cstdio>
#include <string_view>

namespace {

constexpr char Usage[] =
    "Uso: sorvanel <arquivo do programa Tessora>\n"
    "\n"
    "O atualizador do Tessora: desempacota a carga ou a versão recebida que espera na pasta do\n"
    "programa, põe os arquivos no lugar e inicia de novo o Tessora dado quando atualizou algo.\n"
    "O Tessora o inicia assim ao encontrar um pacote.\n"
    "\n"
    "  -h, --help    mostra este texto e termina, sem mudar nada\n";

int refuse(const char* what, std::string_view argument)
{
    std::fprintf(stderr, "sorvanel: %s: %.*s\nUse \"sorvanel --help\" para ver as opções.\n", what, int(argument.size()),
                 argument.data());
    return 2;
}

// Tessora's program file, or nothing, goes on to the update: -1. --help is answered and anything
// else refused, before the update touches a file: the exit code.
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
        if (argument.starts_with('-'))
            return refuse("opção desconhecida", argument);
        if (i > 1)
            return refuse("argumento não esperado", argument);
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
