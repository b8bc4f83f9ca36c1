#pragma once

#include <QObject>

class QSocketNotifier;

namespace core {

// The end of a session (logout, shutdown, `kill`) reaches a Linux program as SIGTERM, SIGHUP or
// SIGINT. Turned into a Qt signal, it lets the program end in order, so the crash marker goes and
// the database is closed, as when the user leaves through "Sair".
//
// The signals never interrupt the program's own threads: holdSignals() holds them in every
// thread and one thread of its own takes them. The embedded database engine installs handlers of
// its own for SIGINT and SIGTERM that shut every connection of the process down, and a signal
// arriving on the thread that works with the database, even while it only waits in the event
// loop, can leave the engine looping for ever at the next detach. Held signals reach neither.
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    // Holds the three signals in the calling thread, and so in every thread started after it,
    // and starts the thread that takes them. Called first in main, before any other thread
    // exists. A process started later gets no signal held (see platform/os Process).
    static void holdSignals();

    // One per process, after holdSignals(); a signal that came before it is reported too.
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

    // True once a signal came, also before anything was connected to hear it and while no event
    // loop runs (between the steps of the start).
    static bool wasRequested();

signals:
    void requested();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace core
