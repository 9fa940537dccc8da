/*
 * Serves the SOAP operations on special (OFT) invoices: reading one, saving or deleting it,
 * listing them, approving one and counting its prints. A save goes setInvoiceOFT → invoiceInReach
 * (the stored invoice, for an update or delete) → invoiceToStore, which trims what was sent, puts
 * back the customs part for a company-side caller, checks the lines and computes every total, and
 * then the master row is inserted or updated and the lines rewritten, all inside one
 * StoreTransaction. One table of header columns drives both what a save writes and which record
 * fields a read fills. Approving and counting prints are kept to the customs side, and once an
 * invoice is printed or approved a save refuses to change it.
 */
#include "OFTInvoiceHandlers.h"

#include "AmountWords.h"
#include "HandlerSupport.h"
#include "VelstorDocumentRecords.h"
#include "VelstorEnums.h"
#include "store/ListTypes.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QMetaProperty>
#include <QSqlQuery>

namespace {

using T = ListFieldType;
namespace Result = SpecialInvoiceResult;

// The insert and update helpers take these table names; the hand-written queries below spell out
// the same two tables.
const QString kMaster = QStringLiteral("dbo.INVOICE_OFT_MASTER");
const QString kDetail = QStringLiteral("dbo.INVOICE_OFT_DETAIL");

// The header columns a save writes, and the record fields they hold. The
// customs part is marked, for only the customs side may change it.
struct HeaderColumn
{
    // Column of dbo.INVOICE_OFT_MASTER.
    const char *column;
    // Name of the TOFTInvoice property that holds the column; invoiceToStore looks it up by this
    // name through the meta-object, so it must match a property exactly.
    const char *field;
    bool customs = false;
};

// The table is built once, on the first call, and the same list is handed back each time;
// columnFields keeps its order.
const QList<HeaderColumn> &headerColumns()
{
    static const QList<HeaderColumn> columns = {
        {"TouristNameSurname", "TURIST_ADI"}, {"TouristNationalityId", "UYRUK_ID"},
        {"TouristPassportId", "PASAPORT_NO"}, {"InvoiceDate", "FATURA_TARIHI", true},
        {"InvoiceSerial", "FATURA_SERISI", true}, {"InvoiceNo", "FATURA_NUMARASI", true},
        {"ManufacturerInvoiceDate", "IMALATCI_FATURA_TARIHI"}, {"ManufacturerInvoiceSerial", "IMALATCI_FATURA_SERISI"},
        {"ManufacturerInvoiceNo", "IMALATCI_FATURA_NUMARASI"}, {"ManufacturerWaybillDate", "IMALATCI_IRSALIYE_TARIHI"},
        {"ManufacturerWaybillSerial", "IMALATCI_IRSALIYE_SERISI"}, {"ManufacturerWaybillNo", "IMALATCI_IRSALIYE_NUMARASI"},
        {"SubSupplier", "YAN_SANAYICI"}, {"CargoCompanyId", "KARGO_FIRMASI_ID"}, {"BoxCount", "KOLI_SAYISI"},
        {"BoxNumbers", "KOLI_NUMARASI"}, {"SpecialNote", "OZEL_NOT"}, {"DeclarantId", "BEYANDA_BULUNAN_ID", true},
        {"DestinationCountryId", "ESYANIN_GIDECEGI_ULKE_ID", true}, {"DeclarationDate", "BEYAN_TARIHI", true},
        {"CustomId", "GUMRUK_KAPISI_ID", true}, {"CurrencyId", "FATURA_DOVIZ_ID"}, {"CurrencyRate", "FATURA_DOVIZ_KURU"},
        {"CurrencyRateDate", "FATURA_DOVIZ_KURU_TARIHI"}, {"GoodsValue", "FATURA_ESYANIN_KIYMETI"},
        {"TotalQuantity", "FATURA_TOPLAM_MIKTAR"}, {"TotalWeight", "FATURA_TOPLAM_AGIRLIK"},
        {"SubTotal", "FATURA_MATRAHI"}, {"VatTotal", "FATURA_KDV_TOPLAMI"}, {"GrandTotal", "FATURA_GENEL_TOPLAMI"},
        {"Diib1No", "DIIB1_NO"}, {"Diib1Date", "DIIB1_TARIH"}, {"Diib2No", "DIIB2_NO"}, {"Diib2Date", "DIIB2_TARIH"},
        {"DiibLineNo1", "SATIR_NO1"}, {"DiibLineNo2", "SATIR_NO2"}, {"DiibLineNo3", "SATIR_NO3"},
        {"DiibLineNo4", "SATIR_NO4"}, {"DiibLineNo5", "SATIR_NO5"}, {"DiibLineNo6", "SATIR_NO6"},
        {"DiibLineNo7", "SATIR_NO7"}, {"DiibLineNo8", "SATIR_NO8"}, {"DiibLineNo9", "SATIR_NO9"},
        {"DiibLineNo10", "SATIR_NO10"}, {"DiibSeqNo1", "DIIB_SIRA_NO1"}, {"DiibSeqNo2", "DIIB_SIRA_NO2"},
        {"DiibSeqNo3", "DIIB_SIRA_NO3"}, {"DiibSeqNo4", "DIIB_SIRA_NO4"}, {"DiibSeqNo5", "DIIB_SIRA_NO5"},
        {"DiibSeqNo6", "DIIB_SIRA_NO6"}, {"DiibSeqNo7", "DIIB_SIRA_NO7"}, {"DiibSeqNo8", "DIIB_SIRA_NO8"},
        {"DiibSeqNo9", "DIIB_SIRA_NO9"}, {"DiibSeqNo10", "DIIB_SIRA_NO10"}, {"DiibWeight1", "AGIRLIK1"},
        {"DiibWeight2", "AGIRLIK2"}, {"DiibWeight3", "AGIRLIK3"}, {"DiibWeight4", "AGIRLIK4"},
        {"DiibWeight5", "AGIRLIK5"}, {"DiibWeight6", "AGIRLIK6"}, {"DiibWeight7", "AGIRLIK7"},
        {"DiibWeight8", "AGIRLIK8"}, {"DiibWeight9", "AGIRLIK9"}, {"DiibWeight10", "AGIRLIK10"}};
    return columns;
}

// With customsOnly true only the seven flagged entries come back (invoice date, serial and number,
// declarant, destination country, declaration date and customs gate); with false, every entry
// does. The list is built anew on each call.
ColumnFields columnFields(bool customsOnly)
{
    ColumnFields fields;
    for (const HeaderColumn &c : headerColumns()) {
        if (!customsOnly || c.customs)
            fields.append(ColumnField{c.column, c.field});
    }
    return fields;
}

// Every stored column of the header with its field: what a save writes, the
// key, the company and the states only their own operations change.
const ColumnFields &readColumns()
{
    // A save never writes these extra columns through columnFields(false). The insert sets the
    // company and print state explicitly, and the approval and print handlers change the rest.
    static const ColumnFields columns = columnFields(false) + ColumnFields{
        {"InvoiceId", "ID"}, {"CustomerId", "FATURA_FIRMA_ID"}, {"InvoiceApproved", "ONAYLANDI"},
        {"InvoiceApproveDate", "ONAY_TARIHI"}, {"InvoiceApproveNo", "ONAY_NO"}, {"InvoicePrinted", "FATURA_YAZDIRILDI"},
        {"InvoicePrintedC", "FATURA_YAZDIRILDIHARF"}};
    return columns;
}

const ColumnFields &lineColumns()
{
    // Used both to read detail rows and to write them. writeLines adds InvoiceId and LineNo, which
    // are not in this list.
    static const ColumnFields columns = {
        {"ProductId", "URUN_ID"},   {"ProductCode", "URUN_KODU"}, {"ProductName", "URUN_ADI"},
        {"ProductShortName", "URUN_KISA_ADI"}, {"ProductGtip", "URUN_GTIP"}, {"Quantity", "MIKTAR"},
        {"UnitId", "BIRIM_ID"},     {"UnitName", "BIRIM"},       {"UnitPrice", "BIRIM_FIYATI"},
        {"VatRate", "KDV_ORANI"},   {"Weight", "AGIRLIK"},       {"BoxNo", "KOLI_NO"},
        {"LineTotal", "SATIR_TUTARI"}};
    return columns;
}

// Dates are stored as text; a record's "no date" is ''.
ColumnValues storedValues(ColumnValues values)
{
    // Only QDate values are converted; every other value passes through as it is. The list is
    // taken by value, so the caller's copy stays as it was.
    for (auto &[column, value] : values) {
        if (value.typeId() == QMetaType::QDate)
            value = Store::dateText(value.toDate());
    }
    return values;
}

// The stored invoice with the names of what it refers to; nullopt when
// there is no live one.
std::optional<TOFTInvoice> readInvoice(QSqlDatabase db, int id)
{
    // The LEFT JOINs with COALESCE give '' as the name when a reference is 0 or points at no row,
    // so the invoice is still found. Only a live master row (RecStat = 1) counts.
    QSqlQuery q = runQuery(db,
                           QStringLiteral("SELECT M.*, COALESCE(NAT.Name, '') AS UYRUK_ULKE, COALESCE(CARGO.Name, '') AS KARGO_ADI, "
                                          "COALESCE(DECL.Name, '') AS BEYANDA_BULUNAN_ADI, COALESCE(DEST.Name, '') AS ESYANIN_GIDECEGI_ULKE, "
                                          "COALESCE(GATE.Name, '') AS GUMRUK_KAPISI, COALESCE(CUR.Code, '') AS FATURA_DOVIZ_KODU, "
                                          "COALESCE(C.CustomerName, '') AS FATURA_FIRMA_UNVANI, COALESCE(C.TaxOffice, '') AS IMALATCI_VERGI_DAIRESI, "
                                          "COALESCE(C.TaxNumber, '') AS IMALATCI_VERGI_DAIRENO "
                                          "FROM dbo.INVOICE_OFT_MASTER M "
                                          "LEFT JOIN dbo.CUSTOMERS C ON C.CustomerId = M.CustomerId "
                                          "LEFT JOIN dbo.DEFINITIONS NAT ON NAT.DefinitionId = M.TouristNationalityId "
                                          "LEFT JOIN dbo.DEFINITIONS CARGO ON CARGO.DefinitionId = M.CargoCompanyId "
                                          "LEFT JOIN dbo.DEFINITIONS DECL ON DECL.DefinitionId = M.DeclarantId "
                                          "LEFT JOIN dbo.DEFINITIONS DEST ON DEST.DefinitionId = M.DestinationCountryId "
                                          "LEFT JOIN dbo.DEFINITIONS GATE ON GATE.DefinitionId = M.CustomId "
                                          "LEFT JOIN dbo.DEFINITIONS CUR ON CUR.DefinitionId = M.CurrencyId "
                                          "WHERE M.InvoiceId = ? AND M.RecStat = 1"),
                           {id});
    if (!q.next())
        return std::nullopt;
    TOFTInvoice invoice = recordFromRow<TOFTInvoice>(q.record(), readColumns());
    // The amounts in words are computed on each read and are not stored.
    invoice.FATURA_MATRAHI_YAZI_ILE = InvoiceAmountToWords(invoice.FATURA_MATRAHI);
    invoice.FATURA_TOPLAMI_YAZI_ILE = InvoiceAmountToWords(invoice.FATURA_GENEL_TOPLAMI);
    // The lines come back in LineNo order, and writeLines numbers them 1, 2, 3… in the order they
    // were saved.
    QSqlQuery lines = runQuery(db, QStringLiteral("SELECT * FROM dbo.INVOICE_OFT_DETAIL WHERE InvoiceId = ? AND RecStat = 1 ORDER BY LineNo"),
                               {id});
    while (lines.next())
        invoice.FaturaUrunler.append(recordFromRow<TOFTInvoiceProduct>(lines.record(), lineColumns()));
    return invoice;
}

// The invoice when it is live and within a company-bound caller's company.
std::optional<TOFTInvoice> invoiceInReach(const RequestContext &ctx, const QString &id)
{
    // A key of zero or below means the text gave no usable id, so nothing is read.
    const int key = parseId(id);
    if (key <= 0)
        return std::nullopt;
    std::optional<TOFTInvoice> invoice = readInvoice(ctx.db, key);
    // -1 means the caller is bound to no company and may reach any invoice. Otherwise an invoice
    // of another company comes back as nullopt, the same as a missing one.
    const int own = ctx.caller.ownCompany();
    if (invoice && own != -1 && invoice->FATURA_FIRMA_ID != own)
        return std::nullopt;
    return invoice;
}

bool isCompanyOf(QSqlDatabase db, int customerId)
{
    // The company must be a positive id naming a live customer flagged as an OFT customer. A zero
    // or negative id is refused without a query.
    return customerId > 0
        && rowExists(db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1 AND IsOFTCustomer = 1"),
                     {customerId});
}

// A definition reference: none (0), or a live definition of its kind.
bool referenceValid(QSqlDatabase db, int id, TDefinitionType kind, bool required)
{
    // An id of zero or below counts as "none". invoiceToStore clamps negative references to 0
    // first. For example, UYRUK_ID 0 passes the company check, where it is optional, but fails the
    // customs check, where it is required.
    if (id <= 0)
        return !required;
    return definitionExists(db, id, kind);
}

bool filled(const QString &text)
{
    // A lone "0" counts as empty, so " 0 " (trimmed to "0") is not filled, while "10" is.
    const QString t = text.trimmed();
    return !t.isEmpty() && t != QLatin1String("0");
}

// A wire amount of some places that is not negative.
std::optional<Decimal> amount(double value, int places)
{
    // nullopt when Decimal::fromWire gives no value or the value is negative. Zero is accepted
    // here; callers that need a positive amount check isZero themselves.
    const auto d = Decimal::fromWire(value, places);
    return d && !d->isNegative() ? d : std::nullopt;
}

// The lines as the service stores them: products that exist, positive
// quantity, price and weight; line totals computed here. nullopt when a line
// is not acceptable.
std::optional<QList<TOFTInvoiceProduct>> checkedLines(QSqlDatabase db, const TDatasetOFTInvoiceProducts &sent,
                                                      OFTInvoiceAmounts *amounts)
{
    // An invoice with no lines is refused.
    if (sent.isEmpty())
        return std::nullopt;
    QList<SpecialInvoiceLine> lines;
    for (const TOFTInvoiceProduct &line : sent) {
        // The places match the stored precision: quantity and weight at 2, unit price at 4.
        const auto quantity = amount(line.MIKTAR, 2);
        const auto price = amount(line.BIRIM_FIYATI, 4);
        const auto weight = amount(line.AGIRLIK, 2);
        // A line is refused when its quantity, price or weight is zero, its VAT rate is outside
        // 0–100, its box number is negative, or its product is not a live OFT product. The first
        // such line ends the check, and each line costs one product query.
        if (!quantity || !price || !weight || quantity->isZero() || price->isZero() || weight->isZero()
            || line.KDV_ORANI < 0 || line.KDV_ORANI > 100 || line.KOLI_NO < 0
            || !rowExists(db, QStringLiteral("SELECT 1 FROM dbo.OFT_PRODUCTS WHERE URUN_ID = ? AND RecStat = 1"), {line.URUN_ID}))
            return std::nullopt;
        // The lines are appended in the order sent, so index i below names the same line in sent,
        // lines and amounts->lineTotals.
        lines.append({*quantity, *price, line.KDV_ORANI, *weight});
    }
    *amounts = specialInvoiceAmounts(lines);
    // The stored line carries the Decimal values the totals were computed from, not the raw wire
    // doubles, and its line total is the computed one rounded to 6 places, whatever the client
    // sent.
    QList<TOFTInvoiceProduct> stored;
    for (int i = 0; i < sent.size(); ++i) {
        TOFTInvoiceProduct line = sent.at(i);
        line.URUN_KODU = line.URUN_KODU.trimmed();
        line.MIKTAR = lines.at(i).quantity.toDouble();
        line.BIRIM_FIYATI = lines.at(i).unitPrice.toDouble();
        line.AGIRLIK = lines.at(i).weight.toDouble();
        line.SATIR_TUTARI = amounts->lineTotals.at(i).rounded(6).toDouble();
        stored.append(line);
    }
    return stored;
}

// What every invoice needs, whoever enters it (the entry window's own checks).
bool companyPartComplete(QSqlDatabase db, const TOFTInvoice &i)
{
    // The waybill may not be dated after the manufacturer's invoice; a waybill of the 5th with an
    // invoice of the 3rd is refused. KOLI_SAYISI must be filled and not "0", while KOLI_NUMARASI
    // only has to be non-blank. Cargo company and currency are required; nationality is optional
    // here.
    return !IsNoDate(i.IMALATCI_FATURA_TARIHI) && !IsNoDate(i.IMALATCI_IRSALIYE_TARIHI)
        && i.IMALATCI_IRSALIYE_TARIHI <= i.IMALATCI_FATURA_TARIHI && filled(i.IMALATCI_FATURA_SERISI)
        && filled(i.IMALATCI_FATURA_NUMARASI) && filled(i.IMALATCI_IRSALIYE_SERISI) && filled(i.IMALATCI_IRSALIYE_NUMARASI)
        && filled(i.KOLI_SAYISI) && !i.KOLI_NUMARASI.trimmed().isEmpty()
        && referenceValid(db, i.KARGO_FIRMASI_ID, tdKargoFirmasi, true) && referenceValid(db, i.FATURA_DOVIZ_ID, tdDoviz, true)
        && referenceValid(db, i.UYRUK_ID, tdUlke, false);
}

// What the customs side adds: buyer, special invoice number, declaration.
bool customsPartComplete(QSqlDatabase db, const TOFTInvoice &i)
{
    // The special invoice may not be dated before the manufacturer's invoice. A declaration date
    // may be left out, but if set it may not be before the special invoice date. The goods value
    // checked here is the one invoiceToStore has already recomputed, so it must come out above
    // zero.
    return !IsNoDate(i.FATURA_TARIHI) && i.IMALATCI_FATURA_TARIHI <= i.FATURA_TARIHI
        && (IsNoDate(i.BEYAN_TARIHI) || i.BEYAN_TARIHI >= i.FATURA_TARIHI) && filled(i.TURIST_ADI)
        && filled(i.PASAPORT_NO) && filled(i.FATURA_SERISI) && filled(i.FATURA_NUMARASI)
        && referenceValid(db, i.UYRUK_ID, tdUlke, true) && referenceValid(db, i.BEYANDA_BULUNAN_ID, tdBeyandaBulunan, true)
        && referenceValid(db, i.ESYANIN_GIDECEGI_ULKE_ID, tdUlke, true)
        && referenceValid(db, i.GUMRUK_KAPISI_ID, tdGumruk, true) && i.FATURA_ESYANIN_KIYMETI > 0;
}

void trimTexts(TOFTInvoice &invoice)
{
    // The loop starts at propertyOffset, so only properties declared by TOFTInvoice itself are
    // visited. Only QString properties are trimmed; the line list and the numbers are left as they
    // are.
    const QMetaObject &meta = TOFTInvoice::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (property.metaType() == QMetaType::fromType<QString>())
            property.writeOnGadget(&invoice, property.readOnGadget(&invoice).toString().trimmed());
    }
}

