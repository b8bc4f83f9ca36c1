// The demo load's generator: the shared facts (EAN codes, price and quantity columns) and the
// table of producers.
#include "tools/demoload/DemoLoadGenerator.h"

#include "core/cipher/PriceCipher.h"

namespace tools::demo {

std::string Generator::ean(int p) const
{
    // Builds an EAN-13: 789 plus a nine-digit number from the product's hash makes 12 digits, and
    // the check digit weights them 1, 3, 1, 3 from the left. For 789100000000 the weighted sum is
    // 43, so the check digit is 7.
    std::string digits = "789" + std::to_string(100000000 + std::int64_t(m_dice.hash(SProduct, p) % 900000000));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits[i] - '0') * (i % 2 ? 3 : 1);
    digits += char('0' + (10 - sum % 10) % 10);
    return digits;
}

// Without enciphering, the amount goes to the plain column and the cipher column is null.
// Enciphered, the plain column holds 0 and the cipher column holds 00000 followed by the
// enciphered negated amount; 1250 cents is enciphered as -12.50. A cipher error is returned as the
// failure. enciphered true needs m_cipher set.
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

// Uses the same scheme for whole quantities, with no decimal point, so 12 is enciphered as -12.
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

// Does a linear search of the producer table by exact name.
bool Generator::knows(const QString& table) const
{
    for (const TableProducer& producer : producers()) {
        if (table == QLatin1String(producer.table))
            return true;
    }
    return false;
}


// One generator per table of the load (two tables that differ in a column share one).
const std::vector<Generator::TableProducer>& Generator::producers()
{
    // The table is built once, on first use. TMP_COND_PROD and TMP_COND_GRUPO reuse another
    // table's producer, and produce() passes the requested name to the shared producer.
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

} // namespace tools::demo
