#include "tools/demoload/DemoLoad.h"

#include "core/cipher/PriceCipher.h"
#include "tools/demoload/DemoLoadNames.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace tools {

using platform::os::Status;

DemoLoadSize DemoLoadSize::scaled(double factor)
{
    const DemoLoadSize f = full();
    DemoLoadSize s;
    s.products = std::max(20, int(std::lround(f.products * factor)));
    s.customers = std::max(5, int(std::lround(f.customers * factor)));
    s.branches = std::clamp(int(std::lround(f.branches * std::sqrt(factor))), 2, f.branches);
    s.conditions = std::clamp(int(std::lround(f.conditions * std::sqrt(factor))), 4, f.conditions);
    s.terms = std::clamp(int(std::lround(f.terms * std::sqrt(factor))), 3, f.terms);
    s.suppliers = std::max(5, int(std::lround(f.suppliers * factor)));
    s.groups = std::clamp(int(std::lround(f.groups * std::sqrt(factor))), 4, f.groups);
    s.kits = std::max(3, int(std::lround(f.kits * factor)));
    return s;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Deterministic numbers: a stateless mix of the seed and a few integers, so that every table can
// ask about any entity (a product's supplier, a customer's state) and get the same answer.

std::uint64_t mix(std::uint64_t x)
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

void appendJsonString(std::string& out, std::string_view text)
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
std::string cents(std::int64_t value)
{
    const bool negative = value < 0;
    const std::uint64_t v = negative ? std::uint64_t(-value) : std::uint64_t(value);
    std::string text = std::to_string(v / 100) + '.';
    const int c = int(v % 100);
    text += char('0' + c / 10);
    text += char('0' + c % 10);
    return negative ? '-' + text : text;
}

std::string isoDate(const QDate& date) { return date.toString(Qt::ISODate).toStdString(); }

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

std::string Generator::ean(int p) const
{
    std::string digits = "789" + std::to_string(100000000 + std::int64_t(m_dice.hash(SProduct, p) % 900000000));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits[i] - '0') * (i % 2 ? 3 : 1);
    digits += char('0' + (10 - sum % 10) % 10);
    return digits;
}

Status Generator::price(Row& row, bool enciphered, const char* plainColumn, const char* cipherColumn, std::int64_t valueCents)
{
    if (!enciphered) {
        row.num(plainColumn, cents(valueCents)).null(cipherColumn);
        return {};
    }
    const auto text = m_cipher->encipherPriceText(QString::fromStdString(cents(-valueCents)));
    if (!text)
        return Status::failure(text.error());
    row.num(plainColumn, "0").text(cipherColumn, "00000" + text->toStdString());
    return {};
}

Status Generator::quantity(Row& row, bool enciphered, const char* plainColumn, const char* cipherColumn, std::int64_t value)
{
    if (!enciphered) {
        row.num(plainColumn, value).null(cipherColumn);
        return {};
    }
    const auto text = m_cipher->encipherPriceText(QString::number(-value));
    if (!text)
        return Status::failure(text.error());
    row.num(plainColumn, "0").text(cipherColumn, "00000" + text->toStdString());
    return {};
}

bool Generator::knows(const QString& table) const
{
    for (const TableProducer& producer : producers()) {
        if (table == QLatin1String(producer.table))
            return true;
    }
    return false;
}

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

// One generator per table of the load (two tables that differ in a column share one).
const std::vector<Generator::TableProducer>& Generator::producers()
{
    static const std::vector<TableProducer> table = {
        {"CLIENTE", &Generator::produceCLIENTE},
        {"FILIAL", &Generator::produceFILIAL},
        {"CLIENTE_FILIAL", &Generator::produceCLIENTE_FILIAL},
        {"FATURAMENTO", &Generator::produceFATURAMENTO},
        {"FAT_CLIENTE", &Generator::produceFAT_CLIENTE},
        {"FAT_FILIAL", &Generator::produceFAT_FILIAL},
        {"PRAZO", &Generator::producePRAZO},
        {"COND_PRAZO", &Generator::produceCOND_PRAZO},
        {"PRAZO_PARCELA", &Generator::producePRAZO_PARCELA},
        {"LINHA", &Generator::produceLINHA},
        {"LINHA_FILIAL", &Generator::produceLINHA_FILIAL},
        {"FORNECEDOR", &Generator::produceFORNECEDOR},
        {"GRUPO", &Generator::produceGRUPO},
        {"PRODUTO", &Generator::producePRODUTO},
        {"PRODUTO_UNIDADE", &Generator::producePRODUTO_UNIDADE},
        {"ESTOQUE", &Generator::produceESTOQUE},
        {"COND_PROD", &Generator::produceCOND_PROD},
        {"TMP_COND_PROD", &Generator::produceCOND_PROD},
        {"PROMOCAO", &Generator::producePROMOCAO},
        {"KIT_PROMOCAO", &Generator::produceKIT_PROMOCAO},
        {"TMP_KIT_PROMOCAO_PRODUTO", &Generator::produceTMP_KIT_PROMOCAO_PRODUTO},
        {"TITULOS", &Generator::produceTITULOS},
        {"DOCUMENTO_CLIENTE", &Generator::produceDOCUMENTO_CLIENTE},
        {"PARAM_PE", &Generator::producePARAM_PE},
        {"PROGRAMAS", &Generator::producePROGRAMAS},
        {"TMP_EXCECOES_PROD_FIL", &Generator::produceTMP_EXCECOES_PROD_FIL},
        {"TMP_PRODUTO_PRECO_PRAZO", &Generator::produceTMP_PRODUTO_PRECO_PRAZO},
        {"TMP_PRECO_TABELA", &Generator::produceTMP_PRECO_TABELA},
        {"TMP_PRECO_CONDICAO", &Generator::produceTMP_PRECO_CONDICAO},
        {"TMP_COND_FORN", &Generator::produceTMP_COND_FORN},
        {"TMP_COND_GRUPO", &Generator::produceTMP_COND_FORN},
        {"TMP_PROGRESSIVO", &Generator::produceTMP_PROGRESSIVO},
        {"TMP_INFO_ST_N", &Generator::produceTMP_INFO_ST_N},
        {"TMP_PRODUTO", &Generator::produceTMP_PRODUTO},
        {"TMP_DESC_PROD_CLI", &Generator::produceTMP_DESC_PROD_CLI},
        {"TMP_LIMITE_PROD_VENDA", &Generator::produceTMP_LIMITE_PROD_VENDA},
    };
    return table;
}

