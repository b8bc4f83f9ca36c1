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

signals:
    void requested();

private:
    static void handle(int signal);

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace core