// The invoice as it will be stored: the caller's part taken from what was
// sent, the rest kept from the stored invoice (nothing for a new one), the
// amounts computed here. nullopt when something required is missing or wrong.
std::optional<TOFTInvoice> invoiceToStore(const RequestContext &ctx, TOFTInvoice sent, const TOFTInvoice &stored,
                                          QList<TOFTInvoiceProduct> *lines)
{
    // The sent invoice is a copy, so trimming and overwriting it leaves the caller's argument
    // untouched.
    trimTexts(sent);
    const bool customsSide = worksOnCustomsSide(ctx.caller);
    if (!customsSide) {
        // The customs part is not the company's to change.
        for (const ColumnField &c : columnFields(true)) {
            // Each customs-flagged field is copied from the stored invoice by property name. For a
            // new invoice the stored one is default-constructed, so a company-side caller cannot
            // set any customs value on entry.
            const QMetaProperty property = TOFTInvoice::staticMetaObject.property(TOFTInvoice::staticMetaObject.indexOfProperty(c.field));
            property.writeOnGadget(&sent, property.readOnGadget(&stored));
        }
    }
    OFTInvoiceAmounts amounts;
    // The lines are checked and the totals computed before the rate and goods value are looked at.
    // A failure in any of the three refuses the whole save.
    const auto checked = checkedLines(ctx.db, sent.FaturaUrunler, &amounts);
    const auto rate = amount(sent.FATURA_DOVIZ_KURU, 4);
    const auto sentGoodsValue = amount(sent.FATURA_ESYANIN_KIYMETI, 2);
    if (!checked || !rate || !sentGoodsValue)
        return std::nullopt;
    // The ten DIIB weights must each be non-negative amounts of 2 places. Unlike line weights,
    // zero is allowed. Each is written back at that precision.
    for (double *weight : {&sent.AGIRLIK1, &sent.AGIRLIK2, &sent.AGIRLIK3, &sent.AGIRLIK4, &sent.AGIRLIK5, &sent.AGIRLIK6,
                           &sent.AGIRLIK7, &sent.AGIRLIK8, &sent.AGIRLIK9, &sent.AGIRLIK10}) {
        const auto w = amount(*weight, 2);
        if (!w)
            return std::nullopt;
        *weight = w->toDouble();
    }
    *lines = *checked;
    sent.FATURA_DOVIZ_KURU = rate->toDouble();
    // Without a rate the goods value stays as it was entered, as the window keeps it.
    sent.FATURA_ESYANIN_KIYMETI = goodsValueInCurrency(amounts.subTotal, *rate).value_or(*sentGoodsValue).toDouble();
    // The rate is the one of the special invoice's day on the customs side,
    // of the manufacturer's invoice for the company.
    sent.FATURA_DOVIZ_KURU_TARIHI = customsSide ? sent.FATURA_TARIHI : sent.IMALATCI_FATURA_TARIHI;
    // Every header total is overwritten with the computed amounts, so totals sent by the client
    // never reach the store.
    sent.FATURA_TOPLAM_MIKTAR = amounts.totalQuantity.toDouble();
    sent.FATURA_TOPLAM_AGIRLIK = amounts.totalWeight.toDouble();
    sent.FATURA_MATRAHI = amounts.subTotal.toDouble();
    sent.FATURA_KDV_TOPLAMI = amounts.vatTotal.toDouble();
    sent.FATURA_GENEL_TOPLAMI = amounts.grandTotal.toDouble();
    // Clamping to 0 stores a negative reference as "none" and lets referenceValid treat it so.
    for (int *reference : {&sent.UYRUK_ID, &sent.KARGO_FIRMASI_ID, &sent.BEYANDA_BULUNAN_ID, &sent.ESYANIN_GIDECEGI_ULKE_ID,
                           &sent.GUMRUK_KAPISI_ID, &sent.FATURA_DOVIZ_ID})
        *reference = qMax(*reference, 0);
    // Every caller must meet the company part; a customs-side caller must also meet the customs
    // part, since only that side can change it.
    if (!companyPartComplete(ctx.db, sent) || (customsSide && !customsPartComplete(ctx.db, sent)))
        return std::nullopt;
    return sent;
}

