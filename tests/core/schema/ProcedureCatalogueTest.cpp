/*
 * Checks the static catalogue of procedure contracts and the SQL call text each contract builds.
 * Each entry has an upper-case, spliceable name that appears once and unique parameter names, and
 * lookup by id returns that same entry. Calls bind parameters as ":NAME". The number of arguments
 * is checked against the contract, and the contract's kind decides whether it can be selected from
 * or only executed. callOver accepts only column references.
 */
#include "core/schema/ProcedureCatalogue.h"
#include "platform/db/Catalogue.h"

#include <gtest/gtest.h>

#include <QSet>

#include <stdexcept>

using namespace core;

TEST(ProcedureCatalogue, namesEachProcedureOnceWithSpliceableNames)
{
    QSet<QString> names;
    for (const ProcedureContract& contract : procedureCatalogue()) {
        EXPECT_TRUE(platform::db::isRegularIdentifier(contract.name())) << contract.name().toStdString();
        EXPECT_EQ(contract.name(), contract.name().toUpper());
        EXPECT_FALSE(names.contains(contract.name())) << contract.name().toStdString();
        names.insert(contract.name());
        // Compares addresses, so lookup by id must return the catalogue's own object rather than a
        // copy.
        EXPECT_EQ(&procedureContract(contract.id()), &contract);
        EXPECT_EQ(QSet<QString>(contract.parameters().begin(), contract.parameters().end()).size(),
                  contract.parameters().size());
        for (const QString& parameter : contract.parameters())
            EXPECT_TRUE(platform::db::isRegularIdentifier(parameter)) << parameter.toStdString();
        EXPECT_GE(contract.requiredCount(), 0);
    }
    // The catalogue holds 36 distinct procedures.
    EXPECT_EQ(names.size(), 36);
    // Lookup by name ignores case and returns null for unknown names.
    EXPECT_EQ(findProcedureContract("sp_filtros"), &procedureContract(Procedure::SP_FILTROS));
    EXPECT_EQ(findProcedureContract("SP_NAO_EXISTE"), nullptr);
}

TEST(ProcedureCatalogue, buildsCallsWithBoundParameters)
{
    const auto& linha = procedureContract(Procedure::SP_GET_INFO_LINHA);
    // selectAll(3) binds only the first three parameters, while call() binds all seven.
    EXPECT_EQ(linha.selectAll(3), "SELECT * FROM SP_GET_INFO_LINHA(:P_PEDIDO,:P_LINHA,:P_COND_MINIMO)");
    EXPECT_EQ(linha.call(), "SP_GET_INFO_LINHA(:P_PEDIDO,:P_LINHA,:P_COND_MINIMO,:P_CLI,:P_FIL,:P_COND,:P_PRAZO)");
    // 2 is below the count that selectAll(3) shows is accepted, and 8 is above the seven
    // parameters, so both throw.
    EXPECT_THROW(linha.call(2), std::invalid_argument);
    EXPECT_THROW(linha.call(8), std::invalid_argument);

    EXPECT_EQ(procedureContract(Procedure::SP_GET_CLIENTES).selectAll(), "SELECT * FROM SP_GET_CLIENTES");
    // With zero arguments the call is the bare name, with no parentheses.
    EXPECT_EQ(procedureContract(Procedure::SP_GET_INFO_DOC_CLI).call(0), "SP_GET_INFO_DOC_CLI");
    EXPECT_EQ(procedureContract(Procedure::SP_INSERE_ITEM_TMP).execute(),
              "EXECUTE PROCEDURE SP_INSERE_ITEM_TMP(:P_PEDIDO,:P_TODOS)");
    EXPECT_EQ(procedureContract(Procedure::CORRIGE_IDPEDIDO).execute(), "EXECUTE PROCEDURE CORRIGE_IDPEDIDO");
    // Each procedure is either executable or selectable, and using the other form throws
    // logic_error.
    EXPECT_THROW(procedureContract(Procedure::CORRIGE_IDPEDIDO).selectAll(), std::logic_error);
    EXPECT_THROW(procedureContract(Procedure::SP_GET_CLIENTES).execute(), std::logic_error);
}

TEST(ProcedureCatalogue, appliesAProcedureOnlyToColumnReferences)
{
    const auto& estoque = procedureContract(Procedure::SP_GET_INFO_ESTOQUE);
    EXPECT_EQ(estoque.callOver({"P.COD_PROD", "F.POSICAO_ESTOQUE"}), "SP_GET_INFO_ESTOQUE(P.COD_PROD,F.POSICAO_ESTOQUE)");
    // Literals, SQL fragments and a wrong number of arguments are all rejected with
    // invalid_argument.
    EXPECT_THROW(estoque.callOver({"P.COD_PROD", "1"}), std::invalid_argument);
    EXPECT_THROW(estoque.callOver({"P.COD_PROD", "'X') --"}), std::invalid_argument);
    EXPECT_THROW(estoque.callOver({"P.COD_PROD"}), std::invalid_argument);
}
