#include "core/startup/TerminationSignal.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace core {

namespace {

constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};

std::atomic<bool> g_arrived{false};
// The pair's write end while a TerminationSignal listens; the pair stays open for the process,
// so the taking thread never writes into a descriptor that was closed and reused meanwhile.
int g_pair[2] = {-1, -1};
std::atomic<int> g_notify{-1};

sigset_t heldSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int s : Signals)
        sigaddset(&set, s);
    return set;
}

void notify()
{
    const int fd = g_notify.load();
    if (fd < 0)
        return;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
}

[[noreturn]] void takeSignals()
{
    const sigset_t set = heldSignals();
    for (;;) {
        int signal = 0;
        if (::sigwait(&set, &signal) != 0)
            continue;
        g_arrived = true;
        notify();
    }
}

// A program started from a forked copy gets the signals as any program does.
void releaseInChild()
{
    const sigset_t set = heldSignals();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

} // namespace

void TerminationSignal::holdSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const sigset_t set = heldSignals();
        ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
        ::pthread_atfork(nullptr, nullptr, &releaseInChild);
        std::thread(&takeSignals).detach();
    });
}

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent)
{
    if (g_pair[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pair) != 0) {
        g_pair[0] = g_pair[1] = -1;
        qWarning("Tessora: the end of the session is seen only between the steps of the start");
        return;
    }
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(g_pair[1], &byte, 1) != 1)
            return;
        // One report, however many signals came.
        m_notifier->setEnabled(false);
        emit requested();
    });
    g_notify = g_pair[0];
    // A signal that came before anyone listened.
    if (g_arrived)
        notify();
}

TerminationSignal::~TerminationSignal()
{
    g_notify = -1;
}

bool TerminationSignal::wasRequested()
{
    return g_arrived;
}

} // namespace core
