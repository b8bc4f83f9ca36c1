#include "core/reportwindows/MainPages.h"

#include "core/startsteps/IndiceEmptyPage.h"
#include "core/mainwindow/TForm1.h"
#include "core/pages/BannerStyle.h"
#include "core/pages/PageAddresses.h"
#include "core/pages/PageFallback.h"
#include "core/pages/PromoImages.h"
#include "platform/html/PageView.h"
#include "platform/html/PageViewWindow.h"
#include "platform/os/Paths.h"
#include "platform/os/Pause.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QToolButton>

namespace core {

MainPages::MainPages(TForm1& form, std::function<QString()> mainColour, std::function<QString()> userCode, bool* promoArchiveUnpacked,
                     MakeView makeView)
    : QObject(&form), m_form(form), m_mainColour(std::move(mainColour)), m_userCode(std::move(userCode)),
      m_promoArchiveUnpacked(promoArchiveUnpacked ? promoArchiveUnpacked : &m_ownFlag), m_makeView(std::move(makeView))
{
    if (!m_makeView)
        m_makeView = [](QWidget* parent) {
            QString error;
            platform::html::PageView* view = platform::html::makePageView(parent, &error);
            if (!view)
                qWarning("Tessora: the page views cannot be made: %s", qPrintable(error));
            return view;
        };
    m_settings.promoBase = BannerSettings::localBase();
    platform::html::prepareForLaterPageViews(form);
    // The spare button stays disabled: the timer and the other steps run its action directly.
    connect(form.btnVago(), &QAbstractButton::clicked, this, [this] { platform::ui::guarded([this] { btnVagoClick(); }); });
    connect(&form, &TForm1::pagesRefreshDue, this, [this] { platform::ui::guarded([this] { btnVagoClick(); }); });
}

void MainPages::makeViews()
{
    if (m_viewsTried)
        return;
    m_viewsTried = true;
    m_web = m_makeView(&m_form);
    m_logo = m_web ? m_makeView(&m_form) : nullptr;
    if (!m_logo) {
        if (m_web)
            delete m_web->widget();
        m_web = nullptr;
        return;
    }
    m_web->widget()->setObjectName(QStringLiteral("HTMLViewerWeb"));
    // The customers report is wider than the view at 1366 pixels: its columns are reached by
    // scrolling (the promotional pages hide their own overflow).
    m_web->setScrollBarsShown(true);
    m_logo->widget()->setObjectName(QStringLiteral("HTMLViewerLogo"));
    // Local pages read their own folder and the program's style sheets (the logo page's sheet,
    // the customers report's).
    for (platform::html::PageView* view : {m_web, m_logo})
        view->setAlsoReadable({platform::os::Paths::resolve(u"TEMPLATES/CSS")});
    m_form.setPageViews(m_web->widget(), m_logo->widget());
    m_web->setLoadCompleted([this](const QUrl& url, bool ok) { fallBack(m_web, url, ok); });
    m_logo->setLoadCompleted([this](const QUrl& url, bool ok) {
        fallBack(m_logo, url, ok);
        m_settings.lastLogoAddress = url;
    });
}

platform::html::PageView* MainPages::HTMLViewerWeb()
{
    makeViews();
    return m_web;
}

platform::html::PageView* MainPages::HTMLViewerLogo()
{
    makeViews();
    return m_logo;
}

void MainPages::readSettings()
{
    const QUrl lastLogo = m_settings.lastLogoAddress;
    const auto read = m_settings.ReadBannerPaths(m_userCode ? m_userCode() : QString());
    m_settings.lastLogoAddress = lastLogo;
    if (!read)
        platform::ui::error(read.error());
}

void MainPages::atCreation()
{
    readSettings();
    // The last step of the window's creation: the files the steps before wrote (the empty page,
    // the unpacked style archive) are let settle before the pages' style is written over them.
    platform::os::pause(1000);
    applyStyle();
}

void MainPages::applyStyle()
{
    BannerStyle::ApplyBannerStyle(m_settings, m_mainColour());
}

void MainPages::prepareImages()
{
    PromoImages::PreparePromoImages(*m_promoArchiveUnpacked);
    readSettings();
}

void MainPages::atFirstShow()
{
    prepareImages();
    btnVagoClick();
}

void MainPages::btnVagoClick()
{
    platform::os::pause(500);
    makeViews();
    if (!m_web)
        return;
    m_form.bringWebViewToFront();
    // The user code of the moment (the first load routine may have brought it since).
    if (!m_settings.userCodeFromFile && m_userCode)
        m_settings.userCode = m_userCode();
    const PageAddresses addresses = PageAddresses::of(m_settings);
    if (addresses.refusedBase)
        qWarning("Tessora: the page address %s is not a web address; the local pages are shown", qPrintable(m_settings.promoBase));
    m_logo->widget()->setVisible(true);
    m_web->navigate(addresses.promo);
    m_logo->navigate(addresses.logo);
    platform::os::pause(500);
}

void MainPages::fallBack(platform::html::PageView* view, const QUrl& url, bool ok)
{
    const QUrl empty = PageFallback::emptyPageUrl();
    switch (PageFallback::after(url, ok, empty, QFile::exists(empty.toLocalFile()))) {
    case PageFallback::Action::Keep:
        break;
    case PageFallback::Action::ShowEmptyPage:
        view->navigate(empty);
        break;
    case PageFallback::Action::ShowBlank:
        view->showHtml(QString::fromLatin1(IndiceEmptyPage::content(m_mainColour())));
        break;
    }
}

} // namespace core