Status Generator::produce(const QString& table, const Emit& sink)
{
    for (const TableProducer& producer : producers()) {
        if (table == QLatin1String(producer.table))
            return (this->*producer.produce)(table, sink);
    }
    return Status::failure(QStringLiteral("Tabela sem gerador: %1").arg(table));
}


Status Generator::produceCLIENTE(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const auto& cities = DemoNames::cities();
    for (int c = 1; c <= S.customers; ++c) {
        row.clear();
        const auto& [city, uf] = cities[std::size_t(customerCity(c))];
        const std::string name = pickName(DemoNames::pharmacyKinds(), SName, c) + ' ' + pickName(DemoNames::pharmacyNames(), SName, c + 7);
        const std::int64_t cnpj = 10000000000000ll + std::int64_t(d.hash(SCustomer, c) % 89999999999999ll);
        const std::string cnpjText = std::to_string(cnpj);
        row.num("COD_CLI", 10000 + c)
            .text("RAZAO", name + (d.chance(30, SName, c, 2) ? " LTDA" : " ME"))
            .text("FANTASIA", name)
            .text("CPF_CNPJ", cnpjText.substr(0, 2) + '.' + cnpjText.substr(2, 3) + '.' + cnpjText.substr(5, 3) + '/' +
                                  cnpjText.substr(8, 4) + '-' + cnpjText.substr(12, 2))
            .text("ENDERECO", pickName(DemoNames::streets(), SAddress, c) + ", " + std::to_string(1 + d.pick(2500, SAddress, c, 1)))
            .text("BAIRRO", pickName(DemoNames::districts(), SAddress, c, 2))
            .text("CIDADE", std::string(city))
            .text("UF", std::string(uf))
            .text("CEP", std::to_string(10000 + d.pick(89999, SAddress, c, 3)) + '-' + std::to_string(100 + d.pick(899, SAddress, c, 4)))
            .text("TELEFONE", "(" + std::to_string(11 + d.pick(80, SAddress, c, 5)) + ") 3" + std::to_string(100 + d.pick(899, SAddress, c, 6)) + '-' + std::to_string(1000 + d.pick(8999, SAddress, c, 7)))
            .text("EMAIL", "compras" + std::to_string(c) + "@farmacia.com.br")
            .text("NF_CLI", d.chance(80, SCustomer, c, 1) ? "CF" : "NC")
            .num("LIMITE", cents(100000 * (1 + d.pick(50, SCustomer, c, 2))))
            .num("SALDO_FIXO", cents(d.pick(2000000, SCustomer, c, 3)));
        if (d.chance(10, SCustomer, c, 4))
            row.text("DTALVARA", "NULL");
        else
            row.text("DTALVARA", m_base.addDays(d.pick(720, SCustomer, c, 5) - 120).toString("yyyyMMdd").toStdString());
        EMIT();
    }
    return {};
}

Status Generator::produceFILIAL(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    const auto& cities = DemoNames::cities();
    for (int f = 1; f <= S.branches; ++f) {
        row.clear();
        row.num("COD_FILIAL", f)
            .text("RAZAO", "DISTRIBUIDORA TESSORA - FILIAL " + std::string(cities[std::size_t((f - 1) * 3 % int(cities.size()))].first))
            .text("UF", branchUf(f))
            .text("USA_ST", f % 2 ? "S" : "N")
            .num("POSICAO_ESTOQUE", f);
        EMIT();
    }
    return {};
}

Status Generator::produceCLIENTE_FILIAL(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    for (int c = 1; c <= S.customers; ++c)
        for (int f = 1; f <= S.branches; ++f)
            if (f == 1 + c % S.branches || d.chance(25, SBranch, c, f)) {
                row.clear();
                row.num("COD_CLI", 10000 + c).num("COD_FIL", f);
                EMIT();
            }
    return {};
}

