#include "platform/crash/CrashReports.h"

#include "platform/crash/ReportWriter.h"
#include "platform/os/ProgramFolder.h"

#include <QFile>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <typeinfo>

namespace platform::crash {

namespace {

constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};

ReportWriter g_writer;
// Set by the first report; a crash while reporting (or abort after the terminate handler's
// report) ends the program without a second one.
std::atomic_flag g_reported = ATOMIC_FLAG_INIT;
// The texts the writer points into, kept for the life of the process.
QByteArray g_folder;
QByteArray g_program;
QByteArray g_version;
// Room for the handler when the crash is a stack overflow.
alignas(16) char g_alternateStack[64 * 1024];

QByteArray typeName(const std::type_info& type)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QByteArray name(status == 0 && readable ? readable : type.name());
    std::free(readable);
    return name;
}

const char* signalCause(int signal)
{
    switch (signal) {
    case SIGSEGV: return "sinal SIGSEGV (acesso inválido à memória)";
    case SIGABRT: return "sinal SIGABRT (término anormal)";
    case SIGFPE: return "sinal SIGFPE (erro aritmético)";
    case SIGBUS: return "sinal SIGBUS (erro de barramento)";
    case SIGILL: return "sinal SIGILL (instrução ilegal)";
    default: return "sinal";
    }
}

void onFatalSignal(int signal, siginfo_t* info, void*)
{
    if (!g_reported.test_and_set()) {
        const bool hasAddress = signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
        g_writer.write(signalCause(signal), nullptr, hasAddress && info ? info->si_addr : nullptr);
    }
    // The handler was installed with SA_RESETHAND: the signal's default action ends the program
    // once this returns (a fault repeats at the same instruction, a raised signal is pending).
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

void onTerminate()
{
    if (!g_reported.test_and_set()) {
        // Not a signal context: the exception may be looked at normally.
        QByteArray detail;
        const char* cause = "término sem exceção";
        if (std::exception_ptr current = std::current_exception()) {
            cause = "exceção não tratada";
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& e) {
                detail = typeName(typeid(e)) + ": " + e.what();
            } catch (...) {
                detail = "exceção de tipo desconhecido";
            }
        }
        g_writer.write(cause, detail.isEmpty() ? nullptr : detail.constData(), nullptr);
    }
    std::abort();
}

long utcOffset()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

} // namespace

void installCrashReports(const QString& programName, const QString& version)
{
    g_folder = QFile::encodeName(platform::os::ProgramFolder::path());
    g_program = programName.toUtf8();
    g_version = version.toUtf8();
    g_writer.prepare(g_folder.constData(), g_program.constData(), g_version.constData(), utcOffset());

    // The first backtrace() loads the unwinder, which allocates: do it now, not in the handler.
    void* frame[1];
    ::backtrace(frame, 1);

    stack_t alternate{};
    alternate.ss_sp = g_alternateStack;
    alternate.ss_size = sizeof g_alternateStack;
    ::sigaltstack(&alternate, nullptr);

    struct sigaction action{};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : FatalSignals)
        ::sigaction(signal, &action, nullptr);
    std::set_terminate(onTerminate);
}

} // namespace platform::crash
