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
    platform::os::ProgramFolder::setOverride(m_dir.path());
}

TempProgramFolder::~TempProgramFolder()
{
    platform::os::ProgramFolder::setOverride(QString());
}

QString TempProgramFolder::file(const QString& relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

void TempProgramFolder::write(const QString& relative, const QByteArray& bytes) const
{
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file " + target.toStdString());
}

QByteArray TempProgramFolder::read(const QString& relative) const
{
    QFile f(file(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool TempProgramFolder::exists(const QString& relative) const
{
    return QFileInfo::exists(file(relative));
}

QString fixturePath(const QString& relative)
{
    return QDir(QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures")).filePath(relative);
}

} // namespace testing_support
