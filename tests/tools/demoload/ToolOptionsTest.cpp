// The tools as a newcomer meets them: each answers --help and refuses an option it does not
// know, and neither writes anything (a demo load once went into a folder named "--help").

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Outcome of one tool run. exitCode is -1 when the process timed out or did not exit normally. The
// two output streams are decoded as UTF-8, and `left` lists the entries the run left in its
// working folder.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
    QStringList left; // what the run left in its working folder
};

ToolRun run(const QString& program, const QStringList& arguments)
{
    // A fresh temporary folder serves as the working folder for each run, so any relative path the
    // tool writes lands there. The folder is removed when run returns.
    QTemporaryDir cwd;
    QProcess process;
    process.setWorkingDirectory(cwd.path());
    process.start(program, arguments);
    ToolRun r;
    // A run that takes over a minute is killed and reported with exit code -1 and empty output.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return r;
    }
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    // Hidden entries are listed too, so a dot file left behind also fails the checks.
    r.left = QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return r;
}

TEST(ToolOptions, EveryToolAnswersHelpAndRefusesAnUnknownOptionWithoutWritingAnything)
{
    const char* const tools[] = {TESSORA_DEMOLOAD, TESSORA_DEMOIMPORT, TESSORA_STANDIN};
    for (const char* tool : tools) {
        SCOPED_TRACE(tool);
        const ToolRun help = run(QString::fromUtf8(tool), {QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: "))) << help.out.toStdString();
        EXPECT_TRUE(help.left.isEmpty()) << help.left.join(u' ').toStdString();

        // "--sacle" is a misspelling of --scale, and the error text must name it. The folder
        // argument "pasta" must not be created either.
        const ToolRun unknown = run(QString::fromUtf8(tool), {QStringLiteral("--sacle"), QStringLiteral("0.1"), QStringLiteral("pasta")});
        EXPECT_NE(unknown.exitCode, 0);
        EXPECT_TRUE(unknown.err.contains(QStringLiteral("sacle"))) << unknown.err.toStdString();
        EXPECT_TRUE(unknown.left.isEmpty()) << unknown.left.join(u' ').toStdString();
    }
}

TEST(ToolOptions, TheDemoToolsRefuseAMissingFolderOrABadScale)
{
    for (const char* tool : {TESSORA_DEMOLOAD, TESSORA_DEMOIMPORT}) {
        SCOPED_TRACE(tool);
        // The four cases are no arguments, a scale that is not a number, a zero scale, and two
        // folders. Each must end with exit code 2 and the usage text on stderr.
        for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("--scale"), QStringLiteral("x"), QStringLiteral("pasta")},
                                             QStringList{QStringLiteral("--scale"), QStringLiteral("0"), QStringLiteral("pasta")},
                                             QStringList{QStringLiteral("a"), QStringLiteral("b")}}) {
            const ToolRun r = run(QString::fromUtf8(tool), arguments);
            EXPECT_EQ(r.exitCode, 2) << arguments.join(u' ').toStdString();
            EXPECT_TRUE(r.err.startsWith(QStringLiteral("Usage: "))) << r.err.toStdString();
            EXPECT_TRUE(r.left.isEmpty()) << r.left.join(u' ').toStdString();
        }
    }
}

} // namespace
