#include "platform/html/LocalHtmlView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace platform::html {

LocalHtmlView::LocalHtmlView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // Links inside the page still move to their anchor.
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        if (link.isRelative() && link.path().isEmpty() && link.hasFragment())
            scrollToAnchor(link.fragment());
    });
}

void LocalHtmlView::showPage(const QString& html, const QString& folder)
{
    m_folder = folder;
    m_refused.clear();
    // A new page starts from no resources: the same name may be another file now.
    document()->clear();
    setHtml(html);
    // Images are read when laid out; read them now, so that every one the page names is in the
    // document before anything copies it.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat format = it.fragment().charFormat(); format.isImageFormat())
                (void)document()->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
}

QString LocalHtmlView::localFile(const QUrl& name, const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return {};
    QUrl url = name;
    if (url.scheme().isEmpty()) {
        if (!url.host().isEmpty())
            return {};
        url = QUrl::fromLocalFile(root + u'/').resolved(name);
    }
    if (!url.isLocalFile() || !url.host().isEmpty())
        return {};
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (path.isEmpty() || !path.startsWith(root + u'/') || !QFileInfo(path).isFile())
        return {};
    return path;
}

QVariant LocalHtmlView::loadResource(int type, const QUrl& name)
{
    // The document decodes an embedded image itself, without reading anything.
    if (name.scheme().compare(u"data", Qt::CaseInsensitive) == 0)
        return {};
    QByteArray bytes;
    bool read = false;
    if (const QString path = localFile(name, m_folder); !path.isEmpty()) {
        QFile file(path);
        read = file.open(QIODevice::ReadOnly);
        if (read)
            bytes = file.readAll();
    }
    if (!read)
        m_refused.append(name);
    // An empty answer is still an answer: the document must not go and read the address itself.
    const QVariant answer(bytes);
    document()->addResource(type, name, answer);
    return answer;
}

} // namespace platform::html
