/*
 * Tests how version information is written and read. WriteVersionFiles fills ControleVersao.ini
 * and versaotessora.ini in a temporary program folder from the shipped files, the ConvertDll, the
 * newest PRODUTO date and a promo archive's modification time. The readers take one version string
 * from CONF.json, db.XML or a library file. WriteDtCargaUsu copies a date line of the received
 * user parameters into DtCargaUsu.ini.
 */
#include "exchange/request/VersionFiles.h"

#include "../load/SchemaTables.h"
#include "core/convertdll/ConvertDll.h"
#include "platform/os/ProgramVersion.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <QFile>

using testing_support::TempDatabase;
using testing_support::TempProgramFolder;

namespace {

// Copies a deployed file into the folder; a failed open ends only this helper, not the calling
// test.
void ship(const TempProgramFolder& folder, const char* name)
{
    QFile source(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/") + QLatin1String(name));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    folder.write(QLatin1String(name), source.readAll());
}

// The dotted form ends with a period after the build's version string, as GetFileVersionDotted of
// the library shows.
const QString Version = QStringLiteral(TESSORA_PROGRAM_VERSION ".");

} // namespace

class VersionFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only PRODUTO is created, the table whose DT column gives the catalogue's latest date.
        createSchemaTables(m_db, {QStringLiteral("PRODUTO")});
        ship(m_db.folder(), "db.XML");
        ship(m_db.folder(), "CONF.json");
    }

    QByteArray written(const char* name) const { return m_db.folder().read(QLatin1String(name)); }

    TempDatabase m_db;
    core::ConvertDll m_dll;
};

TEST_F(VersionFiles, ShippedFilesAndTheLibraryGiveTheirVersions)
{
    // The shipped program folder: the conversion library beside the data files, no programs.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_CONVERT_LIBRARY), m_db.folder().file("Convert.so")));
    ASSERT_TRUE(m_dll.load(m_db.folder().file("Convert.so")));

    ASSERT_TRUE(exchange::WriteVersionFiles(m_db.connection(), m_db.transaction(), m_dll, {3, "TUDO", ""}));

    // With an empty PRODUTO and no promo archive, the fourth and last lines hold fixed fallback
    // values. The loaded library's version fills the third line.
    EXPECT_EQ(written("ControleVersao.ini"), ("\r\n\r\n" + Version + "\r\n1.0.0.0\r\n1.0.0.0\r\n\r\n").toLatin1());
    EXPECT_EQ(written("versaotessora.ini"),
              ("3\r\n" + Version + "\r\n" TESSORA_PROGRAM_VERSION "\r\n19001231\r\nFULL\r\n\r\n30/12/1899 00:00:00\r\n")
                  .toLatin1());
}

TEST_F(VersionFiles, ALoadedCatalogueKeepsTheKindAndGivesItsLatestDate)
{
    m_db.exec("INSERT INTO PRODUTO (COD_PROD, DT) VALUES (1, '2026-03-04 05:06:07');"
              "INSERT INTO PRODUTO (COD_PROD, DT) VALUES (2, '2025-12-31 23:59:59');"
              "INSERT INTO PRODUTO (COD_PROD) VALUES (3);");
    m_db.folder().write("IMG/PROMO/promo.zip", "zip");
    QFile promo(m_db.folder().file("IMG/PROMO/promo.zip"));
    ASSERT_TRUE(promo.open(QIODevice::ReadWrite));
    ASSERT_TRUE(promo.setFileTime(QDateTime(QDate(2026, 2, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    promo.close();

    // Here the fourth line is the promo archive's modification day as YYYYMMDD, and the last line
    // is the newest product DT. The product without DT does not change it.
    ASSERT_TRUE(exchange::WriteVersionFiles(m_db.connection(), m_db.transaction(), m_dll, {1, "TUDO", ""}));
    // Without the library its line stays empty; the file is written all the same.
    EXPECT_EQ(written("versaotessora.ini"),
              ("1\r\n" + Version + "\r\n\r\n20260201\r\nTUDO\r\n\r\n04/03/2026 05:06:07\r\n").toLatin1());

    // A partial kind carries its given date on the line after the kind.
    ASSERT_TRUE(exchange::WriteVersionFiles(m_db.connection(), m_db.transaction(), m_dll, {1, "PARC", "2026-03-01"}));
    EXPECT_TRUE(written("versaotessora.ini").contains("\r\nPARC\r\n2026-03-01\r\n"));
}

TEST(VersionReaders, ReadWhatTheFilesSayAndNothingElse)
{
    TempProgramFolder folder;
    struct Case { const char* content; const char* version; };
    // The key must appear with no space before its colon. The value is cut by position rather than
    // at its closing quote, as the third case shows.
    const Case conf[] = {
        {"{\r\n  \"VERSAO\":\"2.3.4.5\",\r\n  \"TABELAS\":[]}", "2.3.4.5"},
        {"{\"VERSAO\" :\"2.3.4.5\"}", ""},
        {"{\"VERSAO\":\"12\"}", "12\"}"},
        {"{}", ""},
    };
    for (const Case& c : conf) {
        folder.write("CONF.json", c.content);
        EXPECT_EQ(exchange::ReadConfJsonVersion(folder.file("CONF.json")), QString::fromLatin1(c.version)) << c.content;
    }
    EXPECT_EQ(exchange::ReadConfJsonVersion(folder.file("missing.json")), QString());

    folder.write("db.XML", "<?xml version=\"1.0\"?><tessora versao=\"4.5\"><x/></tessora>");
    EXPECT_EQ(exchange::ReadSchemaVersion(folder.file("db.XML")), QStringLiteral("4.5"));
    folder.write("db.XML", "<tessora><x/></tessora>");
    EXPECT_EQ(exchange::ReadSchemaVersion(folder.file("db.XML")), QString());
    folder.write("db.XML", "not xml");
    // Unparsable XML gives an error text instead of an empty string.
    EXPECT_EQ(exchange::ReadSchemaVersion(folder.file("db.XML")),
              QStringLiteral("Ocorreu um erro ao pegar a versão do arquivo: db.XML"));

    EXPECT_EQ(exchange::GetFileVersionDotted(QStringLiteral(TESSORA_CONVERT_LIBRARY)), Version);
    // A missing file gives an empty version.
    EXPECT_EQ(exchange::GetFileVersionDotted(folder.file("Convert.so")), QString());
}

TEST(DtCargaUsu, TakesTheLastLoadDateLineOfTheUserParameters)
{
    struct Case { const char* paramusu; const char* expected; };
    // The last of the date lines is written trimmed and ended with CRLF. Without such a line, or
    // without the file, only XX is written.
    const Case cases[] = {
        {"S\r\n  XX2023-05-10  \r\nN\r\nXX2024-01-02\r\nZIP=1\r\n", "XX2024-01-02\r\n"},
        {"S\r\nN\r\n", "XX\r\n"},
        {nullptr, "XX\r\n"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so no file from an earlier case can be read.
        TempProgramFolder folder;
        if (c.paramusu)
            folder.write("receber/tudo/paramusu.ini", c.paramusu);
        ASSERT_TRUE(exchange::WriteDtCargaUsu());
        EXPECT_EQ(folder.read("DtCargaUsu.ini"), QByteArray(c.expected)) << (c.paramusu ? c.paramusu : "(no file)");
    }
}
