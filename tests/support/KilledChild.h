#pragma once

// A test that needs a run killed half-way starts its own test program again on one of its helpers
// (Helper.h; the program folder named by an environment variable), waits until the helper writes
// the line it stops at, and kills it there.

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "support/Helper.h"

#include <gtest/gtest.h>

namespace testing_support {

// Runs the helper `childCase` of this test program with `folderVariable` set to `folder`
// (pauses off, no display) until its output (standard output and error) holds `mark`, then kills
// it; the assertions fail when
// the child ends before or does not end killed.
inline void runChildUntilKilled(const QString& childCase, const char* folderVariable, const QString& folder,
                                const QByteArray& mark)
{
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(folderVariable), folder);
    environment.insert(QStringLiteral("TESSORA_PAUSE_SCALE"), QStringLiteral("0"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    // A step hold says where it holds on the standard error: both are looked at.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(folder); // the start works in its program folder; an earlier one may be gone
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(HelperOption) + childCase});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray output;
    while (!output.contains(mark) && child.state() == QProcess::Running && child.waitForReadyRead(120000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains(mark)) << output.toStdString() << child.readAllStandardError().toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
}

} // namespace testing_support
