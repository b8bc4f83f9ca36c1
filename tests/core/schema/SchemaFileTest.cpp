/*
 * Tests parseSchemaFile and readSchemaFile, which turn the XML schema file into an ordered list of
 * sections. Database names, table definitions with creation and index steps, alterations with
 * field additions and modifications, and procedures with their scripts are each held as a variant.
 * Unknown elements are skipped, and repeated sections are kept in document order. Faulty entries
 * stay in place with a problem text. Broken XML, unresolvable entities and missing files are
 * errors.
 */
#include "core/schema/SchemaFile.h"

#include "support/Assertions.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

template<typename Section>
const Section& sectionAt(const SchemaFile& file, int index)
{
    // std::get throws if the section at that index is of another kind, so a wrong order fails the
    // test.
    return std::get<Section>(file.sections.at(index));
}

// The sample holds an empty sql name, a non-sql element in banco and an unknown top-level element.
// It also has a table whose first attribute is not name, an empty indice and a second tabelas
// section at the end.
const QByteArray Sample = R"(<?xml version="1.0" encoding="UTF-8"?>
<tessora versao="2.3.0.1">
  <banco><sql name="SB1"/><sql name=""/><outro name="X"/></banco>
  <ignorado><sql>DROP TABLE X</sql></ignorado>
  <tabelas>
    <PEDIDO name="pedido" extra="1">
      <restricaoupd>LOCAL &lt;&gt; 'S'</restricaoupd>
      <sql><![CDATA[CREATE TABLE PEDIDO (ID CHAR(8) NOT NULL PRIMARY KEY)]]></sql>
      <indice><I1 name="IDX_PEDIDO_1">CREATE INDEX IDX_PEDIDO_1 ON PEDIDO (ID)</I1></indice>
    </PEDIDO>
    <SKIPPED tipo="x" name="NOT_FIRST"><sql>CREATE TABLE NOT_FIRST (A INTEGER)</sql></SKIPPED>
    <ITEM name="ITEM"><indice/></ITEM>
  </tabelas>
  <alteracoes>
    <PEDIDO name="PEDIDO">
      <cria_campos><OBS name="OBS"><sql>ALTER TABLE PEDIDO ADD OBS VARCHAR(100)</sql></OBS></cria_campos>
      <modificacoes>
        <campo name="OBS" id="7"><sql>ALTER TABLE PEDIDO ALTER OBS TYPE VARCHAR(200)</sql></campo>
        <outro name="X" id="8"><sql>ignored</sql></outro>
      </modificacoes>
      <sql/>
    </PEDIDO>
  </alteracoes>
  <procedures>
    <SP_A name="SP_A"><sql>CREATE OR ALTER PROCEDURE SP_A AS BEGIN END^</sql><sql>GRANT X^</sql></SP_A>
    <SEM/>
  </procedures>
  <tabelas/>
</tessora>)";

} // namespace

TEST(SchemaFile, readsSectionsInDocumentOrder)
{
    const auto file = parseSchemaFile(Sample);
    ASSERT_OK(file);
    EXPECT_EQ(file->version, "2.3.0.1");
    // The sections are banco, tabelas, alteracoes, procedures and the trailing tabelas.
    ASSERT_EQ(file->sections.size(), 5); // the unknown element is ignored, the repeated one kept

    // The empty name and the outro element are dropped.
    EXPECT_EQ(sectionAt<DatabaseSection>(*file, 0).names, QStringList{"SB1"});

    const auto& tables = sectionAt<TablesSection>(*file, 1).tables;
    ASSERT_EQ(tables.size(), 2); // NOT_FIRST is not named by its first attribute
    const TableDefinition& pedido = tables.at(0);
    // The name comes from the attribute and keeps its case, not from the element name.
    EXPECT_EQ(pedido.name, "pedido");
    // Entities in the restriction are decoded to plain text.
    EXPECT_EQ(pedido.restriction, "LOCAL <> 'S'");
    EXPECT_TRUE(pedido.generatesProcedures);
    // The sql element becomes the creation step and indice the index step. restricaoupd is not a
    // step.
    ASSERT_EQ(pedido.steps.size(), 2);
    // CDATA content is taken without its wrapper.
    EXPECT_EQ(std::get<TableCreation>(pedido.steps.at(0)).statements, "CREATE TABLE PEDIDO (ID CHAR(8) NOT NULL PRIMARY KEY)");
    const auto& indexes = std::get<TableIndexes>(pedido.steps.at(1)).indexes;
    ASSERT_EQ(indexes.size(), 1);
    EXPECT_EQ(indexes.at(0).name, "IDX_PEDIDO_1");
    EXPECT_EQ(indexes.at(0).statement, "CREATE INDEX IDX_PEDIDO_1 ON PEDIDO (ID)");
    EXPECT_FALSE(tables.at(1).generatesProcedures);
    EXPECT_TRUE(tables.at(1).restriction.isEmpty());

    const auto& alterations = sectionAt<AlterationsSection>(*file, 2).tables;
    ASSERT_EQ(alterations.size(), 1);
    EXPECT_TRUE(alterations.at(0).generatesProcedures);
    ASSERT_EQ(alterations.at(0).steps.size(), 2); // the non-`campo` modification is ignored
    const auto& addition = std::get<FieldAddition>(alterations.at(0).steps.at(0));
    EXPECT_EQ(addition.field, "OBS");
    EXPECT_EQ(addition.statement, "ALTER TABLE PEDIDO ADD OBS VARCHAR(100)");
    const auto& modification = std::get<FieldModification>(alterations.at(0).steps.at(1));
    // The id attribute is read as an integer.
    EXPECT_EQ(modification.id, 7);
    EXPECT_EQ(modification.statement, "ALTER TABLE PEDIDO ALTER OBS TYPE VARCHAR(200)");

    const auto& procedures = sectionAt<ProceduresSection>(*file, 3).procedures;
    ASSERT_EQ(procedures.size(), 2);
    // Each sql element of a procedure becomes one script, in order.
    EXPECT_EQ(procedures.at(0).scripts.size(), 2);
    EXPECT_TRUE(procedures.at(0).problem.isEmpty());
    EXPECT_FALSE(procedures.at(1).problem.isEmpty()); // an element without attributes fails when reached
}

