/*
 * Computes top-bar sizes from the window width, and lists each button's glyph file together with
 * the lookup of its path.
 */
#include "core/mainwindow/MainWindowLayout.h"

#include "platform/os/Paths.h"

#include <QDir>

namespace core {

using platform::os::Paths;

TopBarSizes TopBarSizes::forWidth(int designedPanel1Height, int panel1Width)
{
    TopBarSizes sizes;
    // Integer percentages truncate. At width 629 the grid panel is 188 and the side panel 125, and
    // the bar height is 115 from the designed 96 whatever the width.
    sizes.panel1Height = designedPanel1Height * 120 / 100;
    sizes.gridPanel2Width = panel1Width * 30 / 100;
    sizes.panel2Width = panel1Width * 20 / 100;
    return sizes;
}

const QList<ButtonGlyph>& ButtonGlyph::all()
{
    static const QList<ButtonGlyph> glyphs{
        {QStringLiteral("btnCriarPedidos"), QStringLiteral("EDIT.BMP")},
        {QStringLiteral("btnGerenciaPedidos"), QStringLiteral("GERENCIAR.BMP")},
        {QStringLiteral("btnConectar"), QStringLiteral("NETPEER.BMP")},
        {QStringLiteral("btnRelatorios"), QStringLiteral("REPORT.BMP")},
        {QStringLiteral("btnTitulos"), QStringLiteral("DOCSTACK.BMP")},
        {QStringLiteral("btnUtilitarios"), QStringLiteral("FIND.BMP")},
        {QStringLiteral("btnConfig"), QStringLiteral("TOOLS.BMP")},
        {QStringLiteral("btnSair"), QStringLiteral("SAIDA.BMP")},
    };
    return glyphs;
}

QString ButtonGlyph::pathOf(const QString& file)
{
    // The Icons path is relative to the program folder; otherwise the path is built from the
    // current folder, which StartFiles::prepare sets to the program folder. Either way an absent
    // file gives an empty result.
    const QString relative = Paths::isFolder(u"Icons") ? QStringLiteral("Icons\\") + file
                                                       : QDir::currentPath() + u'/' + file;
    return Paths::exists(relative) ? Paths::resolve(relative) : QString();
}

} // namespace core