Status Generator::produceFATURAMENTO(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    static const char* kinds[] = {"PADRÃO", "ESPECIAL", "REDE", "GENÉRICOS", "ÉTICOS", "PERFUMARIA", "HOSPITALAR", "BONIFICAÇÃO", "CAMPANHA"};
    for (int k = 1; k <= S.conditions; ++k) {
        row.clear();
        const bool promo = conditionIsPromotion(k);
        row.num("COD_COND", k)
            .text("DESCRICAO", promo ? "PROMOÇÃO " + std::string(k % 2 ? "VERÃO" : "DIA DAS MÃES") : "CONDIÇÃO " + std::string(kinds[(k - 1) % 9]) + ' ' + std::to_string(k))
            .text("PRAZOS", "30/60/90 DIAS")
            .num("MINIMO", cents(20000 + 5000 * (k % 5)))
            .num("FILHA", promo ? -1 : 0)
            .text("DESATIVA_MINIMO_LINHA", promo ? "S" : "N")
            .num("ORDEM", k);
        EMIT();
    }
    return {};
}

Status Generator::produceFAT_CLIENTE(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    for (int c = 1; c <= S.customers; ++c)
        for (int k = 1; k <= S.conditions; ++k)
            if (k == 1 || d.chance(30, SCondition, c, k)) {
                row.clear();
                row.num("COD_CLIENTE", 10000 + c).num("COD_COND", k);
                EMIT();
            }
    return {};
}

Status Generator::produceFAT_FILIAL(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    for (int f = 1; f <= S.branches; ++f)
        for (int k = 1; k <= S.conditions; ++k)
            if (k == 1 || d.chance(80, SCondition, f, k, 1)) {
                row.clear();
                row.num("COD_FIL", f).num("COD_COND", k);
                EMIT();
            }
    return {};
}

Status Generator::producePRAZO(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    static const char* names[] = {"À VISTA", "30 DIAS", "30/60 DIAS", "30/60/90 DIAS", "28 DIAS", "45 DIAS", "60 DIAS", "7/14/21 DIAS"};
    static const int days[] = {0, 30, 45, 60, 28, 45, 60, 14};
    for (int t = 1; t <= S.terms; ++t) {
        row.clear();
        row.num("ID_PRAZO", t)
            .text("DESCRICAO", names[(t - 1) % 8])
            .num("CUSTO_FIN", "1.0" + std::to_string(100 + 25 * ((t - 1) % 8)).substr(1) + "0")
            .num("DIAS_MEDIO", days[(t - 1) % 8]);
        EMIT();
    }
    return {};
}

Status Generator::produceCOND_PRAZO(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    for (int k = 1; k <= S.conditions; ++k)
        for (int t = 1; t <= S.terms; ++t)
            if (t <= 2 || d.chance(60, STerm, k, t)) {
                row.clear();
                row.num("COD_COND", k).num("ID_PRAZO", t)
                    .num("MINIMO", cents(15000 + 2500 * t))
                    .num("MINIMO_LINHA1", cents(10000 + 2500 * t))
                    .num("MINIMO_LINHA2", cents(5000 + 1000 * t))
                    .num("ORDEM", t);
                EMIT();
            }
    return {};
}

Status Generator::producePRAZO_PARCELA(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    static const std::vector<std::vector<int>> plans = {{0}, {30}, {30, 60}, {30, 60, 90}, {28}, {45}, {60}, {7, 14, 21}};
    for (int t = 1; t <= S.terms; ++t) {
        const auto& plan = plans[std::size_t((t - 1) % 8)];
        for (std::size_t n = 0; n < plan.size(); ++n) {
            row.clear();
            const int share = 10000 / int(plan.size());
            const int percent = n + 1 == plan.size() ? 10000 - share * int(plan.size() - 1) : share;
            row.num("ID_PRAZO", t).num("NUMERO", std::int64_t(n + 1)).num("DIAS", plan[n])
                .num("PERCENTUAL", std::to_string(percent / 100) + '.' + std::to_string(100 + percent % 100).substr(1));
            EMIT();
        }
    }
    return {};
}

Status Generator::produceLINHA(const QString&, const Emit& sink)
{
    Row row;
    static const char* names[] = {"FARMA", "PERFUMARIA E HIGIENE", "HOSPITALAR"};
    for (int l = 1; l <= 3; ++l) {
        row.clear();
        row.num("CDLINHA", l).text("NOME", names[l - 1]).num("MINIMO", cents(10000 * (4 - l)));
        EMIT();
    }
    return {};
}

Status Generator::produceLINHA_FILIAL(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    for (int l = 1; l <= 3; ++l)
        for (int f = 1; f <= S.branches; ++f) {
            row.clear();
            row.num("CDLINHA", l).num("CD_FIL", f).num("MINIMO", cents(10000 * (4 - l) + 1000 * f));
            EMIT();
        }
    return {};
}

Status Generator::produceFORNECEDOR(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    const auto& makers = DemoNames::makers();
    for (int s = 1; s <= S.suppliers; ++s) {
        row.clear();
        const std::string maker(makers[std::size_t((s - 1) % int(makers.size()))]);
        const std::string name = s <= int(makers.size()) ? maker : maker + ' ' + std::to_string(s);
        row.num("COD_FORN", s).text("RAZAO", name + " S.A.").text("FANTASIA", name.substr(0, std::min<std::size_t>(20, name.size())));
        EMIT();
    }
    return {};
}

Status Generator::produceGRUPO(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    const auto& groups = DemoNames::groups();
    for (int g = 1; g <= S.groups; ++g) {
        row.clear();
        row.num("COD_GRUPO", g).text("DESCRICAO", std::string(groups[std::size_t((g - 1) % int(groups.size()))]) +
                                                      (g > int(groups.size()) ? ' ' + std::to_string(g) : std::string()));
        EMIT();
    }
    return {};
}

