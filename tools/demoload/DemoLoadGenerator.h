#pragma once

// The demo load's generator, shared by its files: deterministic numbers (`Dice`), the rows it
// emits (`Row`) and `Generator`, whose producers for the customer side live in
// DemoLoadCustomers.cpp and for the product side in DemoLoadProducts.cpp.

#include "platform/os/Result.h"
#include "tools/demoload/DemoLoad.h"
#include "tools/demoload/DemoLoadNames.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace core {
class PriceCipher;
}

namespace tools::demo {

using platform::os::Status;

// ---------------------------------------------------------------------------------------------
// Deterministic numbers: a stateless mix of the seed and a few integers, so that every table can
// ask about any entity (a product's supplier, a customer's state) and get the same answer.

inline std::uint64_t mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

class Dice
{
public:
    explicit Dice(std::uint64_t seed) : m_seed(seed) {}
    std::uint64_t hash(std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0, std::uint64_t d = 0) const
    {
        return mix(mix(mix(mix(m_seed ^ a) ^ b) ^ c) ^ d);
    }
    // A number in [0, n).
    int pick(int n, std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0, std::uint64_t d = 0) const
    {
        return n <= 0 ? 0 : int(hash(a, b, c, d) % std::uint64_t(n));
    }
    // True with the given chance in percent.
    bool chance(int percent, std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0, std::uint64_t d = 0) const
    {
        return pick(100, a, b, c, d) < percent;
    }

private:
    std::uint64_t m_seed;
};

// Salts that keep the questions about different things apart.
enum Salt : std::uint64_t {
    SProduct = 1, SSupplier, SGroup, SLine, SPrice, SCustomer, SCity, SBranch, SCondition, STerm, SStock,
    SDiscount, STier, SKit, STitle, SDoc, SPromo, SUnit, SLimit, SExtra, SAddress, SName
};

// ---------------------------------------------------------------------------------------------
// Rows

struct Cell
{
    enum Kind : std::uint8_t { Null, Number, Text };
    Kind kind = Null;
    std::string text;
};

class Row
{
public:
    void clear() { m_cells.clear(); m_extra.clear(); }
    Row& num(std::string_view column, std::string value) { return put(column, Cell::Number, std::move(value)); }
    Row& num(std::string_view column, std::int64_t value) { return put(column, Cell::Number, std::to_string(value)); }
    Row& text(std::string_view column, std::string value) { return put(column, Cell::Text, std::move(value)); }
    Row& null(std::string_view column) { return put(column, Cell::Null, {}); }
    // A member the mapping does not name (the server sends more than the tables keep).
    Row& extra(std::string key, std::string value) { m_extra.emplace_back(std::move(key), std::move(value)); return *this; }

    const Cell* find(const std::string& column) const
    {
        for (const auto& [name, cell] : m_cells)
            if (name == column)
                return &cell;
        return nullptr;
    }
    const std::vector<std::pair<std::string, std::string>>& extraMembers() const { return m_extra; }

private:
    Row& put(std::string_view column, Cell::Kind kind, std::string value)
    {
        m_cells.emplace_back(std::string(column), Cell{kind, std::move(value)});
        return *this;
    }
    std::vector<std::pair<std::string, Cell>> m_cells;
    std::vector<std::pair<std::string, std::string>> m_extra;
};

inline void appendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Amount in cents as the server writes it: "12.50", "-0.05".
inline std::string cents(std::int64_t value)
{
    const bool negative = value < 0;
    const std::uint64_t v = negative ? std::uint64_t(-value) : std::uint64_t(value);
    std::string text = std::to_string(v / 100) + '.';
    const int c = int(v % 100);
    text += char('0' + c / 10);
    text += char('0' + c % 10);
    return negative ? '-' + text : text;
}

inline std::string isoDate(const QDate& date) { return date.toString(Qt::ISODate).toStdString(); }

// ---------------------------------------------------------------------------------------------
// The load

class Generator
{
public:
    Generator(const DemoLoadSize& size, std::uint64_t seed, const core::PriceCipher* cipher, const QStringList& enciphered,
              const std::map<std::string, std::string>& directives)
        : m_size(size), m_dice(seed), m_cipher(cipher), m_enciphered(cipher ? enciphered : QStringList()),
          m_directives(directives)
    {
    }

    using Emit = std::function<Status(const Row&)>;

