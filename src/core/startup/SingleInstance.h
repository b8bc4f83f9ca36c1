#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace core {

// One running copy per program folder. The first copy takes an exclusive lock on the program
// folder itself and keeps it for its whole life, so the lock can never go stale (the kernel drops
// it when the process ends, however it ends) and every copy started from the folder meets it,
// whatever its session, user or runtime folder, and whatever path leads to the folder. A copy of
// the program in another folder locks another folder and runs on its own.
//
// Beside the lock the first copy listens on a local socket in the user's runtime folder, keyed by
// the program path; a later copy that finds the lock taken connects to it to ask the first one to
// come to the front, and then exits. A later copy in another runtime folder (another session, `su`,
// a service) cannot reach the socket and exits all the same, having touched nothing.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { First, AnotherRunning, Failed };

    // `programPath` is the program file, whose folder is locked; `runtimeFolder` holds the
    // socket (empty: the user's runtime folder, or a private folder in the temporary folder when
    // there is none).
    explicit SingleInstance(const QString& programPath, const QString& runtimeFolder = QString(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock. First: this process is the first copy and now listens for requests.
    // AnotherRunning: another copy holds the lock and was asked, where it could be reached, to
    // come to the front. Failed: the program folder could not be locked (errorString() says why).
    Outcome acquire();
    QString errorString() const { return m_error; }

    // The key of the socket.
    static QString keyFor(const QString& programPath);
    QString programFolder() const { return m_programFolder; }
    // The folder of the socket (known once acquire() ran; empty when there is none): private to
    // this user.
    QString runtimeFolder() const { return m_folder; }
    QString serverPath() const;

    // The embedded database engine's lock folder (`FIREBIRD_LOCK`): the program folder's own,
    // set once this copy is the first one.
    void useOwnEngineLockFolder() const;

signals:
    // A later copy asked this one to come to the front.
    void activationRequested();

private:
    bool notifyFirstCopy();
    void listen();

    QString m_programFolder;
    QString m_folder;
    QString m_key;
    QString m_error;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
};

} // namespace core
