#pragma once

#include "core/directives/TDiretivas.h"
#include "platform/os/Clock.h"

#include <QDateTime>

#include <functional>

namespace platform::db {
class Connection;
class Transaction;
}

class QWidget;

namespace platform::html {
class PageView;
}

namespace core {

class MainPages;
class TForm1;

// The main window's reports and pages: " &Titulos" (the titles report in the report viewer),
// "Clientes" of "Relatórios" (the customers report in the web view), "Imprimir" of
// "Utilitarios" (the print preview of the report viewer) and the promotional and logo views.
class MainWindowReports
{
public:
    struct Context
    {
        platform::db::Connection& db;
        platform::db::Transaction& sessao;
        std::function<const TDiretivas&()> directives;
        // The installation's user code (CONFIG), for the pages' addresses.
        std::function<QString()> userCode;
        // Runs before the titles report (the load routine); may be empty.
        std::function<void()> beforeTitles;
        std::function<QDateTime()> now = [] { return platform::os::Clock::now(); };
        // The run's flag of the unpacked promotional archive; the pages keep their own when null.
        bool* promoArchiveUnpacked = nullptr;
        // Makes a web view; by default from the web views' library in the program folder.
        std::function<platform::html::PageView*(QWidget* parent)> makePageView = {};
    };

    // Writes the title templates, reads the page settings and styles the local pages (the
    // creation's steps), builds the views into the window and wires the buttons and items.
    MainWindowReports(TForm1& form, Context context);

    MainPages& pages() { return *m_pages; }
    void setBeforeTitles(std::function<void()> beforeTitles) { m_context.beforeTitles = std::move(beforeTitles); }

    void btnTitulosClick();
    void Clientes1Click();
    void Imprimir1Click();
    // At the window's first show.
    void atFirstShow();

private:
    TForm1& m_form;
    Context m_context;
    MainPages* m_pages;
};

} // namespace core
