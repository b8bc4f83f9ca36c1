#pragma once

#include <QList>
#include <QTextBrowser>
#include <QUrl>

namespace platform::html {

// An HTML view for pages that arrive from outside and are kept in one folder of the program (a
// billing return, say). Whatever addresses the page names, the view reads only files inside
// that folder: nothing from the network, nothing elsewhere on the disk (an embedded "data:"
// image needs no reading and is shown). It runs no scripts and follows no links out of the page.
// Everything it read or refused stays in the document's own resources, so a copy of the
// document (a print) shows the same and reaches no further.
class LocalHtmlView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit LocalHtmlView(QWidget* parent = nullptr);

    // Shows `html` as a page of `folder`: its relative addresses are files of that folder.
    void showPage(const QString& html, const QString& folder);

    // The folder of the page shown (empty before the first page).
    QString folder() const { return m_folder; }
    // The addresses the view would not read for the page shown, in the order asked for.
    const QList<QUrl>& refused() const { return m_refused; }

    // Where a resource of a page of `folder` is read from: a file inside that folder (its real
    // path, links resolved), or empty when the address leads anywhere else.
    static QString localFile(const QUrl& name, const QString& folder);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    QString m_folder;
    QList<QUrl> m_refused;
};

} // namespace platform::html
