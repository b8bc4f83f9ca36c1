#pragma once

#include "core/pages/BannerSettings.h"

#include <QObject>

#include <functional>

class QWidget;

namespace platform::html {
class PageView;
}

namespace core {

class TForm1;

// The main window's two web views: the promotional page (HTMLViewerWeb, behind the report
// viewer) and the logo page (HTMLViewerLogo, beside the buttons), loaded at the first show and
// every 10 minutes, with the empty page in place of a page that failed to load. The views, and
// with them the web engine (its processes, its first page), are made when a page is first asked
// for: the main window comes up without waiting for them.
class MainPages : public QObject
{
    Q_OBJECT
public:
    // mainColour gives the directive COR_TELA_PRINCIPAL, userCode the installation's user code
    // (unless the page settings name one), promoArchiveUnpacked the run's flag of the unpacked
    // promotional archive (kept here when null). makeView makes a web view (by default from the
    // web views' library in the program folder).
    using MakeView = std::function<platform::html::PageView*(QWidget* parent)>;
    MainPages(TForm1& form, std::function<QString()> mainColour, std::function<QString()> userCode, bool* promoArchiveUnpacked = nullptr,
              MakeView makeView = {});

    // The views, made on the first call; null when they cannot be made (the web views' library
    // missing), which has been logged.
    platform::html::PageView* HTMLViewerWeb();
    platform::html::PageView* HTMLViewerLogo();
    BannerSettings& settings() { return m_settings; }

    // At the main window's creation: the page settings, then the local pages' style.
    void atCreation();
    // At its first show: the received pages into their folders, the settings again, the load.
    void atFirstShow();
    // btnVagoClick: loads both views from the settings.
    void btnVagoClick();
    // After an exchange: the received pages into their folders and the settings read again.
    void prepareImages();
    // ApplyBannerStyle with the settings and colour of the moment.
    void applyStyle();

private:
    void makeViews();
    void readSettings();
    void fallBack(platform::html::PageView* view, const QUrl& url, bool ok);

    TForm1& m_form;
    std::function<QString()> m_mainColour;
    std::function<QString()> m_userCode;
    bool m_ownFlag = false;
    bool* m_promoArchiveUnpacked;
    BannerSettings m_settings;
    MakeView m_makeView;
    bool m_viewsTried = false;
    platform::html::PageView* m_web = nullptr;
    platform::html::PageView* m_logo = nullptr;
};

} // namespace core
