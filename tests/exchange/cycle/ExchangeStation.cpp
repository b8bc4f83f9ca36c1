#include "ExchangeStation.h"

#include "platform/db/Statement.h"
#include "platform/zip/ZipArchive.h"
#include "shared/FilePackage.h"
#include "tools/demoload/DemoLoad.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::StandinProcess;

ExchangeStation::ExchangeStation(const std::map<std::string, std::string>& directives)
{
    // The station is still constructed when set-up fails; every step after the failing one is
    // skipped, and this expectation reports it once.
    m_ready = setUp(directives);
    EXPECT_TRUE(m_ready) << "the installation or the server did not come up";
}

ExchangeStation::~ExchangeStation() = default;

bool ExchangeStation::setUp(const std::map<std::string, std::string>& directives)
{
    for (const char* name : {"db.XML", "CONF.json"})
        folder.ship(QLatin1String(name));
    // QFile::copy does not overwrite, so a folder that already holds either file fails set-up
    // here.
    if (!QFile::copy(QStringLiteral(VANDREL_PROGRAM), folder.file("vandrel"))
        || !QFile::copy(QStringLiteral(TESSORA_CONVERT_LIBRARY), folder.file("Convert.so")))
        return false;

    folder.write("settings.conf", StandinProcess::shippedSettings());
    // As the installation keeps it: readable by its user only.
    QFile::setPermissions(folder.file("settings.conf"), QFile::ReadOwner | QFile::WriteOwner);
    // The price cipher is needed below, where it enciphers the demo load's tables; without it
    // set-up stops.
    if (!creation.run() || !creation.priceCipher())
        return false;

    // The server has a full load for a new installation.
    const QString root = serverDir.filePath("root");
    const auto mapping = exchange::LoadMapping::read(folder.file("CONF.json"));
    if (!mapping.ok())
        return false;
    tools::DemoLoadWriter writer(*mapping, tools::DemoLoadSize::scaled(0.005));
    writer.setCipher(&*creation.priceCipher(), tools::DemoLoadWriter::defaultEncipheredTables());
    // Each directive is handed to the writer before it writes, so it ends up in the served load.
    for (const auto& [column, value] : directives)
        writer.setDirective(column, value);
    if (!writer.write(root + "/FULL").ok())
        return false;
    // Tests compare the imported row counts with these written counts.
    for (const auto& [table, count] : writer.rowCounts())
        loadedRows[table] = count;

    if (!restartServer())
        return false;

    wire();
    return true;
}

void ExchangeStation::wire()
{
    // programDialogs must exist before windowSide() runs, because windowSide() fills the side from
    // it.
    programDialogs = std::make_unique<app::ProgramDialogs>(creation, nullptr);
    wiring = std::make_unique<app::TessoraWiring>(creation, windowSide());
}

// Every hook gets a no-op so the side has none left empty; windowSide() then overrides the ones
// the tests watch.
app::WindowSide pagelessWindowSide()
{
    app::WindowSide side;
    side.setPageTimer = [](bool) {};
    side.showReturnPage = [](const QString&) {};
    side.closeMainWindow = [] {};
    side.directivesReloaded = [] {};
    side.applyBannerStyle = [] {};
    side.preparePromoImages = [] {};
    side.reloadBanner = [] {};
    side.lastLogoAddress = [] { return QUrl(); };
    side.shortageDialogs = {[] { return std::optional<exchange::ShortageImportOptions>(); },
                            [](const QVector<exchange::ImportedOrder>&) {}};
    return side;
}

