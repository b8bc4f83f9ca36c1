/*
 * Cleans the two receive folders by deleting regular files whose extension is not kept, and
 * creates the four exchange folders through the platform path helpers, collecting their error
 * texts.
 */
#include "core/routines/WorkingFolders.h"

#include "platform/os/Paths.h"

#include <QFile>
#include <QFileInfo>

namespace core {

namespace {

bool kept(const QString& name, bool tudo)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    // The extension runs from the last dot and is lower-cased, so "A.B.XML" counts as ".xml" and
    // is kept, while a name without a dot is deleted.
    const QString extension = name.mid(dot).toLower();
    if (extension.startsWith(u"._"))
        return true;
    if (extension == u".xml" || extension == u".ini" || extension == u".zip")
        return true;
    return tudo && extension == u".xmold";
}

void clean(QStringView folder, bool tudo)
{
    const QString path = platform::os::Paths::resolve(folder);
    for (const QString& name : platform::os::Paths::list(path, u"*")) {
        const QFileInfo file(path + u'/' + name);
        // Links are tested first because isFile would follow a link to its target and report that
        // target.
        if (!file.isSymLink() && file.isFile() && !kept(name, tudo))
            QFile::remove(file.filePath());
    }
}

} // namespace

void CleanReceiveFolders()
{
    clean(u"receber\\pedido", false);
    clean(u"receber\\tudo", true);
}

QStringList MakeWorkingFolders()
{
    QStringList failures;
    for (const QStringView folder : {u"enviar", u"receber\\tudo", u"receber\\pedido", u"RETORNOS"}) {
        if (const auto made = platform::os::Paths::makeFolder(folder); !made)
            failures << made.error();
    }
    return failures;
}

} // namespace core
