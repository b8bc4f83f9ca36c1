/*
 * Provides the titles report's two templates from two sources: copies built into the program as Qt
 * resources under :/templates/, and files in the TEMPLATES folder. WriteTitleTemplates copies the
 * resources out to that folder. readPage and readBlock read the folder's files back. Both paths
 * decode from the system code page and trim surrounding whitespace.
 */
#include "core/reports/TitleTemplates.h"

#include "platform/os/ReplacingFile.h"
#include "platform/os/CodePage.h"
#include "platform/os/Paths.h"

#include <QFile>

namespace core {

using platform::os::Result;
using platform::os::Status;

namespace {

QByteArray resource(const char* name)
{
    QFile file(QStringLiteral(":/templates/") + QLatin1String(name));
    // A resource that cannot be opened yields an empty array, which callers receive as an empty
    // template.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

Result<QString> readTemplate(QStringView relative)
{
    const QString path = platform::os::Paths::resolve(relative);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QString>::failure(QStringLiteral("Não foi possível ler o modelo %1: %2").arg(path, file.errorString()));
    return platform::os::CodePage::decode(file.readAll()).trimmed();
}

} // namespace

QString TitleTemplates::shippedPage()
{
    return platform::os::CodePage::decode(resource("TITULOC.XHTML")).trimmed();
}

QString TitleTemplates::shippedBlock()
{
    return platform::os::CodePage::decode(resource("TITULOM.XHTML")).trimmed();
}

Status TitleTemplates::WriteTitleTemplates()
{
    const auto folder = platform::os::Paths::makeFolder(u"TEMPLATES");
    if (!folder)
        return Status::failure(folder.error());
    // The page is written before the block, and the first failure is returned at once, so a failed
    // page leaves the block file unwritten.
    for (const auto& [file, name] : {std::pair{PageFile, "TITULOC.XHTML"}, std::pair{BlockFile, "TITULOM.XHTML"}}) {
        if (Status written = platform::os::ReplacingFile::writeWhole(platform::os::Paths::resolve(file), resource(name)); !written)
            return written;
    }
    return {};
}

Result<QString> TitleTemplates::readPage()
{
    return readTemplate(PageFile);
}

Result<QString> TitleTemplates::readBlock()
{
    return readTemplate(BlockFile);
}

} // namespace core