Status Generator::producePRODUTO(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const auto& makers = DemoNames::makers();
    for (int p = 1; p <= S.products; ++p) {
        row.clear();
        const std::string drug = pickName(DemoNames::drugs(), SProduct, p);
        const std::string name = drug + ' ' + pickName(DemoNames::strengths(), SProduct, p + 1) + ' ' + pickName(DemoNames::presentations(), SProduct, p + 2);
        std::string shortName = name.substr(0, 60);
        while (!shortName.empty() && (static_cast<unsigned char>(shortName.back()) & 0xC0) == 0x80)
            shortName.pop_back(); // never cut a letter in two
        if (!shortName.empty() && static_cast<unsigned char>(shortName.back()) >= 0xC0)
            shortName.pop_back();
        const std::string maker(makers[std::size_t((productSupplier(p) - 1) % int(makers.size()))]);
        row.num("COD_PROD", productNumber(p))
            .text("DESCRICAO", shortName)
            .text("DESCRICAO_COMPLETA", name + " - " + maker)
            .num("COD_FORN", productSupplier(p))
            .num("COD_GRUPO", productGroup(p))
            .num("CDLINHA", productLine(p))
            .text("EAN13", ean(p))
            .text("UNIDADE", "UN")
            .num("CAIXA", 1 + d.pick(48, SUnit, p))
            .text("PRINCIPIO", drug)
            .text("REFERENCIA", d.chance(20, SProduct, p, 3) ? productCode(1 + d.pick(S.products, SProduct, p, 4)) : std::string())
            .num("PRECO_FABRICA", cents(productPriceCents(p) * 110 / 100))
            .num("PMC", cents(productPriceCents(p) * 142 / 100))
            .num("DESCTOPADR", cents(d.pick(1000, SDiscount, p)))
            .text("VALIDADE", isoDate(m_base.addDays(30 + d.pick(900, SProduct, p, 5))))
            .text("EXIBEVALID", d.chance(20, SProduct, p, 6) ? "S" : "N")
            .num("MULTIPLO", d.chance(10, SProduct, p, 7) ? 6 : 1)
            .num("QTDE_MIN", 0)
            .num("QTDE_MAX", d.chance(5, SProduct, p, 8) ? 24 : 0)
            .num("ID_TRIBUTACAO", 1 + d.pick(5, SProduct, p, 9))
            .num("ID_TRIBUTACAO_SUB", 0)
            .num("ORDEM", d.chance(3, SProduct, p, 10) ? 0 : 1)
            .text("DT", m_base.addDays(-d.pick(400, SProduct, p, 11)).toString("yyyy-MM-dd 08:00:00").toStdString());
        EMIT();
    }
    return {};
}

Status Generator::producePRODUTO_UNIDADE(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    for (int p = 1; p <= S.products; ++p) {
        row.clear();
        row.num("COD_PROD", productNumber(p)).text("UNIDADE", "UN").num("FATOR", 1).text("PRINCIPAL", "S");
        EMIT();
        if (d.chance(30, SUnit, p, 1)) {
            row.clear();
            row.num("COD_PROD", productNumber(p)).text("UNIDADE", "CX").num("FATOR", 6 * (1 + d.pick(4, SUnit, p, 2))).text("PRINCIPAL", "N");
            EMIT();
        }
    }
    return {};
}

Status Generator::produceESTOQUE(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    for (int p = 1; p <= S.products; ++p)
        for (int f = 1; f <= S.branches; ++f) {
            row.clear();
            const int stock = d.chance(12, SStock, p, f) ? 0 : d.pick(5000, SStock, p, f, 1);
            row.num("COD_PROD", productNumber(p)).num("POSICAO", f).num("QTDE_EST", stock)
                .text("SINALESTOQUE", stock == 0 ? "SEM ESTQ" : stock < 50 ? "BAIXO" : "DISPONÍVEL");
            EMIT();
        }
    return {};
}

Status Generator::produceCOND_PROD(const QString& table, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const bool discounts = table == "TMP_COND_PROD";
    const bool enc = discounts && isEnciphered("COND_PROD");
    for (int k = 1; k <= S.conditions; ++k)
        for (int p = 1; p <= S.products; ++p)
            if (productInCondition(k, p)) {
                row.clear();
                row.num("COD_COND", k).num("COD_PRODUTO", productNumber(p)).num("ST_CONFIG", 0);
                if (discounts)
                    CHECK(price(row, enc, "DESCONTO", "CDESCONTO", d.pick(2500, SDiscount, k, p)));
                EMIT();
            }
    return {};
}

Status Generator::producePROMOCAO(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    for (int k = 1; k <= S.conditions; ++k) {
        if (!conditionIsPromotion(k) && k != 1)
            continue;
        for (int p = 1; p <= S.products; ++p)
            if (d.chance(3, SPromo, k, p)) {
                row.clear();
                row.num("COD_COND", k).num("COD_PROD", productNumber(p)).num("PROMO", d.chance(20, SPromo, k, p, 1) ? -12 : 1)
                    .num("QTDE_MIN", 1 + d.pick(12, SPromo, k, p, 2))
                    .text("DTINICIO", isoDate(m_base.addDays(-15))).text("DTFIM", isoDate(offerEnd()));
                EMIT();
            }
    }
    return {};
}