// The live lines are marked deleted (RecStat 2), not removed, and the new set is inserted numbered
// from 1. It runs inside the caller's transaction, so a failed commit keeps the old lines live.
void writeLines(const RequestContext &ctx, int invoiceId, const QList<TOFTInvoiceProduct> &lines)
{
    runQuery(ctx.db, QStringLiteral("UPDATE dbo.INVOICE_OFT_DETAIL SET RecStat = 2 WHERE InvoiceId = ? AND RecStat = 1"), {invoiceId});
    for (int i = 0; i < lines.size(); ++i)
        insertRow(ctx.db, kDetail,
                  ColumnValues{{"InvoiceId", invoiceId}, {"LineNo", i + 1}} + columnValues(lines.at(i), lineColumns()));
}

// An invoice of another company, a bad id and a missing invoice all reach foundOrFault as the same
// nullopt.
QVariant getInvoiceOFT(RequestContext &ctx, const OperationArgs &args)
{
    // The entry window and the approval window read it.
    requireLookup(ctx, {MenuId::OFTInvoiceEntry, MenuId::OFTFastApprove});
    return foundOrFault(invoiceInReach(ctx, args.get<QString>("ID")));
}

QVariant setInvoiceOFT(RequestContext &ctx, const OperationArgs &args)
{
    // Read before the permission check, but used only after it.
    const TOFTInvoice sent = args.get<TOFTInvoice>("InvoiceOFT");
    // The operation word is checked against the caller's rights on the entry window; an operation
    // that is not permitted is refused before anything is read.
    const auto op = permittedOperation(ctx, args.get<QString>("Operation"), MenuId::OFTInvoiceEntry);
    if (!op)
        return ResultCode::Refused;
    // The transaction is opened before the stored invoice is read, so the checks and the writes
    // share it. Each early return leaves it uncommitted.
    StoreTransaction transaction(ctx.db);
    TOFTInvoice stored;
    if (op == OperationWord::Store) {
        // Customs approve special invoices; they do not enter them.
        if (ctx.caller.userType == UserType::CustomOfficer)
            return ResultCode::Refused;
        // A company-bound caller always saves for their own company. For example, with own 12, a
        // sent company of 0 or 12 is saved as 12, while 15 is refused. An unbound caller (-1) must
        // name a live OFT customer in the invoice.
        const int own = ctx.caller.ownCompany();
        stored.FATURA_FIRMA_ID = own != -1 ? own : sent.FATURA_FIRMA_ID;
        if ((own != -1 && sent.FATURA_FIRMA_ID > 0 && sent.FATURA_FIRMA_ID != own) || !isCompanyOf(ctx.db, stored.FATURA_FIRMA_ID))
            return ResultCode::Refused;
    } else {
        // Update and Delete need a live invoice within the caller's reach. Approval is checked
        // before printing, so an invoice that is both answers Approved.
        const auto found = invoiceInReach(ctx, sent.ID);
        if (!found)
            return ResultCode::Refused;
        if (found->ONAYLANDI == Flag::Yes)
            return Result::Approved;
        if (found->FATURA_YAZDIRILDIHARF == Flag::Yes)
            return Result::Printed;
        stored = *found;
    }
    // On Update and Delete this is the stored invoice's key. On Store, a new key replaces it after
    // the insert, and before that it serves only as the row to leave out of the duplicate-number
    // check.
    const int id = parseId(stored.ID);
    const QString now = Store::nowText();
    // Deleting is soft: the master and all its lines get RecStat 2, and the master records who
    // deleted it and when. No field checks apply.
    if (op == OperationWord::Delete) {
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.INVOICE_OFT_MASTER SET RecStat = 2, DeletedBy = ?, DeleteDate = ? WHERE InvoiceId = ?"),
                 {ctx.caller.userId, now, id});
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.INVOICE_OFT_DETAIL SET RecStat = 2 WHERE InvoiceId = ?"), {id});
        transaction.commit();
        return ResultCode::Ok;
    }

    QList<TOFTInvoiceProduct> lines;
    const auto invoice = invoiceToStore(ctx, sent, stored, &lines);
    if (!invoice)
        return ResultCode::Refused;
    // The special invoice number must be unique per company and serial among live invoices other
    // than this one. A blank number is not checked, so several unnumbered invoices may coexist.
    if (!invoice->FATURA_NUMARASI.isEmpty()
        && rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.INVOICE_OFT_MASTER WHERE CustomerId = ? AND InvoiceSerial = ? "
                                            "AND InvoiceNo = ? AND RecStat = 1 AND InvoiceId <> ?"),
                     {stored.FATURA_FIRMA_ID, invoice->FATURA_SERISI, invoice->FATURA_NUMARASI, id}))
        return Result::NumberTaken;

    // All header columns are written, the customs part included. For a company-side caller those
    // hold the stored values copied back in invoiceToStore, so that part stays unchanged.
    const ColumnValues values = storedValues(columnValues(*invoice, columnFields(false)));
    int invoiceId = id;
    if (op == OperationWord::Store) {
        // A new invoice is printed only when the customs side printed it before saving it.
        const int printed = worksOnCustomsSide(ctx.caller) ? qMax(sent.FATURA_YAZDIRILDI, 0) : 0;
        // A new invoice is created with its company, its print state and its creator; its key
        // comes from the insert's lastInsertId.
        QSqlQuery q = insertRow(ctx.db, kMaster,
                                values + ColumnValues{{"CustomerId", stored.FATURA_FIRMA_ID}, {"InvoicePrinted", printed},
                                                      {"InvoicePrintedC", Flag::yesNo(printed > 0)},
                                                      {"CreatedBy", ctx.caller.userId}, {"CreateDate", now}});
        invoiceId = q.lastInsertId().toInt();
    } else {
        // An update leaves the company, key, approval and print columns as they are; it writes
        // only the save columns and who changed the invoice and when.
        updateRow(ctx.db, kMaster, values + ColumnValues{{"UpdatedBy", ctx.caller.userId}, {"UpdateDate", now}},
                  QStringLiteral("InvoiceId"), id);
    }
    writeLines(ctx, invoiceId, lines);
    // When the commit fails, nothing of the save is kept and the caller gets Refused.
    if (!transaction.commit())
        return ResultCode::Refused;
    return ResultCode::Ok;
}

