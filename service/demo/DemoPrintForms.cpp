/*
 * Generates the demo print-form layouts for three document kinds: a special invoice, a purchase
 * instruction and a VAT-off invoice. Each kind has its own function that drives a FormBuilder,
 * placing captions, bound fields and column headings on a page header band, one line band and a
 * page footer. It then turns the result into layout text with writePrintLayout. layoutOf picks one
 * of the three by print-form type, and fill writes all three into PRINT_FORMS for one company. A
 * field's grid row is its position in the printable-field lists of the header and line record
 * types given to the builder.
 */
#include "DemoPrintForms.h"

#include "PrintLayout.h"
#include "store/Store.h"
#include "VelstorDocumentRecords.h"

namespace {

// Every band rect starts at x = 30. Header and footer items placed at kLeft + 10 sit 10 units
// inside the band's left edge.
constexpr int kLeft = 30;
// Band rects run from 30 to 750. The widest columns end there, e.g. the amount column 655 + 95 =
// 750, and the right-hand header block ends at 470 + 270 = 740.
constexpr int kWidth = 720;

// Builds a layout as the designer would write it: header fields named "D",
// line fields "R", each field's lines its name, its row in the designer's
// field grid and its band.
class FormBuilder
{
public:
    // The two name lists are fixed here and read by every field() call. The record types passed in
    // must therefore be the ones whose properties the form binds, header type first.
    FormBuilder(const QMetaObject *header, const QMetaObject *line)
        : m_headerFields(printableFields(header)), m_lineFields(printableFields(line))
    {
    }

    // Header and footer rects are overwritten on each call, so the last call wins. Each form
    // function calls each of them once, before adding that band's items.
    void pageHeader(int top, int height) { m_layout.pHeader = LayoutRect{top, kLeft, height, kWidth}; }
    void pageFooter(int top, int height) { m_layout.pFooter = LayoutRect{top, kLeft, height, kWidth}; }
    // The line band is inserted at position 0 of recordBands. Each form calls this once, right
    // after its column headings.
    void rows(int top, int height) { m_layout.recordBands.insert(0, LayoutRect{top, kLeft, height, kWidth}); }

    // Static captions go into texts, using the current size as the index, so they keep call order.
    // Unlike fields they get no name and no grid row, only the caption as their single line.
    void text(const QString &band, int top, int left, int width, const QString &text, int size = 9,
              const QString &style = {}, int alignment = AlignLeftText)
    {
        LayoutText t = object(band, top, left, width, size, style, alignment);
        t.lines = QStringList{text};
        m_layout.texts.insert(int(m_layout.texts.size()), t);
    }

    void field(const QString &band, int top, int left, int width, const QString &name, int size = 9,
               const QString &style = {}, int alignment = AlignLeftText)
    {
        // The index counts record fields already added in all bands. Names run D0, D1 and so on
        // through the header, and a line field added after 30 other fields is named R30. Footer
        // fields added later take D again, continuing the same count.
        const int index = int(m_layout.recordFields.size());
        LayoutText t = object(band, top, left, width, size, style, alignment);
        // Only the band hint "0" marks a line field. Header and footer fields are both looked up
        // in the header-field list.
        const bool lineField = band == QLatin1String("0");
        // Line-field rows come after all header rows. With 40 printable header fields, the line
        // property at index 2 gets row 40 + 2 = 42.
        const qsizetype row = lineField ? m_headerFields.size() + m_lineFields.indexOf(name) : m_headerFields.indexOf(name);
        t.name = QStringLiteral("%1%2").arg(lineField ? QLatin1Char('R') : QLatin1Char('D')).arg(index);
        // The field's lines hold the bound name, its grid row as text and the band hint, in that
        // order.
        t.lines = QStringList{name, QString::number(row), band};
        m_layout.recordFields.insert(index, t);
    }

    // A caption with its value beside it.
    void labelled(const QString &band, int top, int left, int labelWidth, int valueWidth, const QString &label,
                  const QString &name, const QString &style = {}, int alignment = AlignLeftText)
    {
        // The caption is always 9-point bold. Style and alignment given to labelled apply only to
        // the value. For example, labelled(H, 105, 470, 120, 55, …) puts the caption at 470 and
        // the value at 590, 55 wide, ending at 645.
        text(band, top, left, labelWidth, label, 9, QStringLiteral("B"));
        field(band, top, left + labelWidth, valueWidth, name, 9, style, alignment);
    }

