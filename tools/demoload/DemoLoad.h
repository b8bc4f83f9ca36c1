#pragma once

#include "exchange/load/LoadMapping.h"
#include "platform/os/Result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <string>

namespace core {
class PriceCipher;
}

namespace tools {

// How much a demo load holds. Full size is a realistic representative's load; scaled sizes keep
// the same shape with fewer products and customers (small ones feed tests).
struct DemoLoadSize
{
    int products = 20000;
    int customers = 2000;
    int branches = 5;
    int conditions = 12;
    int terms = 8;
    int suppliers = 300;
    int groups = 40;
    int kits = 60;

    static DemoLoadSize full() { return {}; }
    // factor 1 is full size; products and customers shrink with it, the small lists only a little.
    static DemoLoadSize scaled(double factor);
};

// Writes one data file {"CAD": [...]} per table of the mapping into a folder, with the JSON keys
// the mapping names. The content depends only on the size and the seed. With a cipher, the
// price tables named in `encipheredTables` (names as the directive CPT writes them, without
// "TMP_") carry their prices only in the enciphered columns, as the server sends them, and the
// directives row lists them in CPT.
class DemoLoadWriter
{
public:
    DemoLoadWriter(exchange::LoadMapping mapping, DemoLoadSize size, std::uint64_t seed = 20260101);

    void setCipher(const core::PriceCipher* cipher, QStringList encipheredTables);
    static QStringList defaultEncipheredTables();
    // A directive of the load's directives row other than the demo's own value.
    void setDirective(const std::string& column, const std::string& value);

    // Rows written per table (by table name) after write().
    const std::map<QString, std::int64_t>& rowCounts() const { return m_rowCounts; }

    platform::os::Status write(const QString& folder);

private:
    exchange::LoadMapping m_mapping;
    DemoLoadSize m_size;
    std::uint64_t m_seed;
    const core::PriceCipher* m_cipher = nullptr;
    QStringList m_enciphered;
    std::map<std::string, std::string> m_directives;
    std::map<QString, std::int64_t> m_rowCounts;
};

// The server's user parameters of a demo load produced at `loadTime` and current for
// `validityHours`: the two lines the load-age check reads ("NX", the time as a day count from
// 30 December 1899 with the time as its fraction; "HR", the hours) and the user's load date
// ("XX" and the time as the program writes it), which the order window's footer shows. The
// file's other lines set the installation's display settings and are left out, so the demo keeps
// the program's own.
platform::os::Status writeLoadAgeFile(const QString& path, const QDateTime& loadTime, int validityHours);

} // namespace tools