app::WindowSide ExchangeStation::windowSide()
{
    // The program's own wiring; only what a person answers, and the main window, stand in. The
    // station has no page views: what the main window does with its pages does nothing here.
    app::WindowSide side = pagelessWindowSide();
    programDialogs->fill(side);
    side.askUserCode = [] { return QStringLiteral("12"); };
    // Queued choices are handed out first in, first out; an empty queue fails the test and returns
    // a default choice.
    side.askRequest = [this](int) {
        if (requests.empty()) {
            ADD_FAILURE() << "the request dialog opened once more than expected";
            return exchange::RequestChoice{};
        }
        exchange::RequestChoice next = requests.front();
        requests.pop_front();
        return next;
    };
    side.showReturnPage = [this](const QString& page) { shownPage = page; };
    // This is forwarded only when a test has set buttonsEnabled; otherwise it is ignored.
    side.setButtonsEnabled = [this](bool enabled) {
        if (buttonsEnabled)
            buttonsEnabled(enabled);
    };
    return side;
}

void ExchangeStation::closeProgram()
{
    // The wiring and the dialogs were built from creation, so they go before creation is destroyed
    // and rebuilt in place.
    wiring.reset();
    programDialogs.reset();
    creation.~MainWindowCreation();
    new (&creation) core::MainWindowCreation();
}

bool ExchangeStation::openProgram()
{
    if (!creation.run())
        return false;
    wire();
    return true;
}

QStringList ExchangeStation::ordersInInbox() const
{
    QStringList orders;
    const QDir inbox(serverDir.filePath("root/inbox"));
    for (const QString& name : inbox.entryList({QStringLiteral("PEDIDO.ZIP*")}, QDir::Files)) {
        QTemporaryDir unpacked;
        // A ZIP archive in package mode 0, a file package otherwise.
        QFile package(inbox.filePath(name));
        // The first two bytes are read to tell the formats apart: "PK" marks a ZIP archive.
        if (package.open(QIODevice::ReadOnly) && package.read(2) == "PK")
            (void)platform::zip::extractZip(package.fileName(), unpacked.path(), platform::zip::FolderNames::Drop);
        else
            shared::UnpackFilePackage(inbox.path(), name, unpacked.path());
        QFile file(unpacked.filePath("tessped.ped"));
        // A package without tessped.ped adds no orders.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // A line starting with '2' carries an order number; for example, "200000001\r" gives
            // "00000001" once the CR is trimmed.
            if (line.startsWith('2'))
                orders << QString::fromLatin1(line.mid(1).trimmed());
        }
    }
    orders.sort();
    return orders;
}

bool ExchangeStation::firstLoad()
{
    requests.push_back({true, exchange::SolicitarCarga, {}});
    const bool loaded = wiring->loadRoutine().run().ok();
    EXPECT_TRUE(loaded) << server->log().toStdString();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(server->log().contains("C: 12|RECEBERFULL")) << server->log().toStdString();
    return loaded;
}

bool ExchangeStation::restartServer(const QStringList& extraArguments, const std::optional<standin::Credential>& credential)
{
    // The old server is destroyed before the new one is made over the same root.
    server.reset();
    server = std::make_unique<StandinProcess>(serverDir.filePath("root"),
                                              credential ? *credential : StandinProcess::serverFor({QStringLiteral("127.0.0.1")}),
                                              extraArguments);
    // A port of 0 means the server did not come up, and the folder is not pointed at it.
    if (server->port() == 0)
        return false;
    server->pointAt(folder.path());
    return true;
}

QString ExchangeStation::scalar(const QString& sql)
{
    core::Database& d = creation.database();
    platform::db::Statement s(d.db(), d.Sessao(), sql);
    s.execute();
    // Only the first column of the first row is returned; an empty result gives an empty string.
    return s.eof() ? QString() : s.field(0).asString();
}

void ExchangeStation::serveReturnFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = serverDir.filePath("root/PEDIDO/" + name);
    // The PEDIDO folder is created on first use, and Truncate replaces any earlier content of the
    // same name.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString ExchangeStation::unpackReceivedOrders()
{
    // Only PEDIDO.ZIP is unpacked, always into the same directory, so a later call unpacks over an
    // earlier one.
    shared::UnpackFilePackage(serverDir.filePath("root/inbox"), QStringLiteral("PEDIDO.ZIP"), m_unpacked.path());
    return m_unpacked.path();
}
