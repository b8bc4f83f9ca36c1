#pragma once

#include "core/directives/TDiretivas.h"
#include "platform/os/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace orders {

// One column of the product or items grid: found by its field, never by its place.
struct GridColumn
{
    QString field;
    QString title;
    bool visible = true;
};

// The product grid's columns after the directives removed or hid theirs.
QList<GridColumn> productGridColumns(const core::TDiretivas& directives);
// The items grid's columns after the directives removed or hid theirs.
QList<GridColumn> itemsGridColumns(const core::TDiretivas& directives);
GridColumn* findColumn(QList<GridColumn>& columns, const QString& field);

// The footer prefixes held in the labels' hints.
struct LabelPrefixes
{
    QString minimum;
    QString total;
    QString totalST;
};
LabelPrefixes labelPrefixes(const core::TDiretivas& directives);

// The percentage by which the window scales its controls on a screen wider than 800 pixels.
std::optional<int> screenScalingFactor(int width, int height);

// The captions padded with "." to the longest one, each followed by ": ".
QStringList padDateLabels(const QStringList& captions);

// The server's screen texts (receber/tudo/paramTessora.ini): column titles, label prefixes and
// the Kits button's caption, by component name.
class ScreenTexts
{
public:
    // The six components the order window knows, in the order they are applied.
    static const QStringList& components();

    // The file's elements; an error text when it is not the expected JSON. No file: no texts.
    static platform::os::Result<ScreenTexts> read(const QString& path);
    static platform::os::Result<ScreenTexts> parse(const QByteArray& bytes);

    // Titles of the visible columns named by the component's elements (text used unchanged).
    void applyColumnTitles(const QString& component, QList<GridColumn>& columns) const;
    // The "CAP" text of the component, accent codes decoded; the last element naming it wins.
    std::optional<QString> caption(const QString& component) const;
    bool isEmpty() const { return m_elements.empty(); }

private:
    struct Element
    {
        QString component;                              // the element's first key, exactly
        std::vector<std::pair<QString, QString>> texts; // the first object's keys and texts
    };
    std::vector<Element> m_elements;
};

} // namespace orders
