#include "LayerRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace structure {

namespace {

// Folders of the windows (Qt Widgets; thin) and single window files of the two small programs'
// libraries.
const QStringList WindowFolders{
    QStringLiteral("core/mainwindow"),  QStringLiteral("core/preview"),     QStringLiteral("core/reportwindows"),
    QStringLiteral("orders/window"),    QStringLiteral("orders/productsui"), QStringLiteral("orders/kitsui"),
    QStringLiteral("orders/managerui"), QStringLiteral("orders/pricingui"), QStringLiteral("exchange/windows"),
};
const QStringList WindowFiles{QStringLiteral("commclient/TForm1"), QStringLiteral("updater/TForm6")};
// The platform's own Qt Widgets parts: the Qt dialogs and wait window, the web and HTML views.
const QStringList PlatformWidgetFolders{QStringLiteral("platform/ui/qt"), QStringLiteral("platform/html")};
// Qt modules that code below the windows may use.
const QSet<QString> CoreModules{QStringLiteral("QtCore"), QStringLiteral("QtNetwork"), QStringLiteral("QtConcurrent"),
                                QStringLiteral("QtXml")};

// Outside libraries (by the start of the include) and the only folders that reach them; every
// other one is reached through platform/. nlohmann-json is the JSON type wherever JSON is read or
// written, and system headers are everyone's.
struct OutsideLibrary
{
    QString include;
    QStringList folders;
};
const QList<OutsideLibrary> OutsideLibraries{
    {QStringLiteral("firebird/"), {QStringLiteral("platform/db")}},
    {QStringLiteral("ibase.h"), {QStringLiteral("platform/db")}},
    {QStringLiteral("openssl/"), {QStringLiteral("platform/net"), QStringLiteral("tools/standin")}},
    {QStringLiteral("zip.h"), {QStringLiteral("platform/zip"), QStringLiteral("platform/sheet")}},
    {QStringLiteral("freexl.h"), {QStringLiteral("platform/sheet")}},
    // The file-package format is zlib streams, written and read where the format lives.
    {QStringLiteral("zlib.h"), {QStringLiteral("shared"), QStringLiteral("platform/zip")}},
};

bool under(const QString& folder, const QString& prefix)
{
    return folder == prefix || folder.startsWith(prefix + u'/');
}

bool underAny(const QString& folder, const QStringList& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return under(folder, p); });
}

// A source file of ours: its path in the tree and its name as an include names it (src/ left
// out).
struct Source
{
    QString path;   // relative to the root: src/core/pages/X.cpp, tools/demoload/X.cpp
    QString name;   // core/pages/X.cpp, tools/demoload/X.cpp
    QString folder; // core/pages, tools/demoload
};

Source sourceOf(const QString& path)
{
    Source s;
    s.path = path;
    s.name = path.startsWith(QStringLiteral("src/")) ? path.mid(4) : path;
    s.folder = QFileInfo(s.name).path();
    return s;
}

bool isWindow(const Source& s)
{
    if (underAny(s.folder, WindowFolders))
        return true;
    const QString stem = s.name.left(s.name.lastIndexOf(u'.'));
    return WindowFiles.contains(stem);
}

bool mayUseWidgets(const Source& s)
{
    return isWindow(s) || underAny(s.folder, PlatformWidgetFolders) || under(s.folder, QStringLiteral("app"));
}

// The plugins' interfaces, which the program includes to call the libraries it loads.
bool isPluginInterface(const Source& s)
{
    return under(s.folder, QStringLiteral("plugins")) && (s.name.endsWith(QStringLiteral("Api.h")) || s.name == u"plugins/CallTexts.h");
}

QString top(const QString& folder)
{
    return folder.section(u'/', 0, 0);
}

