/*
 * Builds a UBL invoice for a tax-free sale and packs documents into a one-entry ZIP. ublInvoiceXml
 * writes the header, an optional embedded XSLT, the parties, an optional exchange rate, the totals
 * and then the lines. It writes them through UblWriter, whose open() and close() calls must pair
 * up. Line amounts and tax are rounded per line, and eInvoiceTotals sums those rounded values, so
 * the totals agree with the lines. zipOneEntry compresses with zlib's raw deflate and writes the
 * local header, the central directory and the end record by hand. GetTaxfreeInvoice serves a
 * stored invoice zipped and in Base64.
 */
#include "EInvoiceDocuments.h"

#include "EInvoiceXml.h"
#include "HandlerSupport.h"
#include "store/Store.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QXmlStreamWriter>
#include <map>
#include <zlib.h>

namespace {

using EInvoiceXml::AggregateNs;
using EInvoiceXml::BasicNs;
using EInvoiceXml::InvoiceNs;

// The operator, who stands between the shop and the tourist on a tax-free invoice.
const QString kOperatorName = QStringLiteral("QELT VERGİ İADE HİZMETLERİ A.Ş.");
const QString kOperatorTaxNo = QStringLiteral("7330512846");

// The stylesheet some shops embed in their invoices: our own plain layout.
QByteArray invoiceStylesheet(const QString &accent)
{
    // arg() fills %1 with the accent and %2–%4 with the namespaces. The lone % signs before
    // <xsl:value-of are left alone because no digit follows them, so they print a percent sign.
    return QStringLiteral(R"xslt(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
 xmlns:inv="%2" xmlns:cac="%3" xmlns:cbc="%4"
 exclude-result-prefixes="inv cac cbc">
<xsl:output method="html" encoding="UTF-8" indent="yes"/>
<xsl:template match="/inv:Invoice">
<html><head><meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
<title>e-Fatura <xsl:value-of select="cbc:ID"/></title>
<style>body{font-family:Tahoma,Arial,sans-serif;font-size:12px;margin:24px}
h1{font-size:18px;color:%1;margin:0 0 4px 0}h2{font-size:14px;color:%1}
table{border-collapse:collapse;margin-top:8px}td,th{border:1px solid #9aa;padding:3px 8px}
th{background:%1;color:#fff}.sayi{text-align:right}</style></head>
<body>
<xsl:variable name="satici" select="cac:AccountingSupplierParty/cac:Party"/>
<xsl:variable name="turist" select="cac:BuyerCustomerParty/cac:Party/cac:Person"/>
<h1><xsl:value-of select="$satici/cac:PartyName/cbc:Name"/></h1>
<div><xsl:value-of select="$satici/cac:PostalAddress/cbc:StreetName"/> / <xsl:value-of select="$satici/cac:PostalAddress/cbc:CityName"/></div>
<div>Vergi Dairesi: <xsl:value-of select="$satici/cac:PartyTaxScheme/cac:TaxScheme/cbc:Name"/> - VKN: <xsl:value-of select="$satici/cac:PartyIdentification/cbc:ID"/></div>
<h2>e-FATURA</h2>
<table>
<tr><td>Fatura No</td><td><xsl:value-of select="cbc:ID"/></td></tr>
<tr><td>Fatura Tarihi</td><td><xsl:value-of select="cbc:IssueDate"/><xsl:text> </xsl:text><xsl:value-of select="cbc:IssueTime"/></td></tr>
<tr><td>Senaryo / Tip</td><td><xsl:value-of select="cbc:ProfileID"/> / <xsl:value-of select="cbc:InvoiceTypeCode"/></td></tr>
<tr><td>ETTN</td><td><xsl:value-of select="cbc:UUID"/></td></tr>
<tr><td>Alıcı</td><td><xsl:value-of select="$turist/cbc:FirstName"/><xsl:text> </xsl:text><xsl:value-of select="$turist/cbc:FamilyName"/></td></tr>
<tr><td>Pasaport No / Uyruk</td><td><xsl:value-of select="$turist/cac:IdentityDocumentReference/cbc:ID"/> / <xsl:value-of select="$turist/cbc:NationalityID"/></td></tr>
</table>
<table>
<tr><th>Sıra</th><th>Mal / Hizmet</th><th>Miktar</th><th>Birim Fiyat</th><th>KDV Oranı</th><th>KDV Tutarı</th><th>Tutar</th></tr>
<xsl:for-each select="cac:InvoiceLine">
<tr><td><xsl:value-of select="cbc:ID"/></td><td><xsl:value-of select="cac:Item/cbc:Name"/></td>
<td class="sayi"><xsl:value-of select="cbc:InvoicedQuantity"/></td>
<td class="sayi"><xsl:value-of select="format-number(cac:Price/cbc:PriceAmount, '#,##0.00')"/></td>
<td class="sayi">%<xsl:value-of select="cac:TaxTotal/cac:TaxSubtotal/cbc:Percent"/></td>
<td class="sayi"><xsl:value-of select="format-number(cac:TaxTotal/cbc:TaxAmount, '#,##0.00')"/></td>
<td class="sayi"><xsl:value-of select="format-number(cbc:LineExtensionAmount, '#,##0.00')"/></td></tr>
</xsl:for-each>
</table>
<table>
<tr><td>Mal Hizmet Toplam Tutarı</td><td class="sayi"><xsl:value-of select="format-number(cac:LegalMonetaryTotal/cbc:LineExtensionAmount, '#,##0.00')"/></td></tr>
<xsl:for-each select="cac:TaxTotal/cac:TaxSubtotal">
<tr><td>Hesaplanan KDV (%<xsl:value-of select="cbc:Percent"/>)</td><td class="sayi"><xsl:value-of select="format-number(cbc:TaxAmount, '#,##0.00')"/></td></tr>
</xsl:for-each>
<tr><td>Vergiler Dahil Toplam Tutar</td><td class="sayi"><xsl:value-of select="format-number(cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount, '#,##0.00')"/></td></tr>
<tr><th>Ödenecek Tutar</th><th class="sayi"><xsl:value-of select="format-number(cac:LegalMonetaryTotal/cbc:PayableAmount, '#,##0.00')"/><xsl:text> </xsl:text><xsl:value-of select="cbc:DocumentCurrencyCode"/></th></tr>
</table>
</body></html>
</xsl:template>
</xsl:stylesheet>
)xslt")
        .arg(accent, InvoiceNs, AggregateNs, BasicNs)
        .toUtf8();
}

class UblWriter
{
public:
    // The writer appends to the caller's byte array, and auto-formatting indents the output.
    explicit UblWriter(QByteArray *out) : m_xml(out) { m_xml.setAutoFormatting(true); }

    // Writes one complete element in the basic namespace. open() instead starts an aggregate
    // element that stays open until the matching close().
    void cbc(const QString &name, const QString &value, const QList<std::pair<QString, QString>> &attributes = {})
    {
        m_xml.writeStartElement(BasicNs, name);
        for (const auto &[attribute, text] : attributes)
            m_xml.writeAttribute(attribute, text);
        m_xml.writeCharacters(value);
        m_xml.writeEndElement();
    }
    void amount(const QString &name, Decimal value, const QString &currency)
    {
        // Amounts are written with two decimals and a currencyID attribute.
        cbc(name, value.toText(2), {{QStringLiteral("currencyID"), currency}});
    }
    void open(const QString &name) { m_xml.writeStartElement(AggregateNs, name); }
    void close() { m_xml.writeEndElement(); }
    QXmlStreamWriter &xml() { return m_xml; }

private:
    QXmlStreamWriter m_xml;
};

void writeStylesheetReference(UblWriter &w, const EInvoiceContent &inv)
{
    w.open(QStringLiteral("AdditionalDocumentReference"));
    w.cbc(QStringLiteral("ID"), inv.ettn);
    w.cbc(QStringLiteral("IssueDate"), inv.issueDate.toString(Qt::ISODate));
    w.cbc(QStringLiteral("DocumentType"), QStringLiteral("XSLT"));
    w.open(QStringLiteral("Attachment"));
    // The same layout in a colour of the company's own.
    static const char *const accents[] = {"#1f4e79", "#7a2e1f", "#2e6b30", "#5b2c6f"};
    // The hash uses a fixed seed, so the same seller tax number always gets the same one of the
    // four colours.
    const QString accent = QString::fromLatin1(accents[qHash(inv.sellerTaxNo, 0) % 4]);
    w.cbc(QStringLiteral("EmbeddedDocumentBinaryObject"), QString::fromLatin1(invoiceStylesheet(accent).toBase64()),
          {{QStringLiteral("characterSetCode"), QStringLiteral("UTF-8")},
           {QStringLiteral("encodingCode"), QStringLiteral("Base64")},
           {QStringLiteral("filename"), inv.invoiceNo + QStringLiteral(".xslt")},
           {QStringLiteral("mimeCode"), QStringLiteral("application/xml")}});
    // The first close() ends Attachment and the second ends AdditionalDocumentReference.
    w.close();
    w.close();
}

void writeParties(UblWriter &w, const EInvoiceContent &inv)
{
    // The seller party is built from the invoice's seller fields, and the country is always
    // Türkiye.
    w.open(QStringLiteral("AccountingSupplierParty"));
    w.open(QStringLiteral("Party"));
    w.open(QStringLiteral("PartyIdentification"));
    w.cbc(QStringLiteral("ID"), inv.sellerTaxNo, {{QStringLiteral("schemeID"), QStringLiteral("VKN")}});
    w.close();
    w.open(QStringLiteral("PartyName"));
    w.cbc(QStringLiteral("Name"), inv.sellerName);
    w.close();
    w.open(QStringLiteral("PostalAddress"));
    w.cbc(QStringLiteral("StreetName"), inv.sellerAddress);
    w.cbc(QStringLiteral("CityName"), inv.sellerCity);
    w.open(QStringLiteral("Country"));
    w.cbc(QStringLiteral("Name"), QStringLiteral("Türkiye"));
    w.close();
    w.close();
    w.open(QStringLiteral("PartyTaxScheme"));
    w.open(QStringLiteral("TaxScheme"));
    w.cbc(QStringLiteral("Name"), inv.sellerTaxOffice);
    w.close();
    w.close();
    w.close();
    w.close();

    // A tax-free sale is invoiced to the operator on behalf of the tourist.
    w.open(QStringLiteral("AccountingCustomerParty"));
    w.open(QStringLiteral("Party"));
    w.open(QStringLiteral("PartyIdentification"));
    w.cbc(QStringLiteral("ID"), kOperatorTaxNo, {{QStringLiteral("schemeID"), QStringLiteral("VKN")}});
    w.close();
    w.open(QStringLiteral("PartyName"));
    w.cbc(QStringLiteral("Name"), kOperatorName);
    w.close();
    w.close();
    w.close();

    // The buyer is the tourist, identified by nationality and passport number. No tax number is
    // written for the buyer.
    w.open(QStringLiteral("BuyerCustomerParty"));
    w.open(QStringLiteral("Party"));
    w.open(QStringLiteral("PostalAddress"));
    w.open(QStringLiteral("Country"));
    w.cbc(QStringLiteral("Name"), inv.touristCountry);
    w.close();
    w.close();
    w.open(QStringLiteral("Person"));
    w.cbc(QStringLiteral("FirstName"), inv.touristName);
    w.cbc(QStringLiteral("FamilyName"), inv.touristSurname);
    w.cbc(QStringLiteral("NationalityID"), inv.nationalityCode);
    w.open(QStringLiteral("IdentityDocumentReference"));
    w.cbc(QStringLiteral("ID"), inv.passportNo);
    w.close();
    w.close();
    w.close();
    w.close();
}

void writeTaxSubtotal(UblWriter &w, const EInvoiceContent &inv, Decimal taxable, Decimal tax, int percent)
{
    w.open(QStringLiteral("TaxSubtotal"));
    w.amount(QStringLiteral("TaxableAmount"), taxable, inv.currency);
    w.amount(QStringLiteral("TaxAmount"), tax, inv.currency);
    w.cbc(QStringLiteral("Percent"), QString::number(percent));
    w.open(QStringLiteral("TaxCategory"));
    // The exemption reason is written only for the VAT-off type that ublInvoiceXml calls vatoff.
    if (inv.invoiceType == 2)
        w.cbc(QStringLiteral("TaxExemptionReason"), QStringLiteral("Yolcu beraberi eşya ihracı: KDV'siz satış"));
    w.open(QStringLiteral("TaxScheme"));
    w.cbc(QStringLiteral("Name"), QStringLiteral("KDV"));
    w.cbc(QStringLiteral("TaxTypeCode"), QStringLiteral("0015"));
    w.close();
    w.close();
    w.close();
}

void writeTotals(UblWriter &w, const EInvoiceContent &inv, const EInvoiceTotals &totals)
{
    w.open(QStringLiteral("TaxTotal"));
    w.amount(QStringLiteral("TaxAmount"), totals.taxTotal, inv.currency);
    for (const EInvoiceTaxSubtotal &s : totals.subtotals)
        writeTaxSubtotal(w, inv, s.taxable, s.tax, s.percent);
    w.close();
    w.open(QStringLiteral("LegalMonetaryTotal"));
    w.amount(QStringLiteral("LineExtensionAmount"), totals.lineExtension, inv.currency);
    // No allowances are written (the allowance total is zero), so the tax-exclusive amount equals
    // the line total.
    w.amount(QStringLiteral("TaxExclusiveAmount"), totals.lineExtension, inv.currency);
    w.amount(QStringLiteral("TaxInclusiveAmount"), totals.payable(), inv.currency);
    w.amount(QStringLiteral("AllowanceTotalAmount"), Decimal{}, inv.currency);
    w.amount(QStringLiteral("PayableAmount"), totals.payable(), inv.currency);
    w.close();
}

void writeLines(UblWriter &w, const EInvoiceContent &inv)
{
    int number = 0;
    for (const EInvoiceLine &line : inv.lines) {
        const Decimal amount = eInvoiceLineAmount(line);
        // VAT-off lines keep their amount but carry percent 0 and tax 0, which matches the zeroed
        // subtotals in ublInvoiceXml.
        const int percent = inv.invoiceType == 2 ? 0 : line.vatRate;
        const Decimal tax = inv.invoiceType == 2 ? Decimal{} : eInvoiceLineTax(line);
        w.open(QStringLiteral("InvoiceLine"));
        // Line IDs count from 1 in the order of inv.lines.
        w.cbc(QStringLiteral("ID"), QString::number(++number));
        w.cbc(QStringLiteral("InvoicedQuantity"), QString::number(line.quantity), {{QStringLiteral("unitCode"), QStringLiteral("C62")}});
        w.amount(QStringLiteral("LineExtensionAmount"), amount, inv.currency);
        w.open(QStringLiteral("TaxTotal"));
        w.amount(QStringLiteral("TaxAmount"), tax, inv.currency);
        writeTaxSubtotal(w, inv, amount, tax, percent);
        w.close();
        w.open(QStringLiteral("Item"));
        w.cbc(QStringLiteral("Name"), line.name);
        w.close();
        w.open(QStringLiteral("Price"));
        w.amount(QStringLiteral("PriceAmount"), line.unitPrice, inv.currency);
        w.close();
        w.close();
    }
}

// DOS date and time of a ZIP entry.
quint32 dosDateTime(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    // A DOS timestamp packs the years since 1980 into bits 25 and up, the month into 21, the day
    // into 16, the hour into 11 and the minute into 5. Seconds are halved, so 14:37:09 stores 4 in
    // the low field.
    return quint32((d.year() - 1980) << 25 | d.month() << 21 | d.day() << 16 | h.hour() << 11 | h.minute() << 5 | h.second() / 2);
}

void put16(QByteArray &out, quint32 value)
{
    // ZIP fields are little-endian, so the low byte goes first, and put32 writes the low half
    // first.
    out.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

QByteArray rawDeflate(const QByteArray &data)
{
    z_stream stream{};
    // A negative window size gives raw deflate with no zlib header or trailer, which is what ZIP
    // method 8 stores.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ServiceFault(QStringLiteral("Sıkıştırma başlatılamadı"));
    // deflateBound gives the worst-case size, so a single Z_FINISH call can finish. If it cannot,
    // rc is not Z_STREAM_END and a fault is raised.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    // The buffer is trimmed to the bytes deflate actually wrote.
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        throw ServiceFault(QStringLiteral("Sıkıştırma tamamlanamadı"));
    return out;
}

// REST GetTaxfreeInvoice: the archive of an approved e-invoice, Base64; empty
// when there is none.
QJsonValue taxfreeInvoice(RequestContext &ctx, const QStringList &args, const QJsonValue &)
{
    requireLookup(ctx, {MenuId::ApprovedEInvoices, MenuId::TaxfreeRefundEntry, MenuId::AgencyRefundEntry});
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT InvoiceNo, TaxNo, Content FROM dbo.E_INVOICES WHERE InvoiceId = ? AND RecordStatus = 0"),
                           {args.value(1).trimmed()});
    // A missing invoice or one with no stored content gives an empty string, not a fault.
    if (!q.next() || q.value(2).toString().isEmpty())
        return QString();
    const int own = ctx.caller.ownCompany();
    // A company caller may fetch an invoice only when its own customer record has the invoice's
    // tax number.
    if (own != -1 && !rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerId = ? AND TaxNumber = ?"), {own, q.value(1)}))
        throw ServiceFault(QStringLiteral("Bu faturaya erişim yetkiniz yok!"));
    // The archive holds one entry named after the invoice number, with an .xml extension.
    const QByteArray zip = zipOneEntry(q.value(0).toString() + QStringLiteral(".xml"), q.value(2).toString().toUtf8());
    return QString::fromLatin1(zip.toBase64());
}

} // namespace

Decimal eInvoiceLineAmount(const EInvoiceLine &line)
{
    // For example, 3 × 12.50 gives 37.50.
    return (Decimal::fromInt(line.quantity) * line.unitPrice).rounded(2);
}

Decimal eInvoiceLineTax(const EInvoiceLine &line)
{
    // The tax is taken from the amount after it is rounded, and is rounded again. This keeps each
    // line's tax consistent with its printed amount.
    return eInvoiceLineAmount(line).percent(line.vatRate).rounded(2);
}

EInvoiceTotals eInvoiceTotals(const QList<EInvoiceLine> &lines)
{
    // std::map keeps the rates in ascending order, so lines at 20, 10 and 20 give the subtotals 10
    // then 20. operator[] creates each rate's entry on first use.
    std::map<int, EInvoiceTaxSubtotal> byRate;
    EInvoiceTotals totals;
    for (const EInvoiceLine &line : lines) {
        EInvoiceTaxSubtotal &s = byRate[line.vatRate];
        s.percent = line.vatRate;
        s.taxable += eInvoiceLineAmount(line);
        s.tax += eInvoiceLineTax(line);
        // The totals add the rounded per-line values, so they equal the sums of the line amounts
        // written.
        totals.lineExtension += eInvoiceLineAmount(line);
        totals.taxTotal += eInvoiceLineTax(line);
    }
    for (const auto &[rate, subtotal] : byRate)
        totals.subtotals.append(subtotal);
    return totals;
}

QByteArray ublInvoiceXml(const EInvoiceContent &inv)
{
    QByteArray out;
    UblWriter w(&out);
    QXmlStreamWriter &xml = w.xml();
    xml.writeStartDocument();
    // The namespaces are declared before the root starts, so the root carries the declarations and
    // child elements use the cac and cbc prefixes.
    xml.writeDefaultNamespace(InvoiceNs);
    xml.writeNamespace(AggregateNs, QStringLiteral("cac"));
    xml.writeNamespace(BasicNs, QStringLiteral("cbc"));
    xml.writeStartElement(InvoiceNs, QStringLiteral("Invoice"));
    const bool vatoff = inv.invoiceType == 2;
    w.cbc(QStringLiteral("UBLVersionID"), QStringLiteral("2.1"));
    w.cbc(QStringLiteral("CustomizationID"), QStringLiteral("TR1.2"));
    w.cbc(QStringLiteral("ProfileID"), vatoff ? QStringLiteral("IHRACAT") : QStringLiteral("YOLCUBERABERFATURA"));
    w.cbc(QStringLiteral("ID"), inv.invoiceNo);
    w.cbc(QStringLiteral("CopyIndicator"), QStringLiteral("false"));
    w.cbc(QStringLiteral("UUID"), inv.ettn);
    w.cbc(QStringLiteral("IssueDate"), inv.issueDate.toString(Qt::ISODate));
    w.cbc(QStringLiteral("IssueTime"), inv.issueTime.toString(QStringLiteral("HH:mm:ss")));
    w.cbc(QStringLiteral("InvoiceTypeCode"), vatoff ? QStringLiteral("ISTISNA") : QStringLiteral("SATIS"));
    w.cbc(QStringLiteral("Note"), vatoff ? QStringLiteral("KDV'siz satış: eşya yurt dışına çıkarılacaktır.")
                                         : QStringLiteral("Yolcu beraberi eşya: KDV gümrük onayından sonra iade edilir."));
    w.cbc(QStringLiteral("DocumentCurrencyCode"), inv.currency);
    w.cbc(QStringLiteral("LineCountNumeric"), QString::number(inv.lines.size()));
    if (inv.embedStylesheet)
        writeStylesheetReference(w, inv);
    writeParties(w, inv);
    // An exchange-rate block is written only for a currency other than TRY, with the rate to four
    // decimals.
    if (inv.currency != QLatin1String("TRY")) {
        w.open(QStringLiteral("PricingExchangeRate"));
        w.cbc(QStringLiteral("SourceCurrencyCode"), inv.currency);
        w.cbc(QStringLiteral("TargetCurrencyCode"), QStringLiteral("TRY"));
        w.cbc(QStringLiteral("CalculationRate"), inv.exchangeRate.toText(4));
        w.cbc(QStringLiteral("Date"), inv.issueDate.toString(Qt::ISODate));
        w.close();
    }
    EInvoiceTotals totals = eInvoiceTotals(inv.lines);
    // The zeroing happens after eInvoiceTotals, so the taxable bases still come from the line
    // amounts.
    if (vatoff) {
        // Sold without VAT: the bases stay, no tax is charged.
        for (EInvoiceTaxSubtotal &s : totals.subtotals) {
            s.percent = 0;
            s.tax = {};
        }
        totals.taxTotal = {};
    }
    writeTotals(w, inv, totals);
    writeLines(w, inv);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QByteArray zipOneEntry(const QString &entryName, const QByteArray &data)
{
    const QByteArray name = entryName.toUtf8();
    const QByteArray packed = rawDeflate(data);
    // The CRC is computed over the uncompressed data, and both headers repeat it.
    const quint32 crc = quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    const quint32 stamp = dosDateTime(QDateTime::currentDateTime());
    // General-purpose flag bit 11 marks the entry name as UTF-8.
    constexpr quint32 utf8Names = 1u << 11;

    QByteArray zip;
    put32(zip, 0x04034b50); // local file header
    put16(zip, 20);
    put16(zip, utf8Names);
    put16(zip, 8); // deflate
    put32(zip, stamp);
    put32(zip, crc);
    put32(zip, quint32(packed.size()));
    put32(zip, quint32(data.size()));
    put16(zip, quint32(name.size()));
    put16(zip, 0);
    zip.append(name).append(packed);

    // The central directory starts right after the single local entry, and the end record points
    // to it.
    const quint32 directoryOffset = quint32(zip.size());
    put32(zip, 0x02014b50); // central directory
    put16(zip, 20);
    put16(zip, 20);
    put16(zip, utf8Names);
    put16(zip, 8);
    put32(zip, stamp);
    put32(zip, crc);
    put32(zip, quint32(packed.size()));
    put32(zip, quint32(data.size()));
    put16(zip, quint32(name.size()));
    put16(zip, 0); // extra
    put16(zip, 0); // comment
    put16(zip, 0); // disk
    put16(zip, 0); // internal attributes
    put32(zip, 0); // external attributes
    // The only local header starts at byte 0 of the archive.
    put32(zip, 0); // offset of the local header
    zip.append(name);
    const quint32 directorySize = quint32(zip.size()) - directoryOffset;

    put32(zip, 0x06054b50); // end of central directory
    put16(zip, 0);
    put16(zip, 0);
    // The archive holds one entry on this disk and one entry in total.
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, directorySize);
    put32(zip, directoryOffset);
    put16(zip, 0);
    return zip;
}

void registerEInvoiceHandlers(HandlerRegistry &registry)
{
    registry.addRest(QStringLiteral("GetTaxfreeInvoice"), taxfreeInvoice);
}
