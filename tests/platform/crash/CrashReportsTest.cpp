/*
 * Runs the crash helper once for each way it can die and checks the files left in its folder.
 * runHelper copies the helper into a fresh temporary folder and starts it there with core dumps
 * turned off. Every file left beside the program is sorted into crash reports, named
 * crashhelper-crash-*.txt, or anything else, and the first report's text is read. The first test
 * expects exactly one report per fatal end, holding the program line, a dated line, the cause and
 * a stack that names the helper and, where the case gives one, the crashing function. The second
 * test expects a normal exit to leave nothing at all.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

struct HelperRun
{
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = 0;
    QStringList reports;  // crash report files left in the program folder
    QStringList others;   // anything else the run left there
    QByteArray report;    // the first report's text
};

// Runs a copy of the helper from a fresh folder, which is then its program folder.
HelperRun runHelper(const QString& how)
{
    // The QTemporaryDir removes the folder and everything in it when runHelper returns, so each
    // run starts empty and leaves nothing behind.
    QTemporaryDir folder;
    const QString program = folder.filePath("crashhelper");
    if (!QFile::copy(QStringLiteral(CRASH_HELPER), program))
        throw std::runtime_error("cannot copy the helper");
    QProcess process;
    process.setWorkingDirectory(folder.path());
    // Runs in the child after fork and before exec, so only the helper gets a core limit of zero
    // and a crash leaves no core file in the folder to be counted among the others.
    process.setChildProcessModifier([] {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    });
    process.start(program, {how});
    // The result is not checked; status, exit code and the folder listing are read whatever
    // happened within the 60 seconds.
    process.waitForFinished(60000);
    HelperRun run;
    run.status = process.exitStatus();
    run.code = process.exitCode();
    // QDir::Hidden is included so a dot-file left by the run is also caught in others; the copied
    // program is the only name skipped.
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden)) {
        if (name == QLatin1String("crashhelper"))
            continue;
        (name.startsWith(QLatin1String("crashhelper-crash-")) && name.endsWith(QLatin1String(".txt")) ? run.reports
                                                                                                      : run.others)
            << name;
    }
    if (!run.reports.isEmpty()) {
        QFile f(folder.filePath(run.reports.first()));
        if (f.open(QIODevice::ReadOnly))
            run.report = f.readAll();
    }
    return run;
}

} // namespace

TEST(CrashReports, EveryFatalEndLeavesOneReport)
{
    const struct
    {
        const char* how;
        const char* cause;
        const char* frame;  // a function the stack must name; empty when the crash is in main
    } cases[] = {
        {"segv", "SIGSEGV", "crashHelperNullWrite"},
        {"fpe", "SIGFPE", "crashHelperDivide"},
        {"abort", "SIGABRT", ""},
        {"bus", "SIGBUS", ""},
        {"ill", "SIGILL", ""},
        {"throw", "std::runtime_error: pedido perdido", "crashHelperThrow"},
        {"overflow", "SIGSEGV", "crashHelperRecurse"},
    };
    const QRegularExpression date(QStringLiteral("Data: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\n"));
    for (const auto& c : cases) {
        // Each case gets its own fresh folder, so a report found here can only come from this run.
        const HelperRun run = runHelper(QString::fromLatin1(c.how));
        EXPECT_EQ(run.status, QProcess::CrashExit) << c.how;
        ASSERT_EQ(run.reports.size(), 1) << c.how;
        EXPECT_TRUE(run.others.isEmpty()) << c.how << ": " << run.others.join(' ').toStdString();
        const QString text = QString::fromUtf8(run.report);
        EXPECT_TRUE(text.contains(QStringLiteral("Programa: crashhelper 9.8.7.6\n"))) << c.how;
        EXPECT_TRUE(date.match(text).hasMatch()) << c.how;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.cause))) << c.how << ":\n" << text.toStdString();
        // section(..., 1) keeps the text after the first "Pilha:" line, so the checks below look
        // in the stack and not in the cause line above it.
        const QString stack = text.section(QStringLiteral("Pilha:\n"), 1);
        EXPECT_TRUE(stack.contains(QStringLiteral("crashhelper("))) << c.how << ":\n" << text.toStdString();
        // abort, bus and ill die in main, so their frame is empty and only the program-name check
        // applies to them.
        if (*c.frame) {
            EXPECT_TRUE(stack.contains(QString::fromLatin1(c.frame))) << c.how << ":\n" << text.toStdString();
        }
    }
}

TEST(CrashReports, NormalEndLeavesNoReport)
{
    // "none" matches no branch in the helper's main, so it returns 0 without crashing.
    const HelperRun run = runHelper(QStringLiteral("none"));
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.reports.isEmpty());
    EXPECT_TRUE(run.others.isEmpty());
}
