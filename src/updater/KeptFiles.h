#pragma once

#include "platform/os/Result.h"

#include <QString>

#include <vector>

namespace updater {

// The files a version package replaces, kept until the new version is whole and started, so
// that a failure at any point puts the whole old version back: the program folder holds one
// version or the other, never a mix. Tessora's program file has a backup of its own
// (`_tessora`) and is not kept here.
//
// The kept files lie in the folder `_versao_anterior` of the program folder with their list
// (`lista.txt`, one line per replaced file, written before it is replaced: the kept copy's
// number, or "-" for a file the version adds, a "|" and the path relative to the program
// folder). A run that ends before it settled them (a kill) leaves the folder to the next start;
// a folder marked whole (shared::FinishedVersion) is cleared by whichever program starts first.
class KeptFiles
{
public:
    static QString folder();

    // Before `target` (a full path in the program folder) is replaced: an existing file is
    // kept, and either way the file is listed. Fails when the file cannot be kept.
    platform::os::Status keep(const QString& target);
    bool isEmpty() const { return m_entries.empty(); }
    // Puts every kept file back and removes the files the version added, last first; then the
    // folder goes. Fails when one could not be put back (the folder then stays).
    platform::os::Status restore();
    // The version is whole, marked on disk (also when no file was kept): should the run end
    // before discard(), the next start keeps it and Tessora's next start clears what was kept.
    // Fails when the mark cannot be written.
    platform::os::Status markWhole();
    // The new version stays: the kept files go.
    void discard();

    // At start, what an earlier run left: a version it had marked whole stays and its kept
    // files and the backup go; one it was still putting in place is undone. True when old files
    // were put back.
    static bool settleLeftovers();

private:
    struct Entry
    {
        QString target;
        QString kept; // empty: the version added the file
    };
    static platform::os::Status restoreEntries(const std::vector<Entry>& entries);
    std::vector<Entry> m_entries;
};

} // namespace updater