Status Generator::produceKIT_PROMOCAO(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    for (int kit = 1; kit <= S.kits; ++kit) {
        row.clear();
        row.num("CD_COND", 1 + kit % S.conditions).num("CD_KIT", kit)
            .text("DESCRICAO", "KIT " + pickName(DemoNames::groups(), SKit, kit) + " Nº " + std::to_string(kit))
            .num("COD_FIL", -1)
            .text("DTINICIO", isoDate(m_base.addDays(-30))).text("DTFIM", isoDate(offerEnd()));
        EMIT();
    }
    return {};
}

Status Generator::produceTMP_KIT_PROMOCAO_PRODUTO(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("KIT_PROMOCAO_PRODUTO");
    for (int kit = 1; kit <= S.kits; ++kit) {
        const int count = 3 + d.pick(4, SKit, kit);
        const int first = d.pick(S.products, SKit, kit, 99);
        for (int i = 0; i < count; ++i) {
            row.clear();
            const int p = 1 + (first + 7 * i) % S.products; // distinct: at least 20 products
            const bool bonus = i == count - 1 && d.chance(40, SKit, kit, 1);
            row.num("CD_COND", 1 + kit % S.conditions).num("CD_KIT", kit).num("CD_PROD", productNumber(p))
                .num("BONIFICADO", bonus ? 1 : 0).num("QTDE_PROM", 1 + d.pick(6, SKit, kit, i, 1)).text("UNID_PROM", "UN");
            // The server leaves some of the three values out: a partly enciphered row.
            CHECK(price(row, enc, "PERC_DESC", "CPERC_DESC", bonus ? 10000 : d.pick(3000, SKit, kit, i, 2)));
            if (d.chance(50, SKit, kit, i, 3))
                CHECK(price(row, enc, "PRECO_PARTIDA", "CPRECO_PARTIDA", productPriceCents(p)));
            else
                row.null("PRECO_PARTIDA").null("CPRECO_PARTIDA");
            row.null("PERCENT_PRECO").null("CPERCENT_PRECO");
            EMIT();
        }
    }
    return {};
}

Status Generator::produceTITULOS(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    for (int c = 1; c <= S.customers; ++c) {
        const int count = d.pick(5, STitle, c);
        for (int t = 1; t <= count; ++t) {
            row.clear();
            const QDate issued = m_base.addDays(-d.pick(90, STitle, c, t));
            row.num("COD_CLI", 10000 + c).text("TITULO", std::to_string(300000 + c * 10 + t) + "/" + std::to_string(t))
                .num("COD_FIL", 1 + c % S.branches).text("EMISSAO", isoDate(issued))
                .text("VENCIMENTO", isoDate(issued.addDays(28 + 7 * d.pick(8, STitle, c, t, 1))))
                .num("VALOR", cents(1000 + d.pick(500000, STitle, c, t, 2)))
                .text("SITUACAO", d.chance(15, STitle, c, t, 3) ? "PL" : "AB")
                .text("CHAVENFE", "3526" + std::to_string(10000000 + c) + std::string(32, '0').substr(0, 32));
            EMIT();
        }
    }
    return {};
}

Status Generator::produceDOCUMENTO_CLIENTE(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    static const char* docs[] = {"ALVARÁ SANITÁRIO", "AUTORIZAÇÃO DE FUNCIONAMENTO", "CRF - RESPONSÁVEL TÉCNICO"};
    for (int c = 1; c <= S.customers; ++c)
        for (int i = 0; i < 3; ++i) {
            if (i == 2 && !d.chance(40, SDoc, c))
                continue;
            row.clear();
            const int days = d.pick(540, SDoc, c, i) - 90;
            row.num("COD_CLI", 10000 + c).text("NMDOC", docs[i]).text("VENCIMENTO", isoDate(m_base.addDays(days)))
                .text("SITUACAO", days < 0 ? "VD" : days < 30 ? "VH" : "")
                .text("STATUS", days < 0 ? "VENCIDO" : days < 30 ? "A VENCER" : "REGULAR");
            EMIT();
        }
    return {};
}

