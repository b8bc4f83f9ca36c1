#pragma once

#include "core/pages/BannerSettings.h"

#include <QObject>

#include <functional>

namespace platform::html {
class BrowserView;
}

namespace core {

class TForm1;

// The main window's two web views: the promotional page (HTMLViewerWeb, behind the report
// viewer) and the logo page (HTMLViewerLogo, beside the buttons), loaded at the first show and
// every 10 minutes, with the empty page in place of a page that failed to load.
class MainPages : public QObject
{
    Q_OBJECT
public:
    // userCode gives the installation's user code when the pages are read.
    MainPages(TForm1& form, QString mainColour, std::function<QString()> userCode);

    platform::html::BrowserView* HTMLViewerWeb() const { return m_web; }
    platform::html::BrowserView* HTMLViewerLogo() const { return m_logo; }
    BannerSettings& settings() { return m_settings; }

    // At the main window's creation: the page settings, then the local pages' style.
    void atCreation();
    // At its first show: the received pages into their folders, the settings again, the load.
    void atFirstShow();
    // btnVagoClick: loads both views from the settings.
    void btnVagoClick();

private:
    void readSettings();
    void fallBack(platform::html::BrowserView* view, const QUrl& url, bool ok);

    TForm1& m_form;
    QString m_mainColour;
    std::function<QString()> m_userCode;
    BannerSettings m_settings;
    platform::html::BrowserView* m_web;
    platform::html::BrowserView* m_logo;
};

} // namespace core
