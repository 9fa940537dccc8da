/*
 * Keeps a special invoice's record, its editable product-line grid, the exchange rate and the
 * goods value consistent with one another. cleared() and loadedRecord() refill the grid and then
 * call calculate(). calculate() recomputes all amounts from the lines and writes each line's
 * totals back into the grid. linesToRecord() copies the product lines and totals into the record
 * before it is stored. check() reports the first broken rule and records the grid cell involved,
 * and fetch, store and countPrint call the service.
 */
#include "OFTInvoiceDocument.h"

#include "CurrencyRates.h"
#include "IVelstor.h"
#include "TUserSession.h"
#include "VelstorCodes.h"

namespace {

// Refusals of setInvoiceOFT besides -1.
namespace SpecialInvoiceCode {
// These are setInvoiceOFT results other than -1, and resultText words each of them differently for
// a save and for a delete.
constexpr int NumberTaken = 2;
constexpr int Approved = 10;
constexpr int Printed = 11;
} // namespace SpecialInvoiceCode

const QString kEmptyField = QStringLiteral("Alan boş olamaz: ");

DocumentCheck empty(const QString &field)
{
    return DocumentCheck::failed(field, kEmptyField + field);
}

// A number field counts as missing when it is blank or reads as zero; "0" and "abc" both fail,
// because toLongLong gives 0 when conversion fails, while "007" passes.
bool noNumber(const QString &text)
{
    return text.trimmed().isEmpty() || text.trimmed().toLongLong() == 0;
}

} // namespace

OFTInvoiceDocument::OFTInvoiceDocument()
{
    // Editable columns are given a maxLength, and read-only columns keep 0.
    const auto column = [](const char *field, const char *caption, GridColumnKind kind, const char *mask, int width,
                           bool editable, int maxLength = 0) {
        RecordColumn c(QLatin1String(field), QString::fromUtf8(caption), kind, QLatin1String(mask), width);
        c.editable = editable;
        c.maxLength = maxLength;
        return c;
    };
    // The column order matches the Column enum, from ColCode at 0 to ColBox at 8, and check()
    // reports problems by these indices.
    m_lines.addColumn(column("UrunKodu", "Ürün Kodu", GridColumnKind::Text, "", 70, true, 10));
    m_lines.addColumn(column("UrunAdi", "Ürün Adı", GridColumnKind::Text, "", 200, false));
    m_lines.addColumn(column("Miktar", "Miktar", GridColumnKind::Number, "#,##0.00", 70, true, 9));
    m_lines.addColumn(column("Birim", "Birimi", GridColumnKind::Text, "", 50, false));
    m_lines.addColumn(column("BirimFiyat", "Birim Fiyatı (TL)", GridColumnKind::Number, "#,##0.00", 100, true, 9));
    m_lines.addColumn(column("KDV", "KDV (%)", GridColumnKind::Number, "0", 50, false));
    m_lines.addColumn(column("ToplamTutar", "Toplam Tutar", GridColumnKind::Number, "#,##0.00", 100, false));
    m_lines.addColumn(column("Agirlik", "Ağırlık (KG)", GridColumnKind::Number, "#,##0.00", 80, true, 7));
    m_lines.addColumn(column("KoliNo", "Koli No", GridColumnKind::Number, "0", 60, true, 6));
    // clear() runs only after the grid has its columns, giving the document its blank starting
    // state.
    clear();
}