Status Generator::producePARAM_PE(const QString&, const Emit& sink)
{
    Row row;
    row.clear();
    QStringList cpt = m_enciphered;
    row.text("USUARIO", "1001").text("NOME_USUARIO", "JOSÉ D'ÁVILA - REPRESENTANTE \"CENTRO-OESTE\"")
        .text("NM_DISTRIB", "DISTRIBUIDORA SÃO LUCAS");
    static const std::vector<std::pair<const char*, const char*>> directives = {
        {"ALERTA_ALVARA", "S"}, {"ACESSAOUTRODESCPADRAO", "N"}, {"EXIBE_VALIDADE_PRODUTO", "S"}, {"PERMITE_ITEM_KIT_AVULSO", "N"},
        {"RECALCULA_PRECO_PRAZO", "N"}, {"BLK_PED_INF_MIN", "S"}, {"CARGA_ANTIGA", "N"}, {"TIPO_ARREDONDAMENTO", "R"},
        {"REPRESENTATIVIDADE", "N"}, {"DESTACA_ESTOQUE_ZERO", "S"}, {"GRAVA_INFO_DESC", "N"}, {"EXIBE_PRECO_ESCALA", "S"},
        {"FILTRO_FORN", "E"}, {"FILTRO_REF", "E"}, {"FONTE_CLARA_RODAPE", "N"}, {"COR_TELA_PRINCIPAL", "$C0DCC0"},
        {"COR_TELA_DIGITACAO", "$C0DCC0"}, {"CARREGA_PROD_PROMO", "M"}, {"DESTACA_PROD_PROMO", "P"}, {"REGRA_MINIMO_MAIOR", "N"},
        {"COR_TELA_CONSULTA", "#F0F0F0"}, {"EXIBE_COND_FILHA", "N"}, {"TIPO_PROGR", "P"}, {"DIF_PRECO_FABRICA", "N"},
        {"FILTRO_PRINC", "E"}, {"FILTRO_CAT", "E"}, {"REGRA_LIMITE_PROD_VENDA", "S"}, {"EXBE_UNIDADE_PADRAO", "N"},
        {"PRECO_ESCALONADO", "N"}, {"USA_PROGRESSIVO", "S"}, {"GRAVA_INFO_VR", "N"}, {"SEPARA_PED_PROMO", "N"},
        {"ITEM_SEM_ESTQ", "S"}, {"FILTRO_PROMO", "E"}, {"FILTRO_PRD_COND", "E"}, {"ESTOQUE_FL", "SINAL"},
        {"EXIBE_PARCELAS", "S"}, {"PRECO_ESCALA_ST", "S"}, {"GRAVA_COND_ITEM", "N"}, {"DEL_PED_10DIAS", "N"},
        {"ST_PROGR", "N"}, {"REGRA_QTDE_MULT", "S"}, {"GRAVA_INFO_UNID", "N"}, {"TIPO_INFO_ESTQ", "P"},
        {"GRAVA_INFO_ST", "N"}, {"EXIBE_LIMITE", "S"}, {"SEPARA_LINHA", "N"}, {"HIDE_DESC", "N"}, {"PRAZO_LINHA", "N"},
        {"TIPO_MIN", "C"}, {"EXIBE_EAN13", "S"}, {"HIDE_VR", "N"}, {"TIPO_SALDO", "C"}, {"TIPO_UNID_PROD", "P"},
        {"REGRA_SKU", "N"}, {"USA_KIT", "S"}, {"TIPO_ST", "F"}, {"USA_ST", "S"}};
    for (const auto& [column, value] : directives) {
        const auto chosen = m_directives.find(column);
        row.text(column, chosen == m_directives.end() ? std::string(value) : chosen->second);
    }
    row.num("LIMITEDIASDELPED", 10).text("CPT", cpt.isEmpty() ? "NULL" : cpt.join(';').toStdString());
    // The page settings travel in the same file (read straight from it, not from the table).
    row.extra("CPRMPE", "").extra("CPRM", "PROMO").extra("CLOG", "LOGO").extra("HTMLP", "").extra("HTMLL", "").extra("USU", "1001");
    EMIT();
    return {};
}

Status Generator::producePROGRAMAS(const QString&, const Emit& sink)
{
    Row row;
    struct Program { int code; const char* name; const char* dir; const char* file; const char* dll; };
    static const Program programs[] = {{1, "TESSORA - PEDIDO PADRÃO", "enviar\\", "PEDIDO.JSON", "PADRAO"},
                                       {2, "GOBRIX FARMA", "C:\\GOBRIX\\PEDIDOS\\", "*.PED", "GOBRIX"},
                                       {3, "LUNDAK PDV 2", "C:\\LUNDAK\\EXPORTA\\", "PED*.TXT", "LUNDAK2"}};
    for (const auto& p : programs) {
        row.clear();
        row.num("CODIGO", p.code).text("DESCRICAO", p.name).text("DIRPEDIDO", p.dir).text("ARQPEDIDO", p.file)
            .text("DIRRETORNO", std::string(p.dir) + "RETORNO\\").text("ARQRETORNO", "RETORNO.TXT").text("ARQNFE", "NFE.TXT")
            .text("ARQRETORNADO", "RETORNADOS.TXT").text("DIRPRECO", std::string(p.dir) + "PRECOS\\").text("ARQPRECO", "PRECOS.TXT")
            .text("DIRDICIONA", std::string(p.dir) + "DICIONARIO\\").text("ARQDICIONA", "DICIONARIO.TXT")
            .text("DLLFUNC", p.dll).text("LOCAL", "N");
        EMIT();
    }
    return {};
}

Status Generator::produceTMP_EXCECOES_PROD_FIL(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("EXCECOES_PROD_FIL");
    for (int f = 1; f <= S.branches; ++f)
        for (int p = 1; p <= S.products; ++p)
            if (d.chance(2, SExtra, f, p)) {
                row.clear();
                row.num("COD_FIL", f).num("ID_COND", 1 + d.pick(S.conditions, SExtra, f, p, 1)).num("COD_PROD", productNumber(p));
                CHECK(price(row, enc, "PRECO", "CPRECO", productPriceCents(p) * 95 / 100));
                CHECK(price(row, enc, "DESCONTO", "CDESCONTO", d.pick(1500, SExtra, f, p, 2)));
                EMIT();
            }
    return {};
}

