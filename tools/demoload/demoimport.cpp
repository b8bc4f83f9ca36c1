// tessora-demoimport: brings a program folder up with a demo data load imported, as if the
// distributor had sent it (the start script uses it on a fresh folder).
//
//   tessora-demoimport [--scale F] PROGRAM_FOLDER
//
// The folder must hold the shipped db.XML, CONF.json and settings.conf; --scale 0.1 (the
// default) gives 2,000 products and 200 customers.

#include "tools/demoload/DemoImport.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    // The start's steps need only Qt Core: their messages are written to standard error.
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    double scale = 0.1;
    QString folder;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--scale" && i + 1 < args.size())
            scale = args[++i].toDouble();
        else
            folder = args[i];
    }
    if (folder.isEmpty() || scale <= 0) {
        std::fprintf(stderr, "uso: tessora-demoimport [--scale F] PASTA_DO_PROGRAMA\n");
        return 2;
    }
    const auto status = tools::importDemoLoad(QDir(folder).absolutePath(), scale);
    if (!status) {
        std::fprintf(stderr, "%s\n", qPrintable(status.error()));
        return 1;
    }
    return 0;
}
