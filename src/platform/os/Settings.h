#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace platform::os {

// settings.conf in the program folder: what the deployment decides (database password, cipher
// constants, TLS options, pause scale), shared by the three programs. An INI file; keys are
// written "group/key". Secrets live only in this file, which the deployment keeps at mode 0600.
// Values are read as text and converted here, so a missing or malformed value gives the default.
class Settings
{
public:
    // Opens settings.conf of the program folder.
    Settings();
    explicit Settings(const QString& path);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    static QString defaultPath();

    bool contains(const QString& key) const;
    QString text(const QString& key, const QString& fallback = {}) const;
    qint64 integer(const QString& key, qint64 fallback) const;
    // A number written with "." as decimal separator, whatever the machine's locale.
    double number(const QString& key, double fallback) const;
    // "1", "true", "yes", "S" and "0", "false", "no", "N" in any letter case.
    bool flag(const QString& key, bool fallback) const;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace platform::os
