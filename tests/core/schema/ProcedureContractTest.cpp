/*
 * Checks that procedures defined in a schema match their catalogue contracts once installed in a
 * database. The shipped db.XML is upgraded into a test database, and every procedure it defines
 * must have a catalogue entry that checkProcedureContract finds no problem with. A small schema
 * then triggers each kind of mismatch the check reports: missing defaults, wrong input parameters,
 * a wrong kind and an absent procedure.
 */
#include "core/schema/ProcedureContractCheck.h"
#include "core/schema/SchemaFile.h"

#include "SchemaTestSupport.h"
#include "support/Assertions.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace core;
using schema_test::UpgradeFixture;

namespace {

QByteArray shippedSchema()
{
    QFile file(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/db.XML"));
    // An unreadable file gives an empty array, so the upgrade status assertion fails rather than
    // checking nothing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList definedProcedures(const QByteArray& schema)
{
    QStringList names;
    const auto file = parseSchemaFile(schema);
    // A file that does not parse yields no names.
    if (file)
        for (const SchemaSection& section : file->sections)
            if (const auto* procedures = std::get_if<ProceduresSection>(&section))
                for (const ProcedureDefinition& procedure : procedures->procedures)
                    names.append(procedure.name.trimmed().toUpper());
    return names;
}

} // namespace

// Every procedure of the shipped schema file answers the calls the program makes to it.
TEST(ProcedureContract, shippedProceduresMatchTheirCatalogueEntries)
{
    UpgradeFixture f;
    const QByteArray schema = shippedSchema();
    const auto status = f.upgrade(schema);
    ASSERT_OK(status);
    for (const QString& name : definedProcedures(schema)) {
        const ProcedureContract* contract = findProcedureContract(name);
        if (!contract) {
            ADD_FAILURE() << name.toStdString() << " is defined in db.XML but has no entry in the procedure catalogue";
            continue;
        }
        const QStringList problems = checkProcedureContract(f.db(), f.sessao(), *contract);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
}

TEST(ProcedureContract, checkFindsEachKindOfMismatch)
{
    // SP_GET_PRAZOS matches its contract. SP_GET_INFO_DOC_CLI can be called with no arguments
    // (call(0)), yet its P_CLI has no default. SP_VALIDA_MINIMO names its input PEDIDO.
    // CORRIGE_IDPEDIDO is called with EXECUTE but is written as selectable. SP_GET_CLIENTES is
    // left undefined.
    const QByteArray schema = R"(<tessora><banco><sql name="SB1"/></banco><procedures>
      <A name="SP_GET_PRAZOS"><sql>CREATE OR ALTER PROCEDURE SP_GET_PRAZOS (P_CLIENTE INTEGER, P_COND INTEGER,
         P_FILIAL INTEGER, P_LISTA INTEGER = 1) RETURNS (ID_PZ INTEGER) AS BEGIN SUSPEND; END^</sql></A>
      <B name="SP_GET_INFO_DOC_CLI"><sql>CREATE OR ALTER PROCEDURE SP_GET_INFO_DOC_CLI (P_CLI INTEGER)
         RETURNS (NMDOC VARCHAR(10)) AS BEGIN SUSPEND; END^</sql></B>
      <C name="SP_VALIDA_MINIMO"><sql>CREATE OR ALTER PROCEDURE SP_VALIDA_MINIMO (PEDIDO CHAR(8))
         RETURNS (EH_MINIMO_MAIOR CHAR(1)) AS BEGIN SUSPEND; END^</sql></C>
      <D name="CORRIGE_IDPEDIDO"><sql>CREATE OR ALTER PROCEDURE CORRIGE_IDPEDIDO RETURNS (X INTEGER)
         AS BEGIN SUSPEND; END^</sql></D>
    </procedures></tessora>)";
    UpgradeFixture f;
    const auto status = f.upgrade(schema);
    ASSERT_OK(status);

    auto check = [&](Procedure id) { return checkProcedureContract(f.db(), f.sessao(), procedureContract(id)).join('\n'); };
    EXPECT_EQ(check(Procedure::SP_GET_PRAZOS), "");
    EXPECT_TRUE(check(Procedure::SP_GET_INFO_DOC_CLI).contains("no default"));
    EXPECT_TRUE(check(Procedure::SP_VALIDA_MINIMO).contains("input parameters (PEDIDO)"));
    EXPECT_TRUE(check(Procedure::CORRIGE_IDPEDIDO).contains("is selectable"));
    EXPECT_TRUE(check(Procedure::SP_GET_CLIENTES).contains("not in the database"));
}
