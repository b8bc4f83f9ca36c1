/*
 * Owns a temporary folder and, for its lifetime, sets it as the program folder override, so code
 * locating the program's files resolves there; destruction clears the override. Path helpers join
 * relative names onto the folder. writeFile throws on failure while readFile returns empty, so an
 * unreadable file reads as no bytes. shipDeployFile and fixturePath resolve their sources in the
 * source tree through TESSORA_SOURCE_DIR.
 */
#include "support/TempProgramFolder.h"

#include "platform/os/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace testing_support {

TempProgramFolder::TempProgramFolder()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary program folder");
    // The override is set only once the folder is valid; a throw leaves it untouched.
    platform::os::ProgramFolder::setOverride(m_dir.path());
}

TempProgramFolder::~TempProgramFolder()
{
    // An empty path clears the override.
    platform::os::ProgramFolder::setOverride(QString());
}

QString TempProgramFolder::file(const QString& relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

void TempProgramFolder::write(const QString& relative, const QByteArray& bytes) const
{
    writeFile(file(relative), bytes);
}

QByteArray TempProgramFolder::read(const QString& relative) const
{
    return readFile(file(relative));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A short write counts as a failure too, as does an open that fails.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file " + path.toStdString());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool TempProgramFolder::exists(const QString& relative) const
{
    return QFileInfo::exists(file(relative));
}

void TempProgramFolder::ship(const QString& name) const
{
    shipDeployFile(path(), name);
}

void shipDeployFile(const QString& folder, const QString& name)
{
    const QString source = QDir(QStringLiteral(TESSORA_SOURCE_DIR "/deploy")).filePath(name);
    const QString target = QDir(folder).filePath(name);
    // Removed first because QFile::copy does not replace an existing file.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        throw std::runtime_error("cannot ship " + source.toStdString());
    // Only settings.conf is narrowed to owner read and write; other shipped files keep what the
    // copy gave them.
    if (name == QLatin1String("settings.conf"))
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

QString fixturePath(const QString& relative)
{
    return QDir(QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures")).filePath(relative);
}

} // namespace testing_support