    // Produces the rows of one table; false when the table is not one of the load's.
    bool knows(const QString& table) const;
    Status produce(const QString& table, const Emit& sink);

private:
    using Producer = Status (Generator::*)(const QString& table, const Emit& sink);
    struct TableProducer
    {
        const char* table;
        Producer produce;
    };
    static const std::vector<TableProducer>& producers();
    // The rows of each table.
    Status produceCLIENTE(const QString& table, const Emit& sink);
    Status produceFILIAL(const QString& table, const Emit& sink);
    Status produceCLIENTE_FILIAL(const QString& table, const Emit& sink);
    Status produceFATURAMENTO(const QString& table, const Emit& sink);
    Status produceFAT_CLIENTE(const QString& table, const Emit& sink);
    Status produceFAT_FILIAL(const QString& table, const Emit& sink);
    Status producePRAZO(const QString& table, const Emit& sink);
    Status produceCOND_PRAZO(const QString& table, const Emit& sink);
    Status producePRAZO_PARCELA(const QString& table, const Emit& sink);
    Status produceLINHA(const QString& table, const Emit& sink);
    Status produceLINHA_FILIAL(const QString& table, const Emit& sink);
    Status produceFORNECEDOR(const QString& table, const Emit& sink);
    Status produceGRUPO(const QString& table, const Emit& sink);
    Status producePRODUTO(const QString& table, const Emit& sink);
    Status producePRODUTO_UNIDADE(const QString& table, const Emit& sink);
    Status produceESTOQUE(const QString& table, const Emit& sink);
    Status produceCOND_PROD(const QString& table, const Emit& sink);
    Status producePROMOCAO(const QString& table, const Emit& sink);
    Status produceKIT_PROMOCAO(const QString& table, const Emit& sink);
    Status produceTMP_KIT_PROMOCAO_PRODUTO(const QString& table, const Emit& sink);
    Status produceTITULOS(const QString& table, const Emit& sink);
    Status produceDOCUMENTO_CLIENTE(const QString& table, const Emit& sink);
    Status producePARAM_PE(const QString& table, const Emit& sink);
    Status producePROGRAMAS(const QString& table, const Emit& sink);
    Status produceTMP_EXCECOES_PROD_FIL(const QString& table, const Emit& sink);
    Status produceTMP_PRODUTO_PRECO_PRAZO(const QString& table, const Emit& sink);
    Status produceTMP_PRECO_TABELA(const QString& table, const Emit& sink);
    Status produceTMP_PRECO_CONDICAO(const QString& table, const Emit& sink);
    Status produceTMP_COND_FORN(const QString& table, const Emit& sink);
    Status produceTMP_PROGRESSIVO(const QString& table, const Emit& sink);
    Status produceTMP_INFO_ST_N(const QString& table, const Emit& sink);
    Status produceTMP_PRODUTO(const QString& table, const Emit& sink);
    Status produceTMP_DESC_PROD_CLI(const QString& table, const Emit& sink);
    Status produceTMP_LIMITE_PROD_VENDA(const QString& table, const Emit& sink);

    // Names picked from a list, the same for the same arguments.
    std::string pickName(const std::vector<std::string_view>& list, std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0) const
    {
        return std::string(list[std::size_t(m_dice.pick(int(list.size()), a, b, c))]);
    }
    std::string branchUf(int f) const
    {
        const auto& cities = DemoNames::cities();
        return std::string(cities[std::size_t((f - 1) * 3 % int(cities.size()))].second);
    }
    bool isEnciphered(const char* cptName) const { return m_enciphered.contains(QLatin1String(cptName)); }
    // A price column pair: the plain column, or with enciphering 0 in it and the server's text
    // (5-character prefix, then the negated value enciphered) in the "C" column.
    Status price(Row& row, bool enciphered, const char* plainColumn, const char* cipherColumn, std::int64_t valueCents);
    Status quantity(Row& row, bool enciphered, const char* plainColumn, const char* cipherColumn, std::int64_t value);

    // Facts about entities, the same for every table that asks.
    int productSupplier(int p) const { return 1 + m_dice.pick(m_size.suppliers, SSupplier, p); }
    int productGroup(int p) const { return 1 + m_dice.pick(m_size.groups, SGroup, p); }
    int productLine(int p) const { return 1 + m_dice.pick(100, SLine, p) / 70 + (m_dice.chance(5, SLine, p, 1) ? 1 : 0); }
    std::int64_t productPriceCents(int p) const { return 150 + std::int64_t(m_dice.pick(25000, SPrice, p)); }
    bool productInCondition(int c, int p) const { return c == 1 || m_dice.chance(45, SCondition, c, p); }
    int customerCity(int c) const { return m_dice.pick(int(DemoNames::cities().size()), SCity, c); }
    // The term with promotional prices: "30 DIAS", which every condition offers.
    static int promotedTerm() { return 2; }
    bool conditionIsPromotion(int c) const { return c > m_size.conditions - 2 && m_size.conditions > 3; }
    std::string productCode(int p) const { return std::to_string(1000 + p); }
    int productNumber(int p) const { return 1000 + p; }
    std::string ean(int p) const;

    DemoLoadSize m_size;
    Dice m_dice;
    const core::PriceCipher* m_cipher;
    QStringList m_enciphered;
    const std::map<std::string, std::string>& m_directives;
    QDate m_base = QDate(2026, 12, 1);
    // Promotions and kits are offered "today" by the database's own date, so a demo load must not
    // see its offers expire a few weeks after the fixed base date above.
    QDate offerEnd() const { return m_base.addYears(20); }
};

// What every producer does with a finished row, and with a step that can fail.
#define EMIT()                                   \
    do {                                         \
        if (Status emitted = sink(row); !emitted) \
            return emitted;                      \
    } while (false)
#define CHECK(expr)                              \
    do {                                         \
        if (Status checked = (expr); !checked)   \
            return checked;                      \
    } while (false)

} // namespace tools::demo
