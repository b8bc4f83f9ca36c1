/*
 * Reads settings.conf once and turns what it finds into flags and messages for the start. The
 * password key decides databaseUsable and the cipher's keys decide cipherUsable. Both lists of
 * absent keys feed a single missing message, and the file's read permission bits give a separate
 * mode warning.
 */
#include "core/startsteps/SettingsCheck.h"

#include "core/cipher/PriceCipherTables.h"
#include "core/database/DatabaseSettings.h"
#include "platform/os/Settings.h"

#include <QFileInfo>
#include <QStringList>

namespace core {

SettingsCheck SettingsCheck::ofProgramFolder()
{
    return ofFile(platform::os::Settings::defaultPath());
}

SettingsCheck SettingsCheck::ofFile(const QString& path)
{
    SettingsCheck check;
    const QFileInfo info(path);
    // A path that is a folder, or that does not exist, counts as no file.
    const bool exists = info.isFile();
    const platform::os::Settings settings(path);
    // A key written without a value says as little as a missing one.
    auto missing = [&](const QStringList& keys) {
        QStringList absent;
        for (const QString& key : keys)
            if (!exists || settings.text(key).trimmed().isEmpty())
                absent.append(key);
        return absent;
    };
    const QStringList password = missing({AdministratorPasswordKey()});
    const QStringList cipher = missing(PriceCipherTables::settingKeys());
    // Both flags are set from the absent lists on every call and override their false defaults.
    check.m_databaseUsable = password.isEmpty();
    check.m_cipherUsable = cipher.isEmpty();

    QStringList lines;
    // The heading is "não foi encontrado" for an absent file, or "falta" only when a key is
    // missing. A complete file gives an empty message, and an absent file still lists each key
    // below its heading.
    if (!exists)
        lines.append(QStringLiteral("O arquivo de configurações %1 não foi encontrado.").arg(path));
    else if (!password.isEmpty() || !cipher.isEmpty())
        lines.append(QStringLiteral("No arquivo de configurações %1 falta:").arg(path));
    if (!password.isEmpty())
        lines.append(QStringLiteral("- %1 (senha do banco de dados): sem ela o banco de dados não é aberto e o Tessora "
                                    "será fechado.")
                         .arg(password.join(QStringLiteral(", "))));
    if (!cipher.isEmpty())
        lines.append(QStringLiteral("- %1 (tabelas da cifra de preços): sem elas os preços cifrados não podem ser lidos "
                                    "nem gravados.")
                         .arg(cipher.join(QStringLiteral(", "))));
    // Joined with a bare CR, the same separator as the start's other messages.
    check.m_missingMessage = lines.join(u'\r');

    // Only the group and other read bits count. Mode 0640 warns, while 0600 and 0620 do not, and a
    // missing file never does.
    if (exists && (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)))
        check.m_modeWarning = QStringLiteral("O arquivo de configurações %1 pode ser lido por outros usuários, e ele guarda "
                                             "a senha do banco de dados.\rDeixe-o legível só pelo seu usuário (modo 0600).")
                                  .arg(path);
    return check;
}

} // namespace core
