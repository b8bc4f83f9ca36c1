/*
 * Builds the order window's setup from the directives: the two grids' column lists, the footer
 * label prefixes, a screen scaling percentage and padded date captions. ScreenTexts reads the
 * server's JSON texts file into per-component elements, in file order. applyColumnTitles then lays
 * those texts over a column list, and caption returns a component's caption text. Titles go only
 * to visible columns, so the directives must have hidden or removed columns before the titles are
 * applied.
 */
#include "orders/OrderWindowSetup.h"
#include "core/directives/TDiretivas.h"

#include "core/routines/TStr.h"
#include "platform/os/CodePage.h"

#include <QFile>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <cmath>

namespace orders {

namespace {

using core::isSOrO;

// Removes every column with that field. A field that is not present leaves the list unchanged.
void removeColumn(QList<GridColumn>& columns, const QString& field)
{
    columns.removeIf([&](const GridColumn& c) { return c.field == field; });
}

// Unlike removeColumn, this keeps the column in the list. A field that is absent, for example one
// already removed, is ignored.
void showColumn(QList<GridColumn>& columns, const QString& field, bool visible)
{
    if (GridColumn* c = findColumn(columns, field))
        c->visible = visible;
}

} // namespace

// Returns the first match, or null when there is none. The pointer points into the list and is
// invalidated when the list is changed.
GridColumn* findColumn(QList<GridColumn>& columns, const QString& field)
{
    for (GridColumn& c : columns)
        if (c.field == field)
            return &c;
    return nullptr;
}

QList<GridColumn> productGridColumns(const core::TDiretivas& d)
{
    // Unit mode "M" changes the third column to QTDEPROD titled "Venda"; otherwise it is CAIXA
    // titled "Caixa".
    const bool units = d.TIPO_UNID_PROD == u"M";
    QList<GridColumn> columns = {
        {QStringLiteral("CODIGO"), QStringLiteral("Código")},
        {QStringLiteral("DESCRICAO_COMPLETA"), QStringLiteral("Descrição")},
        {units ? QStringLiteral("QTDEPROD") : QStringLiteral("CAIXA"), units ? QStringLiteral("Venda") : QStringLiteral("Caixa")},
        {QStringLiteral("FABRICANTE"), QStringLiteral("Fabricante")},
        {QStringLiteral("PMC"), QStringLiteral("P.M.C.")},
        {QStringLiteral("PRECO"), QStringLiteral("Preço")},
        {QStringLiteral("DESCONTO"), QStringLiteral("% Desc.")},
        {QStringLiteral("PRECO_FABRICA"), QStringLiteral("P.F.")},
        {QStringLiteral("PER_DESC_PRECO_FABRICA"), QStringLiteral("%Desc.P.F.")},
        {QStringLiteral("VRUNIT"), QStringLiteral("Vr.liq.unit.")},
        {QStringLiteral("ST"), QStringLiteral("ST")},
        {QStringLiteral("VRLIQ"), QStringLiteral("Vr.liq.+ST")},
        {QStringLiteral("MELHOR_PRECO"), QStringLiteral("Pr. Escala")},
        {QStringLiteral("CDLINHA"), QStringLiteral("Linha")},
        {QStringLiteral("PRAZO"), QStringLiteral("Prazo")},
        {d.ESTOQUE_FL == u"SINAL" ? QStringLiteral("ESTOQUET") : QStringLiteral("ESTOQUE"), QStringLiteral("Estoque")},
        {QStringLiteral("QTDE"), QStringLiteral("Qtde.")},
    };
    // PRAZO is always hidden but kept in the list.
    showColumn(columns, QStringLiteral("PRAZO"), false);
    if (d.SEPARA_LINHA == u"N")
        removeColumn(columns, QStringLiteral("CDLINHA"));
    if (d.EXIBE_PRECO_ESCALA == u"N")
        removeColumn(columns, QStringLiteral("MELHOR_PRECO"));
    // Each of these columns is shown only for the exact value tested. Any other value, including
    // an empty one, hides it.
    showColumn(columns, QStringLiteral("DESCONTO"), d.HIDE_DESC == u"N");
    showColumn(columns, QStringLiteral("PRECO"), d.HIDE_VR == u"N");
    showColumn(columns, QStringLiteral("PER_DESC_PRECO_FABRICA"), d.DIF_PRECO_FABRICA == u"S");
    showColumn(columns, QStringLiteral("PRECO_FABRICA"), d.DIF_PRECO_FABRICA == u"S");
    // Without ST, this grid hides ST and VRLIQ, while the items grid removes its ST columns.
    if (!isSOrO(d.USA_ST)) {
        showColumn(columns, QStringLiteral("ST"), false);
        showColumn(columns, QStringLiteral("VRLIQ"), false);
    }
    return columns;
}

QList<GridColumn> itemsGridColumns(const core::TDiretivas& d)
{
    QList<GridColumn> columns = {
        {QStringLiteral("CD_PROD"), QStringLiteral("Código")},
        {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
        {QStringLiteral("FORNECEDOR"), QStringLiteral("Fabricante")},
        {QStringLiteral("KIT"), QStringLiteral("Kit")},
        {QStringLiteral("UNIDADE"), QStringLiteral("Venda")},
        {QStringLiteral("PRECO"), QStringLiteral("Preço")},
        {QStringLiteral("BONIFICADO"), QStringLiteral("Bonif.")},
        {QStringLiteral("DESCONTO"), QStringLiteral("%Desconto")},
        {QStringLiteral("VRLIQ"), QStringLiteral("Vr.Liq.Unit.")},
        {QStringLiteral("ST"), QStringLiteral("ST")},
        {QStringLiteral("VRLIQST"), QStringLiteral("Vr.Liq.+ST")},
        {QStringLiteral("CDLINHA"), QStringLiteral("Linha")},
        {QStringLiteral("SUBTOTAL"), QStringLiteral("Subtotal")},
        {QStringLiteral("QTDE"), QStringLiteral("Qtde.")},
    };
    if (d.SEPARA_LINHA == u"N")
        removeColumn(columns, QStringLiteral("CDLINHA"));
    showColumn(columns, QStringLiteral("DESCONTO"), d.HIDE_DESC == u"N");
    // Together with the removal when USA_KIT is "S", BONIFICADO stays visible only when USA_KIT is
    // neither "N" nor "S".
    showColumn(columns, QStringLiteral("BONIFICADO"), d.USA_KIT != u"N");
    showColumn(columns, QStringLiteral("PRECO"), d.HIDE_VR == u"N");
    if (!isSOrO(d.USA_ST)) {
        removeColumn(columns, QStringLiteral("VRLIQST"));
        removeColumn(columns, QStringLiteral("ST"));
    }
    if (d.USA_KIT == u"S")
        removeColumn(columns, QStringLiteral("BONIFICADO"));
    if (d.TIPO_UNID_PROD != u"M")
        removeColumn(columns, QStringLiteral("UNIDADE"));
    // KIT is kept only when isSOrO(USA_KIT) holds, which is the same test used for USA_ST.
    if (!isSOrO(d.USA_KIT))
        removeColumn(columns, QStringLiteral("KIT"));
    return columns;
}

LabelPrefixes labelPrefixes(const core::TDiretivas& d)
{
    // With ST, the third prefix labels the total with ST; without ST, the third prefix is empty.
    if (isSOrO(d.USA_ST))
        return {QStringLiteral(" Mínimo s/ ST: R$ "), QStringLiteral(" Total  s/ ST: R$ "), QStringLiteral(" Total  c/ ST: R$ ")};
    return {QStringLiteral(" Mínimo: R$ "), QStringLiteral(" Total.: R$ "), QString()};
}

std::optional<int> screenScalingFactor(int width, int height)
{
    // Screens 800 pixels wide or less, and non-positive heights, get no scaling; the height check
    // also prevents a division by zero.
    if (width <= 800 || height <= 0)
        return std::nullopt;
    double factor = 0;
    // For 1366x768: 1366 / (768 + 110) * 100 = 155.58, which rounds to 156. For 1024x768, the
    // third branch gives 1024 / 868 * 100 = 117.97, which rounds to 118.
    if (width > 1200)
        factor = double(width) / (height + 110) * 100;
    else if (width > 1024)
        factor = double(width) / (height + 105) * 100;
    else if (width >= 841)
        factor = double(width) / (height + 100) * 100;
    else
        factor = double(width) / height * 75;
    return int(std::lround(factor));
}

QStringList padDateLabels(const QStringList& captions)
{
    // With "Data" and "Entrega", the longest length is 7, so the results are "Data...: " and
    // "Entrega: ".
    qsizetype longest = 0;
    for (const QString& caption : captions)
        longest = std::max(longest, caption.size());
    QStringList padded;
    for (const QString& caption : captions)
        padded.append(caption.leftJustified(longest, u'.') + QStringLiteral(": "));
    return padded;
}

const QStringList& ScreenTexts::components()
{
    static const QStringList names = {QStringLiteral("dbGridItens"), QStringLiteral("dbGridProdutos"),
                                      QStringLiteral("LBLMINIMO"),   QStringLiteral("LBLTOTAL"),
                                      QStringLiteral("LBLTOTALST"),  QStringLiteral("BTNKITS")};
    return names;
}

platform::os::Result<ScreenTexts> ScreenTexts::read(const QString& path)
{
    QFile file(path);
    // A missing file is not an error: the result holds no elements, so isEmpty() is true.
    if (!file.exists())
        return ScreenTexts();
    if (!file.open(QIODevice::ReadOnly))
        return platform::os::Result<ScreenTexts>::failure(file.errorString());
    return parse(file.readAll());
}

platform::os::Result<ScreenTexts> ScreenTexts::parse(const QByteArray& bytes)
{
    using Json = nlohmann::ordered_json;
    // The server writes its texts in UTF-8 or in the system code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One decoding error sends the whole byte array through the code-page decoder, not only the
    // bad part.
    if (utf8.hasError())
        text = platform::os::CodePage::decode(bytes);
    Json root;
    try {
        // toStdString converts to UTF-8, which is what the JSON parser reads.
        root = Json::parse(text.toStdString());
    } catch (const nlohmann::json::exception& e) {
        return platform::os::Result<ScreenTexts>::failure(QString::fromUtf8(e.what()));
    }
    // find is only valid on an object, so any other root gets end() and fails below.
    const auto params = root.is_object() ? root.find("PARAMS") : root.end();
    if (!root.is_object() || params == root.end() || !params->is_array())
        return platform::os::Result<ScreenTexts>::failure(QStringLiteral("sem a lista \"PARAMS\""));
    ScreenTexts texts;
    for (const Json& element : *params) {
        // An element is expected as {component: [{field: text, ...}, ...]}. Only its first key and
        // the first object of the array are used, and ordered_json keeps the first key as written.
        // Malformed elements are skipped silently.
        if (!element.is_object() || element.empty())
            continue;
        const auto first = element.begin();
        if (!first.value().is_array() || first.value().empty() || !first.value().front().is_object())
            continue;
        Element e{QString::fromStdString(first.key()), {}};
        // Values that are not strings are dropped, so a numeric title is never applied.
        for (const auto& [key, value] : first.value().front().items())
            if (value.is_string())
                e.texts.emplace_back(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
        texts.m_elements.push_back(std::move(e));
    }
    return texts;
}

void ScreenTexts::applyColumnTitles(const QString& component, QList<GridColumn>& columns) const
{
    // Several elements may name one component; they are applied in file order, so a later title
    // overwrites an earlier one.
    for (const Element& e : m_elements) {
        if (e.component != component)
            continue;
        for (const auto& [field, title] : e.texts) {
            GridColumn* column = findColumn(columns, field);
            // Columns that are hidden, or missing from the list, keep the titles that the column
            // builders gave them.
            if (column && column->visible)
                column->title = title;
        }
    }
}

std::optional<QString> ScreenTexts::caption(const QString& component) const
{
    std::optional<QString> found;
    for (const Element& e : m_elements) {
        if (e.component != component)
            continue;
        // Every "CAP" key overwrites the one found before it, within an element and across
        // elements, so the last one in the file is returned.
        for (const auto& [key, text] : e.texts)
            if (key == u"CAP")
                found = core::TStr::decodeAccentCodes(text);
    }
    return found;
}

} // namespace orders