// List 2, and the approval window's list: the where fields both send.
const ListDefinition &invoiceList()
{
    // Built once, by a lambda run on first use, and shared by every later call.
    static const ListDefinition list = [] {
        ListDefinition l;
        l.name = QStringLiteral("Özel Fatura");
        // The column aliases are the field names of the list rows that listAnswer fills; the joins
        // give '' names for missing references, as in readInvoice.
        l.select = QStringLiteral(
            "SELECT CAST(M.InvoiceId AS TEXT) AS FATURAID, M.InvoicePrintedC AS BASIM_YAPILDI, M.CustomerId AS FATURA_FIRMAID, "
            "COALESCE(C1.CustomerName, '') AS IMALATCI_UNVANI, M.ManufacturerInvoiceDate AS IMALATCI_FATURA_TARIHI, "
            "M.ManufacturerInvoiceSerial AS IMALATCI_FATURA_SERISI, M.ManufacturerInvoiceNo AS IMALATCI_FATURA_NUMARASI, "
            "M.BoxCount AS KOLI_SAYISI, M.BoxNumbers AS KOLI_NUMARASI, M.CargoCompanyId AS KARGOID, "
            "COALESCE(CARGO.Name, '') AS KARGO_ADI, M.TouristNameSurname AS TURIST_ADI, M.TouristNationalityId AS UYRUKID, "
            "COALESCE(NAT.Name, '') AS UYRUK, M.TouristPassportId AS PASAPORT_NO, M.InvoiceDate AS FATURA_TARIHI, "
            "M.InvoiceSerial AS FATURA_SERISI, M.InvoiceNo AS FATURA_NUMARASI, M.GrandTotal AS IMALATCI_FATURA_TUTARI, "
            "M.ManufacturerWaybillDate AS IMALATCI_IRSALIYE_TARIHI, M.ManufacturerWaybillSerial AS IMALATCI_IRSALIYE_SERISI, "
            "M.ManufacturerWaybillNo AS IMALATCI_IRSALIYE_NUMARASI, M.Diib1No AS DIIB1_NO, M.Diib1Date AS DIIB1_TARIH, "
            "M.Diib2No AS DIIB2_NO, M.Diib2Date AS DIIB2_TARIH, M.DeclarantId AS BEYANDA_BULUNANID, "
            "COALESCE(DECL.Name, '') AS BEYANDA_BULUNAN, M.DestinationCountryId AS ESYANIN_GIDECEGI_ULKEID, "
            "COALESCE(DEST.Name, '') AS ESYANIN_GIDECEGI_ULKE, M.GoodsValue AS FATURA_ESYANIN_KIYMETI, "
            "M.CurrencyId AS FATURA_DOVIZID, COALESCE(CUR.Code, '') AS FATURA_DOVIZ, M.CurrencyRate AS FATURA_DOVIZ_KURU, "
            "M.CurrencyRateDate AS FATURA_DOVIZ_KURU_TARIHI, M.CustomId AS GUMRUK_KAPISI_ID, COALESCE(E2.Name, '') AS GUMRUK_KAPISI, "
            "M.InvoiceApproveDate AS ONAY_TARIHI, M.InvoiceApproveNo AS ONAY_NO "
            "FROM dbo.INVOICE_OFT_MASTER M "
            "LEFT JOIN dbo.CUSTOMERS C1 ON C1.CustomerId = M.CustomerId "
            "LEFT JOIN dbo.DEFINITIONS CARGO ON CARGO.DefinitionId = M.CargoCompanyId "
            "LEFT JOIN dbo.DEFINITIONS NAT ON NAT.DefinitionId = M.TouristNationalityId "
            "LEFT JOIN dbo.DEFINITIONS DECL ON DECL.DefinitionId = M.DeclarantId "
            "LEFT JOIN dbo.DEFINITIONS DEST ON DEST.DefinitionId = M.DestinationCountryId "
            "LEFT JOIN dbo.DEFINITIONS CUR ON CUR.DefinitionId = M.CurrencyId "
            "LEFT JOIN dbo.DEFINITIONS E2 ON E2.DefinitionId = M.CustomId");
        // Only live invoices are listed; M.InvoiceId is the list's tie-breaker.
        l.baseWhere = QStringLiteral("M.RecStat = 1");
        l.tieBreaker = QStringLiteral("M.InvoiceId");
        // Pairs each grid column of lkOFTInvoices with the SQL expression and type it stands for;
        // columns without a type are given as text.
        setGridColumns(l, lkOFTInvoices,
                       {{"FATURAID", {"M.InvoiceId", T::Integer}},
                        {"BASIM_YAPILDI", {"M.InvoicePrintedC"}},
                        {"IMALATCI_UNVANI", {"COALESCE(C1.CustomerName, '')"}},
                        {"IMALATCI_FATURA_TARIHI", {"M.ManufacturerInvoiceDate", T::Date}},
                        {"IMALATCI_FATURA_SERISI", {"M.ManufacturerInvoiceSerial"}},
                        {"IMALATCI_FATURA_NUMARASI", {"M.ManufacturerInvoiceNo"}},
                        {"KOLI_SAYISI", {"M.BoxCount"}},
                        {"KOLI_NUMARASI", {"M.BoxNumbers"}},
                        {"KARGO_ADI", {"COALESCE(CARGO.Name, '')"}},
                        {"ONAY_NO", {"M.InvoiceApproveNo"}},
                        {"TURIST_ADI", {"M.TouristNameSurname"}},
                        {"UYRUK", {"COALESCE(NAT.Name, '')"}},
                        {"PASAPORT_NO", {"M.TouristPassportId"}},
                        {"FATURA_TARIHI", {"M.InvoiceDate", T::Date}},
                        {"FATURA_SERISI", {"M.InvoiceSerial"}},
                        {"FATURA_NUMARASI", {"M.InvoiceNo"}},
                        {"IMALATCI_FATURA_TUTARI", {"M.GrandTotal", T::Real}},
                        {"IMALATCI_IRSALIYE_TARIHI", {"M.ManufacturerWaybillDate", T::Date}},
                        {"IMALATCI_IRSALIYE_NUMARASI", {"M.ManufacturerWaybillNo"}},
                        {"DIIB1_NO", {"M.Diib1No"}},
                        {"DIIB1_TARIH", {"M.Diib1Date", T::Date}},
                        {"DIIB2_NO", {"M.Diib2No"}},
                        {"DIIB2_TARIH", {"M.Diib2Date", T::Date}},
                        {"BEYANDA_BULUNAN", {"COALESCE(DECL.Name, '')"}},
                        {"ESYANIN_GIDECEGI_ULKE", {"COALESCE(DEST.Name, '')"}},
                        {"FATURA_ESYANIN_KIYMETI", {"M.GoodsValue", T::Real}},
                        {"FATURA_DOVIZ", {"COALESCE(CUR.Code, '')"}},
                        {"FATURA_DOVIZ_KURU", {"M.CurrencyRate", T::Real}},
                        {"FATURA_DOVIZ_KURU_TARIHI", {"M.CurrencyRateDate", T::Date}},
                        {"GUMRUK_KAPISI", {"COALESCE(E2.Name, '')"}},
                        {"ONAY_TARIHI", {"M.InvoiceApproveDate", T::Date}}});
        // The list filter sends the print count, the approval window the flag.
        l.allow(QStringLiteral("M.InvoiceApproved"), QStringLiteral("M.InvoiceApproved"), T::Text)
            .allow(QStringLiteral("M.InvoicePrinted"), QStringLiteral("M.InvoicePrinted"), T::Integer)
            .allow(QStringLiteral("M.InvoicePrintedC"), QStringLiteral("M.InvoicePrintedC"), T::Text)
            .allow(QStringLiteral("M.CustomerId"), QStringLiteral("M.CustomerId"), T::Integer)
            .allow(QStringLiteral("C1.CustomerName"), QStringLiteral("COALESCE(C1.CustomerName, '')"), T::Text)
            .allow(QStringLiteral("M.InvoiceSerial"), QStringLiteral("M.InvoiceSerial"), T::Text)
            .allow(QStringLiteral("M.InvoiceNo"), QStringLiteral("M.InvoiceNo"), T::Text)
            .allow(QStringLiteral("M.ManufacturerInvoiceSerial"), QStringLiteral("M.ManufacturerInvoiceSerial"), T::Text)
            .allow(QStringLiteral("M.ManufacturerInvoiceNo"), QStringLiteral("M.ManufacturerInvoiceNo"), T::Text)
            .allow(QStringLiteral("M.InvoiceDate"), QStringLiteral("M.InvoiceDate"), T::Date)
            .allow(QStringLiteral("M.ManufacturerInvoiceDate"), QStringLiteral("M.ManufacturerInvoiceDate"), T::Date)
            .allow(QStringLiteral("M.InvoiceApproveDate"), QStringLiteral("M.InvoiceApproveDate"), T::Date)
            .allow(QStringLiteral("M.CurrencyId"), QStringLiteral("M.CurrencyId"), T::Integer)
            .allow(QStringLiteral("E2.Name"), QStringLiteral("COALESCE(E2.Name, '')"), T::Text);
        return l;
    }();
    return list;
}