TEST(SchemaFile, keepsFaultyEntriesAsProblemsAtTheirPlace)
{
    // Each faulty entry is the last one of the first section, so the check can look there.
    const struct { const char* name; QByteArray xml; } cases[] = {
        {"table without attributes", "<r><tabelas><T name='A'/><X/></tabelas></r>"},
        {"index without name", "<r><tabelas><T name='A'><indice><I>CREATE INDEX</I></indice></T></tabelas></r>"},
        {"field without statement", "<r><alteracoes><T name='A'><cria_campos><F name='X'/></cria_campos></T></alteracoes></r>"},
        {"modification id not a number", "<r><alteracoes><T name='A'><modificacoes><campo name='X' id='1a'><s>S</s></campo></modificacoes></T></alteracoes></r>"},
    };
    for (const auto& c : cases) {
        const auto file = parseSchemaFile(c.xml);
        // Faulty entries do not fail the parse itself.
        ASSERT_TRUE(file.ok()) << c.name;
        QString problem;
        std::visit([&](const auto& section) {
            using S = std::decay_t<decltype(section)>;
            // Only table and alteration sections have a tables list, so other kinds leave the
            // problem empty and fail the check.
            if constexpr (std::is_same_v<S, TablesSection> || std::is_same_v<S, AlterationsSection>)
                problem = section.tables.last().problem;
        }, file->sections.first());
        EXPECT_FALSE(problem.isEmpty()) << c.name;
    }
}

TEST(SchemaFile, rejectsBrokenAndUnresolvableDocuments)
{
    // Unclosed elements, an empty document, an undeclared entity and an external entity
    // declaration all make the parse fail.
    const struct { const char* name; QByteArray xml; } cases[] = {
        {"not closed", "<r><tabelas></r>"},
        {"empty", ""},
        {"undeclared entity", "<r><tabelas><T name='A'><sql>&x;</sql></T></tabelas></r>"},
        {"external entity", "<?xml version='1.0'?><!DOCTYPE r [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>"
                            "<r><procedures><P name='P'><sql>&x;</sql></P></procedures></r>"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(parseSchemaFile(c.xml).ok()) << c.name;
}

TEST(SchemaFile, missingFileIsAnError)
{
    testing_support::TempProgramFolder folder;
    const auto file = readSchemaFile(folder.file("db.XML"));
    ASSERT_FALSE(file.ok());
    // The error names the file that could not be read.
    EXPECT_TRUE(file.error().contains("db.XML"));
}

TEST(SchemaFile, shippedSchemaFileDeclaresTheDatabaseAndItsHousekeepingTables)
{
    const auto file = readSchemaFile(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/db.XML"));
    ASSERT_OK(file);
    QStringList databases, tables;
    for (const SchemaSection& section : file->sections) {
        if (const auto* banco = std::get_if<DatabaseSection>(&section))
            databases += banco->names;
        if (const auto* tabelas = std::get_if<TablesSection>(&section))
            for (const TableDefinition& table : tabelas->tables) {
                // Every shipped table must parse without a problem.
                EXPECT_TRUE(table.problem.isEmpty()) << table.name.toStdString();
                tables.append(table.name);
            }
    }
    EXPECT_EQ(databases, QStringList{"SB1"});
    EXPECT_TRUE(tables.contains("GRAVA_MODIFICACAO"));
    // The housekeeping tables GRAVA_MODIFICACAO and ID must be present in the shipped file.
    EXPECT_TRUE(tables.contains("ID"));
}
