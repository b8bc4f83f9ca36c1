#pragma once

#include "shared/FilePackageReader.h"

#include <QString>

#include <memory>
#include <optional>

namespace shared {

class ReplacingFile;

// Writes the entries of a package into a folder: each accepted entry under a temporary name,
// renamed over its output file once its stream checked out whole. An entry may name existing
// sub-folders (letter case ignored); it is refused (read past, nothing written) when its name
// would reach outside the folder or passes a symbolic link. A missing sub-folder, or an output
// name taken by a folder, is an error.
class PackageFolderSink : public FilePackageSink
{
public:
    // `pauseMilliseconds`: the wait after each output file is created, before its data.
    PackageFolderSink(QString destFolder, int pauseMilliseconds);
    ~PackageFolderSink() override;

    bool beginEntry(const QByteArray& rawName) override;
    void writeEntryData(const char* data, qsizetype length) override;
    void endEntry() override;

protected:
    // Around each accepted entry, with the path of its output file: before the output file is
    // created, right after it was (by default the pause given), and after it went into place.
    virtual void creatingOutput(const QString& target);
    virtual void outputCreated(const QString& target);
    virtual void outputDone(const QString& target);
    // The output file being written, from its creation until it goes into place.
    ReplacingFile& currentOutput() { return *m_current; }

private:
    std::optional<QString> outputPath(const QStringList& parts) const;

    QString m_destFolder;
    int m_pauseMilliseconds;
    std::unique_ptr<ReplacingFile> m_current;
    QString m_currentTarget;
};

} // namespace shared