TOFTInvoice OFTInvoiceDocument::blankRecord() const
{
    TOFTInvoice r;
    const QDate today = QDate::currentDate();
    // Every choice key starts at -1, so check() sees it as unchosen because it refuses 0 or less.
    for (int *id : {&r.UYRUK_ID, &r.KARGO_FIRMASI_ID, &r.BEYANDA_BULUNAN_ID, &r.ESYANIN_GIDECEGI_ULKE_ID,
                    &r.GUMRUK_KAPISI_ID, &r.FATURA_DOVIZ_ID, &r.FATURA_FIRMA_ID})
        *id = -1;
    // All seven dates start as today, so the date-order rules in check() hold on a new invoice
    // because equal dates pass.
    for (QDate *date : {&r.FATURA_TARIHI, &r.IMALATCI_FATURA_TARIHI, &r.IMALATCI_IRSALIYE_TARIHI, &r.BEYAN_TARIHI,
                        &r.ONAY_TARIHI, &r.DIIB1_TARIH, &r.DIIB2_TARIH})
        *date = today;
    // The invoice starts as neither printed nor approved, and countPrint later sets the print
    // letter to "E".
    r.FATURA_YAZDIRILDIHARF = QStringLiteral("H");
    r.ONAYLANDI = QStringLiteral("H");
    return r;
}

void OFTInvoiceDocument::clearLines()
{
    // The grid keeps one empty line to type into, and check() treats a single line without a
    // product as an invoice with no lines.
    m_lines.setRecords({OFTInvoiceLine{}});
}

void OFTInvoiceDocument::cleared()
{
    // The rate and goods value are reset before calculate(), so the totals of the empty line start
    // from zero.
    m_rate = {};
    m_goodsValue = {};
    clearLines();
    calculate();
}

void OFTInvoiceDocument::loadedRecord()
{
    TOFTInvoice &r = record();
    QList<OFTInvoiceLine> lines;
    // The stored line total is not copied here, because calculate() below recomputes ToplamTutar
    // and KDVTutari from the quantity, price and VAT.
    for (const TOFTInvoiceProduct &p : r.FaturaUrunler) {
        OFTInvoiceLine line;
        line.UrunId = p.URUN_ID;
        line.UrunKodu = p.URUN_KODU;
        line.UrunAdi = p.URUN_ADI;
        line.UrunKisaAdi = p.URUN_KISA_ADI;
        line.UrunGTIP = p.URUN_GTIP;
        line.Miktar = p.MIKTAR;
        line.BirimId = p.BIRIM_ID;
        line.Birim = p.BIRIM;
        line.BirimFiyat = p.BIRIM_FIYATI;
        line.KDV = p.KDV_ORANI;
        line.Agirlik = p.AGIRLIK;
        line.KoliNo = p.KOLI_NO;
        lines.append(line);
    }
    // A stored invoice without products still shows one empty line, the same as clearLines gives.
    if (lines.isEmpty())
        lines.append(OFTInvoiceLine{});
    m_lines.setRecords(lines);
    // The stored rate is kept, not asked again.
    m_rate = Decimal::fromDouble(r.FATURA_DOVIZ_KURU, 4);
    // The goods value keeps 2 decimal places, while the rate keeps 4.
    m_goodsValue = Decimal::fromDouble(r.FATURA_ESYANIN_KIYMETI, 2);
    calculate();
}

bool OFTInvoiceDocument::fillLineWithProduct(int row, int productId, const QString &code)
{
    const TOFTProduct product = GetVelstorService()->getOFTProduct(SessionToken(), productId, code);
    OFTInvoiceLine line = m_lines.recordAt(row);
    // A product id of 0 or less in the answer means no product was found for that id or code.
    if (product.URUN_ID <= 0) {
        // For an unknown product, the line is wiped except for the typed code. calculate() still
        // counts the line because its code is not blank, but with zero amounts, and linesToRecord
        // leaves it out.
        line = OFTInvoiceLine{};
        line.UrunKodu = code;
        m_lines.setRecordAt(row, line);
        return false;
    }
    // Only the product's own fields are replaced, so the quantity, price, weight and box number
    // the user already typed stay as they were.
    line.UrunId = product.URUN_ID;
    line.UrunKodu = product.URUN_KODU;
    line.UrunAdi = product.URUN_ADI;
    line.UrunKisaAdi = product.URUN_KISA_ADI;
    line.UrunGTIP = product.URUN_GTIP;
    line.BirimId = product.BIRIM_ID;
    line.Birim = product.BIRIM_KODU;
    line.KDV = product.KDV_ORANI;
    m_lines.setRecordAt(row, line);
    return true;
}