// Whether `from` may include `to` by the layers (programs, work by subsystem, platform, shared,
// plugins, tools); the windows' own rule is checked apart. Empty when allowed, else the rule.
QString layerRule(const Source& from, const Source& to)
{
    const QString a = top(from.folder);
    const QString b = top(to.folder);
    if (from.folder == to.folder)
        return {};
    if (b == u"app")
        return a == u"app" && under(to.folder, from.folder.section(u'/', 0, 1)) ? QString()
                                                                             : QStringLiteral("nothing includes a program (app/)");
    if (a == u"app")
        return b == u"tools" ? QStringLiteral("a program does not include the tools") : QString();
    if (a == u"tools")
        return {};
    if (b == u"tools")
        return QStringLiteral("only the tools include the tools");
    if (a == u"platform")
        return b == u"platform" ? QString() : QStringLiteral("platform/ uses nothing of ours");
    if (b == u"platform")
        return {};
    if (a == u"plugins")
        return b == u"plugins" ? QString() : QStringLiteral("the plugins use only platform/");
    if (b == u"plugins")
        return (a == u"core" || a == u"orders" || a == u"exchange") && isPluginInterface(to)
                   ? QString()
                   : QStringLiteral("only the plugins' interfaces (*Api.h, CallTexts.h) are included from outside them");
    if (a == u"shared")
        return b == u"shared" ? QString() : QStringLiteral("shared/ uses only platform/");
    if (b == u"shared")
        return {};
    if (a == u"commclient" || a == u"updater")
        return a == b ? QString() : QStringLiteral("Vandrel's and Sorvanel's libraries use only platform/ and shared/");
    // Tessora's subsystems build on each other in this order.
    static const QStringList order{QStringLiteral("core"), QStringLiteral("orders"), QStringLiteral("exchange")};
    const auto ia = order.indexOf(a);
    const auto ib = order.indexOf(b);
    if (ia < 0 || ib < 0)
        return QStringLiteral("no rule lets %1 include %2").arg(a, b);
    if (ib > ia)
        return QStringLiteral("%1 does not include %2 (it builds on it, not the other way)").arg(a, b);
    return {};
}

struct Include
{
    int line = 0;
    QString text; // as written between the quotes or brackets
    bool quoted = false;
};

QList<Include> includesOf(const QString& file, int* lineCount)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QList<Include> found;
    QFile f(file);
    *lineCount = 0;
    if (!f.open(QIODevice::ReadOnly))
        return found;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine());
        ++*lineCount;
        const QRegularExpressionMatch m = pattern.match(line);
        if (m.hasMatch())
            found.append({*lineCount, m.captured(2), m.captured(1) == u"\""});
    }
    return found;
}

