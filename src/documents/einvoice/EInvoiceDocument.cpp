/*
 * Builds an invoice document from a Base64 ZIP package or from raw XML. fromBase64Zip unpacks the
 * package under zipLimits and passes the bytes to fromXml, which parses them as untrusted XML and
 * then looks for an embedded XSLT attachment. A failure at either step returns nullopt, and the
 * message goes to error when error is non-null. The stylesheet search stores the file name and the
 * decoded bytes, or a reading error, for the accessors; invoiceId and uuid read root children on
 * demand.
 */
#include "EInvoiceDocument.h"

#include "Encoding.h"
#include "SharedError.h"
#include "XmlNodes.h"

using namespace xmlnodes;

ZipLimits EInvoiceDocument::zipLimits()
{
    ZipLimits limits;
    // At most 16 entries and 16 × 1024 × 1024 = 16,777,216 uncompressed bytes.
    limits.maxEntries = 16;
    limits.maxUncompressedBytes = 16ll * 1024 * 1024;
    return limits;
}

std::optional<EInvoiceDocument> EInvoiceDocument::fromBase64Zip(const QString &text, QString *error)
{
    QByteArray xml;
    try {
        // Caps, entry names and the byte-level refusal of a DTD.
        xml = Base64ZipToXmlBytes(text, zipLimits());
    } catch (const SharedError &e) {
        // error may be null, and the caller then sees only nullopt.
        if (error)
            *error = e.message();
        return std::nullopt;
    }
    return fromXml(xml, error);
}

std::optional<EInvoiceDocument> EInvoiceDocument::fromXml(const QByteArray &xml, QString *error)
{
    EInvoiceDocument document;
    document.m_xml = UntrustedXml::parse(xml, QStringLiteral("Fatura"), "qelt-memory:invoice", error);
    if (!document.m_xml.isValid())
        return std::nullopt;
    // The stylesheet search runs only on a document that parsed.
    document.findEmbeddedStylesheet();
    return document;
}

void EInvoiceDocument::findEmbeddedStylesheet()
{
    const xmlNode *root = xmlDocGetRootElement(m_xml.doc());
    const xmlNode *found = nullptr;
    for (const xmlNode *reference : children(root, "AdditionalDocumentReference")) {
        for (const xmlNode *attachment : children(reference, "Attachment")) {
            for (const xmlNode *object : children(attachment, "EmbeddedDocumentBinaryObject")) {
                if (attribute(object, "filename").contains(QLatin1String(".xslt"), Qt::CaseInsensitive))
                    found = object; // the last one wins
            }
        }
    }
    // Without an .xslt attachment, hasEmbeddedStylesheet stays false and the other fields stay
    // empty.
    if (!found)
        return;
    m_hasEmbedded = true;
    m_embeddedFileName = attribute(found, "filename");
    QByteArray compact = text(found).toLatin1();
    // Whitespace is stripped because the decoder below aborts on any character outside the Base64
    // alphabet; a character that toLatin1 cannot map also makes decoding fail.
    compact.replace('\r', "").replace('\n', "").replace('\t', "").replace(' ', "");
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    // On a decoding error or an empty result, m_hasEmbedded stays true with empty bytes and a
    // message, so choosing the embedded stylesheet can report why it failed.
    if (!decoded || (*decoded).isEmpty())
        m_embeddedError = QStringLiteral("Faturadaki stil dosyası eki (%1) okunamadı: Base64 metni bozuk ya da boş.")
                              .arg(m_embeddedFileName);
    else
        m_embedded = *decoded;
}

QString EInvoiceDocument::invoiceId() const
{
    return text(child(xmlDocGetRootElement(m_xml.doc()), "ID")).trimmed();
}

QString EInvoiceDocument::uuid() const
{
    return text(child(xmlDocGetRootElement(m_xml.doc()), "UUID")).trimmed();
}
