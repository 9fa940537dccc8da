#pragma once

// One electronic invoice as the service sends it: Base64 text of a ZIP whose
// first entry is the UBL-TR invoice, which may carry its own stylesheet as an
// attachment. Everything in it is untrusted (see XsltSandbox.h).

#include "XsltSandbox.h"
#include "ZipReader.h"

#include <QByteArray>
#include <QString>
#include <optional>

class EInvoiceDocument
{
public:
    // An e-invoice package is one XML document and perhaps a few attachments.
    static ZipLimits zipLimits();

    // Base64 → ZIP → first entry → invoice. nullopt with a Turkish *error
    // when any step refuses it.
    static std::optional<EInvoiceDocument> fromBase64Zip(const QString &text, QString *error);
    static std::optional<EInvoiceDocument> fromXml(const QByteArray &xml, QString *error);

    const UntrustedXml &xml() const { return m_xml; }

    // The invoice's own stylesheet: the last attachment of an
    // AdditionalDocumentReference whose file name contains ".xslt" in any
    // letter case (".xsl" alone does not count).
    bool hasEmbeddedStylesheet() const { return m_hasEmbedded; }
    QString embeddedFileName() const { return m_embeddedFileName; }
    QByteArray embeddedStylesheet() const { return m_embedded; }
    // Why the attachment could not be read (then the bytes are empty).
    QString embeddedError() const { return m_embeddedError; }

    // Invoice number and ETTN, for titles.
    QString invoiceId() const;
    QString uuid() const;

private:
    void findEmbeddedStylesheet();

    UntrustedXml m_xml;
    bool m_hasEmbedded = false;
    QString m_embeddedFileName;
    QByteArray m_embedded;
    QString m_embeddedError;
};
