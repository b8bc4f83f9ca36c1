/*
 * Holds the order manager's layout rules: the fixed table of button pictures and the splitter
 * toggle for the grid height.
 */
#include "orders/managerui/ManagerLayout.h"

namespace orders {

const QList<ManagerButtonPicture>& managerButtonPictures()
{
    static const QList<ManagerButtonPicture> pictures{
        {"btnTransmitPed", "EXPORT.BMP"}, {"btnExcluiPed", "LIXEIRA.BMP"}, {"btnVerRetorno", "RETORNO.BMP"},
        {"btnEditaPed", "ERASE.BMP"},     {"btnFiltro", "FILTRO.BMP"},     {"btnPedFaltas", "PEDIDO_F.BMP"},
        {"btnImprimeRet", "PRINT.BMP"},   {"btnVoltar", "BACK.BMP"},
    };
    return pictures;
}

int toggledGridHeight(int gridHeight, int viewerHeight, int splitterTop, int windowHeight, int topPanelHeight)
{
    if (gridHeight <= 1)
        return viewerHeight;
    // With window 600 and top panel 100 the midpoint is 250: a splitter at 300, grid 250 and
    // viewer 200 gives 450; a splitter at 200 gives 1.
    if (viewerHeight > 0 && splitterTop > (windowHeight - topPanelHeight) / 2)
        return gridHeight + viewerHeight;
    return 1;
}

} // namespace orders
