#pragma once

#include <QObject>

class QSocketNotifier;

namespace core {

// The end of a session (logout, shutdown, `kill`) reaches a Linux program as SIGTERM, SIGHUP or
// SIGINT. Turned into a Qt signal, it lets the main window close in order, so the crash marker
// goes and the database is closed, as when the user leaves through "Sair".
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    // One per process; installs the handlers.
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

    // True once a signal came, also when nothing was connected yet to hear it.
    bool wasRequested() const { return m_requested; }

signals:
    void requested();

private:
    static void handle(int signal);

    QSocketNotifier* m_notifier = nullptr;
    bool m_requested = false;
};

} // namespace core