Decimal OFTInvoiceDocument::rateOn(int currencyId) const
{
    if (currencyId <= 0)
        return {};
    // The customs side takes the rate on the special invoice's date, and the other side on the
    // manufacturer's invoice date.
    const QDate day = m_customsSide ? record().FATURA_TARIHI : record().IMALATCI_FATURA_TARIHI;
    return Decimal::fromDouble(GetCurrencyRateValue(currencyId, day), 4);
}

void OFTInvoiceDocument::calculate()
{
    QList<SpecialInvoiceLine> amounts;
    QList<int> rows;
    // Lines with a blank code are skipped, and rows records the grid row of each amount so the
    // i-th result can be written back to the right line.
    for (int row = 0; row < m_lines.rowCount(); ++row) {
        const OFTInvoiceLine &line = m_lines.recordAt(row);
        if (line.UrunKodu.trimmed().isEmpty())
            continue;
        // Inputs are rounded first: quantity to 2 places, unit price to 4 and weight to 2.
        amounts.append({Decimal::fromDouble(line.Miktar, 2), Decimal::fromDouble(line.BirimFiyat, 4), line.KDV,
                        Decimal::fromDouble(line.Agirlik, 2)});
        rows.append(row);
    }
    m_amounts = specialInvoiceAmounts(amounts);
    for (int i = 0; i < rows.size(); ++i) {
        OFTInvoiceLine line = m_lines.recordAt(rows.at(i));
        // Results are rounded to 6 places, and a row is rewritten only when its total or VAT has
        // actually changed.
        const double total = m_amounts.lineTotals.at(i).rounded(6).toDouble();
        const double vat = m_amounts.lineVats.at(i).rounded(6).toDouble();
        if (line.ToplamTutar != total || line.KDVTutari != vat) {
            line.ToplamTutar = total;
            line.KDVTutari = vat;
            m_lines.setRecordAt(rows.at(i), line);
        }
    }
    if (const auto value = goodsValueInCurrency(m_amounts.subTotal, m_rate))
        m_goodsValue = *value;
}

void OFTInvoiceDocument::linesToRecord()
{
    // Recalculating first makes the record's totals match the lines being copied.
    calculate();
    TOFTInvoice &r = record();
    r.FaturaUrunler.clear();
    for (const OFTInvoiceLine &line : m_lines.records()) {
        // Lines without a product, whether blank or holding an unknown code, are not stored.
        if (line.UrunId <= 0)
            continue;
        TOFTInvoiceProduct p;
        p.URUN_ID = line.UrunId;
        p.URUN_KODU = line.UrunKodu;
        p.URUN_ADI = line.UrunAdi;
        p.URUN_KISA_ADI = line.UrunKisaAdi;
        p.URUN_GTIP = line.UrunGTIP;
        p.MIKTAR = line.Miktar;
        p.BIRIM_ID = line.BirimId;
        p.BIRIM = line.Birim;
        p.BIRIM_FIYATI = line.BirimFiyat;
        p.KDV_ORANI = line.KDV;
        p.SATIR_TUTARI = line.ToplamTutar;
        p.AGIRLIK = line.Agirlik;
        p.KOLI_NO = line.KoliNo;
        r.FaturaUrunler.append(p);
    }
    r.FATURA_DOVIZ_KURU = m_rate.toDouble();
    r.FATURA_ESYANIN_KIYMETI = m_goodsValue.toDouble();
    r.FATURA_TOPLAM_MIKTAR = m_amounts.totalQuantity.toDouble();
    r.FATURA_TOPLAM_AGIRLIK = m_amounts.totalWeight.toDouble();
    r.FATURA_MATRAHI = m_amounts.subTotal.toDouble();
    r.FATURA_KDV_TOPLAMI = m_amounts.vatTotal.toDouble();
    r.FATURA_GENEL_TOPLAMI = m_amounts.grandTotal.toDouble();
}

