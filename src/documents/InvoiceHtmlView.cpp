#include "InvoiceHtmlView.h"

#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

#include <unistd.h>

namespace {

// Only the document itself (set from memory, a data: address) and inline
// data: images may load; anything else a stylesheet wrote into the page
// (http, https, file, ftp, relative addresses) is refused before it leaves.
class RefuseOutsideRequests : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (info.requestUrl().scheme() == QLatin1String("data"))
            return;
        info.block(true);
        ++refused;
    }

    int refused = 0;
};

// Navigations: only the ones the program makes (the document and a blank
// page), never a link, a form, a redirect, a frame or a new window.
class LockedPage : public QWebEnginePage
{
public:
    LockedPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {}

    int refused = 0;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        const bool ours = isMainFrame && type == NavigationTypeTyped
                          && (url.scheme() == QLatin1String("data") || url == QUrl(QStringLiteral("about:blank")));
        if (!ours)
            ++refused;
        return ours;
    }
    QWebEnginePage *createWindow(WebWindowType) override
    {
        ++refused;
        return nullptr;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}
};

void lockDown(QWebEngineSettings *settings)
{
    using S = QWebEngineSettings;
    for (S::WebAttribute off :
         {S::JavascriptEnabled, S::JavascriptCanOpenWindows, S::JavascriptCanAccessClipboard, S::JavascriptCanPaste,
          S::PluginsEnabled, S::LocalStorageEnabled, S::LocalContentCanAccessRemoteUrls,
          S::LocalContentCanAccessFileUrls, S::HyperlinkAuditingEnabled, S::ErrorPageEnabled,
          S::FullScreenSupportEnabled, S::ScreenCaptureEnabled, S::WebGLEnabled, S::Accelerated2dCanvasEnabled,
          S::AutoLoadIconsForPage, S::TouchIconsEnabled, S::AllowRunningInsecureContent,
          S::AllowGeolocationOnInsecureOrigins, S::AllowWindowActivationFromJavaScript, S::DnsPrefetchEnabled,
          S::PdfViewerEnabled, S::NavigateOnDropEnabled, S::WebRTCPublicInterfacesOnly, S::SpatialNavigationEnabled,
          S::FocusOnNavigationEnabled})
        settings->setAttribute(off, off == S::WebRTCPublicInterfacesOnly);
    settings->setAttribute(S::AutoLoadImages, true); // inline logos and signatures; remote ones are refused
    settings->setAttribute(S::PrintElementBackgrounds, true);
}

} // namespace

// Chromium's own sandbox refuses to start for root and takes the whole
// program down with it. The page is already locked down (no scripts, no
// loads, no navigation), so for root the engine runs without that sandbox,
// said once in the log. Must happen before the first profile exists.
void InvoiceHtmlView::prepareEngine()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qWarning("E-fatura görüntüleyici root olarak çalışıyor: web motorunun kum havuzu kapalı.");
    }
}

InvoiceHtmlView::InvoiceHtmlView(QWidget *parent) : QWebEngineView((prepareEngine(), parent))
{
    // No storage name: an off-the-record profile, nothing kept on disk.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    m_interceptor = new RefuseOutsideRequests(m_profile);
    m_profile->setUrlRequestInterceptor(m_interceptor);
    m_page = new LockedPage(m_profile, this);
    lockDown(m_page->settings());
    setPage(m_page);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    // A refused navigation (a refresh, a link) also ends in a failed load;
    // the document already shown stays shown.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        m_loaded = m_loaded || ok;
        emit pageShown(ok);
    });
    connect(this, &QWebEngineView::printFinished, this, [this](bool) { m_printer.reset(); });
}

InvoiceHtmlView::~InvoiceHtmlView()
{
    // The page goes before the profile it was made with.
    setPage(nullptr);
    delete m_page;
}

void InvoiceHtmlView::showHtml(const QByteArray &utf8Html)
{
    m_html = utf8Html;
    m_loaded = false;
    setHtml(QString::fromUtf8(utf8Html), QUrl(QStringLiteral("about:blank")));
}

void InvoiceHtmlView::clearPage() { showHtml(QByteArrayLiteral("<html><body></body></html>")); }

int InvoiceHtmlView::refusedRequests() const
{
    return static_cast<RefuseOutsideRequests *>(m_interceptor)->refused + static_cast<LockedPage *>(m_page)->refused;
}

void InvoiceHtmlView::printWith(std::unique_ptr<QPrinter> printer)
{
    m_printer = std::move(printer);
    print(m_printer.get());
}
