#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace core {

// One running copy per program file. The first copy takes an exclusive lock on a file keyed by
// the canonical program path and keeps it for its whole life, so the lock can never go stale: the
// kernel drops it when the process ends, however it ends. Beside the lock the first copy listens
// on a local socket keyed the same way; a later copy that finds the lock taken connects to it to
// ask the first one to come to the front, and then exits. A copy of the program in another folder
// has another key and runs on its own.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { First, AnotherRunning, Failed };

    // `programPath` is the program file; `runtimeFolder` holds the lock and the socket (empty:
    // the user's runtime folder, or the temporary folder when there is none).
    explicit SingleInstance(const QString& programPath, const QString& runtimeFolder = QString(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock. First: this process is the first copy and now listens for requests.
    // AnotherRunning: another copy holds the lock and was asked to come to the front.
    // Failed: the lock file could not be opened (errorString() says why).
    Outcome acquire();
    QString errorString() const { return m_error; }

    // The key shared by the lock file and the socket.
    static QString keyFor(const QString& programPath);
    QString lockFilePath() const;
    // The folder of the lock and the socket (known once acquire() ran): private to this user.
    QString runtimeFolder() const { return m_folder; }
    QString key() const { return m_key; }
    QString serverPath() const;

    // The embedded database engine's lock folder for this copy (`FIREBIRD_LOCK`, unless the
    // environment already names one), set once this copy is the first one.
    void useOwnEngineLockFolder() const;

signals:
    // A later copy asked this one to come to the front.
    void activationRequested();

private:
    bool notifyFirstCopy();
    void listen();

    QString m_folder;
    QString m_key;
    QString m_error;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
};

} // namespace core
