// readFirstSheet: the reading runs in the reader program, a process of its own with an address
// space limit, a CPU time limit and a wall clock watchdog, so that a file that makes a library
// crash, loop or swell ends as an error outcome here. The reader answers on a pipe (SheetWire).

#include "platform/os/ProgramFiles.h"
#include "platform/os/ProgramFolder.h"
#include "platform/sheet/SheetReaders.h"
#include "platform/sheet/SheetWire.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

extern char** environ;

namespace platform::sheet {

namespace {

Q_LOGGING_CATEGORY(lcSheet, "tessora.sheet")

QString& readerOverride()
{
    static QString value;
    return value;
}

qint64 nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Whether waiting for the reader should keep the calling thread's events going.
bool waitWithEvents()
{
    return QCoreApplication::instance() && QAbstractEventDispatcher::instance(QThread::currentThread());
}

// Runs the thread's events (but no user input: no click or key may start anything while the
// reading is under way) until `done` says so or `deadline` passes. `poll` > 0 also asks `done`
// every `poll` milliseconds; `setUp` connects whatever else ends the wait. False when the loop
// ended for another reason (the program quitting) before either.
bool runEventsUntil(qint64 deadline, int poll, const std::function<bool()>& done,
                    const std::function<void(QEventLoop&, bool&)>& setUp = {})
{
    if (done())
        return true;
    QEventLoop loop;
    bool over = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        over = true;
        loop.quit();
    });
    QTimer poller;
    poller.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poller, &QTimer::timeout, &loop, [&] {
        if (!over && done()) {
            over = true;
            loop.quit();
        }
    });
    if (setUp)
        setUp(loop, over);
    const qint64 left = deadline - nowMs();
    if (left <= 0)
        return true;
    watchdog.start(int(std::min<qint64>(left, std::numeric_limits<int>::max())));
    if (poll > 0)
        poller.start(poll);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return over;
}

// The reader's process: started with fork and exec (nothing between the two but calls that are
// safe after a fork), killed and reaped whatever way the reading ends.
class ReaderChild
{
public:
    ~ReaderChild()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            reap(true);
        }
    }

    bool start(const QByteArray& program, const std::vector<QByteArray>& arguments, const Limits& limits)
    {
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.constData()));
        for (const QByteArray& a : arguments)
            argv.push_back(const_cast<char*>(a.constData()));
        argv.push_back(nullptr);

        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        const rlim_t memory = rlim_t(std::max<qint64>(limits.maxReaderMemoryBytes, 0));
        const rlim_t seconds = rlim_t(std::max(1, (limits.maxReaderMilliseconds + 999) / 1000));
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        if (pid == 0) {
            // The child: only async-signal-safe calls until exec.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(126);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            struct sigaction dfl{};
            dfl.sa_handler = SIG_DFL;
            for (int s : {SIGPIPE, SIGXCPU, SIGXFSZ, SIGSEGV, SIGBUS, SIGABRT})
                ::sigaction(s, &dfl, nullptr);
            if (::dup2(fds[1], STDOUT_FILENO) < 0)
                ::_exit(126);
            const int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0 && null != STDIN_FILENO) {
                ::dup2(null, STDIN_FILENO);
                ::close(null);
            }
            // Nothing of ours (database files, sockets) is handed on.
            if (::syscall(SYS_close_range, 3U, ~0U, 0U) != 0) {
                for (int fd = 3; fd < 4096; ++fd)
                    ::close(fd);
            }
            const rlimit as{memory, memory};
            const rlimit cpu{seconds, seconds + 1};
            const rlimit none0{0, 0};
#if !defined(__SANITIZE_ADDRESS__)
            ::setrlimit(RLIMIT_AS, &as);
#else
            // AddressSanitizer maps terabytes of shadow memory at start: in a sanitizer build the
            // reader runs without its address-space limit (the time and file limits stay).
            (void)as;
#endif
            ::setrlimit(RLIMIT_CPU, &cpu);
            ::setrlimit(RLIMIT_CORE, &none0);
            ::setrlimit(RLIMIT_FSIZE, &none0);  // the reader writes no file
            ::execve(argv[0], argv.data(), environ);
            ::_exit(127);
        }
        ::close(fds[1]);
        m_fd = fds[0];
        m_pid = pid;
        return true;
    }

    enum class End { Answered, TimedOut, TooMuch };

    // Reads the answer until the reader closes its end, the time is up or the answer passes
    // `maxBytes`.
    End read(QByteArray& answer, qint64 deadline, qint64 maxBytes)
    {
        if (waitWithEvents()) {
            std::optional<End> end;
            const bool ended = runEventsUntil(deadline, 0, [&] { return end.has_value(); },
                                             [&](QEventLoop& loop, bool& over) {
                auto* notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, &loop);
                QObject::connect(notifier, &QSocketNotifier::activated, &loop, [&, notifier] {
                    if (over)
                        return;
                    end = readSome(answer, maxBytes);
                    if (end) {
                        notifier->setEnabled(false);
                        over = true;
                        loop.quit();
                    }
                });
            });
            if (end)
                return *end;
            if (ended)
                return End::TimedOut;
            // The loop was ended from outside: the rest of the wait blocks, as without events.
        }
        for (;;) {
            const qint64 left = deadline - nowMs();
            if (left <= 0)
                return End::TimedOut;
            pollfd p{m_fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(std::min<qint64>(left, 1000)));
            if (ready < 0 && errno != EINTR)
                return End::TimedOut;
            if (ready <= 0)
                continue;
            if (const std::optional<End> end = readSome(answer, maxBytes))
                return *end;
        }
    }

    // Waits for the reader's end until `deadline`, then ends it. The wait status, or -1 when
    // another part of the program took it.
    int finish(qint64 deadline)
    {
        if (waitWithEvents()) {
            int status = 0;
            runEventsUntil(deadline, 1, [&] {
                status = reap(false);
                return m_pid <= 0;
            });
            if (m_pid <= 0)
                return status;
        }
        for (;;) {
            if (const int status = reap(false); m_pid <= 0)
                return status;
            if (nowMs() >= deadline)
                break;
            const timespec step{0, 1000000};
            ::nanosleep(&step, nullptr);
        }
        ::kill(m_pid, SIGKILL);
        return reap(true);
    }

    void kill() { ::kill(m_pid, SIGKILL); }