Status Generator::produceTMP_PRODUTO_PRECO_PRAZO(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("PRODUTO_PRECO_PRAZO");
    for (int p = 1; p <= S.products; ++p)
        for (int t = 1; t <= S.terms; ++t)
            if (d.chance(50, STerm, p, t)) {
                row.clear();
                row.num("CD_PROD", productNumber(p)).num("ID_PRAZO", t);
                CHECK(price(row, enc, "PRECO", "CPRECO", productPriceCents(p) * (1000 + 8 * t) / 1000));
                EMIT();
            }
    return {};
}

Status Generator::produceTMP_PRECO_TABELA(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("PRECO_TABELA");
    for (int tbl = 1; tbl <= 2; ++tbl)
        for (int p = 1; p <= S.products; ++p)
            for (int f = 1; f <= S.branches; ++f) {
                row.clear();
                row.num("TBL", tbl).num("COD_PRODUTO", productNumber(p)).num("COD_FIL", f);
                CHECK(price(row, enc, "PRECO", "CPRECO", productPriceCents(p) * (100 + tbl * 3 + f) / 100));
                EMIT();
            }
    return {};
}

Status Generator::produceTMP_PRECO_CONDICAO(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("PRECO_CONDICAO");
    for (int k = 1; k <= S.conditions; ++k)
        for (int p = 1; p <= S.products; ++p)
            if (productInCondition(k, p)) {
                row.clear();
                row.num("COD_COND", k).num("COD_PRODUTO", productNumber(p)).num("ST_CONFIG", 0);
                CHECK(price(row, enc, "PRECO", "CPRECO", productPriceCents(p) * (100 - k % 7) / 100));
                EMIT();
            }
    return {};
}

Status Generator::produceTMP_COND_FORN(const QString& table, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const bool supplier = table == "TMP_COND_FORN";
    const bool enc = isEnciphered(supplier ? "COND_FORN" : "COND_GRUPO");
    for (int k = 1; k <= S.conditions; ++k)
        for (int i = 1; i <= (supplier ? S.suppliers : S.groups); ++i)
            if (d.chance(30, SDiscount, k, i, supplier)) {
                row.clear();
                row.num("COD_COND", k).num(supplier ? "COD_FORN" : "COD_GRUPO", i);
                CHECK(price(row, enc, "DESCONTO", "CDESCONTO", d.pick(1200, SDiscount, k, i, 7)));
                EMIT();
            }
    return {};
}

Status Generator::produceTMP_PROGRESSIVO(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("PROGRESSIVO");
    static const char* quantities[] = {"QTDE1", "QTDE2", "QTDE3", "QTDE4", "QTDE5"};
    static const char* discounts[] = {"DESC1", "DESC2", "DESC3", "DESC4", "DESC5"};
    static const char* cipherDiscounts[] = {"CDESC1", "CDESC2", "CDESC3", "CDESC4", "CDESC5"};
    static const char* st[] = {"ST1", "ST2", "ST3", "ST4", "ST5"};
    for (int k = 1; k <= S.conditions; ++k)
        for (int p = 1; p <= S.products; ++p)
            if (productInCondition(k, p) && d.chance(20, STier, k, p)) {
                row.clear();
                row.num("COD_FAT", k).num("COD_PROD", productNumber(p));
                std::int64_t discount = 200 + d.pick(300, STier, k, p, 1);
                for (int i = 0; i < 5; ++i) {
                    row.num(quantities[i], std::int64_t(6) << i);
                    CHECK(price(row, enc, discounts[i], cipherDiscounts[i], discount));
                    row.num(st[i], cents(d.pick(300, STier, k, p, 2 + i)));
                    discount += 150 + d.pick(200, STier, k, p, 10 + i);
                }
                EMIT();
            }
    return {};
}

Status Generator::produceTMP_INFO_ST_N(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("INFO_ST_N");
    static const std::pair<const char*, const char*> routes[] = {{"SP", "SP"}, {"SP", "MG"}, {"MG", "GO"}};
    for (const auto& [from, to] : routes)
        for (int p = 1; p <= S.products; ++p) {
            row.clear();
            const std::int64_t base = productPriceCents(p);
            row.text("UFF", from).text("UFC", to).text("NF_CLI", "CF").num("CD_PRODUTO", productNumber(p))
                .num("ID_TRIBUTACAO", 1 + d.pick(5, SProduct, p, 9)).num("ID_TRIBUTACAO_SUB", 0);
            CHECK(price(row, enc, "PRECO_IVA", "CPRECO_IVA", base * 138 / 100));
            CHECK(price(row, enc, "PRECO_PMC", "CPRECO_PMC", base * 142 / 100));
            CHECK(price(row, enc, "PRECO_FP", "CPRECO_FP", base * 110 / 100));
            row.num("ALIQUOTAICMSRET", "18.00").num("ALIQUOTAICMS", std::string(from) == to ? "18.00" : "12.00")
                .num("BASEICMSRET", "100.00").num("BASEICMSNOR", "100.00").num("REDUTORBASEICMSRET", "0.00");
            EMIT();
        }
    return {};
}

Status Generator::produceTMP_PRODUTO(const QString&, const Emit& sink)
{
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("PRODUTO");
    for (int p = 1; p <= S.products; ++p) {
        row.clear();
        row.num("COD_PROD", productNumber(p));
        CHECK(price(row, enc, "PRECO", "CPRECO", productPriceCents(p)));
        EMIT();
    }
    return {};
}