DocumentCheck OFTInvoiceDocument::check() const
{
    // The mutable problem cell is reset on each call, so a passing check leaves both values at -1.
    m_problemRow = -1;
    m_problemColumn = -1;
    const TOFTInvoice &r = record();
    // Only a grid holding a single line without a product counts as empty; with more rows, the
    // loop below simply skips such lines.
    if (m_lines.rowCount() == 1 && m_lines.recordAt(0).UrunId <= 0) {
        m_problemRow = 0;
        m_problemColumn = ColCode;
        return empty(QStringLiteral("Fatura satırları"));
    }
    for (int row = 0; row < m_lines.rowCount(); ++row) {
        const OFTInvoiceLine &line = m_lines.recordAt(row);
        if (line.UrunId <= 0)
            continue;
        // The row is set before the field tests so that a failure points at this line, and after
        // the loop it goes back to -1 so that header failures name no cell.
        m_problemRow = row;
        if (line.Miktar <= 0) {
            m_problemColumn = ColQuantity;
            return empty(QStringLiteral("Miktar"));
        }
        if (line.BirimFiyat <= 0) {
            m_problemColumn = ColPrice;
            return empty(QStringLiteral("Birim Fiyat"));
        }
        if (line.Agirlik <= 0) {
            m_problemColumn = ColWeight;
            return empty(QStringLiteral("Ağırlık"));
        }
    }
    m_problemRow = -1;
    if (!r.IMALATCI_FATURA_TARIHI.isValid())
        return empty(QStringLiteral("İmalatçı Fatura Tarihi"));
    if (!r.IMALATCI_IRSALIYE_TARIHI.isValid())
        return empty(QStringLiteral("İmalatçı İrsaliye Tarihi"));
    // The delivery note may carry the same date as the manufacturer's invoice, but not a later
    // one.
    if (r.IMALATCI_IRSALIYE_TARIHI > r.IMALATCI_FATURA_TARIHI)
        return DocumentCheck::failed(QStringLiteral("İmalatçı İrsaliye Tarihi"),
                                     QStringLiteral("İmalatçı İrsaliye Tarihi Fatura Tarihinden büyük olamaz!"));
    if (r.IMALATCI_FATURA_SERISI.trimmed().isEmpty())
        return empty(QStringLiteral("İmalatçı Fatura Seri"));
    if (noNumber(r.IMALATCI_FATURA_NUMARASI))
        return empty(QStringLiteral("İmalatçı Fatura Numarası"));
    if (r.IMALATCI_IRSALIYE_SERISI.trimmed().isEmpty())
        return empty(QStringLiteral("İmalatçı İrsaliye Seri"));
    if (noNumber(r.IMALATCI_IRSALIYE_NUMARASI))
        return empty(QStringLiteral("İmalatçı İrsaliye Numarası"));
    if (r.KARGO_FIRMASI_ID <= 0)
        return empty(QStringLiteral("Kargo Adı"));
    if (noNumber(r.KOLI_SAYISI))
        return empty(QStringLiteral("Koli Sayısı"));
    if (r.KOLI_NUMARASI.trimmed().isEmpty())
        return empty(QStringLiteral("Koli Numarası"));
    if (r.FATURA_DOVIZ_ID <= 0)
        return empty(QStringLiteral("Döviz"));
    // Users outside the customs side are done at this point, because everything below is the
    // customs part.
    if (!m_customsSide)
        return DocumentCheck::passed();
    if (!r.FATURA_TARIHI.isValid())
        return empty(QStringLiteral("Özel Fatura Tarihi"));
    if (r.IMALATCI_FATURA_TARIHI > r.FATURA_TARIHI)
        return DocumentCheck::failed(QStringLiteral("İmalatçı Fatura Tarihi"),
                                     QStringLiteral("İmalatçı Fatura Tarihi Özel Fatura Tarihinden büyük olamaz!"));
    // The declaration date is optional, but once it is set it may not fall before the special
    // invoice's date.
    if (r.BEYAN_TARIHI.isValid() && r.BEYAN_TARIHI < r.FATURA_TARIHI)
        return DocumentCheck::failed(QStringLiteral("Beyan Tarihi"),
                                     QStringLiteral("Beyan Tarihi Özel Fatura Tarihinden küçük olamaz!"));
    if (r.TURIST_ADI.trimmed().isEmpty())
        return empty(QStringLiteral("Adı Soyadı"));
    if (r.UYRUK_ID <= 0)
        return empty(QStringLiteral("Uyruğu"));
    if (r.PASAPORT_NO.trimmed().isEmpty())
        return empty(QStringLiteral("Pasaport No"));
    if (r.FATURA_SERISI.trimmed().isEmpty())
        return empty(QStringLiteral("Fatura Seri"));
    if (noNumber(r.FATURA_NUMARASI))
        return empty(QStringLiteral("Fatura No"));
    if (r.BEYANDA_BULUNAN_ID <= 0)
        return empty(QStringLiteral("Beyanda Bulunan"));
    if (r.ESYANIN_GIDECEGI_ULKE_ID <= 0)
        return empty(QStringLiteral("Eşyanın Gideceği Ülke"));
    if (r.GUMRUK_KAPISI_ID <= 0)
        return empty(QStringLiteral("Gümrük Kapısı"));
    // A goods value of zero or less is reported against the currency field.
    if (m_goodsValue <= Decimal())
        return DocumentCheck::failed(QStringLiteral("Döviz"), QStringLiteral("Döviz Kuru  sıfır olamaz !"));
    return DocumentCheck::passed();
}

