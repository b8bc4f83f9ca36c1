#pragma once

#include "platform/net/TlsOptions.h"
#include "platform/os/Result.h"
#include "shared/ExchangeEnding.h"

#include <QString>
#include <QStringList>

#include <array>

namespace commclient {

// Vandrel's program-wide state, filled at start and used by the session.
struct CommClientState
{
    int PackageMode = 1;          // 1 or above: file packages; 0: ZIP archives
    QString UserCode;
    int SessionNumber = 0;
    int retryCount = 0;
    std::array<int, 6> versions{}; // the lines of ControleVersao.ini as integers
    QString host;
    quint16 port = 0;
    // From settings.conf.
    platform::net::TlsOptions tls;
    int readTimeoutMs = 999999;
    // After this long without a byte from the server the memo says that the exchange waits.
    int waitNoticeMs = 30000;
    // How the exchange ended, as Vandrel tells Tessora when it ends (its exit status and
    // vandrel.fim).
    shared::ExchangeEnding ending;
};

// The package mode decided by the text of Diagnostico.txt: the character four places after the
// first "ZIP" (for "ZIP=1" the "1"); 0 when it is not a digit or lies past the end; `current`
// when there is no "ZIP".
int packageModeFromDiagnostico(const QString& text, int current);
// The package mode decided by receber\tudo\paramusu.ini: the character right after the first
// "ZIP=", 0 when it is not a digit, 1 without "ZIP=".
int packageModeFromParamUsu(const QString& text);

// ControleVersao.ini: six dotted versions, each turned into an integer by dropping the dots;
// six zeros when the file is missing or any of its six lines is missing or not a number.
std::array<int, 6> ReadVersionControl();

// The user code of the command line: the value after "-c". Empty when missing.
QString userCodeFromArguments(const QStringList& arguments);
// The user code of the session: line 2 of tessora.ini, where the access dialog and a received
// paramconex2.ini put it; the code Tessora passed with "-c" only when that line is missing or
// blank.
QString userCode(const QStringList& tessoraIni, const QStringList& arguments);

// The window's creation steps that prepare the exchange: package mode, the stale load package,
// ped.ok, versions, CurrentLayout.txt, folders, versaodisc.ini, tessora.ini with a received
// conexao.ini, the endpoint and the user code. A step that fails ends the steps: the result
// carries the message (what failed and what to do), and the session must not start. A received
// conexao.ini whose port or address could not be used is dropped, and the endpoint stays.
class CommClientStartup
{
public:
    explicit CommClientStartup(QStringList arguments);

    platform::os::Status run(CommClientState& state);

private:
    platform::os::Status applyEndpoint(CommClientState& state);
    QStringList m_arguments;
};

} // namespace commclient