Status Generator::produceTMP_DESC_PROD_CLI(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("DESC_PROD_CLI");
    for (int c = 1; c <= S.customers; ++c)
        for (int i = 0; i < 5; ++i) {
            row.clear();
            row.num("CD_CLI", 10000 + c).num("CD_PROD", productNumber(1 + (c * 7 + i * 977) % S.products));
            CHECK(price(row, enc, "DESCONTO", "CDESCONTO", 100 + d.pick(900, SDiscount, c, i, 3)));
            EMIT();
        }
    return {};
}

Status Generator::produceTMP_LIMITE_PROD_VENDA(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const bool enc = isEnciphered("LIMITE_PROD_VENDA");
    for (int c = 1; c <= S.customers; ++c)
        if (d.chance(30, SLimit, c)) {
            row.clear();
            row.num("CD_CLI", 10000 + c).num("CD_FIL", 1 + c % S.branches).num("CD_COND", 1)
                .num("CD_PROD", productNumber(1 + d.pick(S.products, SLimit, c, 1)));
            CHECK(quantity(row, enc, "QTD_MIN", "CQTD_MIN", 1 + d.pick(5, SLimit, c, 2)));
            CHECK(quantity(row, enc, "QTD_MAX", "CQTD_MAX", 10 + d.pick(90, SLimit, c, 3)));
            EMIT();
        }
    return {};
}
#undef EMIT
#undef CHECK

// Writes one table's file: the mapping's keys in the mapping's order, then the extra members.
class TableFileWriter
{
public:
    TableFileWriter(const exchange::TableMapping& mapping) : m_mapping(mapping)
    {
        for (const auto& [column, key] : mapping.columns)
            m_columns.emplace_back(column.toStdString(), key.toStdString());
    }

    Status open(const QString& path)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::WriteOnly))
            return Status::failure(QStringLiteral("Não foi possível criar %1: %2").arg(path, m_file.errorString()));
        m_buffer = "{\"CAD\":[";
        return {};
    }

    Status add(const Row& row)
    {
        m_buffer += m_rows++ ? ",\n{" : "\n{";
        bool first = true;
        for (const auto& [column, key] : m_columns) {
            const Cell* cell = row.find(column);
            if (!cell)
                return Status::failure(QStringLiteral("O gerador não preenche %1.%2").arg(m_mapping.table, QString::fromStdString(column)));
            if (!first)
                m_buffer += ',';
            first = false;
            appendJsonString(m_buffer, key);
            m_buffer += ':';
            switch (cell->kind) {
            case Cell::Null: m_buffer += "null"; break;
            case Cell::Number: m_buffer += cell->text; break;
            case Cell::Text: appendJsonString(m_buffer, cell->text); break;
            }
        }
        for (const auto& [key, value] : row.extraMembers()) {
            if (!first)
                m_buffer += ',';
            first = false;
            appendJsonString(m_buffer, key);
            m_buffer += ':';
            appendJsonString(m_buffer, value);
        }
        m_buffer += '}';
        return m_buffer.size() > (1 << 20) ? flush() : Status();
    }

    Status finish()
    {
        m_buffer += "\n]}\n";
        if (Status s = flush(); !s)
            return s;
        if (!m_file.commit())
            return Status::failure(QStringLiteral("Não foi possível gravar %1: %2").arg(m_file.fileName(), m_file.errorString()));
        return {};
    }

    std::int64_t rows() const { return m_rows; }

private:
    Status flush()
    {
        if (m_file.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()))
            return Status::failure(QStringLiteral("Erro gravando %1: %2").arg(m_file.fileName(), m_file.errorString()));
        m_buffer.clear();
        return {};
    }

    const exchange::TableMapping& m_mapping;
    std::vector<std::pair<std::string, std::string>> m_columns;
    QSaveFile m_file;
    std::string m_buffer;
    std::int64_t m_rows = 0;
};

} // namespace

DemoLoadWriter::DemoLoadWriter(exchange::LoadMapping mapping, DemoLoadSize size, std::uint64_t seed)
    : m_mapping(std::move(mapping)), m_size(size), m_seed(seed)
{
}

void DemoLoadWriter::setCipher(const core::PriceCipher* cipher, QStringList encipheredTables)
{
    m_cipher = cipher;
    m_enciphered = std::move(encipheredTables);
}

void DemoLoadWriter::setDirective(const std::string& column, const std::string& value)
{
    m_directives[column] = value;
}

QStringList DemoLoadWriter::defaultEncipheredTables()
{
    return {"PRODUTO", "PRECO_CONDICAO", "COND_PROD", "PROGRESSIVO", "KIT_PROMOCAO_PRODUTO", "LIMITE_PROD_VENDA"};
}

Status DemoLoadWriter::write(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return Status::failure(QStringLiteral("Não foi possível criar a pasta %1").arg(folder));
    Generator generator(m_size, m_seed, m_cipher, m_enciphered, m_directives);
    m_rowCounts.clear();
    for (const auto& table : m_mapping.tables) {
        if (!generator.knows(table.table))
            return Status::failure(QStringLiteral("Tabela sem gerador: %1").arg(table.table));
        TableFileWriter writer(table);
        if (Status s = writer.open(QDir(folder).filePath(table.file + ".json")); !s)
            return s;
        if (Status s = generator.produce(table.table, [&](const Row& row) { return writer.add(row); }); !s)
            return s;
        if (Status s = writer.finish(); !s)
            return s;
        m_rowCounts[table.table] = writer.rows();
    }
    return {};
}

} // namespace tools
