#pragma once

#include <functional>

#include "commclient/CommClientStartup.h"
#include "platform/net/LineClient.h"

#include <QString>

namespace commclient {

enum class Light { Red, Lime, Yellow };

// What the session shows and asks of its window.
class SessionView
{
public:
    virtual ~SessionView() = default;
    virtual void addLine(const QString& line) = 0;          // Memo1
    virtual void setStatus(const QString& text) = 0;        // Label5
    virtual void setLight(Light light) = 0;                 // ledConnected
    virtual void setProgress(qint64 position, qint64 maximum) = 0;
    // Runs while a network call waits: keeps the window alive. False once the user closes it.
    virtual bool keepWaiting() = 0;
    // The user closed the window (or the session ended): a call cut short by it is no failure.
    virtual bool closing() const = 0;
    virtual void scheduleRetry() = 0;                       // Timer2 armed again
    virtual void closeWindow() = 0;
};

// The login line of the plain form and of the JSON form.
QString plainLoginLine(const QString& dateMarker, const QString& userCode, int version);
QByteArray jsonLoginLine(const QString& userCode, const QString& dateMarker, int version, const QString& splitCode);
// The date marker of DtCargaUsu.ini ("_DTCGUSU" when the file is missing).
QString dateMarker();
// The request kind of versaotessora.ini ("TUDO" when the file is missing).
QString requestKind();
// Where the files of a request kind are stored: receber\tudo for a load (TUDO, PARC, FULL),
// receber\<kind> for any other kind named by letters and digits; nothing for any other text.
std::optional<QString> storageFolder(const QString& kind);
// A size line: digits only, below maxDownloadSize.
std::optional<qint64> parseSizeLine(const QByteArray& line);
inline constexpr qint64 maxDownloadSize = qint64(4) * 1024 * 1024 * 1024;
// What a file that could not be written in folder tells of the ending: a full disk (the
// system's text says so, or the disk has next to no room left), or another write failure.
shared::ExchangeEnding::Kind localFailureKind(const QString& folder, const QString& detail);

// One exchange with the synchronisation server, step by step as the window's timer starts it.
class SyncLineProtocol
{
public:
    enum class Outcome { Retry, Stopped, Finished };

    SyncLineProtocol(CommClientState& state, SessionView& view);

    // The connect step and, when connected, the whole session.
    Outcome connectAndRun();
    bool isBusy() const { return m_busy; }

private:
    // The session's steps, which the window's three speed buttons once ran by hand: login,
    // download of the requested kind, packing and upload. Each returns false when the session
    // must go no further.
    bool logIn();
    bool downloadRequestedKind();
    void packAndUpload();
    bool DownloadFiles(const QString& kind, const QString& format);
    bool UploadFiles();
    void QuitSession();
    // Packs the files of enviar for the upload (ZIP archives in package mode 0).
    void packUploads();
    // Reads one file of `size` bytes into folder; `stored` tells whether it was kept (a name
    // that may not be written there is read past), `local` whether a failure was this machine's
    // (the file could not be written) rather than the connection's. `beforePlacing` runs once the
    // file arrived whole, before it takes its name.
    platform::os::Status receiveFile(const QString& folder, const QString& name, qint64 size, bool& stored, bool& local,
                                     const std::function<platform::os::Status()>& beforePlacing = {});
    // The exchange's ending so far, as Tessora will be told it; the memo gets its cause.
    void endWith(shared::ExchangeEnding::Kind kind, const QString& detail, const QString& file = QString());
    // The server answered after the upload: the files sent are deleted.
    void confirmUploads();
    QByteArray encode(const QString& text) const;

    CommClientState& m_state;
    SessionView& m_view;
    platform::net::LineClient m_client;
    bool m_busy = false;
    bool m_quit = false;
    bool m_loginRefused = false;
    QStringList m_unconfirmed; // files of enviar sent, or being sent, that the server has not answered yet
    QString m_lastConnectFailure; // the last attempt's failure as the memo told it
    qint64 m_waitTold = 0;     // how long the wait already told in the memo had lasted (0: none told)
};

} // namespace commclient
