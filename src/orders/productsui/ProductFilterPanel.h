#pragma once

#include "core/directives/TDiretivas.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class QRadioButton;
class QToolButton;

namespace orders {

// One filter radio of the order window: its name, caption, hint, search kind and tab stop.
struct FilterRadioDefinition
{
    QString name;
    QString caption;
    QString hint;
    int kind;
    bool tabStop;
};

// The seven radios in their order.
const QList<FilterRadioDefinition>& filterRadioDefinitions();
// Whether the directives show a radio (the FILTRO_ directive "E"; the first and last always).
bool filterRadioShown(const FilterRadioDefinition& radio, const core::TDiretivas& directives);

// LayoutFilterRadios as a rule: the places of the visible radios (by their captions, in order)
// on a panel of the given size, and of the Kits button when it is shown.
struct FilterRadioLayout
{
    QList<QRect> radios;
    QRect kits;
};
// `kitsShown`: the Kits button exists; `kitsOff`: USA_KIT is "N" (the radios then sit lower).
FilterRadioLayout layoutFilterRadios(int panelWidth, int panelHeight, const QStringList& visibleCaptions, bool kitsShown,
                                     bool kitsOff);

// The filter panel (panRadiosFiltro): the radios, each reacting on the mouse press, and the
// Kits button when USA_KIT asks for it.
class ProductFilterPanel : public QWidget
{
    Q_OBJECT
public:
    // `withKitsButton` false: the window places the Kits button itself.
    ProductFilterPanel(const core::TDiretivas& directives, QWidget* parent = nullptr, bool withKitsButton = true);

    QRadioButton* radio(int kind) const;
    // The radios in their order (the tab order the window gives them).
    const QList<QRadioButton*>& radios() const { return m_radios; }
    QToolButton* kitsButton() const { return m_kits; }
    int selectedKind() const { return m_selected; }
    // Marks the pressed radio as the selected one (bold, highlighted caption).
    void selectRadio(int kind, const QColor& linkColour);
    // SetFilterPanelEnabled.
    void setFilterPanelEnabled(bool enabled);

signals:
    void radioPressed(int kind);
    void kitsClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
public:
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();

    const core::TDiretivas& m_directives;
    QList<QRadioButton*> m_radios;
    QToolButton* m_kits = nullptr;
    int m_selected = -999;
};

} // namespace orders
