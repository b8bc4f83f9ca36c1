// tessora-demoimport: brings a program folder up with a demo data load imported, as if the
// distributor had sent it (the start script uses it on a fresh folder).
//
//   tessora-demoimport [--scale F] PROGRAM_FOLDER
//
// The folder must hold the shipped db.XML, CONF.json and settings.conf; --scale 0.1 (the
// default) gives 2,000 products and 200 customers.

#include "tools/demoload/DemoImport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    // The start's steps need only Qt Core: their messages are written to standard error.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Brings PROGRAM_FOLDER up with a demo data load imported, as if the distributor had sent it. The folder must "
        "hold the shipped db.XML, CONF.json and settings.conf."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("scale"), QStringLiteral("Size: 0.1 (the default) is 2,000 products and 200 customers."),
                      QStringLiteral("F"), QStringLiteral("0.1")});
    parser.addPositionalArgument(QStringLiteral("PROGRAM_FOLDER"), QStringLiteral("The program folder."));
    // --help answers and ends; an unknown option is refused before anything is touched.
    parser.process(app);
    bool scaleOk = false;
    const double scale = parser.value(QStringLiteral("scale")).toDouble(&scaleOk);
    if (parser.positionalArguments().size() != 1 || !scaleOk || scale <= 0) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    const QString folder = parser.positionalArguments().constFirst();
    const auto status = tools::importDemoLoad(QDir(folder).absolutePath(), scale);
    if (!status) {
        std::fprintf(stderr, "%s\n", qPrintable(status.error()));
        return 1;
    }
    return 0;
}
