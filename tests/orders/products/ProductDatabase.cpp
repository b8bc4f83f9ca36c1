/*
 * Builds the database the product tests share. It copies the shipped deploy files, runs the schema
 * upgrade, writes a scaled demo load, runs the JSON import and adds three products of its own. The
 * finished file is cached in the temp folder, under a name hashed from the inputs that shape it. A
 * later test program copies that file instead of building it again. The small query helpers run on
 * the one shared connection and transaction and start the transaction when needed.
 */
#include "ProductDatabase.h"

#include "core/directives/ReadDirectives.h"
#include "core/schema/SchemaUpgrade.h"
#include "exchange/load/JsonDataImport.h"
#include "exchange/load/LoadMapping.h"
#include "platform/db/Statement.h"
#include "platform/os/Settings.h"
#include "platform/ui/WaitPanel.h"
#include "tools/demoload/DemoLoad.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <stdexcept>

#include <unistd.h>

namespace products_test {

namespace {

// The built database is kept between test programs, under a name made from everything that
// shapes it, so that each program pays for the schema and the load once per change.
QString cachedDatabasePath()
{
    // Only file contents go into the hash; a file that cannot be opened adds nothing and does not
    // stop the build.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const char* file : {"deploy/db.XML", "deploy/CONF.json", "tools/demoload/DemoLoad.cpp",
                             "tests/orders/products/ProductDatabase.cpp"}) {
        QFile f(QStringLiteral(TESSORA_SOURCE_DIR "/") + file);
        if (f.open(QIODevice::ReadOnly))
            hash.addData(f.readAll());
    }
    // The user id keeps users from sharing a file, and the hash keeps stale builds apart. User
    // 1000 gets "tessora-products-1000-" followed by the first 16 hex digits of the SHA-1 and
    // ".gdb".
    return QDir::temp().filePath(QStringLiteral("tessora-products-%1-%2.gdb")
                                     .arg(QString::number(getuid()), QString::fromLatin1(hash.result().toHex().left(16))));
}

} // namespace

ProductDatabase& ProductDatabase::shared()
{
    // The database is built on first use and then shared by every test in the program.
    static ProductDatabase instance;
    return instance;
}

