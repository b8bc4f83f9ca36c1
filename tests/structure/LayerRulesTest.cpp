// The layers of docs/ARCHITECTURE.md hold by themselves: the source tree is checked as it is, a
// fault planted in a small tree is found, and the programs without windows link none of Qt's
// window libraries.

#include "LayerRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

// The options every check in this file uses. The header folder of the Qt that runs the test lets
// an include such as <QLabel> be matched to the module folder that holds it, and 800 is the line
// limit the planted oversized file (801 newlines) exceeds.
structure::LayerCheckOptions options()
{
    return {QLibraryInfo::path(QLibraryInfo::HeadersPath), 800};
}

// Checks the real tree at the root path given at build time, so any file added under src/ or
// tools/ is covered without being listed here.
TEST(LayerRules, TheSourceTreeKeepsThem)
{
    // Without the module folders no include can be tied to a module, so the window-module rule
    // would match nothing and the check could pass on nothing; the test stops here instead.
    ASSERT_TRUE(QFileInfo(QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets/QWidget")).exists())
        << "Qt's headers are needed to tell its modules apart";
    const QList<structure::Violation> found = structure::checkLayers(QStringLiteral(TESSORA_SOURCE_DIR), options());
    EXPECT_TRUE(found.isEmpty()) << structure::describe(found).toStdString();
}

using Files = std::map<QString, QByteArray>;

// A small tree that keeps every rule, with each exception the map allows.
const Files CleanTree{
    {"src/platform/os/Paths.h", "#pragma once\n#include <QString>\n#include <sys/stat.h>\n"},
    {"src/platform/db/Connection.h", "#include \"platform/os/Paths.h\"\n#include <firebird/Interface.h>\n"},
    {"src/platform/html/UrlPolicy.h", "#include <QUrl>\n"},
    {"src/platform/html/BrowserView.h", "#include \"platform/html/UrlPolicy.h\"\n#include <QWebEngineView>\n"},
    {"src/shared/FilePackage.cpp", "#include \"platform/os/Paths.h\"\n#include <zlib.h>\n"},
    {"src/plugins/convert/ConvertApi.h", "#include \"platform/os/Paths.h\"\n"},
    {"src/core/database/Database.h", "#include \"platform/db/Connection.h\"\n"},
    {"src/core/convertdll/ConvertDll.cpp", "#include \"plugins/convert/ConvertApi.h\"\n"},
    {"src/core/pages/PageAddresses.cpp", "#include \"platform/html/UrlPolicy.h\"\n#include <nlohmann/json.hpp>\n"},
    {"src/core/mainwindow/TForm1.h", "#include \"core/database/Database.h\"\n#include <QWidget>\n"},
    {"src/core/config/ConfigRow.h", "#include \"core/database/Database.h\"\n"},
    {"src/orders/OrderSession.h", "#include \"core/database/Database.h\"\n#include \"core/config/ConfigRow.h\"\n"},
    {"src/orders/window/TFrmPedidos.h", "#include \"orders/OrderSession.h\"\n#include \"core/mainwindow/TForm1.h\"\n"},
    {"src/exchange/connect/ConnectWorkflow.h", "#include \"orders/OrderSession.h\"\n"},
    {"src/commclient/TForm1.h", "#include \"commclient/SyncLineProtocol.h\"\n#include <QDialog>\n"},
    {"src/shared/FilePackage.h", "#pragma once\n"},
    {"src/commclient/SyncLineProtocol.h", "#include \"shared/FilePackage.h\"\n"},
    {"src/app/tessora/main.cpp", "#include \"orders/window/TFrmPedidos.h\"\n#include \"app/tessora/Wiring.h\"\n#include <QApplication>\n"},
    {"src/app/tessora/Wiring.h", "#include \"exchange/connect/ConnectWorkflow.h\"\n"},
    {"tools/standin/TlsServer.cpp", "#include \"platform/os/Paths.h\"\n#include <openssl/ssl.h>\n"},
};

// Writes each relative path under root, creating its folders first. A path already present is
// truncated and overwritten, so files laid down later replace earlier ones.
void write(const QString& root, const Files& files)
{
    for (const auto& [path, bytes] : files) {
        const QString file = QDir(root).filePath(path);
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        // A fatal assertion in a helper function returns only from write, not from the calling
        // test. The test then goes on with a partly written tree, and its later expectations
        // report the fault.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }
}

// The clean tree must yield no violation at all. Otherwise the single finding each planted case
// expects could come from the base tree rather than from the plant.
TEST(LayerRules, ASmallTreeWithTheMapsExceptionsKeepsThem)
{
    // The folder and everything written into it are removed when root goes out of scope, so each
    // check starts from an empty tree.
    QTemporaryDir root;
    write(root.path(), CleanTree);
    const QList<structure::Violation> found = structure::checkLayers(root.path(), options());
    EXPECT_TRUE(found.isEmpty()) << structure::describe(found).toStdString();
}

// One planted fault: files laid over CleanTree, and the single violation they must cause.
struct Planted
{
    const char* fault;
    Files files;       // laid over the clean tree
    // For a circle this is a folder such as "orders/items" rather than a file, because the rule is
    // about folders including each other.
    QString file;      // where the fault is reported
    // Matched with contains, so a case only needs a stable fragment of the rule's text, not the
    // whole message.
    QString rule;      // a part of the rule's text
};

TEST(LayerRules, EachPlantedFaultIsFoundWhereItIs)
{
    const Planted cases[] = {
        {"core includes the order screens", {{"src/core/routines/TStr.cpp", "#include \"orders/OrderSession.h\"\n"}},
         "src/core/routines/TStr.cpp", "core does not include orders"},
        {"orders include the exchange", {{"src/orders/items/ItemCommit.cpp", "#include \"exchange/connect/ConnectWorkflow.h\"\n"}},
         "src/orders/items/ItemCommit.cpp", "orders does not include exchange"},
        {"core includes the order screens in angle brackets", {{"src/core/routines/TStr.cpp", "#include <orders/OrderSession.h>\n"}},
         "src/core/routines/TStr.cpp", "core does not include orders"},
        {"a work file includes a window in angle brackets", {{"src/core/schema/Upgrade.cpp", "#include <core/mainwindow/TForm1.h>\n"}},
         "src/core/schema/Upgrade.cpp", "includes no window"},
        {"the platform includes ours", {{"src/platform/zip/Zip.cpp", "#include \"shared/FilePackage.h\"\n"}},
         "src/platform/zip/Zip.cpp", "platform/ uses nothing of ours"},
        {"shared includes core", {{"src/shared/UserCode.cpp", "#include \"core/database/Database.h\"\n"}},
         "src/shared/UserCode.cpp", "shared/ uses only platform/"},
        {"a library includes its program", {{"src/exchange/load/Import.cpp", "#include \"app/tessora/Wiring.h\"\n"}},
         "src/exchange/load/Import.cpp", "nothing includes a program"},
        {"Vandrel's library includes Tessora's", {{"src/commclient/Files.cpp", "#include \"core/database/Database.h\"\n"}},
         "src/commclient/Files.cpp", "use only platform/ and shared/"},
        {"a plugin's insides included from the core", {{"src/plugins/convert/Converter.h", "#pragma once\n"},
                                                       {"src/core/convertdll/Bind.cpp", "#include \"plugins/convert/Converter.h\"\n"}},
         "src/core/convertdll/Bind.cpp", "plugins' interfaces"},
        {"work includes a window", {{"src/core/schema/Upgrade.cpp", "#include \"core/mainwindow/TForm1.h\"\n"}},
         "src/core/schema/Upgrade.cpp", "includes no window"},
        {"a widget below the windows", {{"src/exchange/load/Panel.cpp", "#include <QLabel>\n"}},
         "src/exchange/load/Panel.cpp", "window modules only in the windows"},
        {"Gui by its module's path", {{"src/orders/pricing/Colour.h", "#include <QtGui/QColor>\n"}},
         "src/orders/pricing/Colour.h", "window modules only in the windows"},
        {"the web view reached through the platform", {{"src/core/pages/Show.cpp", "#include \"platform/html/BrowserView.h\"\n"}},
         "src/core/pages/Show.cpp", "window modules only in the windows"},
        {"the demo import's tool with a widget", {{"tools/demoload/demoimport.cpp", "#include <QApplication>\n"}},
         "tools/demoload/demoimport.cpp", "window modules only in the windows"},
        {"TLS outside the platform", {{"src/exchange/load/Fetch.cpp", "#include <openssl/ssl.h>\n"}},
         "src/exchange/load/Fetch.cpp", "outside library"},
        {"the engine outside platform/db", {{"src/platform/os/Lock.cpp", "#include <ibase.h>\n"}},
         "src/platform/os/Lock.cpp", "outside library"},
        {"a circle inside a subsystem", {{"src/orders/pricing/Totals.h", "#include \"orders/items/Items.h\"\n"},
                                         {"src/orders/items/Items.h", "#include \"orders/pricing/Totals.h\"\n"}},
         "orders/items", "no circle"},
        {"a file over the size", {{"src/core/routines/Long.cpp", QByteArray(801, '\n')}}, "src/core/routines/Long.cpp", "over 800 lines"},
    };
    // Each case gets a fresh temporary tree, so files planted by an earlier case can never add
    // violations to a later one.
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.fault);
        QTemporaryDir root;
        write(root.path(), CleanTree);
        // Written after the clean tree, so a planted file with the same path as a clean one would
        // replace it.
        write(root.path(), c.files);
        const QList<structure::Violation> found = structure::checkLayers(root.path(), options());
        // Exactly one violation: the plant must break its own rule and no other. Being an ASSERT,
        // a mismatch leaves the whole test body, so the remaining cases are not run. It also keeps
        // first() from being called on an empty list.
        ASSERT_EQ(found.size(), 1) << structure::describe(found).toStdString();
        EXPECT_EQ(found.first().file, c.file) << structure::describe(found).toStdString();
        EXPECT_TRUE(found.first().rule.contains(c.rule)) << structure::describe(found).toStdString();
    }
}

// The libraries a program file needs, as the dynamic loader reads them.
QStringList needed(const QString& program)
{
    // readelf -d lists the dynamic section. A line such as "0x0000000000000001 (NEEDED) Shared
    // library: [libQt6Core.so.6]" gives the text after '[' with its last character dropped, which
    // is libQt6Core.so.6.
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
    // A missing readelf, a timeout or a non-zero exit yields an empty list. The test below turns
    // that into a failure instead of a silent pass.
    if (!readelf.waitForFinished() || readelf.exitCode() != 0)
        return {};
    QStringList libraries;
    // Splitting on '\n' leaves no newline on a line, so chopped(1) removes exactly the closing
    // bracket.
    for (const QByteArray& line : readelf.readAllStandardOutput().split('\n'))
        if (line.contains("(NEEDED)"))
            libraries.append(QString::fromLatin1(line.mid(line.indexOf('[') + 1).chopped(1)));
    return libraries;
}

TEST(LayerRules, TheProgramsWithoutWindowsLinkNoneOfQtsWindowLibraries)
{
    const QStringList tessora = needed(QStringLiteral(TESSORA_PROGRAM));
    // A positive check first: it proves that readelf ran and that this is the program with
    // windows. Otherwise an empty list would make the web-engine loop below pass with nothing
    // checked.
    ASSERT_TRUE(tessora.contains(QStringLiteral("libQt6Widgets.so.6"))) << tessora.join(u' ').toStdString();
    // The web engine comes with the first page, from the library of the web views: the start does
    // not wait for its libraries.
    for (const QString& library : tessora)
        EXPECT_FALSE(library.startsWith(QStringLiteral("libQt6WebEngine"))) << "tessora needs " << library.toStdString();
    // Each of these build-defined programs and libraries must list at least one needed library.
    // None may start with Qt's Gui, Widgets or WebEngine library names, so a window module pulled
    // in through some other library still shows up here.
    for (const char* program : {TESSORA_DEMOIMPORT, TESSORA_DEMOLOAD, TESSORA_SHEETREADER, TESSORA_CONVERT_LIBRARY, TESSORA_BREVANTO_LIBRARY}) {
        const QStringList libraries = needed(QString::fromUtf8(program));
        // An empty list means readelf could not read the file. Asserting here keeps the loop below
        // from passing with nothing checked.
        ASSERT_FALSE(libraries.isEmpty()) << program;
        for (const QString& library : libraries)
            EXPECT_FALSE(library.startsWith(QStringLiteral("libQt6Gui")) || library.startsWith(QStringLiteral("libQt6Widgets"))
                         || library.startsWith(QStringLiteral("libQt6WebEngine")))
                << program << " needs " << library.toStdString();
    }
}

} // namespace
