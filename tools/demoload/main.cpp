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

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    double scale = 1.0;
    std::uint64_t seed = 20260101;
    QString conf = QStringLiteral(TESSORA_SOURCE_DIR "/deploy/CONF.json");
    QString settingsPath;
    bool plain = false;
    QString output;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto next = [&]() { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == "--scale") scale = next().toDouble();
        else if (a == "--seed") seed = next().toULongLong();
        else if (a == "--conf") conf = next();
        else if (a == "--settings") settingsPath = next();
        else if (a == "--plain") plain = true;
        else output = a;
    }
    if (output.isEmpty() || scale <= 0) {
        std::fprintf(stderr, "uso: tessora-demoload [--scale F] [--seed N] [--conf CONF.json] [--settings settings.conf] [--plain] PASTA\n");
        return 2;
    }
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
