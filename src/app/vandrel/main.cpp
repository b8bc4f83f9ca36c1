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