QVariant listInvoiceOFT(RequestContext &ctx, const OperationArgs &args)
{
    // The same two windows as getInvoiceOFT may list.
    requireLookup(ctx, {MenuId::OFTInvoiceEntry, MenuId::OFTFastApprove});
    // companyScope is applied on M.CustomerId, the same company column invoiceInReach checks for a
    // single invoice.
    return listAnswer<TOFTInvoiceList>(ctx.db, invoiceList(), args.get<TListSearchParams>("SearchParams"),
                                       companyScope(ctx, QStringLiteral("M.CustomerId")));
}

QVariant approveInvoiceOFT(RequestContext &ctx, const OperationArgs &args)
{
    const TOFTInvoice sent = args.get<TOFTInvoice>("InvoiceOFT");
    // Only a customs-side caller with the update right on the approval window may approve.
    if (!worksOnCustomsSide(ctx.caller) || !ctx.hasRight(MenuId::OFTFastApprove, RightKind::Update))
        return ResultCode::Refused;
    const QString number = sent.ONAY_NO.trimmed();
    // The request must carry the Yes flag, an approval date and a non-blank approval number;
    // otherwise nothing is read.
    if (sent.ONAYLANDI.trimmed() != Flag::Yes || IsNoDate(sent.ONAY_TARIHI) || number.isEmpty())
        return ResultCode::Refused;
    StoreTransaction transaction(ctx.db);
    // Read inside the transaction, so the printed state and the uniqueness check hold for the
    // update that follows.
    const auto invoice = invoiceInReach(ctx, sent.ID);
    // Customs approve the printed document.
    if (!invoice || invoice->FATURA_YAZDIRILDIHARF != Flag::Yes)
        return ResultCode::Refused;
    const int id = parseId(invoice->ID);
    // An approval number may appear on only one live invoice. The invoice's own row is left out,
    // so approving it again with its own number passes.
    if (rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.INVOICE_OFT_MASTER WHERE InvoiceApproveNo = ? AND RecStat = 1 AND InvoiceId <> ?"),
                  {number, id}))
        return Result::ApproveNoTaken;
    // The approval date is the one sent, stored as date text; the approver and the time of
    // approval are recorded alongside it.
    runQuery(ctx.db,
             QStringLiteral("UPDATE dbo.INVOICE_OFT_MASTER SET InvoiceApproved = 'E', InvoiceApproveDate = ?, InvoiceApproveNo = ?, "
                            "InvoiceApprovedBy = ?, InvoiceApproveTime = ? WHERE InvoiceId = ?"),
             {Store::dateText(sent.ONAY_TARIHI), number, ctx.caller.userId, Store::nowText(), id});
    return transaction.commit() ? ResultCode::Ok : ResultCode::Refused;
}