    // Call this only after every item is added: the counts are taken from what the layout holds at
    // this point, then the whole layout is serialized.
    QString xml()
    {
        m_layout.setCountsFromContents();
        return writePrintLayout(m_layout);
    }

private:
    // Shared setup for captions and fields: position, band hint and font. Every item uses Arial,
    // and its height follows its font size.
    static LayoutText object(const QString &band, int top, int left, int width, int size, const QString &style, int alignment)
    {
        LayoutText t;
        // Sizes 12 and above get a 26-unit box, e.g. the 16-point titles and the 12-point company
        // names. Smaller sizes, such as the 9-point fields, get 18.
        t.rect = LayoutRect{top, left, size >= 12 ? 26 : 18, width};
        // The hint records the band the item belongs to. field() also compares it with "0" to
        // choose between line and header rows.
        t.hint = band;
        t.fontName = QStringLiteral("Arial");
        t.fontSize = size;
        t.fontStyle = style;
        t.alignment = alignment;
        return t;
    }

    QStringList m_headerFields;
    QStringList m_lineFields;
    PrintLayout m_layout;
};

// Band hints passed to text and field: page header, page footer and the line band.
const QString H = QStringLiteral("PHeader");
const QString F = QStringLiteral("PFooter");
// Must stay equal to the string field() tests for, or line fields would be numbered as header
// fields.
const QString L = QStringLiteral("0");

// Column headings over the line band.
void headings(FormBuilder &form, int top, const QList<std::tuple<int, int, QString, int>> &columns)
{
    // Each tuple gives left, width, caption and alignment. All headings are 9-point, styled "BU",
    // and placed in the page header band.
    for (const auto &[left, width, caption, alignment] : columns)
        form.text(H, top, left, width, caption, 9, QStringLiteral("BU"), alignment);
}

// Builds the VAT-off invoice. The header band spans 30 to 365 and holds the seller, title, number
// block, buyer block on the left and exit block on the right. The column headings at 345 sit just
// inside its bottom edge, above the line band at 370.
QString vatoffInvoice()
{
    // Header fields resolve against TVatoffInvoice and line fields against TVatoffInvoiceProduct.
    FormBuilder f(&TVatoffInvoice::staticMetaObject, &TVatoffInvoiceProduct::staticMetaObject);
    f.pageHeader(30, 335);
    f.field(H, 40, kLeft + 10, 400, QStringLiteral("CustomerName"), 12, QStringLiteral("B"));
    f.field(H, 70, kLeft + 10, 400, QStringLiteral("ShopName"), 10);
    f.text(H, 40, 470, 270, QStringLiteral("VATOFF FATURASI"), 16, QStringLiteral("B"), AlignRightText);
    f.text(H, 70, 470, 270, QStringLiteral("KDV'siz Satış Faturası"), 9, QStringLiteral("I"), AlignRightText);
    f.labelled(H, 105, 470, 120, 55, QStringLiteral("Seri / Sıra No:"), QStringLiteral("InvoiceSerial"));
    // The running number follows the serial's value, which ends at 470 + 120 + 55 = 645. It is
    // placed from 650 to 740, bold and right-aligned.
    f.field(H, 105, 650, 90, QStringLiteral("InvoiceNo"), 9, QStringLiteral("B"), AlignRightText);
    f.labelled(H, 125, 470, 120, 150, QStringLiteral("Fatura Tarihi:"), QStringLiteral("InvoiceDate"), {}, AlignRightText);
    f.labelled(H, 145, 470, 120, 150, QStringLiteral("Referans No:"), QStringLiteral("ReferenceNo"), {}, AlignRightText);

    // The buyer block on the left starts 110 units down. Its labelled rows step by 20, from 135 to
    // 235.
    f.text(H, 110, kLeft + 10, 300, QStringLiteral("ALICI (YOLCU)"), 10, QStringLiteral("BU"));
    f.labelled(H, 135, kLeft + 10, 100, 300, QStringLiteral("Adı Soyadı:"), QStringLiteral("TouristNameSurname"));
    f.labelled(H, 155, kLeft + 10, 100, 300, QStringLiteral("Pasaport No:"), QStringLiteral("TouristPassportId"));
    f.labelled(H, 175, kLeft + 10, 100, 300, QStringLiteral("Uyruğu:"), QStringLiteral("NationCountry"));
    f.labelled(H, 195, kLeft + 10, 100, 330, QStringLiteral("Adresi:"), QStringLiteral("TouristAdress"));
    f.labelled(H, 215, kLeft + 10, 100, 300, QStringLiteral("Telefon:"), QStringLiteral("TouristTelephone"));
    f.labelled(H, 235, kLeft + 10, 100, 300, QStringLiteral("Otel:"), QStringLiteral("TouristHotelName"));

    // The exit block on the right starts at 180, below the number and date block that ends at 145
    // + 18.
    f.text(H, 180, 470, 270, QStringLiteral("ÇIKIŞ BİLGİLERİ"), 10, QStringLiteral("BU"));
    f.labelled(H, 205, 470, 110, 160, QStringLiteral("Çıkış Kapısı:"), QStringLiteral("CustomName"));
    f.labelled(H, 225, 470, 110, 160, QStringLiteral("Gideceği Ülke:"), QStringLiteral("DestinationCountry"));
    f.labelled(H, 245, 470, 110, 90, QStringLiteral("Çıkış Tarihi:"), QStringLiteral("LeavingDate"));
    // The time goes beside the exit date's value, which ends at 470 + 110 + 90 = 670, and fills up
    // to 740.
    f.field(H, 245, 670, 70, QStringLiteral("LeavingTime"));
    f.labelled(H, 265, 470, 110, 160, QStringLiteral("Sefer No:"), QStringLiteral("TransportCompanyJourneyNo"));

    // Each heading's left and width are repeated by the matching line field below, so values line
    // up under their captions.
    headings(f, 345, {{kLeft + 10, 90, QStringLiteral("Ürün Kodu"), AlignLeftText},
                      {135, 250, QStringLiteral("Ürün Adı"), AlignLeftText},
                      {390, 60, QStringLiteral("Miktar"), AlignRightText},
                      {455, 55, QStringLiteral("Birim"), AlignLeftText},
                      {515, 85, QStringLiteral("Birim Fiyatı"), AlignRightText},
                      {602, 50, QStringLiteral("KDV %"), AlignRightText},
                      {655, 95, QStringLiteral("Tutar"), AlignRightText}});
    // The line band starts at 370, 22 high. Its fields sit at 372, two units below the band top.
    f.rows(370, 22);
    f.field(L, 372, kLeft + 10, 90, QStringLiteral("ProductCode"));
    f.field(L, 372, 135, 250, QStringLiteral("ProductName"));
    f.field(L, 372, 390, 60, QStringLiteral("ProductQuantity"), 9, {}, AlignRightText);
    f.field(L, 372, 455, 55, QStringLiteral("ProductUnitName"));
    f.field(L, 372, 515, 85, QStringLiteral("ProductUnitPrice"), 9, {}, AlignRightText);
    f.field(L, 372, 602, 50, QStringLiteral("ProductVatRate"), 9, {}, AlignRightText);
    f.field(L, 372, 655, 95, QStringLiteral("LineTotal"), 9, {}, AlignRightText);

    // The footer spans 910 to 1070. Its lowest texts at 1030, 18 high, end at 1048, inside the
    // band.
    f.pageFooter(910, 160);
    // Totals are stacked at 20-unit steps on the right: caption 480 to 630, value 630 to 750.
    f.labelled(F, 915, 480, 150, 120, QStringLiteral("Ara Toplam:"), QStringLiteral("InvoiceTotal"), {}, AlignRightText);
    f.labelled(F, 935, 480, 150, 120, QStringLiteral("Hesaplanan KDV:"), QStringLiteral("InvoiceVatTotal"), {}, AlignRightText);
    f.labelled(F, 955, 480, 150, 120, QStringLiteral("Genel Toplam:"), QStringLiteral("InvoiceGrandTotal"), QStringLiteral("B"),
               AlignRightText);
    f.text(F, 915, kLeft + 10, 60, QStringLiteral("Yalnız:"), 9, QStringLiteral("B"));
    // The amount-in-words field starts at kLeft + 70 = 100, right after the 60-wide caption at 40.
    f.field(F, 915, kLeft + 70, 370, QStringLiteral("InvoiceGrandTotalLetters"), 9, QStringLiteral("I"));
    f.text(F, 940, kLeft + 10, 60, QStringLiteral("Not:"), 9, QStringLiteral("B"));
    f.field(F, 940, kLeft + 70, 370, QStringLiteral("InvoiceNote"));
    f.text(F, 985, kLeft + 10, 440, QStringLiteral("Yurt dışında yerleşik yolcuya KDV'siz satış belgesidir."), 8,
           QStringLiteral("I"));
    // Two centred signature captions at the same height, one on the left and one on the right half
    // of the page.
    f.text(F, 1030, kLeft + 40, 200, QStringLiteral("Teslim Eden"), 9, QStringLiteral("B"), AlignCenterText);
    f.text(F, 1030, 500, 200, QStringLiteral("Teslim Alan"), 9, QStringLiteral("B"), AlignCenterText);
    return f.xml();
}

// Builds the special invoice in the same frame as the VAT-off form. Its header adds the issuer's
// tax office and number and a currency block. Its columns include one for GTİP, so name and price
// columns are narrower.
QString specialInvoice()
{
    // Fields resolve against TOFTInvoice and TOFTInvoiceProduct.
    FormBuilder f(&TOFTInvoice::staticMetaObject, &TOFTInvoiceProduct::staticMetaObject);
    f.pageHeader(30, 335);
    f.field(H, 40, kLeft + 10, 420, QStringLiteral("FATURA_FIRMA_UNVANI"), 12, QStringLiteral("B"));
    f.labelled(H, 72, kLeft + 10, 90, 250, QStringLiteral("Vergi Dairesi:"), QStringLiteral("IMALATCI_VERGI_DAIRESI"));
    f.labelled(H, 92, kLeft + 10, 90, 250, QStringLiteral("Vergi No:"), QStringLiteral("IMALATCI_VERGI_DAIRENO"));
    f.text(H, 40, 470, 270, QStringLiteral("ÖZEL FATURA"), 16, QStringLiteral("B"), AlignRightText);
    f.text(H, 70, 470, 270, QStringLiteral("İhraç Kayıtlı Satış Faturası"), 9, QStringLiteral("I"), AlignRightText);
    f.labelled(H, 105, 470, 120, 55, QStringLiteral("Seri / Sıra No:"), QStringLiteral("FATURA_SERISI"));
    f.field(H, 105, 650, 90, QStringLiteral("FATURA_NUMARASI"), 9, QStringLiteral("B"), AlignRightText);
    f.labelled(H, 125, 470, 120, 150, QStringLiteral("Fatura Tarihi:"), QStringLiteral("FATURA_TARIHI"), {}, AlignRightText);
    f.labelled(H, 145, 470, 120, 150, QStringLiteral("DİİB No:"), QStringLiteral("DIIB1_NO"), {}, AlignRightText);

    // The buyer block starts at 130 because the issuer's tax lines take 72 to 110 on the left.
    f.text(H, 130, kLeft + 10, 300, QStringLiteral("ALICI"), 10, QStringLiteral("BU"));
    f.labelled(H, 155, kLeft + 10, 100, 300, QStringLiteral("Adı Soyadı:"), QStringLiteral("TURIST_ADI"));
    f.labelled(H, 175, kLeft + 10, 100, 300, QStringLiteral("Pasaport No:"), QStringLiteral("PASAPORT_NO"));
    f.labelled(H, 195, kLeft + 10, 100, 300, QStringLiteral("Uyruğu:"), QStringLiteral("UYRUK_ULKE"));
    f.labelled(H, 215, kLeft + 10, 100, 300, QStringLiteral("Gideceği Ülke:"), QStringLiteral("ESYANIN_GIDECEGI_ULKE"));
    f.labelled(H, 235, kLeft + 10, 100, 300, QStringLiteral("Gümrük Kapısı:"), QStringLiteral("GUMRUK_KAPISI"));
    // The currency block on the right starts at 185, under the number and date rows that end at
    // 145 + 18.
    f.labelled(H, 185, 470, 110, 60, QStringLiteral("Döviz:"), QStringLiteral("FATURA_DOVIZ_KODU"));
    f.labelled(H, 205, 470, 110, 160, QStringLiteral("Döviz Kuru:"), QStringLiteral("FATURA_DOVIZ_KURU"), {}, AlignRightText);
    f.labelled(H, 225, 470, 110, 160, QStringLiteral("Kur Tarihi:"), QStringLiteral("FATURA_DOVIZ_KURU_TARIHI"), {},
               AlignRightText);

    // The seven columns again end at 750, and each left and width pair matches a line field below.
    headings(f, 345, {{kLeft + 10, 80, QStringLiteral("Ürün Kodu"), AlignLeftText},
                      {125, 220, QStringLiteral("Ürün Adı"), AlignLeftText},
                      {350, 90, QStringLiteral("GTİP"), AlignLeftText},
                      {445, 60, QStringLiteral("Miktar"), AlignRightText},
                      {510, 45, QStringLiteral("Birim"), AlignLeftText},
                      {560, 90, QStringLiteral("Birim Fiyatı"), AlignRightText},
                      {655, 95, QStringLiteral("Tutar"), AlignRightText}});
    f.rows(370, 22);
    f.field(L, 372, kLeft + 10, 80, QStringLiteral("URUN_KODU"));
    f.field(L, 372, 125, 220, QStringLiteral("URUN_ADI"));
    f.field(L, 372, 350, 90, QStringLiteral("URUN_GTIP"));
    f.field(L, 372, 445, 60, QStringLiteral("MIKTAR"), 9, {}, AlignRightText);
    f.field(L, 372, 510, 45, QStringLiteral("BIRIM"));
    f.field(L, 372, 560, 90, QStringLiteral("BIRIM_FIYATI"), 9, {}, AlignRightText);
    f.field(L, 372, 655, 95, QStringLiteral("SATIR_TUTARI"), 9, {}, AlignRightText);

    f.pageFooter(910, 160);
    f.labelled(F, 915, 480, 150, 120, QStringLiteral("Toplam Matrah:"), QStringLiteral("FATURA_MATRAHI"), {}, AlignRightText);
    f.labelled(F, 935, 480, 150, 120, QStringLiteral("Hesaplanan KDV:"), QStringLiteral("FATURA_KDV_TOPLAMI"), {},
               AlignRightText);
    f.labelled(F, 955, 480, 150, 120, QStringLiteral("Genel Toplam:"), QStringLiteral("FATURA_GENEL_TOPLAMI"),
               QStringLiteral("B"), AlignRightText);
    f.text(F, 915, kLeft + 10, 60, QStringLiteral("Yalnız:"), 9, QStringLiteral("B"));
    f.field(F, 915, kLeft + 70, 370, QStringLiteral("FATURA_TOPLAMI_YAZI_ILE"), 9, QStringLiteral("I"));
    // Quantity and weight totals go on the left under the amount in words, at 940 and 960, beside
    // the right-hand totals.
    f.labelled(F, 940, kLeft + 10, 110, 100, QStringLiteral("Toplam Miktar:"), QStringLiteral("FATURA_TOPLAM_MIKTAR"), {},
               AlignRightText);
    f.labelled(F, 960, kLeft + 10, 110, 100, QStringLiteral("Toplam Ağırlık:"), QStringLiteral("FATURA_TOPLAM_AGIRLIK"), {},
               AlignRightText);
    f.text(F, 1030, kLeft + 40, 200, QStringLiteral("Teslim Eden"), 9, QStringLiteral("B"), AlignCenterText);
    f.text(F, 1030, 500, 200, QStringLiteral("Teslim Alan"), 9, QStringLiteral("B"), AlignCenterText);
    return f.xml();
}

// Builds the purchase instruction: a letter to a bank branch asking for the instruction amount.
// The line band lists the invoices the instruction covers, and the footer repeats the amount above
// the stamp and signature caption.
QString purchaseInstruction()
{
    // Fields resolve against TDABRecord for the letter and TDABDetail for each listed invoice.
    FormBuilder f(&TDABRecord::staticMetaObject, &TDABDetail::staticMetaObject);
    f.pageHeader(30, 335);
    f.field(H, 40, kLeft + 10, 420, QStringLiteral("ImalatciUnvani"), 12, QStringLiteral("B"));
    f.labelled(H, 72, kLeft + 10, 90, 250, QStringLiteral("Vergi Dairesi:"), QStringLiteral("ImalatciVergiDairesi"));
    f.labelled(H, 92, kLeft + 10, 90, 250, QStringLiteral("Vergi No:"), QStringLiteral("ImalatciVergiNo"));
    f.text(H, 40, 470, 270, QStringLiteral("DÖVİZ ALIM TALİMATI"), 14, QStringLiteral("B"), AlignRightText);
    f.labelled(H, 105, 470, 120, 150, QStringLiteral("Talimat No:"), QStringLiteral("DABTalimatNo"), {}, AlignRightText);
    f.labelled(H, 125, 470, 120, 150, QStringLiteral("Tarih:"), QStringLiteral("DABTalimatTarihi"), {}, AlignRightText);

    f.field(H, 140, kLeft + 10, 400, QStringLiteral("DABBankaAdi"), 10, QStringLiteral("B"));
    f.field(H, 160, kLeft + 10, 300, QStringLiteral("DABBankaSubeAdi"), 10);
    f.text(H, 180, kLeft + 10, 300, QStringLiteral("Şubesi'ne"), 10);
    // The request text is split over two 710-wide caption lines, at 215 and 235, because each text
    // item holds a single line.
    f.text(H, 215, kLeft + 10, 710,
           QStringLiteral("Aşağıda dökümü verilen özel faturalarımıza karşılık, hesabımızdan aşağıdaki tutarda döviz alımı"), 10);
    f.text(H, 235, kLeft + 10, 710, QStringLiteral("yapılmasını rica ederiz."), 10);
    f.labelled(H, 265, kLeft + 10, 120, 150, QStringLiteral("Talimat Tutarı:"), QStringLiteral("DABTalimatTutari"),
               QStringLiteral("B"), AlignRightText);
    // The currency code follows the amount: caption 40 to 160, value 160 to 310, code from kLeft +
    // 285 = 315.
    f.field(H, 265, kLeft + 285, 60, QStringLiteral("DABDovizKodu"), 9, QStringLiteral("B"));

    headings(f, 345, {{kLeft + 10, 60, QStringLiteral("Seri"), AlignLeftText},
                      {105, 80, QStringLiteral("Fatura No"), AlignLeftText},
                      {190, 80, QStringLiteral("Tarih"), AlignLeftText},
                      {275, 230, QStringLiteral("İmalatçı"), AlignLeftText},
                      {510, 45, QStringLiteral("Döviz"), AlignLeftText},
                      {560, 90, QStringLiteral("Fatura Tutarı"), AlignRightText},
                      {655, 95, QStringLiteral("Düşülecek"), AlignRightText}});
    f.rows(370, 22);
    f.field(L, 372, kLeft + 10, 60, QStringLiteral("OFTSeri"));
    f.field(L, 372, 105, 80, QStringLiteral("OFTNo"));
    f.field(L, 372, 190, 80, QStringLiteral("OFTTarihi"));
    f.field(L, 372, 275, 230, QStringLiteral("OFTImalatciFirmaAdi"));
    f.field(L, 372, 510, 45, QStringLiteral("DovizKodu"));
    f.field(L, 372, 560, 90, QStringLiteral("ToplamTutar"), 9, {}, AlignRightText);
    f.field(L, 372, 655, 95, QStringLiteral("DusulecekTutar"), 9, {}, AlignRightText);

    f.pageFooter(910, 160);
    // DABTalimatTutari is bound a second time here, so it gets its own D-numbered record field
    // with the same grid row as the header copy.
    f.labelled(F, 915, 480, 150, 120, QStringLiteral("Talimat Tutarı:"), QStringLiteral("DABTalimatTutari"),
               QStringLiteral("B"), AlignRightText);
    f.text(F, 960, 480, 270, QStringLiteral("Saygılarımızla,"), 10, {}, AlignCenterText);
    f.text(F, 1030, 480, 270, QStringLiteral("Kaşe / İmza"), 9, QStringLiteral("B"), AlignCenterText);
    return f.xml();
}

} // namespace

// Maps print-form type numbers to the builders. fill stores the same number as ItemId, so the two
// must stay in step. Any other number gives an empty string.
QString DemoPrintForms::layoutOf(int printFormType)
{
    switch (printFormType) {
    case 0: return specialInvoice();
    case 1: return purchaseInstruction();
    case 2: return vatoffInvoice();
    default: return {};
    }
}

void DemoPrintForms::fill(QSqlDatabase &db, int companyId)
{
    // One statement text is reused for all three rows, with values bound in column order.
    const QString sql = QStringLiteral("INSERT INTO dbo.PRINT_FORMS (PrintFormName, PrintForm, ItemId, CustomerId) VALUES (?, ?, ?, ?)");
    // Each row's ItemId equals the type passed to layoutOf, and every row carries the given
    // companyId as CustomerId.
    runQuery(db, sql, {QStringLiteral("ÖFT FATURA STANDART"), layoutOf(0), 0, companyId});
    runQuery(db, sql, {QStringLiteral("DAB STANDART"), layoutOf(1), 1, companyId});
    runQuery(db, sql, {QStringLiteral("VATOFF FATURA STANDART"), layoutOf(2), 2, companyId});
}
