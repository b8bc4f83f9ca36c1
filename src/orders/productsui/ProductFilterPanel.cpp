/*
 * Builds the order window's filter panel: seven radios from a fixed definition table, each shown
 * or hidden by the directives, plus a Kits button when asked for. Each radio carries its search
 * kind in the "Tag" property, which radio(), selectRadio() and the event filter read back. A press
 * or Space on an enabled radio is swallowed and reported as radioPressed, and the radio is marked
 * only when the window answers with selectRadio(), which restyles every radio and lays them out
 * again. Placement starts from the width rule of layoutFilterRadios() and is then corrected in
 * relayout() so that no caption is cut.
 */
#include "orders/productsui/ProductFilterPanel.h"

#include "orders/products/SearchKinds.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QRadioButton>
#include <QToolButton>

namespace orders {

const QList<FilterRadioDefinition>& filterRadioDefinitions()
{
    static const QList<FilterRadioDefinition> radios = {
        {"_chk1", "Descrição/Código", "Descrição/Código/Código de barras", SearchKind::Description, true},
        {"_chk2", "Fornecedor", "Fornecedor", SearchKind::Supplier, true},
        {"_chk3", "Promoção", "Produtos em promoção", SearchKind::Promotion, true},
        {"_chk4", "Princípio ativo", "Princípio ativo", SearchKind::ActiveIngredient, true},
        {"_chk5", "Prod. condição", "Produtos da condição", SearchKind::ConditionProducts, true},
        {"_chk6", "Prod. referência", "Produto referência", SearchKind::Reference, true},
        {"_chk7", "Progressivo", "Produtos com desconto escalonado", SearchKind::Progressive, false},
    };
    return radios;
}

bool filterRadioShown(const FilterRadioDefinition& radio, const core::TDiretivas& d)
{
    // Only an exact upper-case "E" shows a radio; "e", "S" or an empty value hide it.
    const auto e = [](const QString& v) { return v == QLatin1String("E"); };
    switch (radio.kind) {
    case SearchKind::Supplier: return e(d.FILTRO_FORN);
    case SearchKind::Promotion: return e(d.FILTRO_PROMO);
    case SearchKind::ActiveIngredient: return e(d.FILTRO_PRINC);
    case SearchKind::ConditionProducts: return e(d.FILTRO_PRD_COND);
    case SearchKind::Reference: return e(d.FILTRO_REF);
    // Description/Código and Progressivo have no directive of their own and are always shown.
    default: return true;
    }
}

FilterRadioLayout layoutFilterRadios(int panelWidth, int panelHeight, const QStringList& visibleCaptions, bool kitsShown,
                                     bool kitsOff)
{
    FilterRadioLayout out;
    // With no visible caption both the radio list and the Kits rectangle stay empty, even when
    // kitsShown is set.
    if (visibleCaptions.isEmpty())
        return out;
    const int base = panelWidth / int(visibleCaptions.size());
    if (kitsShown)
        out.kits = QRect(2, panelHeight / 2, 55, panelHeight / 2 - 2);
    int left = 2;
    for (const QString& caption : visibleCaptions) {
        const int n = int(caption.size());
        // Long captions get more than an even share and short ones less: 16 characters or more +20
        // %, 11 to 15 +7 %, 10 or fewer -17 %. On a 700-pixel panel with seven captions base is
        // 100, so "Descrição/Código" (16) gets 120, "Prod. condição" (14) 107 and "Fornecedor"
        // (10) 83, each rounded down by the integer division.
        const int adjust = n >= 16 ? 20 : n >= 11 ? 7 : -17;
        const int width = base * (100 + adjust) / 100;
        const int top = kitsOff ? panelHeight / 3 + 1 : 5;
        out.radios.append(QRect(left, top, width, 16));
        left += width;
    }
    return out;
}

ProductFilterPanel::ProductFilterPanel(const core::TDiretivas& directives, QWidget* parent, bool withKitsButton)
    : QWidget(parent), m_directives(directives)
{
    setObjectName(QStringLiteral("panRadiosFiltro"));
    const bool light = directives.FONTE_CLARA_RODAPE == QLatin1String("S") || directives.FONTE_CLARA_RODAPE == QLatin1String("O");
    for (const FilterRadioDefinition& def : filterRadioDefinitions()) {
        auto* radio = new QRadioButton(def.caption, this);
        radio->setObjectName(def.name);
        radio->setToolTip(def.hint);
        radio->setProperty("Tag", def.kind);
        QFont font = radio->font();
        font.setPointSize(6);
        radio->setFont(font);
        // Only a definition without tabStop (Progressivo) is left out of Tab navigation; a click
        // can still focus it.
        radio->setFocusPolicy(def.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        // The panel marks the selected radio itself. Left to Qt, radios that exclude each other
        // keep Tab for the checked one only, and Tab could not reach the others in their order.
        radio->setAutoExclusive(false);
        // Hidden by setVisible(false), so isHidden() in minimumSizeHint() and relayout() tells
        // these radios apart even before the panel is first shown.
        radio->setVisible(filterRadioShown(def, directives));
        if (light)
            radio->setStyleSheet(QStringLiteral("color: white"));
        radio->installEventFilter(this);
        m_radios.append(radio);
    }
    if (withKitsButton && (directives.USA_KIT == QLatin1String("S") || directives.USA_KIT == QLatin1String("O"))) {
        m_kits = new QToolButton(this);
        m_kits->setObjectName(QStringLiteral("btnKits"));
        m_kits->setText(QStringLiteral("Kits"));
        m_kits->setAutoRaise(true);
        m_kits->setFocusPolicy(Qt::NoFocus);
        m_kits->setStyleSheet(light ? QStringLiteral("color: white; font-weight: bold; text-decoration: underline")
                                    : QStringLiteral("color: blue; font-weight: bold; text-decoration: underline"));
        connect(m_kits, &QToolButton::clicked, this, &ProductFilterPanel::kitsClicked);
    }
}

QRadioButton* ProductFilterPanel::radio(int kind) const
{
    for (QRadioButton* r : m_radios)
        if (r->property("Tag").toInt() == kind)
            return r;
    return nullptr;
}

void ProductFilterPanel::selectRadio(int kind, const QColor& linkColour)
{
    // Only an exact "N" gives dark captions; any other value gives white for unselected radios and
    // the link colour for the selected one.
    const bool dark = m_directives.FONTE_CLARA_RODAPE == QLatin1String("N");
    for (QRadioButton* r : m_radios) {
        QFont font = r->font();
        const bool selected = r->property("Tag").toInt() == kind;
        font.setBold(selected);
        r->setFont(font);
        const QColor colour = selected ? (dark ? QColor(Qt::darkBlue) : linkColour) : (dark ? Qt::black : Qt::white);
        // Replaces the style sheet set in the constructor, so the constructor's white lasts only
        // until the first selection.
        r->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
        r->setChecked(selected);
    }
    // A kind that no radio carries is still stored, and it leaves every radio unchecked and plain.
    m_selected = kind;
    // The bold caption is wider: the radios move along.
    relayout();
}

void ProductFilterPanel::setFilterPanelEnabled(bool enabled)
{
    for (QRadioButton* r : m_radios)
        if (r->text().toUpper() != QLatin1String("CATEGORIA"))
            r->setEnabled(enabled);
    setEnabled(enabled);
}

void ProductFilterPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

QSize ProductFilterPanel::minimumSizeHint() const
{
    // Room for every shown caption whole, each as wide as when it is the selected one (bold), so
    // that picking a kind never needs more room than the panel has.
    int width = 4;
    int height = 22;
    for (QRadioButton* r : m_radios)
        if (!r->isHidden()) {
            QFont normal = r->font();
            normal.setBold(false);
            QFont bold = normal;
            bold.setBold(true);
            const int current = QFontMetrics(r->font()).horizontalAdvance(r->text());
            // The radio's own size hint with its caption's advance in the current font swapped for
            // the bold advance, so whichever radio is selected, the sum is still enough.
            width += r->sizeHint().width() - current + QFontMetrics(bold).horizontalAdvance(r->text());
            height = std::max(height, r->sizeHint().height() + 6);
        }
    return {width, height};
}

QSize ProductFilterPanel::sizeHint() const
{
    return minimumSizeHint();
}

void ProductFilterPanel::relayout()
{
    QStringList captions;
    QList<QRadioButton*> shown;
    for (QRadioButton* r : m_radios)
        if (!r->isHidden()) {
            captions << r->text();
            shown << r;
        }
    const FilterRadioLayout layout =
        layoutFilterRadios(width(), height(), captions, m_kits != nullptr, m_directives.USA_KIT == QLatin1String("N"));
    // A caption is never cut: a radio narrower than its text takes the width the text needs and
    // the next ones move along. When the last caption would then end beyond the panel, the radios
    // before it give back the room the rule gave them beyond their captions, the nearest first.
    QList<int> widths;
    QList<int> needed;
    for (int i = 0; i < shown.size(); ++i) {
        needed << shown[i]->sizeHint().width();
        widths << std::max(layout.radios[i].width(), needed[i]);
    }
    if (!shown.isEmpty()) {
        const int first = layout.radios.first().left();
        const int last = int(shown.size()) - 1;
        // Where the last caption would end: the first left edge, every earlier radio at its
        // widened width, and the last radio at only what it needs.
        int end = first + needed[last];
        for (int i = 0; i < last; ++i)
            end += widths[i];
        for (int i = last - 1; i >= 0 && end > width(); --i) {
            // Worked example: widths 100, 90, 80, needed 80, 85, 70, first 2, panel 250: end is
            // 262, 12 too far. The middle radio gives back its 5 spare pixels (end 257), the first
            // gives 7 of its 20 (end 250), and the loop stops.
            const int given = std::min(widths[i] - needed[i], end - width());
            widths[i] -= given;
            end -= given;
        }
        int left = first;
        for (int i = 0; i < shown.size(); ++i) {
            QRect place = layout.radios[i];
            place.moveLeft(left);
            // The last radio fills the room up to the panel's edge, at most its width, but never
            // less than its caption needs, so it can still end beyond the panel when the earlier
            // radios had no spare room.
            place.setWidth(i == last ? std::max(needed[i], std::min(widths[i], width() - left)) : widths[i]);
            place.setHeight(std::max(place.height(), shown[i]->sizeHint().height()));
            shown[i]->setGeometry(place);
            left = place.right() + 1;
        }
    }
    if (m_kits)
        m_kits->setGeometry(layout.kits);
}

bool ProductFilterPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* radio = qobject_cast<QRadioButton*>(watched);
    if (radio && radio->isEnabled()) {
        const bool press = event->type() == QEvent::MouseButtonPress;
        // Space is the only key handled; arrows, Tab and the release of Space go on to the radio.
        const bool key = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        if (press || key) {
            emit radioPressed(radio->property("Tag").toInt());
            // Swallowing the event keeps the radio from checking itself; it is checked only when
            // the window calls selectRadio() in answer to radioPressed.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orders
