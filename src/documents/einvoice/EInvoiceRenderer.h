#pragma once

// From the service's package to the HTML the viewer shows, without widgets:
// decode, choose a stylesheet, transform, and fall back to the built-in
// standard layout when the chosen stylesheet fails.

#include "EInvoiceDocument.h"
#include "InvoiceArithmetic.h"
#include "XsltSandbox.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

enum class StylesheetKind {
    Embedded, // the invoice's own attachment
    Standard, // the built-in UBL-TR layout (resource "XSLT")
    General,  // "/GeneralForm.xsl" of the service's web host
};

// "faturanın kendi stil dosyası", … (lower case, for sentences).
QString stylesheetKindText(StylesheetKind kind);

// The choice when an invoice is opened: its own stylesheet, unless the
// standard layout is asked for; the server's general one when it has none.
StylesheetKind initialStylesheet(bool hasEmbedded, bool useStandardLayout);

// The built-in standard layout.
QByteArray standardStylesheet();

// A page that shows a message in place of the invoice (the text is escaped).
QByteArray errorPage(const QString &message);

struct RenderResult
{
    QByteArray html;          // UTF-8: the invoice, or a page with the error
    StylesheetKind requested = StylesheetKind::Standard;
    StylesheetKind shown = StylesheetKind::Standard; // what rendered `html`
    bool rendered = false;    // html is the invoice (through `shown`)
    bool fallback = false;    // `requested` failed and the standard layout stood in
    QString error;            // why `requested` failed; empty when it rendered
    bool generalMissing = false; // the general stylesheet could not be fetched
    qint64 transformMs = 0;
};

class EInvoiceRenderer
{
public:
    // Fetches the general stylesheet into memory; nullopt (with *error) when
    // the server does not have it.
    using StylesheetFetch = std::function<std::optional<QByteArray>(QString *error)>;

    explicit EInvoiceRenderer(XsltLimits limits = {});

    void setGeneralStylesheetFetch(StylesheetFetch fetch) { m_fetchGeneral = std::move(fetch); }

    // False with a Turkish *error when the package is refused; the previous
    // invoice is then gone.
    bool loadPackage(const QString &base64Zip, QString *error);
    bool loadXml(const QByteArray &xml, QString *error);
    bool isLoaded() const { return m_document.has_value(); }
    const EInvoiceDocument *document() const { return m_document ? &*m_document : nullptr; }
    const InvoiceArithmetic &arithmetic() const { return m_arithmetic; }

    // The stylesheets this invoice can be shown with (its own only when it has one).
    QList<StylesheetKind> availableStylesheets() const;

    RenderResult render(StylesheetKind kind);

private:
    bool adopt(std::optional<EInvoiceDocument> document);
    std::optional<QByteArray> stylesheetBytes(StylesheetKind kind, QString *error, bool *generalMissing);

    XsltLimits m_limits;
    StylesheetFetch m_fetchGeneral;
    std::optional<QByteArray> m_general; // fetched once per renderer
    std::optional<EInvoiceDocument> m_document;
    InvoiceArithmetic m_arithmetic;
};
