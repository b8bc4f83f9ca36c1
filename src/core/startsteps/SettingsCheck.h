#pragma once

#include <QString>

namespace core {

// What the start can do with settings.conf as it is. Its absence or a missing key is said once,
// naming the file, the keys and what will not work; a file that other users may read (it holds
// the database password) is worth a warning of its own.
class SettingsCheck
{
public:
    // Looks at the file (settings.conf of the program folder by default).
    static SettingsCheck ofFile(const QString& path);
    static SettingsCheck ofProgramFolder();

    // The database password is there: without it the database is not opened.
    bool databaseUsable() const { return m_databaseUsable; }
    // The price cipher's keys are all there.
    bool cipherUsable() const { return m_cipherUsable; }
    // Empty when nothing is missing.
    const QString& missingMessage() const { return m_missingMessage; }
    // Empty when only its owner can read the file.
    const QString& modeWarning() const { return m_modeWarning; }

private:
    bool m_databaseUsable = false;
    bool m_cipherUsable = false;
    QString m_missingMessage;
    QString m_modeWarning;
};

} // namespace core
