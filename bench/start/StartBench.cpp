// Tessora's second start as the user waits for it: the real program file started on a program
// folder with the shipped files and a database that holds the demo load of the given scale (the
// folder started once before the rounds), offscreen, pauses off, until its main window has
// painted itself and the event loop is idle: the start then reaches its step "pages" (the page
// views come after), where the program is held; it is then ended in order.
//
// The floor (bench_start_floor) is a program of the same process start that opens the same
// database, runs the same statistics statements and shows an empty main window, timed the same
// way until its window has painted itself. Ours and the floor start in turn, each round in the
// other order than the round before, so that a busy machine weighs on both alike; the medians
// are compared.
//
//   bench_start [--scale F] [--rounds N] [--program FILE]
//   (--program: another build's program file to time in place of this build's, with the web
//    views' library beside it when it has one)

#include "BenchOptions.h"
#include "DemoOrderFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <signal.h>

namespace {

struct Side
{
    QString name;
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
    // What the program says on standard error once its window is shown and idle.
    QByteArray marker;
    // The floor ends by itself after its marker; the program is ended in order by the signal
    // of the session's end.
    bool endsItself = false;
    std::vector<double> milliseconds;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One start: from the process's start to its marker.
double startOnce(const Side& side, const QString& folder)
{
    QProcess process;
    process.setProcessEnvironment(side.environment);
    process.setWorkingDirectory(folder);
    // The marker comes on standard error: the wait is for that channel.
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer timer;
    timer.start();
    process.start(side.program, side.arguments);
    if (!process.waitForStarted())
        bench::fail(side.name + QStringLiteral(": not started: ") + process.errorString());
    QByteArray said;
    QDeadlineTimer deadline(120000);
    qint64 shown = -1;
    while (process.state() == QProcess::Running && !deadline.hasExpired()) {
        process.waitForReadyRead(50);
        said += process.readAllStandardError();
        if (said.contains(side.marker)) {
            shown = timer.nsecsElapsed();
            break;
        }
    }
    if (shown < 0) {
        said += process.readAllStandardError();
        bench::fail(side.name + QStringLiteral(": no main window shown:\n") + QString::fromUtf8(said.right(4000)));
    }
    if (!side.endsItself)
        ::kill(pid_t(process.processId()), SIGTERM);
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(120000);
    if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        said += process.readAllStandardError();
        bench::fail(side.name + QStringLiteral(": did not end in order:\n") + QString::fromUtf8(said.right(4000)));
    }
    return double(shown) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const double scale = bench::option(args, QStringLiteral("--scale"), QStringLiteral("1")).toDouble();
    const int rounds = std::max(1, bench::option(args, QStringLiteral("--rounds"), QStringLiteral("9")).toInt());
    const QString program = bench::option(args, QStringLiteral("--program"), QStringLiteral(TESSORA_PROGRAM));
    const QString pages = program == QStringLiteral(TESSORA_PROGRAM)
                              ? QStringLiteral(PAGES_LIBRARY)
                              : QFileInfo(program).dir().filePath(QStringLiteral("TessoraPages.so"));

    // The program folder: the program file, the conversion and page libraries, the shipped files
    // and the demo load's database.
    QTemporaryDir folder;
    QTemporaryDir runtime;
    if (!folder.isValid() || !runtime.isValid())
        bench::fail(QStringLiteral("no temporary folder"));
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* shipped : {"db.XML", "CONF.json", "settings.conf"})
        if (!QFile::copy(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/") + QLatin1String(shipped), folder.filePath(QLatin1String(shipped))))
            bench::fail(QStringLiteral("cannot copy deploy/%1").arg(QLatin1String(shipped)));
    QFile::setPermissions(folder.filePath(QStringLiteral("settings.conf")), QFile::ReadOwner | QFile::WriteOwner);
    QDir().mkpath(folder.filePath(QStringLiteral("DB")));
    const QString database = folder.filePath(QStringLiteral("DB/SB1.gdb"));
    if (!QFile::copy(demoOrderDatabase(scale), database) ||
        !QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner) ||
        !QFile::copy(program, folder.filePath(QStringLiteral("tessora"))) ||
        !QFile::copy(QStringLiteral(CONVERT_LIBRARY), folder.filePath(QStringLiteral("Convert.so"))) ||
        (QFile::exists(pages) && !QFile::copy(pages, folder.filePath(QStringLiteral("TessoraPages.so")))))
        bench::fail(QStringLiteral("cannot fill the program folder"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("TESSORA_PAUSE_SCALE"), QStringLiteral("0"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    environment.remove(QStringLiteral("TESSORA_HOLD_AT_STEP"));

    Side ours{QStringLiteral("tessora"), folder.filePath(QStringLiteral("tessora")), {}, environment, "held at pages\n", false, {}};
    ours.environment.insert(QStringLiteral("TESSORA_HOLD_AT_STEP"), QStringLiteral("pages"));
    Side floor{QStringLiteral("floor"), QStringLiteral(START_FLOOR), {folder.path()}, environment, "floor shown\n", true, {}};

    // The first start makes the program's folders and files; each side once more to warm up.
    for (Side* side : {&ours, &floor}) {
        startOnce(*side, folder.path());
        startOnce(*side, folder.path());
    }
    for (int round = 0; round < rounds; ++round) {
        Side* first = round % 2 ? &floor : &ours;
        Side* second = round % 2 ? &ours : &floor;
        first->milliseconds.push_back(startOnce(*first, folder.path()));
        second->milliseconds.push_back(startOnce(*second, folder.path()));
    }
    const double oursMs = median(ours.milliseconds);
    const double floorMs = median(floor.milliseconds);
    std::printf("start to the main window shown (scale %g, medians of %d rounds in turn):\n", scale, rounds);
    for (const Side* side : {&ours, &floor}) {
        std::printf("  %-8s", qPrintable(side->name));
        for (const double ms : side->milliseconds)
            std::printf(" %7.1f", ms);
        std::printf("   median %7.1f ms\n", median(side->milliseconds));
    }
    std::printf("ours/floor %.2fx (%.1f against %.1f ms)\n", oursMs / floorMs, oursMs, floorMs);
    return 0;
}
