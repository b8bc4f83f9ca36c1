/*
 * Holds the fixed list of procedure contracts and turns a contract into SQL text. buildCatalogue
 * fills the list once, on the first call to procedureCatalogue, and procedureContract and
 * findProcedureContract search it by id or by name. call, selectAll and execute bind parameters by
 * name (':P_X'), while callOver passes column references of the surrounding query. All of them
 * check the argument count against requiredCount and the parameter count and throw when it falls
 * outside.
 */
#include "core/schema/ProcedureCatalogue.h"

#include "platform/db/Catalogue.h"

#include <stdexcept>

namespace core {

namespace {

using enum ProcedureKind;

QList<ProcedureContract> buildCatalogue()
{
    using P = Procedure;
    // The last argument is how many trailing parameters may be left out, 0 when not given.
    // SP_GET_INFO_LINHA, for example, lists 7 parameters with 4 optional, so it takes 3 to 7
    // arguments.
    auto entry = [](P id, const char* name, ProcedureKind kind, QStringList parameters, int optional = 0) {
        return ProcedureContract(id, QString::fromLatin1(name), kind, std::move(parameters), optional);
    };
    return {
        // Product query: header, search kind and text, unit, then whether the order's own items
        // are listed (1/0) and a reserved option (0).
        entry(P::SP_CONSULTA_PRODUTO, "SP_CONSULTA_PRODUTO", Selectable,
              {"P_PEDIDO", "P_CLIENTE", "P_COD_EMPRESA", "P_COD_CONDICAO", "P_ID_PZ", "P_TIPO", "P_TEXTO",
               "P_UNID", "P_ITENS_PEDIDO", "P_OPCAO"}),
        entry(P::SP_SEL_ITENS_PEDIDO, "SP_SEL_ITENS_PEDIDO", Selectable, {"P_PEDIDO", "P_PROMO", "T_ITENS"}),
        entry(P::SP_CONSULTA_PEDIDO, "SP_CONSULTA_PEDIDO", Selectable, {"P_FAT"}),
        entry(P::SP_GET_CLIENTES, "SP_GET_CLIENTES", Selectable, {}),
        entry(P::SP_GET_FILIAIS, "SP_GET_FILIAIS", Selectable, {"P_COD_CLIENTE"}),
        entry(P::SP_GET_CONDICOES, "SP_GET_CONDICOES", Selectable, {"P_COD_FILIAL", "P_COD_CLIENTE"}),
        // P_LISTA: 2 selects the second term list.
        entry(P::SP_GET_PRAZOS, "SP_GET_PRAZOS", Selectable, {"P_CLIENTE", "P_COND", "P_FILIAL", "P_LISTA"}, 1),
        entry(P::SP_GET_INFO_SALDO, "SP_GET_INFO_SALDO", Selectable,
              {"COD_CLI", "COD_FIL", "COD_COND", "COD_PZ", "PEDIDO"}),
        // Without P_CLI: every customer of the user.
        entry(P::SP_GET_INFO_DOC_CLI, "SP_GET_INFO_DOC_CLI", Selectable, {"P_CLI"}, 1),
        entry(P::SP_FILTROS, "SP_FILTROS", Selectable, {}),
        entry(P::SP_CALCULA_ST, "SP_CALCULA_ST", Selectable,
              {"PRECO_VENDA", "DESCONTO", "PRECO_IVA", "PRECO_PMC", "PRECO_FP", "ALIQUOTAICMSRET", "BASEICMSRET",
               "BASEICMSNOR", "REDUTORBASEICMSRET", "ALIQUOTAICMS", "ID_TRIBUTACAO", "ID_TRIBUTACAO_SUB", "ST_DEF"}),
        entry(P::SP_PROD_PROGRESS, "SP_PROD_PROGRESS", Selectable,
              {"P_COD_PROD", "P_COD_COND", "P_COD_CLI", "P_PRAZO", "P_FILIAL"}),
        entry(P::SP_QT_DESC_PROGRESS, "SP_QT_DESC_PROGRESS", Selectable,
              {"P_COD_PROD", "P_COD_COND", "P_COD_CLI", "P_COD_EMPRESA", "P_PRAZO"}),
        entry(P::SP_VALIDA_MINIMO, "SP_VALIDA_MINIMO", Selectable, {"ID_PEDIDO"}),
        // The last four narrow the line totals to a customer, branch, condition and term.
        entry(P::SP_GET_INFO_LINHA, "SP_GET_INFO_LINHA", Selectable,
              {"P_PEDIDO", "P_LINHA", "P_COND_MINIMO", "P_CLI", "P_FIL", "P_COND", "P_PRAZO"}, 4),
        // With P_CDLINHA: the instalments of one product line.
        entry(P::SP_PARCELAS, "SP_PARCELAS", Selectable, {"P_COD_CONDICAO", "P_ID_PZ", "P_ID_PED", "P_CDLINHA"}, 1),
        entry(P::SP_LINHA_PRAZOS_PEDIDO, "SP_LINHA_PRAZOS_PEDIDO", Selectable, {"P_ID_PED"}),
        entry(P::SP_GET_KIT_PROMOCAO, "SP_GET_KIT_PROMOCAO", Selectable,
              {"P_CLI", "P_EMP", "P_COND", "P_PGTO", "P_PEDIDO"}),
        entry(P::SP_GET_KIT_PROMOCAO_PRODUTO, "SP_GET_KIT_PROMOCAO_PRODUTO", Selectable,
              {"P_CD_KIT", "P_COND", "P_EMPRESA", "P_CLIENTE"}),
        entry(P::SP_GET_PRECO_PRAZO_PROMO, "SP_GET_PRECO_PRAZO_PROMO", Selectable,
              {"P_CD_PRODUTO", "P_ID_PRAZO", "P_COND", "P_EMPRESA", "P_CLIENTE"}),
        entry(P::SP_GET_INFO_ESTOQUE, "SP_GET_INFO_ESTOQUE", Selectable, {"P_COD_PROD", "P_POSICAO_ESTOQUE"}),
        entry(P::SP_PESQ_FORNECEDOR, "SP_PESQ_FORNECEDOR", Selectable, {"P_CLI", "P_FIL", "P_COND", "P_PZ"}),
        entry(P::PESQUISA_CLIENTE, "PESQUISA_CLIENTE", Selectable, {"PESQ1", "PESQ2", "PESQT"}),
        entry(P::FORMAT_VR, "FORMAT_VR", Selectable, {"P_VALOR"}),
        entry(P::SP_RETORNA_INFO_PROD, "SP_RETORNA_INFO_PROD", Selectable,
              {"P_CLIENTE", "P_FILIAL", "P_ID_COND", "P_PROD", "P_PRAZO"}),
        // P_OPCAO '@': the price file's lines instead of the dictionary's.
        entry(P::SP_GERA_DIC, "SP_GERA_DIC", Selectable, {"P_PROGRAMA", "P_OPCAO"}, 1),
        entry(P::SP_GERA_OVUPRC, "SP_GERA_OVUPRC", Selectable, {"P_PROGRAMA"}),
        entry(P::SP_GERA_INC, "SP_GERA_INC", Selectable, {"P_PROGRAMA"}),
        entry(P::SP_GERA_DIC2, "SP_GERA_DIC2", Selectable, {}),
        // P_EMBALAGEM: 'UN' or 'CX'.
        entry(P::SP_GERA_DIC3, "SP_GERA_DIC3", Selectable, {"P_EMBALAGEM"}),
        entry(P::SP_GERA_DIC4, "SP_GERA_DIC4", Selectable, {}),
        // P_TODOS 1 with P_PEDIDO '00000000': the working copy of every order's items.
        entry(P::SP_INSERE_ITEM_TMP, "SP_INSERE_ITEM_TMP", Executed, {"P_PEDIDO", "P_TODOS"}),
        entry(P::CORRIGE_IDPEDIDO, "CORRIGE_IDPEDIDO", Executed, {}),
        entry(P::SP_GERA_PED_FALTAS, "SP_GERA_PED_FALTAS", Executed, {"P_PEDIDO"}),
        // -1 in the first four and NULL in the last: all of them.
        entry(P::SP_CARREGA_TABS_CPT, "SP_CARREGA_TABS_CPT", Executed,
              {"P_FILIAL", "P_CONDICAO", "P_PRODUTO", "P_PRAZO", "P_TABELA"}),
        // An order's value (of one product line with P_CDLINHA), as the balance and the
        // instalments take it.
        entry(P::SP_VALOR_PEDIDO, "SP_VALOR_PEDIDO", Selectable, {"P_ID_PED", "P_CDLINHA"}, 1),
    };
}

// A column of the surrounding query: COL or ALIAS.COL, regular identifiers only.
bool isColumnReference(const QString& text)
{
    // 'P.COD' splits into two parts and 'COD' into one, each checked; 'A.B.C' is refused before
    // any check.
    const QStringList parts = text.split(u'.');
    if (parts.size() > 2)
        return false;
    for (const QString& part : parts)
        if (!platform::db::isRegularIdentifier(part))
            return false;
    return true;
}

} // namespace

// optionalTrailing is stored as given; requiredCount is the parameter count minus it.
ProcedureContract::ProcedureContract(Procedure id, QString name, ProcedureKind kind, QStringList parameters,
                                     int optionalTrailing)
    : m_id(id), m_name(std::move(name)), m_kind(kind), m_parameters(std::move(parameters)),
      m_optionalTrailing(optionalTrailing)
{
}

QString ProcedureContract::callWith(const QStringList& arguments) const
{
    // No arguments give the bare name without parentheses, so SP_GET_CLIENTES is selected as
    // 'SELECT * FROM SP_GET_CLIENTES'.
    if (arguments.isEmpty())
        return m_name;
    return m_name + u'(' + arguments.join(u',') + u')';
}

QString ProcedureContract::call(int argumentCount) const
{
    // Any negative count means every parameter. For SP_GET_PRAZOS (4 parameters, 1 optional) the
    // default gives 'SP_GET_PRAZOS(:P_CLIENTE,:P_COND,:P_FILIAL,:P_LISTA)', a count of 3 leaves
    // out :P_LISTA, and 2 or 5 throw.
    const int count = argumentCount < 0 ? int(m_parameters.size()) : argumentCount;
    if (count < requiredCount() || count > m_parameters.size())
        throw std::invalid_argument(QStringLiteral("%1 takes %2 to %3 arguments, not %4")
                                        .arg(m_name).arg(requiredCount()).arg(m_parameters.size()).arg(count)
                                        .toStdString());
    QStringList arguments;
    // The arguments are the first count parameter names with a ':' prefix, so callers bind values
    // under exactly those names.
    for (int i = 0; i < count; ++i)
        arguments.append(u':' + m_parameters.at(i));
    return callWith(arguments);
}

QString ProcedureContract::callOver(const QStringList& columns) const
{
    // The same count bounds as call apply; then every column must be a column reference, and the
    // first bad one is named in the message.
    if (columns.size() < requiredCount() || columns.size() > m_parameters.size())
        throw std::invalid_argument(QStringLiteral("%1: wrong number of arguments").arg(m_name).toStdString());
    for (const QString& column : columns)
        if (!isColumnReference(column))
            throw std::invalid_argument(QStringLiteral("%1: not a column reference: %2").arg(m_name, column).toStdString());
    return callWith(columns);
}

QString ProcedureContract::selectAll(int argumentCount) const
{
    // The kind is checked before the count, so a wrong-kind call throws logic_error whatever count
    // it passes.
    if (m_kind != ProcedureKind::Selectable)
        throw std::logic_error(m_name.toStdString() + " is not selectable");
    return QStringLiteral("SELECT * FROM ") + call(argumentCount);
}

QString ProcedureContract::execute(int argumentCount) const
{
    // As in selectAll, the kind check comes first.
    if (m_kind != ProcedureKind::Executed)
        throw std::logic_error(m_name.toStdString() + " is not run with EXECUTE PROCEDURE");
    return QStringLiteral("EXECUTE PROCEDURE ") + call(argumentCount);
}

const QList<ProcedureContract>& procedureCatalogue()
{
    // Built on the first call, as a function-local static with thread-safe initialisation. The
    // list is const and never changes afterwards, so references and pointers into it stay valid.
    static const QList<ProcedureContract> catalogue = buildCatalogue();
    return catalogue;
}

const ProcedureContract& procedureContract(Procedure id)
{
    // A linear scan over the list; an id without an entry throws logic_error.
    for (const ProcedureContract& contract : procedureCatalogue())
        if (contract.id() == id)
            return contract;
    throw std::logic_error("procedure missing from the catalogue");
}

const ProcedureContract* findProcedureContract(const QString& name)
{
    // Only the wanted name is trimmed and upper-cased, then compared exactly with the stored
    // names, which are all written in upper case above. So ' sp_filtros' finds SP_FILTROS.
    const QString wanted = name.trimmed().toUpper();
    for (const ProcedureContract& contract : procedureCatalogue())
        if (contract.name() == wanted)
            return &contract;
    return nullptr;
}

} // namespace core