QString OFTInvoiceDocument::resultText(int code, DocumentOperation operation) const
{
    // The same code gives a different message for a delete than for a save.
    const bool removing = operation == DocumentOperation::Delete;
    switch (code) {
    case ResultCode::Ok: return {};
    case ResultCode::Refused:
        return removing ? QStringLiteral("Fatura silinemedi! Kayıt bulunamadı ya da bu faturaya erişim yetkiniz yok.")
                        : QStringLiteral("Fatura kaydedilemedi! Zorunlu alanları, ürünleri ve döviz kurunu kontrol "
                                         "ediniz. (Sonuç: -1)");
    case SpecialInvoiceCode::NumberTaken: return QStringLiteral("Bu seri ve numarada bir özel fatura zaten kayıtlı!");
    case SpecialInvoiceCode::Approved:
        return removing ? QStringLiteral("Fatura onaylanmıştır! Silinemez!")
                        : QStringLiteral("Fatura onaylanmıştır! Güncellenemez!");
    case SpecialInvoiceCode::Printed:
        return removing ? QStringLiteral("Fatura yazdırılmıştır! Silinemez!")
                        : QStringLiteral("Fatura yazdırılmıştır! Güncellenemez!");
    default: return Document::resultText(code, operation);
    }
}

std::optional<TOFTInvoice> OFTInvoiceDocument::fetch(const QString &id)
{
    TOFTInvoice found = GetVelstorService()->getInvoiceOFT(SessionToken(), id);
    // An answer whose id is blank or only whitespace counts as no invoice.
    if (found.ID.trimmed().isEmpty())
        return std::nullopt;
    return found;
}

int OFTInvoiceDocument::store(const TOFTInvoice &record, DocumentOperation operation)
{
    // The service's code is returned as it is, for resultText to word.
    return GetVelstorService()->setInvoiceOFT(SessionToken(), record, documentOperationCode(operation));
}

void OFTInvoiceDocument::countPrint()
{
    TOFTInvoice &r = record();
    // The count and the print letter change in the record held here, and then the whole record is
    // sent to the service.
    ++r.FATURA_YAZDIRILDI;
    r.FATURA_YAZDIRILDIHARF = QStringLiteral("E");
    GetVelstorService()->setPrintCountInvoiceOFT(SessionToken(), r);
}