ProductDatabase::ProductDatabase()
{
    const auto& folder = m_database.folder();
    const QString cached = cachedDatabasePath();
    // The connection is closed before the file is replaced. The old file is removed first because
    // QFile::copy does not overwrite an existing file.
    if (QFile::exists(cached)) {
        if (sessao().isActive())
            sessao().rollback();
        db().close();
        QFile::remove(m_database.databasePath());
        if (!QFile::copy(cached, m_database.databasePath()))
            throw std::runtime_error("cannot copy the cached database");
        QFile::setPermissions(m_database.databasePath(), QFile::ReadOwner | QFile::WriteOwner);
        db().open(m_database.params());
        sessao().startIfNeeded();
        return;
    }
    // Each shipped file is copied into the temporary database's folder; a failed copy throws, so a
    // half-built database is never used.
    const auto copy = [&](const char* name) {
        if (!QFile::copy(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/") + name, folder.file(name)))
            throw std::runtime_error(std::string("cannot copy ") + name);
    };
    copy("db.XML");
    copy("CONF.json");
    platform::os::Settings settings(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/settings.conf"));
    // The upgrade connects with the password read from the shipped settings file.
    core::SchemaUpgrade upgrade(db(), sessao(), core::ConnectionSettings(settings.text(QStringLiteral("database/password"))));
    const auto upgraded = upgrade.upgradeDatabase(folder.file("db.XML"), folder.file("DB/"));
    if (!upgraded.ok())
        throw std::runtime_error(upgraded.error().toStdString());

    const auto mapping = exchange::LoadMapping::read(folder.file("CONF.json"));
    if (!mapping.ok())
        throw std::runtime_error("CONF.json");
    // The writer needs the mapping read from CONF.json, and the import below runs only after the
    // load files are written.
    tools::DemoLoadWriter writer(*mapping, tools::DemoLoadSize::scaled(0.02));
    if (!writer.write(folder.file("receber/tudo")).ok())
        throw std::runtime_error("demo load");
    platform::ui::RecordingWaitPanel panel;
    exchange::JsonDataImport(db(), sessao()).run();
    QFile::remove(folder.file("receber/tudo/paramusu.ini"));

    // 900001 has extra spaces in DESCRICAO but not in DESCRICAO_COMPLETA. 900002 has two units, a
    // main unit "UN" with factor 1 and "CX" with factor 12.
    m_database.exec(R"(
        INSERT INTO PRODUTO (COD_PROD, DESCRICAO, DESCRICAO_COMPLETA, COD_FORN, CAIXA, CDLINHA, ORDEM, DESCTOPADR)
            VALUES (900001, 'ZZTESTE  QUATRO   E TRINTA', 'ZZTESTE QUATRO E TRINTA', 1, 1, 1, 1, 0);
        INSERT INTO TMP_PRODUTO (COD_PROD, PRECO) VALUES (900001, 4.35);
        INSERT INTO PRODUTO (COD_PROD, DESCRICAO, COD_FORN, CAIXA, CDLINHA, ORDEM, DESCTOPADR)
            VALUES (900002, 'ZZTESTE MIL', 1, 1, 1, 1, 0);
        INSERT INTO TMP_PRODUTO (COD_PROD, PRECO) VALUES (900002, 1234.56);
        INSERT INTO PRODUTO_UNIDADE (COD_PROD, UNIDADE, FATOR, PRINCIPAL) VALUES (900002, 'UN', 1, 'S');
        INSERT INTO PRODUTO_UNIDADE (COD_PROD, UNIDADE, FATOR, PRINCIPAL) VALUES (900002, 'CX', 12, 'N');
        INSERT INTO PRODUTO (COD_PROD) VALUES (900003);
    )");
    // The data must be committed and the connection closed before copying; otherwise the cached
    // file may lack the inserts.
    if (sessao().isActive())
        sessao().commit();
    db().close();
    // The copy goes to a name tagged with the process id and is then renamed into place. If
    // another program has already published the cache, the rename fails and the copy is removed.
    const QString temporary = cached + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    if (QFile::copy(m_database.databasePath(), temporary) && !QFile::rename(temporary, cached))
        QFile::remove(temporary);
    db().open(m_database.params());
    sessao().startIfNeeded();
}

// Sorting is by text, so "10" comes before "9". Duplicates are removed only after sorting.
QStringList ProductDatabase::codes(const QString& sql)
{
    QStringList out;
    platform::db::Statement query(db(), sessao(), sql);
    sessao().startIfNeeded();
    for (query.execute(); !query.eof(); query.next())
        out << query.field(0).asString();
    std::sort(out.begin(), out.end());
    out.removeDuplicates();
    return out;
}

QString ProductDatabase::scalar(const QString& sql)
{
    platform::db::Statement query(db(), sessao(), sql);
    sessao().startIfNeeded();
    query.execute();
    // A query with no rows gives an empty string.
    return query.eof() ? QString() : query.field(0).asString();
}

orders::ProductQueryHeader ProductDatabase::header()
{
    orders::ProductQueryHeader h;
    h.orderId = QStringLiteral("00000001");
    h.customer = 10001;
    // The branch is the lowest one of customer 10001. If there is none, the empty result turns
    // into 0.
    h.branch = scalar(QStringLiteral("SELECT MIN(COD_FIL) FROM CLIENTE_FILIAL WHERE COD_CLI = 10001")).toInt();
    h.condition = 1;
    h.term = 1;
    h.termCostFactor = QStringLiteral("1.0000");
    return h;
}

core::TDiretivas ProductDatabase::directives()
{
    auto read = core::readDirectives(db(), sessao());
    // If the directives cannot be read, the defaults are used instead of failing.
    return read.ok() ? *read : core::defaultDirectives();
}

} // namespace products_test
