/*
 * Checks selectableProcedureAsBlock, which reads a stored procedure from the catalogue and writes
 * an EXECUTE BLOCK that takes the named inputs as parameters and returns what a select from the
 * procedure returns. The first test compares the columns and rows of the block with those of
 * SELECT * FROM LISTA for several inputs. It then alters the procedure and builds the block again,
 * expecting the new one to follow. The second test lists heads for which no block is returned:
 * domain or TYPE OF inputs, NOT NULL, a default, a collation, an input count other than the names
 * given, a procedure with no SUSPEND, a missing one, and an input name that is not a plain
 * identifier.
 */
#include "platform/db/ProcedureBlock.h"

#include "platform/db/Statement.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

using platform::db::Statement;
using platform::db::selectableProcedureAsBlock;

namespace {

// The input names passed to selectableProcedureAsBlock and bound by run(), both for the block and
// for the select.
const QStringList Inputs = {QStringLiteral("P_TEXTO"), QStringLiteral("P_LIMITE")};

// The output columns and rows of a statement with the two inputs bound.
QStringList run(testing_support::TempDatabase& db, const QString& sql, const QString& text, int limit)
{
    Statement query(db.connection(), db.transaction(), sql);
    query.param(QStringLiteral("P_TEXTO")).setString(text);
    query.param(QStringLiteral("P_LIMITE")).setInteger(limit);
    // resultOf gives one line per output column and then one per row, so equal lists mean equal
    // column descriptions as well as equal values.
    return testing_support::resultOf(query);
}

// Row 2 has a NULL price and date, so NULL outputs are compared too.
const char* const Table = R"SQL(
CREATE TABLE ITEM (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), PRECO NUMERIC(18,4), DIA DATE);
INSERT INTO ITEM VALUES (1, 'AÇÚCAR', 10.5, '2026-01-02');
INSERT INTO ITEM VALUES (2, 'ÁGUA', NULL, NULL);
INSERT INTO ITEM VALUES (3, 'AVEIA', 3.3333, '2026-12-31');
INSERT INTO ITEM VALUES (4, 'BOLO', 7, '2026-06-30');
)SQL";

// Inputs and outputs of several types, a sub-procedure, a loop with SUSPEND, an early EXIT and a
// literal with accents: the body as the schema file writes such procedures.
const char* const Procedure = R"SQL(
SET TERM ^;
CREATE OR ALTER PROCEDURE LISTA (P_TEXTO VARCHAR(20), P_LIMITE INTEGER)
RETURNS (CODIGO INTEGER, NOME VARCHAR(30), PRECO NUMERIC(18,4), DIA DATE, SINAL CHAR(10), ORDEM BIGINT)
AS
  DECLARE VARIABLE N INTEGER = 0;
  DECLARE PROCEDURE ACHADOS (T VARCHAR(20)) RETURNS (COD INTEGER)
  AS
  BEGIN
    FOR SELECT CODIGO FROM ITEM WHERE NOME STARTING WITH :T ORDER BY NOME INTO :COD DO SUSPEND;
  END
BEGIN
  FOR SELECT A.COD, I.NOME, I.PRECO, I.DIA FROM ACHADOS(:P_TEXTO) A JOIN ITEM I ON I.CODIGO = A.COD
      INTO :CODIGO, :NOME, :PRECO, :DIA
  DO
  BEGIN
    N = N + 1;
    IF (N > P_LIMITE) THEN EXIT;
    SINAL = IIF(PRECO > 5, 'DISPONÍVEL', 'SEM ESTQ');
    ORDEM = N * 1000000000000;
    SUSPEND;
  END
END^
SET TERM ;^
)SQL";

} // namespace

// The block written from the catalogue gives the rows and columns a select from the procedure
// gives, and follows the procedure when the schema file changes it.
TEST(ProcedureBlock, RunsTheStoredProcedureAndFollowsItsChanges)
{
    testing_support::TempDatabase db;
    db.exec(QString::fromUtf8(Table));
    db.exec(QString::fromUtf8(Procedure));
    const QString select = QStringLiteral("SELECT * FROM LISTA(:P_TEXTO, :P_LIMITE)");
    auto block = selectableProcedureAsBlock(db.connection(), db.transaction(), QStringLiteral("LISTA"), Inputs);
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->startsWith(QLatin1String("EXECUTE BLOCK"))) << block->toStdString();
    // Limit 2 ends the procedure through its EXIT after two rows, "Z" finds no name, and "Á"
    // matches only ÁGUA.
    for (const auto& [text, limit] : {std::pair{QStringLiteral("A"), 10}, {QStringLiteral("A"), 2}, {QStringLiteral("Á"), 10},
                                      {QStringLiteral("Z"), 10}, {QString(), 10}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(text).arg(limit).toStdString());
        const QStringList expected = run(db, select, text, limit);
        EXPECT_EQ(run(db, *block, text, limit), expected);
    }
    // Six output columns plus two rows: STARTING WITH compares exactly, so ÁGUA, beginning with Á,
    // is not among the names for "A".
    EXPECT_EQ(run(db, *block, QStringLiteral("A"), 10).size(), 6 + 2); // AÇÚCAR, AVEIA

    // The new head keeps the inputs but returns two columns, NOME wider and in UTF8, with a
    // different body.
    db.exec(QStringLiteral("SET TERM ^;\nALTER PROCEDURE LISTA (P_TEXTO VARCHAR(20), P_LIMITE INTEGER) "
                           "RETURNS (CODIGO INTEGER, NOME VARCHAR(40) CHARACTER SET UTF8) AS "
                           "BEGIN FOR SELECT CODIGO, NOME || '!' FROM ITEM WHERE CODIGO <= :P_LIMITE ORDER BY CODIGO "
                           "INTO :CODIGO, :NOME DO SUSPEND; END^\nSET TERM ;^\n"));
    // The block is built again from the catalogue; the earlier text still describes the old
    // outputs.
    block = selectableProcedureAsBlock(db.connection(), db.transaction(), QStringLiteral("LISTA"), Inputs);
    ASSERT_TRUE(block);
    // With P_LIMITE 2 the new body returns codes 1 and 2; P_TEXTO is not used.
    const QStringList expected = run(db, select, QString(), 2);
    EXPECT_EQ(expected, (QStringList{"CODIGO 496 0 4 0", "NOME 448 0 160 4", "1|AÇÚCAR!", "2|ÁGUA!"}));
    EXPECT_EQ(run(db, *block, QString(), 2), expected);
}

