#pragma once

// E-invoice packages as the service sends them, made from the UBL-TR fixture
// in tests/data/einvoice: the invoice, with or without stylesheet
// attachments, zipped and Base64-encoded.

#include "../common/ZipFixture.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

namespace einvoicetest {

inline QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(QELT_TEST_DATA "/einvoice/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

inline QByteArray invoiceXml() { return fixture(QStringLiteral("taxfree-invoice.xml")); }
inline QByteArray ownLayout() { return fixture(QStringLiteral("own-layout.xslt")); }
inline QByteArray generalStylesheet()
{
    QFile file(QStringLiteral(QELT_SOURCE_DIR "/service/demo/GeneralForm.xsl"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The invoice with attachments (file name, content), in this order, as the
// issuer's software embeds them.
inline QByteArray withAttachments(const QByteArray &xml, const QList<QPair<QByteArray, QByteArray>> &attachments)
{
    QByteArray references;
    int id = 0;
    for (const auto &[fileName, content] : attachments) {
        references += "<cac:AdditionalDocumentReference><cbc:ID>" + QByteArray::number(++id)
                      + "</cbc:ID><cbc:IssueDate>2024-05-14</cbc:IssueDate><cac:Attachment>"
                        "<cbc:EmbeddedDocumentBinaryObject characterSetCode=\"UTF-8\" encodingCode=\"Base64\" "
                        "mimeCode=\"application/xml\" filename=\""
                      + fileName + "\">" + content.toBase64() + "</cbc:EmbeddedDocumentBinaryObject>"
                      + "</cac:Attachment></cac:AdditionalDocumentReference>\n  ";
    }
    QByteArray result = xml;
    result.replace("<cac:AccountingSupplierParty>", references + "<cac:AccountingSupplierParty>");
    return result;
}

inline QByteArray withOwnLayout(const QByteArray &fileName = "ADH2024000000123.xslt")
{
    return withAttachments(invoiceXml(), {{fileName, ownLayout()}});
}

inline QString package(const QByteArray &xml, const QByteArray &entryName = "ADH2024000000123.xml")
{
    return ziptest::base64(ziptest::makeZip({{entryName, xml}}));
}

} // namespace einvoicetest
