// The demo load's customer side: customers, branches, billing, conditions and terms, titles,
// documents, the directives row and the program versions.
#include "tools/demoload/DemoLoadGenerator.h"

#include <algorithm>

namespace tools::demo {

// Each row goes to sink through EMIT(), which returns at once with the sink's failure. The table
// name argument goes unused here, as in the other producers of this file.
Status Generator::produceCLIENTE(const QString&, const Emit& sink)
{
    const auto& d = m_dice;
    const auto& S = m_size;
    Row row;
    const auto& cities = DemoNames::cities();
    // Customer codes are 10000 + c, the same offset CLIENTE_FILIAL, FAT_CLIENTE, TITULOS and
    // DOCUMENTO_CLIENTE use, so their rows point at these customers. Every value is drawn from the
    // dice keyed by c, so a given seed always yields the same customer.
    for (int c = 1; c <= S.customers; ++c) {
        row.clear();
        const auto& [city, uf] = cities[std::size_t(customerCity(c))];
        const std::string name = pickName(DemoNames::pharmacyKinds(), SName, c) + ' ' + pickName(DemoNames::pharmacyNames(), SName, c + 7);
        // The hash is reduced to 0..89999999999998 and then offset, so the number always has 14
        // digits. The formatting below cuts those digits 2.3.3/4-2, so 12345678000195 becomes
        // 12.345.678/0001-95.
        const std::int64_t cnpj = 10000000000000ll + std::int64_t(d.hash(SCustomer, c) % 89999999999999ll);
        const std::string cnpjText = std::to_string(cnpj);
        // CEP is five digits (10000..99998), a dash and three digits (100..998). Since cents()
        // takes whole cents, LIMITE runs from 1000.00 to 50000.00 in steps of 1000.00 and
        // SALDO_FIXO from 0.00 to 19999.99.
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
            .text("TELEFONE", std::string("(") + std::to_string(11 + d.pick(80, SAddress, c, 5)) + ") 3" + std::to_string(100 + d.pick(899, SAddress, c, 6)) + '-' + std::to_string(1000 + d.pick(8999, SAddress, c, 7)))
            .text("EMAIL", "compras" + std::to_string(c) + "@farmacia.com.br")
            .text("NF_CLI", d.chance(80, SCustomer, c, 1) ? "CF" : "NC")
            .num("LIMITE", cents(100000 * (1 + d.pick(50, SCustomer, c, 2))))
            .num("SALDO_FIXO", cents(d.pick(2000000, SCustomer, c, 3)));
        // One customer in ten gets the text NULL as DTALVARA. The others get a date from 120 days
        // before m_base to 599 days after it, written as yyyyMMdd rather than the ISO form the
        // other tables use.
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
    // The city index (f - 1) * 3 is the one branchUf(f) uses, so a branch's name and its UF come
    // from the same city. Odd branches set USA_ST to S.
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
    // Each customer always gets its home branch 1 + c % branches, the branch TITULOS writes, plus
    // each other branch with a 25% chance. With 5 branches, customer 7 is tied to branch 3.
    // Testing both in one condition keeps a pair from being written twice.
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
    // With more than three conditions, the last two are promotions: with 12, condition 11 is VERÃO
    // and 12 is DIA DAS MÃES. Promotions get FILHA -1 and DESATIVA_MINIMO_LINHA S. MINIMO cycles
    // from 200.00 to 400.00 with k % 5.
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
    // Condition 1 goes to every customer, so each has at least one condition; the others are
    // offered with a 30% chance.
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
    // The name and day tables wrap every 8 terms, and DIAS_MEDIO is the mean of the plan's days,
    // so 30/60/90 gives 60.
    for (int t = 1; t <= S.terms; ++t) {
        row.clear();
        // CUSTO_FIN is 1.0, then the last two digits of 100 + 25 * index, then 0. Term 3 gives
        // 150, so 1.0500, and the factors repeat from term 5 on.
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
    // The plans follow PRAZO's names in the same order, so term t's installments match its
    // description, including the wrap after 8.
    static const std::vector<std::vector<int>> plans = {{0}, {30}, {30, 60}, {30, 60, 90}, {28}, {45}, {60}, {7, 14, 21}};
    for (int t = 1; t <= S.terms; ++t) {
        const auto& plan = plans[std::size_t((t - 1) % 8)];
        for (std::size_t n = 0; n < plan.size(); ++n) {
            row.clear();
            // Percentages are kept in hundredths, and the last installment takes the rounding
            // remainder so they add up to 100.00. Three installments give 33.33, 33.33 and 33.34.
            const int share = 10000 / int(plan.size());
            const int percent = n + 1 == plan.size() ? 10000 - share * int(plan.size() - 1) : share;
            row.num("ID_PRAZO", t).num("NUMERO", std::int64_t(n + 1)).num("DIAS", plan[n])
                .num("PERCENTUAL", std::to_string(percent / 100) + '.' + std::to_string(100 + percent % 100).substr(1));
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
        // Each customer gets zero to four titles. Since t stays below 10, the number 300000 + c *
        // 10 + t never repeats across customers.
        const int count = d.pick(5, STitle, c);
        for (int t = 1; t <= count; ++t) {
            row.clear();
            // Titles are issued 0 to 89 days before m_base and fall due 28 to 77 days after issue,
            // in weekly steps. VALOR runs from 10.00 to 5009.99, and 15% of titles are PL, the
            // rest AB. CHAVENFE has 4 + 8 + 32 = 44 digits while c stays below 90000000.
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
            // The first two documents exist for every customer, the third for 40% of them.
            if (i == 2 && !d.chance(40, SDoc, c))
                continue;
            row.clear();
            // Expiry runs from 90 days before m_base to 449 days after it. Past dates are
            // VD/VENCIDO and dates under 30 days away VH/A VENCER; the rest are REGULAR with an
            // empty SITUACAO.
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
    // PARAM_PE always has exactly one row.
    Row row;
    row.clear();
    // The constructor empties m_enciphered when no cipher was given, so CPT is then the text NULL;
    // otherwise CPT lists the enciphered tables joined by semicolons.
    QStringList cpt = m_enciphered;
    // A newly picked term brings its promotional prices (the demo has one promoted term), and a
    // stale load is reported with the choice to go on with it, so that a demo whose day has passed
    // still opens orders.
    row.text("USUARIO", "1001").text("NOME_USUARIO", "JOSÉ D'ÁVILA - REPRESENTANTE \"CENTRO-OESTE\"")
        .text("NM_DISTRIB", "DISTRIBUIDORA SÃO LUCAS");
    // These are the directive defaults, written in this order; a value for the same column in
    // m_directives replaces the default.
    static const std::vector<std::pair<const char*, const char*>> directives = {
        {"ALERTA_ALVARA", "S"}, {"ACESSAOUTRODESCPADRAO", "N"}, {"EXIBE_VALIDADE_PRODUTO", "S"}, {"PERMITE_ITEM_KIT_AVULSO", "N"},
        {"RECALCULA_PRECO_PRAZO", "S"}, {"BLK_PED_INF_MIN", "S"}, {"CARGA_ANTIGA", "S"}, {"TIPO_ARREDONDAMENTO", "R"},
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
    // Only the listed columns are looked up, so an m_directives entry for a column not in the list
    // is never written.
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
    // Each program's return, price and dictionary folders are subfolders of its order folder
    // (DIRRETORNO is dir + RETORNO\). Only program 1 uses a relative folder.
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

} // namespace tools::demo
