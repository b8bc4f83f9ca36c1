/*
 * Wraps a QSettings in INI format over a given file, by default settings.conf resolved through
 * Paths. Every typed reader goes through text, so a missing key or an unparsable value gives the
 * caller's fallback.
 */
#include "platform/os/Settings.h"

#include "platform/os/Paths.h"

#include <QSettings>

namespace platform::os {

Settings::Settings() : Settings(defaultPath()) {}

Settings::Settings(const QString& path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

Settings::~Settings() = default;

QString Settings::defaultPath()
{
    return Paths::resolve(u"settings.conf");
}

bool Settings::contains(const QString& key) const
{
    return m_settings->contains(key);
}

QString Settings::text(const QString& key, const QString& fallback) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return fallback;
    // A value with a comma comes back as a list from the INI reader; the file meant the text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

qint64 Settings::integer(const QString& key, qint64 fallback) const
{
    bool ok = false;
    // Blanks around the value are trimmed first, so " 42 " gives 42, while "42x" or an empty value
    // gives the fallback.
    const qint64 value = text(key).trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

double Settings::number(const QString& key, double fallback) const
{
    bool ok = false;
    const double value = text(key).trimmed().toDouble(&ok);   // QString::toDouble is locale-free
    return ok ? value : fallback;
}

bool Settings::flag(const QString& key, bool fallback) const
{
    const QString value = text(key).trimmed();
    // A value in neither list, an empty one included, gives the fallback; "S" and "N" match
    // through the case-insensitive compare.
    for (const char* yes : {"1", "true", "yes", "s"})
        if (value.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    for (const char* no : {"0", "false", "no", "n"})
        if (value.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return false;
    return fallback;
}

} // namespace platform::os