// A procedure the block could not stand for exactly is left to a select from it.
TEST(ProcedureBlock, NothingForAProcedureItCannotWriteExactly)
{
    testing_support::TempDatabase db;
    db.exec(QString::fromUtf8(Table));
    db.exec(QStringLiteral("CREATE DOMAIN TEXTO20 AS VARCHAR(20);"));
    struct Case
    {
        const char* why;
        QString procedure; // the head up to AS; the body is the same for all
        QStringList inputs;
    };
    // The body sets CODIGO and suspends, so every case is a selectable procedure and only its head
    // decides.
    const QString body = QStringLiteral(" AS BEGIN CODIGO = 1; SUSPEND; END^");
    const QList<Case> cases = {
        {"an input of a domain", "P_TEXTO TEXTO20, P_LIMITE INTEGER) RETURNS (CODIGO INTEGER)", Inputs},
        {"a TYPE OF COLUMN", "P_TEXTO TYPE OF COLUMN ITEM.NOME, P_LIMITE INTEGER) RETURNS (CODIGO INTEGER)", Inputs},
        {"a NOT NULL input", "P_TEXTO VARCHAR(20) NOT NULL, P_LIMITE INTEGER) RETURNS (CODIGO INTEGER)", Inputs},
        {"a default", "P_TEXTO VARCHAR(20), P_LIMITE INTEGER = 3) RETURNS (CODIGO INTEGER)", Inputs},
        {"a collation", "P_TEXTO VARCHAR(20) CHARACTER SET WIN1252 COLLATE WIN_PTBR, P_LIMITE INTEGER) RETURNS (CODIGO INTEGER)",
         Inputs},
        {"fewer inputs than the call binds", "P_TEXTO VARCHAR(20)) RETURNS (CODIGO INTEGER)", Inputs},
        {"more inputs than the call binds", "P_TEXTO VARCHAR(20), P_LIMITE INTEGER, P_MAIS INTEGER) RETURNS (CODIGO INTEGER)",
         Inputs},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets its own name, P1, P2 and so on, since CREATE PROCEDURE fails on an
        // existing name.
        const QString name = QStringLiteral("P%1").arg(++n);
        // The head supplies the closing parenthesis of the input list that the "(" here opens.
        db.exec(QStringLiteral("SET TERM ^;\nCREATE PROCEDURE %1 (%2%3\nSET TERM ;^\n").arg(name, c.procedure, body));
        EXPECT_FALSE(selectableProcedureAsBlock(db.connection(), db.transaction(), name, c.inputs));
    }
    // Executable (no SUSPEND), missing, and a marker that is not a plain name.
    db.exec(QStringLiteral("SET TERM ^;\nCREATE PROCEDURE EXECUTAVEL (P_TEXTO VARCHAR(20), P_LIMITE INTEGER) "
                           "RETURNS (CODIGO INTEGER) AS BEGIN CODIGO = 1; END^\nSET TERM ;^\n"));
    EXPECT_FALSE(selectableProcedureAsBlock(db.connection(), db.transaction(), QStringLiteral("EXECUTAVEL"), Inputs));
    EXPECT_FALSE(selectableProcedureAsBlock(db.connection(), db.transaction(), QStringLiteral("NAO_EXISTE"), Inputs));
    db.exec(QString::fromUtf8(Procedure));
    EXPECT_TRUE(selectableProcedureAsBlock(db.connection(), db.transaction(), QStringLiteral("LISTA"), Inputs));
    // "1 OR 1" is refused even for LISTA, which the call just before accepted with plain names.
    EXPECT_FALSE(selectableProcedureAsBlock(db.connection(), db.transaction(), QStringLiteral("LISTA"),
                                            {QStringLiteral("P_TEXTO"), QStringLiteral("1 OR 1")}));
}
