// Sorvanel's program entry: Tessora starts it with its own program file as the only argument
// when a package waits; the update runs behind a small status window, which closes at the end.

#include "platform/crash/CrashReports.h"
#include "platform/os/CommandLine.h"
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

namespace {

constexpr char Usage[] =
    "Uso: sorvanel <arquivo do programa Tessora>\n"
    "\n"
    "O atualizador do Tessora: desempacota a carga ou a versão recebida que espera na pasta do\n"
    "programa, põe os arquivos no lugar e inicia de novo o Tessora dado quando atualizou algo.\n"
    "O Tessora o inicia assim ao encontrar um pacote.\n"
    "\n"
    "  -h, --help    mostra este texto e termina, sem mudar nada\n";

} // namespace

int main(int argc, char** argv)
{
    // --help is answered and anything the program does not take refused, before it touches a file.
    if (const int answered = platform::os::answerCommandLine(argc, argv, {"sorvanel", Usage, {}, 1}); answered >= 0)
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
