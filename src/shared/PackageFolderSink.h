#pragma once

#include "platform/os/Result.h"
#include "shared/FilePackageReader.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform::os {
class ReplacingFile;
}

namespace shared {


// Writes the entries of a package into a folder: each accepted entry under a temporary name,
// renamed over its output file once its stream checked out whole. An entry may name existing
// sub-folders (letter case ignored); it is refused (read past, nothing written) when its name
// would reach outside the folder or passes a symbolic link. A missing sub-folder, or an output
// name taken by a folder, is an error.
//
// Each folder written into is listed once, when the first entry reaches it, and the listing is
// kept current as entries are written, so that finding a name under another letter case costs
// the same for the thousandth entry as for the first. That first look also removes the
// temporary files an unpack cut short (a crash, a kill) left in the folder.
//
// Completed entries go into place in groups: their files are brought to disk together (one
// sync of the file system instead of one per file) and then renamed, each in one step, over
// their output files. A group goes when its files reach 32 MB, and at the end of the package,
// also one that stopped on an error: a package of many small files costs one sync however many
// entries it has, and the room taken twice (old file and new one side by side) stays bounded.
class PackageFolderSink : public FilePackageSink
{
public:
    // `pauseMilliseconds`: the wait after each output file is created, before its data.
    PackageFolderSink(QString destFolder, int pauseMilliseconds);
    ~PackageFolderSink() override;

    // From now on nothing goes into place by itself: every completed entry waits under its
    // temporary name until placeHeld(), and one dropped before is removed. A package that fails
    // part-way then leaves the folder as it was.
    void holdUntilWhole() { m_hold = true; }
    // Puts every held entry into place, in package order, calling `beforeEach` with its output
    // path right before (to keep the file it replaces). Throws FilePackageError (or what
    // beforeEach throws) at the first that fails; the entries before it are in place.
    void placeHeld(const std::function<void(const QString& target)>& beforeEach);

    bool beginEntry(const QByteArray& rawName) override;
    void writeEntryData(const char* data, qsizetype length) override;
    void endEntry() override;
    void endPackage() override;

protected:
    // Around each accepted entry, with the path of its output file: before the output file is
    // created, right after it was (by default the pause given), and after it went into place.
    virtual void creatingOutput(const QString& target);
    virtual void outputCreated(const QString& target);
    virtual void outputDone(const QString& target);
    // Brings the completed files of a group to disk before they are renamed into place.
    virtual platform::os::Status bringToDisk();
    // The output file being written, from its creation until it goes into place.
    platform::os::ReplacingFile& currentOutput() { return *m_current; }

private:
    // The names of one folder: every spelling, and the first in name order of each folded name.
    struct Listing
    {
        QSet<QString> names;
        QHash<QString, QString> byFoldedName;
        void add(const QString& name);
    };

    std::optional<QString> outputPath(const QStringList& parts);
    Listing& listing(const QString& folder);
    QString existingName(const QString& folder, const QString& name);

    QString m_destFolder;
    bool m_hold = false;
    std::map<QString, Listing> m_listings;
    int m_pauseMilliseconds;
    void moveCompletedIntoPlace();

    std::unique_ptr<platform::os::ReplacingFile> m_current;
    QString m_currentTarget;
    qint64 m_currentBytes = 0;
    struct Completed
    {
        std::unique_ptr<platform::os::ReplacingFile> file;
        QString target;
    };
    std::vector<Completed> m_completed;
    qint64 m_completedBytes = 0;
};

// A folder sink that writes only entries with bare names: what arrives lands directly in the
// folder and nowhere below it; an entry naming a folder is read past.
class BareNameFolderSink : public FilePackageSink
{
public:
    BareNameFolderSink(const QString& folder, int pauseMilliseconds) : m_inner(folder, pauseMilliseconds) {}
    void countRead(qint32 count) override { m_inner.countRead(count); }
    bool beginEntry(const QByteArray& rawName) override
    {
        if (rawName.contains('/') || rawName.contains('\\'))
            return false;
        return m_inner.beginEntry(rawName);
    }
    void writeEntryData(const char* data, qsizetype length) override { m_inner.writeEntryData(data, length); }
    void endEntry() override { m_inner.endEntry(); }
    void endPackage() override { m_inner.endPackage(); }

private:
    PackageFolderSink m_inner;
};

} // namespace shared
