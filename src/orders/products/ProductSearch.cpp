/*
 * Drives the order window's product search. Enter, a filter radio, F4, F5 and F6 each prepare the
 * search text and kind, then call runQuery, which fills the shared store through QueryProducts;
 * afterwards they place the list and the grid through the view. The view must be set before any of
 * these runs, because every path dereferences it. runQuery turns a failed query into a message and
 * a false result, and the finishing callback refreshes the stock filter button after every query.
 */
#include "orders/products/ProductSearch.h"

#include "orders/products/SearchKinds.h"

#include "core/schema/ProcedureCatalogue.h"
#include "platform/db/Statement.h"

#include <exception>

namespace orders {

ProductSearch::ProductSearch(platform::db::Connection& db, platform::db::Transaction& sessao,
                             const core::TDiretivas& directives)
    : m_db(db), m_sessao(sessao), m_directives(directives), m_query(db, sessao, directives, m_store)
{
    // Runs at the end of every query, whether it succeeded or failed, so the button is enabled
    // exactly when the list has rows.
    m_query.finishing = [this] {
        if (m_view)
            m_view->setStockFilterButton(!m_store.isEmpty(), m_stockFilter.hint());
    };
}

bool ProductSearch::runQuery(int kind, const QString& text)
{
    if (header)
        m_query.setHeader(header());
    const bool panelShown = m_view->productPanelVisible();
    bool arrived = false;
    // The callback captures a local flag by reference; Detach clears it on every exit, so the
    // query never calls it after runQuery returns.
    m_query.rowsArrived = [this, &arrived] {
        arrived = true;
        m_view->showArrivedRows();
    };
    struct Detach
    {
        QueryProducts& query;
        ~Detach() { query.rowsArrived = nullptr; }
    } detach{m_query};
    try {
        m_query.run(kind, text, m_wideSearchPending);
        if (!m_store.isEmpty()) {
            // A query that found products switched the filter off.
            m_stockFilter.resetHint();
            m_view->setStockFilterButton(true, m_stockFilter.hint());
        }
        return true;
    } catch (const std::exception& e) {
        // A search that fails opens no panel, also when its first rows were shown.
        if (arrived && !panelShown)
            m_view->closeProductPanelAtOnce();
        m_view->showMessage(QString::fromUtf8(e.what()), QStringLiteral("Erro"));
        return false;
    }
}

void ProductSearch::afterQuery()
{
    if (m_store.isEmpty()) {
        m_view->setProductGridEnabled(false);
        m_view->closeProductPanelAtOnce();
        m_view->showMessage(QStringLiteral("Pesquisa não encontrou produtos!"), QStringLiteral("Informação!"), true);
        m_view->setSearchText(QString());
        m_view->focusSearchBox();
        return;
    }
    m_view->showProductPanel();
    m_view->setProductGridEnabled(true);
    m_view->focusProductGrid();
    // The first row, with the selected product's detail this time.
    m_store.enterFirstRow();
}

void ProductSearch::searchEnter(bool fromOtherSender)
{
    if (validateHeader && !validateHeader())
        return;
    // decideSearch alone judges the text and the kind. A message stops the search with that
    // message, and a decision without run stops it silently.
    const SearchDecision decision =
        decideSearch(m_view->searchText(), m_kind, orderHasItems && orderHasItems(), fromOtherSender);
    if (!decision.message.isEmpty()) {
        m_view->showMessage(decision.message, decision.title);
        return;
    }
    if (!decision.run)
        return;
    m_view->pointSortMarkerAtDescription();
    if (!runQuery(decision.kind, m_view->searchText()))
        return;
    afterQuery();
}

void ProductSearch::filterRadioClick(int kind, const QString& caption)
{
    if (validateHeader && !validateHeader())
        return;
    m_view->selectFilterRadio(kind);
    m_kind = kind;
    m_view->setSearchText(QString());
    if (kind == SearchKind::Description || kind == SearchKind::ActiveIngredient || kind == SearchKind::Reference) {
        m_view->focusSearchBox();
        return;
    }
    if (kind == SearchKind::Supplier) {
        m_view->showWaitBox(QString());
        const std::optional<QString> chosen = m_view->showSupplierSearch();
        m_view->hideWaitBox();
        if (!chosen)
            return;
        m_view->setSearchText(*chosen);
    }
    // For the kinds that reach this point, an empty box gets this placeholder text. It is cleared
    // again at the end if it is still there.
    if (m_view->searchText().isEmpty())
        m_view->setSearchText(QStringLiteral("###"));
    // The filter panel stays disabled, and the wait box shown, for the whole search, which runs
    // before searchEnter returns.
    m_view->setFilterPanelEnabled(false);
    m_view->showWaitBox(QStringLiteral("Carregando \"%1\".").arg(caption));
    searchEnter(false);
    m_view->hideWaitBox();
    m_view->setFilterPanelEnabled(true);
    if (m_view->searchText() == QLatin1String("###"))
        m_view->setSearchText(QString());
}

void ProductSearch::stockFilterClick()
{
    if (m_stockFilter.click(m_view->productPanelVisible()))
        m_view->focusProductGrid();
    m_view->setStockFilterButton(!m_store.isEmpty(), m_stockFilter.hint());
}

void ProductSearch::wideSearch()
{
    // runQuery passes this flag to QueryProducts::run as the wide option. The flag is cleared
    // again on every path, including when the current kind is not the description kind.
    m_wideSearchPending = true;
    if (m_kind == SearchKind::Description && runQuery(SearchKind::Description, m_view->searchText())) {
        m_store.sortBy(QStringLiteral("DESCRICAO"), true);
        enterNewList();
    }
    m_wideSearchPending = false;
}

void ProductSearch::enterNewList()
{
    // The grid on the new list's first row, with that product's detail, so that the arrows go on
    // from there.
    m_store.enterFirstRow();
    m_view->focusProductGrid();
}

void ProductSearch::referenceSearch()
{
    const ProductRow* row = m_store.currentRow();
    const QString kept = m_view->searchText();
    // The current row's reference replaces the typed text only for this query; the typed text
    // comes back whether or not products were found.
    m_view->setSearchText(row ? row->REFERENCIA : QString());
    const bool found = runQuery(SearchKind::Reference, m_view->searchText());
    if (found)
        m_store.sortBy(QStringLiteral("DESCRICAO"), true);
    m_view->setSearchText(kept);
    if (found)
        enterNewList();
}

bool ProductSearch::kindOffered(int kind)
{
    // The list is read on first use and cached even when it is empty. A read that throws caches
    // nothing, so the next call reads it again.
    if (!m_offeredKinds) {
        QSet<int> kinds;
        m_sessao.startIfNeeded();
        platform::db::Statement list(m_db, m_sessao, core::procedureContract(core::Procedure::SP_FILTROS).selectAll());
        for (list.execute(); !list.eof(); list.next())
            kinds.insert(list.fieldByName(QStringLiteral("ID")).asInteger());
        list.close();
        m_offeredKinds = std::move(kinds);
    }
    return m_offeredKinds->contains(kind);
}

void ProductSearch::activeIngredientSearch()
{
    const int kept = m_kind;
    const ProductRow* row = m_store.currentRow();
    // A failure while reading the kinds is swallowed here, so the user's kind is always restored
    // and the quantity cell focused.
    try {
        if (kindOffered(SearchKind::ActiveIngredient))
            m_kind = SearchKind::ActiveIngredient;
        m_view->setSearchText(row ? row->principio : QString());
        searchEnter(true);
    } catch (const std::exception&) {
        // A search that fails leaves the list as it was.
    }
    m_kind = kept;
    m_view->focusProductQuantity();
}

} // namespace orders
