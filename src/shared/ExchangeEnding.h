#pragma once

#include "platform/os/Result.h"

#include <QString>
#include <QStringList>

namespace shared {

// How Vandrel's exchange ended, as Vandrel tells Tessora: written by Vandrel as it ends into
// `vandrel.fim` of the program folder (replaced atomically), and carried in its exit status too,
// so that an ending Vandrel could not write (a full disk) still reaches Tessora by its kind.
// Tessora removes the file before it starts Vandrel: a file found afterwards is this exchange's.
//
// The file is a line file of "NAME=value" lines: FIM (the kind's name), USUARIO (the user code
// of the login), ARQUIVO (the file being received when the exchange broke), CONFIRMADOS and
// NAOCONFIRMADOS (the files of enviar the server did and did not answer for, joined by "|"),
// DETALHE (the system's or the server's own text, for whoever helps).
class ExchangeEnding
{
public:
    // The numbers are Vandrel's exit status for each kind.
    enum class Kind {
        Completed = 0,
        UploadNotConfirmed = 3, // the upload went (in part or whole) and the server never answered it
        NoServer = 10,          // no connection could be made (the last attempt's reason in the detail)
        CertificateRefused = 11,
        TlsVersionRefused = 12,
        LoginRefused = 13,
        DiskFull = 14,          // a received file could not be written: the disk is full
        LocalWriteFailed = 15,  // a received file could not be written for another reason
        ConnectionLost = 16,    // the connection dropped or stalled half-way
        ServerFault = 17,       // the server answered what the protocol does not allow
        SetupFailed = 18,       // Vandrel's own files (tessora.ini, settings.conf) do not allow an exchange
        Closed = 19,            // the user closed the window (or the session ended) before any attempt, or half-way
        Unknown = -1,           // Vandrel ended without telling (killed, or an older Vandrel)
    };

    // What became of the order package of enviar in this exchange.
    enum class Orders { NoneSent, Confirmed, NotConfirmed };

    Kind kind = Kind::Unknown;
    QString userCode;
    QString file;
    QStringList confirmed;
    QStringList unconfirmed;
    QString detail;

    static QString path();
    // Before Vandrel starts: an ending left by an earlier exchange is removed.
    static void clear();
    // After Vandrel exited with exitCode: the ending it wrote, or, without one, the kind its exit
    // status names (Unknown for any other status).
    static ExchangeEnding read(int exitCode);
    // The ending Vandrel wrote; Unknown when there is none.
    static ExchangeEnding readFile();
    platform::os::Status write() const;

    int exitCode() const { return kind == Kind::Unknown ? 1 : int(kind); }
    static Kind kindOfExitCode(int exitCode);
    static QString nameOf(Kind kind);

    Orders orders() const;
    // A failure: anything but a completed exchange, an upload left unanswered (which only the
    // orders' fate tells) and a window the user closed.
    bool failed() const;
    // For the user, in Portuguese: what happened and what to do. Empty when nothing failed.
    QString cause() const;
};

} // namespace shared
