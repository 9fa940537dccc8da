#pragma once

// XML and XSLT from outside. Electronic invoices and the stylesheets they carry
// come from whoever issued them, so both are handled as hostile input:
//
// - XML is parsed with no document type declaration (a document with one is
//   refused), no entity substitution, no network and no external subsets;
// - a stylesheet may not load anything: xsl:include / xsl:import, document()
//   and exsl:document are refused by the security preferences, and every
//   loader answers "no" even where a preference would allow;
// - a transformation is stopped after a time, a template depth, an XPath work
//   budget and a memory budget, and its output is capped.
//
// Nothing here is written to disk and nothing touches widgets.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

struct _xmlDoc;

struct XsltLimits
{
    int maxMillis = 5000;                      // wall time of one transformation
    qint64 maxOutputBytes = 1'500'000;         // the HTML view takes about this much from memory
    qint64 maxStylesheetBytes = 4 * 1024 * 1024;
    qint64 maxMemoryBytes = 256ll * 1024 * 1024; // held by the XML library during one transformation
    int maxTemplateDepth = 1000;
    unsigned long maxXPathOperations = 50'000'000;
};

// A parsed document. Move-only; frees its tree.
class UntrustedXml
{
public:
    UntrustedXml();
    ~UntrustedXml();
    UntrustedXml(UntrustedXml &&other) noexcept;
    UntrustedXml &operator=(UntrustedXml &&other) noexcept;

    // `what` names the document in messages ("fatura", "stil dosyası");
    // `url` is the name it is known by inside the transformation (never a
    // file or network address). On failure the result is invalid and
    // *error holds a Turkish message.
    static UntrustedXml parse(const QByteArray &bytes, const QString &what, const QByteArray &url, QString *error);

    bool isValid() const { return m_doc != nullptr; }
    _xmlDoc *doc() const { return m_doc; }
    // Hands the tree over (to the stylesheet compiler, which then owns it).
    _xmlDoc *release();

private:
    _xmlDoc *m_doc = nullptr;
};

struct XsltOutcome
{
    bool ok = false;
    QByteArray output; // UTF-8
    QString error;     // Turkish, for the user
    QStringList refused; // what the stylesheet tried to reach and was refused
};

// Transforms `document` with the stylesheet text.
XsltOutcome transformUntrusted(const UntrustedXml &document, const QByteArray &stylesheet,
                               const XsltLimits &limits = {});

// The same from the two texts: the result, or the error message when loading
// or transforming fails.
QString DoTransform(const QByteArray &XML, const QByteArray &XSLT);
// The stylesheet read from a file or a resource (":/…"); only the program's own.
QString DoTransformFile(const QByteArray &XML, const QString &XSLTFile);
