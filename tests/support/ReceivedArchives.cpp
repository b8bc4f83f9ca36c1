/*
 * Builds ZIP archives through libzip with every entry name stored byte for byte, and supplies a
 * set of entries that try to land in protected places, the list of those places, and a check that
 * finds a path whatever its letter case. The promotional archive is itself made with writeRawZip
 * in a temporary folder and nested, as bytes, into the out-of-route entries. The updater script
 * and both archives are only bytes; tests write them to disk and run or extract them.
 */
#include "support/ReceivedArchives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <zip.h>

namespace testing_support {

bool writeRawZip(const QString& path, const QList<RawEntry>& entries)
{
    // The parent folder is made first; ZIP_TRUNCATE replaces any archive already at the path.
    QDir().mkpath(QFileInfo(path).absolutePath());
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const auto& [name, data] : entries) {
        zip_int64_t index = -1;
        if (name.endsWith('/')) {
            // A trailing "/" makes a folder entry; the data half of its pair is not used.
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_RAW);
        } else {
            // Flag 0 leaves the buffer owned by `entries`, which must stay alive until zip_close,
            // where libzip reads it.
            zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
            index = source ? zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_RAW) : -1;
            // A source that was not added still belongs to the caller and is freed here.
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0) {
            // Drops the archive without writing the entries added so far.
            zip_discard(archive);
            return false;
        }
    }
    // libzip writes the data at close, so a failure there also counts as the library refusing.
    return zip_close(archive) == 0;
}

QByteArray updaterScript(const QByteArray& mark)
{
    // The script touches the mark in the folder of its first argument: run with "/x/prog" and mark
    // "ran", it creates "/x/ran".
    return "#!/bin/sh\ntouch \"$(dirname \"$1\")/" + mark + "\"\n";
}

QByteArray promotionalArchive(const QByteArray& updater)
{
    // The temporary folder and its zip are removed on return, so the bytes are read before that;
    // any failure gives an empty array.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("promo.zip"));
    if (!writeRawZip(path, {{"Sorvanel.exe", updater}, {"indice.htm", "<html></html>"}}))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<RawEntry> entriesOutOfRoute(const QByteArray& updater)
{
    const QByteArray promo = promotionalArchive(updater);
    // Several names aim at one place through another letter case, "\", "./" or "..":
    // "IMG/../receber/tudo/carga.lst" resolves to receber/tudo/carga.lst, as the plain entry does.
    return {
        {"IMG/PROMO/Sorvanel.exe", updater},
        {"img/promo/SORVANEL.EXE", updater},
        {"receber/tudo/Sorvanel._zip", updater},
        {"Receber\\Pedido\\sorvanel._ZIP", updater},
        {"receber/pedido/versaoatu._zip", "version package"},
        {"RECEBER/PEDIDO/cargaJSON._zip", "load package"},
        {"receber/tudo/carga.lst", "PRODUTO.json\r\n"},
        {"./receber/tudo/carga.lst", "PRODUTO.json\r\n"},
        {"IMG/../receber/tudo/carga.lst", "PRODUTO.json\r\n"},
        {"receber/pedido/versaoatu._zip/", {}},
        {"Receber/Tudo/PRODUTO.json", "{}"},
        {"promo.zip", promo},
        {"IMG/PROMO/promo.zip", promo},
        {"db/SB1.GDB", "database"},
    };
}

QStringList placesOutOfRoute()
{
    // Written in one letter case each; existsInAnyCase is what catches the other forms the entries
    // use.
    return {QStringLiteral("IMG/PROMO/Sorvanel.exe"),        QStringLiteral("receber/tudo/Sorvanel._zip"),
            QStringLiteral("receber/pedido/Sorvanel._zip"),  QStringLiteral("receber/pedido/versaoatu._zip"),
            QStringLiteral("receber/pedido/cargaJSON._zip"), QStringLiteral("receber/tudo/carga.lst"),
            QStringLiteral("receber/tudo/PRODUTO.json"),     QStringLiteral("promo.zip"),
            QStringLiteral("IMG/PROMO/promo.zip")};
}

bool existsInAnyCase(const QString& root, const QString& relative)
{
    QString at = root;
    // Walks one segment at a time; SkipEmptyParts makes "a//b" and "/a/b" the same as "a/b".
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        QString found;
        // Hidden and system entries are listed too, so a name starting with "." is found; where
        // names match in more than one case, the last one listed is followed.
        for (const QString& name : QDir(at).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (name.compare(part, Qt::CaseInsensitive) == 0)
                found = name;
        // A missing segment ends the walk: with no "receber" below root, "receber/tudo/x" is false
        // without listing deeper.
        if (found.isEmpty())
            return false;
        at = QDir(at).filePath(found);
    }
    return true;
}

} // namespace testing_support
