#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace core {

// The stored procedures of the schema file that the program calls, and how each is called. Every
// caller builds its statement from here and passes its values as bound parameters named as listed;
// a test checks every procedure that deploy/db.XML defines against this list.
enum class Procedure {
    SP_CONSULTA_PRODUTO,
    SP_SEL_ITENS_PEDIDO,
    SP_CONSULTA_PEDIDO,
    SP_GET_CLIENTES,
    SP_GET_FILIAIS,
    SP_GET_CONDICOES,
    SP_GET_PRAZOS,
    SP_GET_INFO_SALDO,
    SP_GET_INFO_DOC_CLI,
    SP_FILTROS,
    SP_CALCULA_ST,
    SP_PROD_PROGRESS,
    SP_QT_DESC_PROGRESS,
    SP_VALIDA_MINIMO,
    SP_GET_INFO_LINHA,
    SP_PARCELAS,
    SP_LINHA_PRAZOS_PEDIDO,
    SP_GET_KIT_PROMOCAO,
    SP_GET_KIT_PROMOCAO_PRODUTO,
    SP_GET_PRECO_PRAZO_PROMO,
    SP_GET_INFO_ESTOQUE,
    SP_PESQ_FORNECEDOR,
    PESQUISA_CLIENTE,
    FORMAT_VR,
    SP_RETORNA_INFO_PROD,
    SP_GERA_DIC,
    SP_GERA_OVUPRC,
    SP_GERA_INC,
    SP_GERA_DIC2,
    SP_GERA_DIC3,
    SP_GERA_DIC4,
    SP_INSERE_ITEM_TMP,
    CORRIGE_IDPEDIDO,
    SP_GERA_PED_FALTAS,
    SP_CARREGA_TABS_CPT,
    SP_VALOR_PEDIDO,
};

enum class ProcedureKind {
    Selectable, // queried like a table: SELECT ... FROM NAME(...)
    Executed,   // EXECUTE PROCEDURE NAME(...)
};

class ProcedureContract
{
public:
    ProcedureContract(Procedure id, QString name, ProcedureKind kind, QStringList parameters, int optionalTrailing);

    Procedure id() const { return m_id; }
    QString name() const { return m_name; }
    ProcedureKind kind() const { return m_kind; }
    // Input parameter names in call order; they are also the names of the bound parameters.
    const QStringList& parameters() const { return m_parameters; }
    // How many of the last parameters a call may leave out (the procedure gives them defaults).
    int optionalTrailing() const { return m_optionalTrailing; }
    int requiredCount() const { return int(m_parameters.size()) - m_optionalTrailing; }

    // "NAME(:P_A,:P_B)" with the first `argumentCount` parameters (all of them by default), for
    // use after FROM. Throws std::invalid_argument for a count the contract does not allow.
    QString call(int argumentCount = -1) const;
    // "NAME(A.COL,B.COL)": the procedure applied to columns of the surrounding query; each
    // argument must be a column reference (checked), never a value.
    QString callOver(const QStringList& columns) const;
    // "SELECT * FROM NAME(:P_A,...)" (selectable procedures only).
    QString selectAll(int argumentCount = -1) const;
    // "EXECUTE PROCEDURE NAME(:P_A,...)" (executed procedures only).
    QString execute(int argumentCount = -1) const;

private:
    QString callWith(const QStringList& arguments) const;

    Procedure m_id;
    QString m_name;
    ProcedureKind m_kind;
    QStringList m_parameters;
    int m_optionalTrailing;
};

const QList<ProcedureContract>& procedureCatalogue();
const ProcedureContract& procedureContract(Procedure id);
// By name, compared without regard to case (unquoted names are upper case in the catalogue);
// nullptr when the procedure is not in the catalogue.
const ProcedureContract* findProcedureContract(const QString& name);

} // namespace core