private:
    // One read of what the reader has written; nothing while the answer goes on.
    std::optional<End> readSome(QByteArray& answer, qint64 maxBytes)
    {
        char buffer[64 * 1024];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return std::nullopt;
        if (n <= 0)
            return End::Answered;
        if (answer.size() + n > maxBytes)
            return End::TooMuch;
        answer.append(buffer, qsizetype(n));
        return std::nullopt;
    }

    int reap(bool block)
    {
        int status = 0;
        for (;;) {
            const pid_t r = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
            if (r == m_pid) {
                m_pid = -1;
                return status;
            }
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0) {  // reaped elsewhere
                m_pid = -1;
                return -1;
            }
            return 0;  // still running
        }
    }

    pid_t m_pid = -1;
    int m_fd = -1;
};

} // namespace

void setReaderProgram(const QString& program)
{
    readerOverride() = program;
}

QString readerProgram()
{
    if (!readerOverride().isEmpty())
        return readerOverride();
    return QFileInfo(platform::os::ProgramFolder::programFile())
        .dir()
        .filePath(platform::os::ProgramFiles::SheetReader.toString());
}

ReadOutcome readFirstSheet(const QString& path, const Limits& limits)
{
    ReadOutcome out;
    const QString program = readerProgram();
    const std::vector<QByteArray> arguments = {
        QFile::encodeName(path),
        QByteArray::number(limits.maxFileBytes),
        QByteArray::number(limits.maxEntryBytes),
        QByteArray::number(limits.maxRows),
        QByteArray::number(limits.maxColumns),
        QByteArray::number(limits.maxCells),
    };
    const qint64 deadline = nowMs() + std::max(0, limits.maxReaderMilliseconds);
    const auto timedOut = [&] {
        detail::failOpen(out, QStringLiteral("a leitura passou do limite de %1 segundos.")
                                  .arg(QString::number(limits.maxReaderMilliseconds / 1000.0, 'g', 3)
                                           .replace(QLatin1Char('.'), QLatin1Char(','))));
        return out;
    };

    ReaderChild child;
    if (!child.start(QFile::encodeName(program), arguments, limits)) {
        detail::failOpen(out, QStringLiteral("o leitor de planilhas não pôde ser iniciado (%1).")
                                  .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return out;
    }
    QByteArray answer;
    // No sheet within the limits takes more to tell than this: every text comes from the file's
    // bytes (a number's text from at least a few of them) and a cell's place and span take 16
    // bytes.
    const qint64 answerLimit = std::min(std::max<qint64>(limits.maxReaderMemoryBytes, 1 << 20),
                                        8 * (limits.maxFileBytes + 2 * limits.maxEntryBytes) + 16 * qint64(limits.maxCells) + 4096);
    const ReaderChild::End end = child.read(answer, deadline, answerLimit);
    if (end != ReaderChild::End::Answered) {
        child.kill();
        child.finish(deadline);
        if (end == ReaderChild::End::TimedOut)
            return timedOut();
        detail::failOpen(out, QStringLiteral("o leitor de planilhas devolveu uma resposta inválida."));
        return out;
    }
    const int status = child.finish(deadline);
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == detail::readerOutOfMemory) {
        detail::fail(out, ReadError::TooLarge,
                     QStringLiteral("Não foi possível ler a planilha: a leitura passou do limite de %1 MB de memória.")
                         .arg(detail::megabytes(limits.maxReaderMemoryBytes)));
        return out;
    }
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 127 && answer.isEmpty()) {
        detail::failOpen(out, QStringLiteral("o leitor de planilhas %1 não pôde ser iniciado.").arg(program));
        return out;
    }
    if (status != -1 && WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        qCWarning(lcSheet, "the sheet reader for %s ended by signal %d", qPrintable(path), signal);
        if (signal == SIGXCPU || (signal == SIGKILL && nowMs() >= deadline))
            return timedOut();
        detail::failOpen(out, QStringLiteral("o arquivo está danificado."));
        return out;
    }
    if (status != -1 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        qCWarning(lcSheet, "the sheet reader for %s ended with status %d", qPrintable(path), status);
        detail::failOpen(out, QStringLiteral("o arquivo está danificado."));
        return out;
    }
    if (!detail::decodeOutcome(answer, limits, out))
        detail::failOpen(out, QStringLiteral("o leitor de planilhas devolveu uma resposta inválida."));
    return out;
}

} // namespace platform::sheet
