#include "shared/FilePackage.h"

#include "platform/os/CodePage.h"
#include "platform/os/Paths.h"
#include "platform/os/ReplacingFile.h"
#include "shared/FilePackageError.h"
#include "shared/PackageEntryName.h"

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

namespace shared {

using platform::os::ReplacingFile;

namespace {

constexpr qsizetype blockSize = 64 * 1024;

bool isPlainFile(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// The plain files of `folder` matching `mask`, in name order, without `excludedName`. Links and
// special files (a pipe would block the reading) are not taken.
QStringList listSources(const QString& folder, const QString& mask, const QString& excludedName,
                        const QStringList& excludedMasks = {})
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable())
        throw FilePackageError(QStringLiteral("a pasta %1 não existe ou não pode ser lida").arg(folder));
    QStringList names = platform::os::Paths::list(folder, mask);
    names.removeIf([&](const QString& name) {
        for (const QString& excluded : excludedMasks) {
            if (platform::os::Paths::matchesMask(name, excluded))
                return true;
        }
        return name == excludedName || !isPlainFile(folder + QLatin1Char('/') + name);
    });
    // A name the reader would refuse (a control character, ":", "\") or split into folders
    // would make a package whose entry never arrives as the file it was.
    for (const QString& name : std::as_const(names)) {
        const auto parts = packageEntryPath(platform::os::CodePage::encode(name));
        if (!parts || parts->size() != 1)
            throw FilePackageError(QStringLiteral("o arquivo \"%1\" de %2 tem um nome que não pode ir num pacote").arg(name, folder));
    }
    return names;
}

void writeInt32(ReplacingFile& out, qint32 value)
{
    const auto u = static_cast<quint32>(value);
    const char bytes[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
    throwUnlessWritten(out.write(bytes, 4), out.target());
}

class Deflater
{
public:
    Deflater()
    {
        // Level 9, zlib format with a 15-bit window, memory level 8, default strategy: every
        // stream starts with 0x78 0xDA, as readers on the other side expect.
        if (deflateInit2(&m_stream, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw FilePackageError(QStringLiteral("memória insuficiente para compactar"));
    }
    ~Deflater() { deflateEnd(&m_stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    z_stream* operator->() { return &m_stream; }
    z_stream* get() { return &m_stream; }

private:
    z_stream m_stream{};
};

// Appends one entry: name, size and the zlib stream of the file, read in blocks.
void writeEntry(ReplacingFile& out, const QString& folder, const QString& name,
                std::vector<char>& input, std::vector<char>& output)
{
    QFile source(folder + QLatin1Char('/') + name);
    if (!source.open(QIODevice::ReadOnly))
        throw FilePackageError(QStringLiteral("Não foi possível abrir %1: %2").arg(source.fileName(), source.errorString()));
    const qint64 size = source.size();
    if (size > std::numeric_limits<qint32>::max())
        throw FilePackageError(QStringLiteral("%1 é grande demais para um pacote").arg(source.fileName()));

    const QByteArray rawName = platform::os::CodePage::encode(name);
    writeInt32(out, static_cast<qint32>(rawName.size()));
    throwUnlessWritten(out.write(rawName.constData(), rawName.size()), out.target());
    writeInt32(out, static_cast<qint32>(size));

    Deflater deflater;
    qint64 read = 0;
    int flush = Z_NO_FLUSH;
    do {
        const qint64 got = source.read(input.data(), blockSize);
        if (got < 0)
            throw FilePackageError(QStringLiteral("Erro lendo %1: %2").arg(source.fileName(), source.errorString()));
        read += got;
        flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
        deflater->next_in = reinterpret_cast<unsigned char*>(input.data());
        deflater->avail_in = static_cast<uInt>(got);
        do {
            deflater->next_out = reinterpret_cast<unsigned char*>(output.data());
            deflater->avail_out = static_cast<uInt>(output.size());
            deflate(deflater.get(), flush);
            throwUnlessWritten(out.write(output.data(), static_cast<qint64>(output.size()) - deflater->avail_out), out.target());
        } while (deflater->avail_out == 0);
    } while (flush != Z_FINISH);
    // The size went out before the data: a file that changed meanwhile would make a package
    // that no reader could walk.
    if (read != size)
        throw FilePackageError(QStringLiteral("%1 mudou durante a compactação").arg(source.fileName()));
}

} // namespace

int ContaArq(const QString& folder, const QString& packageName, const QString& mask)
{
    try {
        return static_cast<int>(listSources(platform::os::Paths::resolve(folder), mask, packageName).size());
    } catch (const FilePackageError& e) {
        throw FilePackageError(QStringLiteral("\rErro em \"ContaArq\": ") + e.message());
    }
}

platform::os::Status CompressFiles(const QString& folder, const QString& packagePath,
                                   const QString& mask, bool deleteSources, const QStringList& excludedMasks)
{
    try {
        const QString sourceFolder = platform::os::Paths::resolve(folder);
        const QFileInfo package(platform::os::Paths::resolve(packagePath));
        // The package is left out only where it really is: a file of the same name in another
        // folder is an ordinary source.
        const bool packageInFolder =
            QFileInfo(package.absolutePath()).canonicalFilePath() == QFileInfo(sourceFolder).canonicalFilePath();
        const QStringList names = listSources(sourceFolder, mask, packageInFolder ? package.fileName() : QString(), excludedMasks);

        ReplacingFile out(package.absoluteFilePath());
        throwUnlessWritten(out.open(), out.target());
        writeInt32(out, static_cast<qint32>(names.size()));
        std::vector<char> input(blockSize);
        std::vector<char> output(blockSize);
        for (const QString& name : names)
            writeEntry(out, sourceFolder, name, input, output);
        throwUnlessWritten(out.commit(), out.target());

        if (deleteSources) {
            QStringList kept;
            for (const QString& name : names) {
                if (!QFile::remove(sourceFolder + QLatin1Char('/') + name))
                    kept << name;
            }
            if (!kept.isEmpty())
                return platform::os::Status::failure(
                    QStringLiteral("Pacote %1 gravado, mas não foi possível apagar: %2").arg(package.absoluteFilePath(), kept.join(QStringLiteral(", "))));
        }
        return {};
    } catch (const FilePackageError& e) {
        return platform::os::Status::failure(e.message());
    } catch (const std::exception& e) {
        return platform::os::Status::failure(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace shared
