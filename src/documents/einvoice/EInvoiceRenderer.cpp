/*
 * Turns a loaded invoice into HTML. loadPackage and loadXml replace the current document and
 * recompute its arithmetic checks. render then gets stylesheet bytes for the requested kind and
 * runs the sandboxed transform. When a kind other than Standard fails, render retries with the
 * built-in standard layout and marks the result as a fallback; if that also fails, both errors go
 * on an error page. The general stylesheet is fetched through the injected callback when first
 * needed and kept in memory.
 */
#include "EInvoiceRenderer.h"

#include <QElapsedTimer>
#include <QFile>

QString stylesheetKindText(StylesheetKind kind)
{
    switch (kind) {
    case StylesheetKind::Embedded: return QStringLiteral("faturanın kendi stil dosyası");
    case StylesheetKind::Standard: return QStringLiteral("standart görünüm");
    case StylesheetKind::General: return QStringLiteral("sunucunun genel stil dosyası");
    }
    // Reached only for a value outside the enum.
    return {};
}

StylesheetKind initialStylesheet(bool hasEmbedded, bool useStandardLayout)
{
    if (!hasEmbedded)
        return StylesheetKind::General;
    return useStandardLayout ? StylesheetKind::Standard : StylesheetKind::Embedded;
}

QByteArray standardStylesheet()
{
    QFile file(QStringLiteral(":/einvoice/XSLT"));
    // A resource that cannot be opened yields empty bytes, not an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray errorPage(const QString &message)
{
    // Escaping comes before newlines become <br>, so the inserted tags are the only markup. render
    // joins two errors with a newline, which shows as a line break.
    QString body = message.toHtmlEscaped();
    body.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>e-Belge</title></head>"
                          "<body style=\"font-family:sans-serif;font-size:10pt;margin:16px\">"
                          "<h3 style=\"color:#a00000\">Fatura gösterilemedi</h3><p>%1</p></body></html>")
        .arg(body)
        .toUtf8();
}

EInvoiceRenderer::EInvoiceRenderer(XsltLimits limits) : m_limits(limits) {}

bool EInvoiceRenderer::loadPackage(const QString &base64Zip, QString *error)
{
    return adopt(EInvoiceDocument::fromBase64Zip(base64Zip, error));
}

bool EInvoiceRenderer::loadXml(const QByteArray &xml, QString *error)
{
    return adopt(EInvoiceDocument::fromXml(xml, error));
}

bool EInvoiceRenderer::adopt(std::optional<EInvoiceDocument> document)
{
    m_document = std::move(document);
    // A failed load leaves a default InvoiceArithmetic, so a previous invoice's checks do not
    // outlive it.
    m_arithmetic = m_document ? InvoiceArithmetic::check(m_document->xml()) : InvoiceArithmetic();
    return m_document.has_value();
}

QList<StylesheetKind> EInvoiceRenderer::availableStylesheets() const
{
    QList<StylesheetKind> kinds;
    if (m_document && m_document->hasEmbeddedStylesheet())
        kinds.append(StylesheetKind::Embedded);
    // Standard and General are offered for every invoice, even when none is loaded.
    kinds.append(StylesheetKind::Standard);
    kinds.append(StylesheetKind::General);
    return kinds;
}

std::optional<QByteArray> EInvoiceRenderer::stylesheetBytes(StylesheetKind kind, QString *error, bool *generalMissing)
{
    switch (kind) {
    case StylesheetKind::Embedded:
        // error and generalMissing are written without a null test; render always passes valid
        // pointers.
        if (!m_document || !m_document->hasEmbeddedStylesheet()) {
            *error = QStringLiteral("Faturada stil dosyası eki yok.");
            return std::nullopt;
        }
        if (!m_document->embeddedError().isEmpty()) {
            *error = m_document->embeddedError();
            return std::nullopt;
        }
        return m_document->embeddedStylesheet();
    case StylesheetKind::Standard:
        return standardStylesheet();
    case StylesheetKind::General:
        // The callback runs only while nothing is cached. Its own error text is dropped in favour
        // of the fixed message below, and a failed fetch leaves m_general empty, so the next
        // render tries again.
        if (!m_general && m_fetchGeneral) {
            QString fetchError;
            m_general = m_fetchGeneral(&fetchError);
        }
        if (!m_general) {
            *generalMissing = true;
            *error = QStringLiteral("Varsayılan xslt dosyası bulunamadı!");
            return std::nullopt;
        }
        return m_general;
    }
    return std::nullopt;
}

RenderResult EInvoiceRenderer::render(StylesheetKind kind)
{
    RenderResult result;
    result.requested = kind;
    result.shown = kind;
    if (!m_document) {
        result.error = QStringLiteral("Gösterilecek fatura yok.");
        result.html = errorPage(result.error);
        return result;
    }
    QElapsedTimer clock;
    clock.start();
    // Captures result so that a missing general stylesheet is flagged whichever attempt hits it.
    auto transformWith = [&](StylesheetKind which, QString *error) -> std::optional<QByteArray> {
        const auto stylesheet = stylesheetBytes(which, error, &result.generalMissing);
        if (!stylesheet)
            return std::nullopt;
        XsltOutcome outcome = transformUntrusted(m_document->xml(), *stylesheet, m_limits);
        if (!outcome.ok) {
            *error = outcome.error;
            return std::nullopt;
        }
        return std::move(outcome.output);
    };

    if (auto html = transformWith(kind, &result.error)) {
        result.html = std::move(*html);
        result.rendered = true;
    } else if (kind != StylesheetKind::Standard) {
        // The invoice is still shown, through the layout we trust.
        QString standardError;
        // The standard layout's error is kept apart so result.error still explains why the
        // requested kind failed.
        if (auto standard = transformWith(StylesheetKind::Standard, &standardError)) {
            result.html = std::move(*standard);
            result.rendered = true;
            result.fallback = true;
            result.shown = StylesheetKind::Standard;
        } else {
            result.html = errorPage(result.error + QStringLiteral("\n") + standardError);
        }
    } else {
        // A failing Standard has nothing to fall back to.
        result.html = errorPage(result.error);
    }
    // When a fallback ran, this covers both attempts, including any general stylesheet fetch.
    result.transformMs = clock.elapsed();
    return result;
}
