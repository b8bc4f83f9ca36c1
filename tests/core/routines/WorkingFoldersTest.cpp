/*
 * Fills both receive folders with the same file names plus a directory named sub.json, runs
 * CleanReceiveFolders, and compares what is left, sorted by name. In both folders the plain .json
 * file and the .HTM return are removed while the directory stays. The .XMOLD file is removed only
 * from receber/pedido.
 */
#include "core/routines/WorkingFolders.h"

#include "support/TempProgramFolder.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(WorkingFolders, OnlyTheKeptKindsOfFileStay)
{
    testing_support::TempProgramFolder folder;
    for (const char* sub : {"receber/tudo", "receber/pedido"}) {
        for (const char* name : {"a.json", "b._json", "paramusu.ini", "x.XMOLD", "RETORNO.HTM", "cargaJSON._zip", "p.ZIP", "d.xml"})
            folder.write(QStringLiteral("%1/%2").arg(QLatin1String(sub), QLatin1String(name)), "x");
        ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("%1/sub.json").arg(QLatin1String(sub)))));
    }
    core::CleanReceiveFolders();
    const QStringList left = QDir(folder.file("receber/tudo")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(left, (QStringList{"b._json", "cargaJSON._zip", "d.xml", "p.ZIP", "paramusu.ini", "sub.json", "x.XMOLD"}));
    const QStringList leftPedido =
        QDir(folder.file("receber/pedido")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(leftPedido, (QStringList{"b._json", "cargaJSON._zip", "d.xml", "p.ZIP", "paramusu.ini", "sub.json"}));
}
