#pragma once

// The web view that shows a rendered e-invoice. The HTML comes from a
// stylesheet we do not trust, so the view is a picture and nothing more: no
// JavaScript, plugins, storage or pop-ups, no request to the network or to
// files (only the document itself and inline data: images load), no link
// followed, and a private profile that keeps nothing on disk.

#include <QByteArray>
#include <QWebEngineView>
#include <memory>

class QWebEngineProfile;
class QWebEngineUrlRequestInterceptor;
class QPrinter;

class InvoiceHtmlView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit InvoiceHtmlView(QWidget *parent = nullptr);
    ~InvoiceHtmlView() override;

    // Makes the web engine able to start for this user (see the .cpp); the
    // constructor calls it, the program may call it earlier.
    static void prepareEngine();

    // Loads the document from memory; the page has no address that could
    // resolve a relative reference to anything.
    void showHtml(const QByteArray &utf8Html);
    void clearPage(); // an empty page
    QByteArray shownHtml() const { return m_html; }
    bool isLoaded() const { return m_loaded; }

    // Requests and navigations refused so far.
    int refusedRequests() const;

    // Prints through the print dialog's printer (kept until printing ends).
    void printWith(std::unique_ptr<QPrinter> printer);

signals:
    void pageShown(bool ok);

private:
    QWebEngineProfile *m_profile = nullptr;
    QWebEngineUrlRequestInterceptor *m_interceptor = nullptr;
    QWebEnginePage *m_page = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QByteArray m_html;
    bool m_loaded = false;
};
