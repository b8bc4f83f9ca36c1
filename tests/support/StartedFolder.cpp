#include "support/StartedFolder.h"

#include "core/startsteps/MainWindowCreation.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include <unistd.h>

namespace testing_support {

namespace {

// Names the copy after what the first start depends on: the shipped files and the test program
// (which holds the creation's code), so that a change of either makes a new one.
QString startedCopyName()
{
    QCryptographicHash digest(QCryptographicHash::Sha1);
    for (const char* shipped : {"db.XML", "settings.conf"}) {
        QFile file(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/") + QLatin1String(shipped));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(std::string("cannot read deploy/") + shipped);
        digest.addData(file.readAll());
    }
    const QFileInfo program(QCoreApplication::applicationFilePath());
    digest.addData(program.absoluteFilePath().toUtf8());
    digest.addData(QByteArray::number(program.size()) + ':' + QByteArray::number(program.lastModified().toMSecsSinceEpoch()));
    return program.fileName() + u'-' + QString::fromLatin1(digest.result().toHex());
}

// Every file under `from` into `to`, with its permissions; false at the first that fails.
bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(source);
        const QFileInfo info = it.fileInfo();
        if (info.isDir() ? !QDir().mkpath(target) : !QFile::copy(source, target))
            return false;
    }
    return true;
}

} // namespace

void startedOnce(const TempProgramFolder& folder)
{
    const QString name = startedCopyName();
    const QString kept = QStringLiteral(TESSORA_STARTED_FOLDERS "/") + name;
    if (QFileInfo(kept).isDir()) {
        if (!copyTree(kept, folder.path()))
            throw std::runtime_error("cannot copy the started program folder");
        return;
    }
    folder.ship(QStringLiteral("db.XML"));
    folder.ship(QStringLiteral("settings.conf"));
    {
        core::MainWindowCreation creation;
        if (!creation.run())
            throw std::runtime_error("the first start failed");
    }
    // Made whole under another name, then put in place at once; another process that made it
    // at the same time leaves its own.
    const QString making = kept + QStringLiteral(".making-") + QString::number(::getpid());
    QDir(making).removeRecursively();
    if (!copyTree(folder.path(), making) || !QDir().rename(making, kept)) {
        QDir(making).removeRecursively();
        return;
    }
    // The copies of this test program's earlier builds are of no more use.
    const QString program = name.section(u'-', 0, -2);
    for (const QString& old : QDir(QStringLiteral(TESSORA_STARTED_FOLDERS)).entryList({program + QStringLiteral("-*")}, QDir::Dirs))
        if (old != name && !old.contains(QStringLiteral(".making-")))
            QDir(QStringLiteral(TESSORA_STARTED_FOLDERS "/") + old).removeRecursively();
}

} // namespace testing_support