// The Qt module of a header (<QFoo>, <QtWidgets/QFoo>, <QtWidgets>), empty when not Qt's.
class QtModules
{
public:
    explicit QtModules(const QString& headers)
    {
        const QDir dir(headers);
        for (const QString& module : dir.entryList({QStringLiteral("Qt*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            m_modules.insert(module);
            for (const QString& header : QDir(dir.filePath(module)).entryList(QDir::Files))
                if (!m_byHeader.contains(header))
                    m_byHeader.insert(header, module);
        }
    }

    QString moduleOf(const QString& include) const
    {
        const QString first = include.section(u'/', 0, 0);
        if (m_modules.contains(first))
            return first;
        if (!include.contains(u'/') && include.startsWith(u'Q'))
            return m_byHeader.value(include);
        return {};
    }

private:
    QSet<QString> m_modules;
    QHash<QString, QString> m_byHeader;
};

struct Parsed
{
    Source source;
    int lines = 0;
    QList<Include> includes;
    QList<std::pair<Include, QString>> ours; // with the included file's path in the tree
    QList<std::pair<Include, QString>> windowModules; // with the module
};

} // namespace

QList<Violation> checkLayers(const QString& root, const LayerCheckOptions& options)
{
    const QDir rootDir(root);
    const QtModules qt(options.qtHeaders);
    std::map<QString, Parsed> files; // by path, in name order
    for (const QString& tree : {QStringLiteral("src"), QStringLiteral("tools")}) {
        QDirIterator it(rootDir.filePath(tree), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = rootDir.relativeFilePath(it.next());
            Parsed p;
            p.source = sourceOf(path);
            p.includes = includesOf(rootDir.filePath(path), &p.lines);
            files.emplace(path, std::move(p));
        }
    }
    // Our includes name a file from src/, from the root (tools/) or beside the including file.
    const auto resolve = [&](const Parsed& p, const QString& text) -> QString {
        for (const QString& candidate : {QFileInfo(p.source.path).path() + u'/' + text, QStringLiteral("src/") + text, text}) {
            const QString clean = QDir::cleanPath(candidate);
            if (files.count(clean))
                return clean;
        }
        return {};
    };
    // Angle brackets find our files too (every target has src/ on its include path), so a file of
    // ours is ours however its include is spelt; brackets search only the include path, never the
    // including file's own folder.
    const auto resolveBracketed = [&](const QString& text) -> QString {
        for (const QString& candidate : {QStringLiteral("src/") + text, text}) {
            const QString clean = QDir::cleanPath(candidate);
            if (files.count(clean))
                return clean;
        }
        return {};
    };
    for (auto& [path, p] : files)
        for (const Include& inc : p.includes) {
            if (const QString target = inc.quoted ? resolve(p, inc.text) : resolveBracketed(inc.text); !target.isEmpty())
                p.ours.append({inc, target});
            else if (inc.quoted)
                continue;
            else if (const QString module = qt.moduleOf(inc.text); !module.isEmpty() && !CoreModules.contains(module))
                p.windowModules.append({inc, module});
        }

    QList<Violation> found;
    const auto report = [&](const Parsed& p, int line, const QString& rule, const QString& detail) {
        found.append({p.source.path, line, rule, detail});
    };

    // Which window module a file reaches through our includes, and by which chain.
    std::map<QString, QString> reach; // path -> "module via a -> b", empty when none
    std::function<QString(const QString&, QSet<QString>&)> reaches = [&](const QString& path, QSet<QString>& visiting) -> QString {
        if (const auto known = reach.find(path); known != reach.end())
            return known->second;
        if (visiting.contains(path))
            return {};
        visiting.insert(path);
        const Parsed& p = files.at(path);
        QString chain;
        if (!p.windowModules.isEmpty())
            chain = p.windowModules.first().second + QStringLiteral(" in ") + p.source.name;
        for (qsizetype i = 0; chain.isEmpty() && i < p.ours.size(); ++i)
            if (const QString via = reaches(p.ours[i].second, visiting); !via.isEmpty())
                chain = via + QStringLiteral(" <- ") + p.source.name;
        visiting.remove(path);
        reach[path] = chain;
        return chain;
    };

    std::map<QString, std::set<QString>> folderEdges;
    for (const auto& [path, p] : files) {
        const Source& from = p.source;
        if (options.maxLines > 0 && p.lines > options.maxLines)
            report(p, 0, QStringLiteral("no file over %1 lines").arg(options.maxLines), QStringLiteral("%1 lines").arg(p.lines));
        for (const auto& [inc, module] : p.windowModules)
            if (!mayUseWidgets(from))
                report(p, inc.line, QStringLiteral("Qt's window modules only in the windows"), QStringLiteral("<%1> (%2)").arg(inc.text, module));
        for (const auto& [inc, target] : p.ours) {
            const Source& to = files.at(target).source;
            if (const QString rule = layerRule(from, to); !rule.isEmpty())
                report(p, inc.line, rule, inc.text);
            else if (!mayUseWidgets(from) && isWindow(to))
                report(p, inc.line, QStringLiteral("the work below the windows includes no window"), inc.text);
            else if (!mayUseWidgets(from) && underAny(to.folder, PlatformWidgetFolders)) {
                QSet<QString> visiting;
                if (const QString chain = reaches(target, visiting); !chain.isEmpty())
                    report(p, inc.line, QStringLiteral("Qt's window modules only in the windows"), chain);
            }
            if (from.folder != to.folder)
                folderEdges[from.folder].insert(to.folder);
        }
        for (const Include& inc : p.includes)
            for (const OutsideLibrary& library : OutsideLibraries)
                if (!inc.quoted && inc.text.startsWith(library.include) && !underAny(from.folder, library.folders))
                    report(p, inc.line, QStringLiteral("each outside library only where the map puts it"),
                           QStringLiteral("<%1> (only in %2)").arg(inc.text, library.folders.join(QStringLiteral(", "))));
    }

    // No circle between folders: the strongly connected parts of the folder graph (Tarjan).
    std::map<QString, int> index, low;
    QStringList stack;
    QSet<QString> onStack;
    int next = 0;
    std::function<void(const QString&)> connect = [&](const QString& v) {
        index[v] = low[v] = next++;
        stack.append(v);
        onStack.insert(v);
        for (const QString& w : folderEdges[v]) {
            if (!index.count(w)) {
                connect(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.contains(w)) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] == index[v]) {
            QStringList part;
            QString w;
            do {
                w = stack.takeLast();
                onStack.remove(w);
                part.append(w);
            } while (w != v);
            if (part.size() > 1) {
                part.sort();
                found.append({part.first(), 0, QStringLiteral("no circle between folders"), part.join(QStringLiteral(" <-> "))});
            }
        }
    };
    QStringList folders;
    for (const auto& [folder, edges] : folderEdges)
        folders.append(folder);
    for (const QString& folder : folders)
        if (!index.count(folder))
            connect(folder);
    return found;
}

QString describe(const QList<Violation>& violations)
{
    QStringList lines;
    for (const Violation& v : violations)
        lines.append(QStringLiteral("%1:%2: %3: %4").arg(v.file).arg(v.line).arg(v.rule, v.detail));
    return lines.join(u'\n');
}

} // namespace structure
