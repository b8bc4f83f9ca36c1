// tessora-demoload: writes a deterministic demo data load for the mapping file, one JSON file per
// table, as the synchronisation server would leave them in receber/tudo.
//
//   tessora-demoload [--scale F] [--seed N] [--conf CONF.json] [--settings settings.conf]
//                    [--plain] OUTPUT_FOLDER
//
// --scale 1 (the default) is full size (20,000 products, 2,000 customers); --settings names the
// settings file whose price-cipher tables encipher the price tables (without it, or with
// --plain, nothing is enciphered).

#include "core/cipher/PriceCipher.h"
#include "platform/os/Settings.h"
#include "tools/demoload/DemoLoad.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a deterministic demo data load for the mapping file into FOLDER, one JSON file per table, as the "
        "synchronisation server leaves them in receber/tudo."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("scale"), QStringLiteral("Size: 1 (the default) is 20,000 products and 2,000 customers."), QStringLiteral("F"), QStringLiteral("1")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the generator."), QStringLiteral("N"), QStringLiteral("20260101")},
        {QStringLiteral("conf"), QStringLiteral("The mapping file."), QStringLiteral("CONF.json"), QStringLiteral(TESSORA_SOURCE_DIR "/deploy/CONF.json")},
        {QStringLiteral("settings"), QStringLiteral("Settings file whose price-cipher tables encipher the price tables (without it nothing is enciphered)."),
         QStringLiteral("settings.conf")},
        {QStringLiteral("plain"), QStringLiteral("Encipher nothing, whatever --settings says.")},
    });
    parser.addPositionalArgument(QStringLiteral("FOLDER"), QStringLiteral("Where the load is written."));
    // --help answers and ends; an unknown option is refused before anything is written.
    parser.process(app);
    bool scaleOk = false;
    bool seedOk = false;
    const double scale = parser.value(QStringLiteral("scale")).toDouble(&scaleOk);
    const std::uint64_t seed = parser.value(QStringLiteral("seed")).toULongLong(&seedOk);
    const QString conf = parser.value(QStringLiteral("conf"));
    const QString settingsPath = parser.value(QStringLiteral("settings"));
    const bool plain = parser.isSet(QStringLiteral("plain"));
    if (parser.positionalArguments().size() != 1 || !scaleOk || scale <= 0 || !seedOk) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    const QString output = parser.positionalArguments().constFirst();
    const auto mapping = exchange::LoadMapping::read(conf);
    if (!mapping) {
        std::fprintf(stderr, "%s\n", qPrintable(mapping.error()));
        return 1;
    }
    tools::DemoLoadWriter writer(*mapping, tools::DemoLoadSize::scaled(scale), seed);
    std::optional<core::PriceCipher> cipher;
    if (!plain && !settingsPath.isEmpty()) {
        platform::os::Settings settings(settingsPath);
        auto tables = core::PriceCipherTables::fromSettings(settings);
        if (!tables) {
            std::fprintf(stderr, "%s\n", qPrintable(tables.error()));
            return 1;
        }
        cipher.emplace(std::move(tables).value());
        writer.setCipher(&*cipher, tools::DemoLoadWriter::defaultEncipheredTables());
    }
    if (const auto status = writer.write(output); !status) {
        std::fprintf(stderr, "%s\n", qPrintable(status.error()));
        return 1;
    }
    std::int64_t total = 0;
    for (const auto& [table, rows] : writer.rowCounts()) {
        std::printf("%-28s %9lld\n", qPrintable(table), static_cast<long long>(rows));
        total += rows;
    }
    std::printf("%-28s %9lld\n", "total", static_cast<long long>(total));
    return 0;
}