QVariant setPrintCountInvoiceOFT(RequestContext &ctx, const OperationArgs &args)
{
    const TOFTInvoice sent = args.get<TOFTInvoice>("InvoiceOFT");
    // Counting prints needs a customs-side caller and the print right on the entry window.
    if (!worksOnCustomsSide(ctx.caller) || !ctx.hasRight(MenuId::OFTInvoiceEntry, RightKind::Print))
        return ResultCode::Refused;
    StoreTransaction transaction(ctx.db);
    const auto invoice = invoiceInReach(ctx, sent.ID);
    if (!invoice)
        return ResultCode::Refused;
    // The count is the service's: two prints at once count twice.
    runQuery(ctx.db,
             QStringLiteral("UPDATE dbo.INVOICE_OFT_MASTER SET InvoicePrinted = InvoicePrinted + 1, InvoicePrintedC = 'E', "
                            "InvoicePrintedBy = ?, InvoicePrintDate = ? WHERE InvoiceId = ?"),
             {ctx.caller.userId, Store::nowText(), parseId(invoice->ID)});
    return transaction.commit() ? ResultCode::Ok : ResultCode::Refused;
}

} // namespace

// System administrators and customs officers are the customs side; every other user type works on
// the company side. It sits outside the anonymous namespace so that it can be used beyond this
// file.
bool worksOnCustomsSide(const CallerInfo &caller)
{
    return caller.userType == UserType::SystemAdmin || caller.userType == UserType::CustomOfficer;
}

// Each operation is registered under its SOAP name; the names are what clients call.
void registerOFTInvoiceHandlers(HandlerRegistry &registry)
{
    registry.addSoap("getInvoiceOFT", getInvoiceOFT);
    registry.addSoap("setInvoiceOFT", setInvoiceOFT);
    registry.addSoap("listInvoiceOFT", listInvoiceOFT);
    registry.addSoap("approveInvoiceOFT", approveInvoiceOFT);
    registry.addSoap("setPrintCountInvoiceOFT", setPrintCountInvoiceOFT);
}
