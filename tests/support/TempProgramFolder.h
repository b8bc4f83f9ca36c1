#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testing_support {

// A fresh, empty program folder for one test: every path of the system's own files resolves
// inside it while the object lives. On destruction the real program folder
// (the running program's own) comes back.
class TempProgramFolder
{
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    QString path() const { return m_dir.path(); }
    // Absolute path of a file inside the folder ("a/b.txt" -> "<folder>/a/b.txt").
    QString file(const QString& relative) const;
    // Writes bytes to a file inside the folder, creating its parent folders.
    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;
    // Copies a file shipped in deploy/ into the folder (see shipDeployFile).
    void ship(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// Copies a file shipped in deploy/ into a program folder as an installation holds it: settings.conf
// readable by its user only.
void shipDeployFile(const QString& folder, const QString& name);

// Writes bytes to a file, creating its parent folders; throws where it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
// A file's bytes; empty where it cannot be read.
QByteArray readFile(const QString& path);

// Path of a file under tests/fixtures in the source tree.
QString fixturePath(const QString& relative);

} // namespace testing_support
