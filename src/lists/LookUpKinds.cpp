/*
 * Describes each list kind's grid columns, creates the typed model for its records and fetches its
 * pages from the service. A kind's columns come from short Col descriptions, which columnsOf pairs
 * in order with the field names listColumns(kind) gives. Some columns get display or compute hooks
 * that format values or derive them from the row. A caller makes the model with makeLookUpModel,
 * then servicePageSource().loadPage fills it through setPageRecords and the kind's service call.
 * The pageFirst/pageNext/pagePrevious helpers move the RecordFrom/RecordTo window between those
 * calls.
 */
#include "LookUpKinds.h"

#include "IVelstor.h"
#include "SharedError.h"
#include "TextChecks.h"
#include "TUserSession.h"

#include <algorithm>

namespace {

constexpr auto Text = GridColumnKind::Text;
constexpr auto Number = GridColumnKind::Number;
constexpr auto Date = GridColumnKind::Date;
// Number masks for the Number columns: amounts with thousands grouping and two decimals, exchange
// rates with four decimals.
const char *const Amount = "#,##0.00";
const char *const Rate = "#,##0.0000";

// Only the caption is needed: `{"Ad", 200}` sets caption and width and keeps the defaults, a
// visible Text column 100 wide with no mask.
struct Col
{
    const char *caption;
    int width = 100;
    GridColumnKind kind = Text;
    const char *mask = "";
    bool visible = true;
};

// The key column most kinds show without a caption.
const Col Key{"", 50, Text, "", false};

// Hidden columns still carry their field, so the model and the export can hold the value without
// showing it in the grid.
Col hidden(const char *caption, int width = 100) { return {caption, width, Text, "", false}; }
Col date(const char *caption, int width = 100) { return {caption, width, Date}; }
Col number(const char *caption, const char *mask, int width = 100) { return {caption, width, Number, mask}; }

// Precondition: `cols` has exactly as many entries as listColumns(kind) has names, in the same
// order. The nth Col gets the nth field name. Only the assert checks the counts; past the end,
// fields.value yields an empty field name.
QList<RecordColumn> columnsOf(int kind, std::initializer_list<Col> cols)
{
    const QStringList &fields = listColumns(kind);
    Q_ASSERT(fields.size() == qsizetype(cols.size()));
    QList<RecordColumn> result;
    int n = 0;
    for (const Col &c : cols) {
        result.append(RecordColumn(fields.value(n++), QString::fromUtf8(c.caption), c.kind, QString::fromLatin1(c.mask),
                                   c.width, c.visible));
    }
    return result;
}

} // namespace

// The index of each entry is its column number, which display and compute hooks below refer to by
// position. Any kind not listed gets no columns.
QList<RecordColumn> lookUpGridColumns(int kind)
{
    switch (kind) {
    case lkCustomers:
        return columnsOf(kind, {Key, {"Firma Kodu"}, {"Firma Adı", 200}, {"Vergi Dairesi"}, {"Vergi Dairesi No"},
                                {"Telefon"}, {"Gsm"}, {"Faks"}, {"EMail"}});
    case lkOFTProducts:
        // The prices are text columns that receive the numbers.
        return columnsOf(kind, {Key, {"Ürün Kodu", 80}, {"Ürün Adı", 200}, {"Ürün Kısa Adı"}, {"Ürün GTİP"},
                                {"Birimi", 80}, {"Kdv (%)", 80}, {"Min. Fiyatı"}, {"Max. Fiyatı"}});
    case lkOFTInvoices:
        return columnsOf(kind, {Key,
                                {"Basıldı", 40},
                                {"İmalatçı Ünvanı", 200},
                                date("İFT Tarihi"),
                                {"İFT Seri"},
                                {"İFT Numarası"},
                                {"Koli Sayısı"},
                                {"Koli Numarası"},
                                {"Kargo Adı"},
                                {"Onay Numarası"},
                                {"Alıcı Adı"},
                                {"Uyruk"},
                                {"Pasaport No"},
                                date("Fatura Tarihi"),
                                {"Fatura Seri"},
                                {"Fatura No"},
                                number("İmalatçı Tutarı (TL)", Amount),
                                date("İrsaliye Tarihi"),
                                {"İrsaliye No"},
                                {"DİİB No"},
                                date("DİİB Tarihi"),
                                {"DİİB 2 No"},
                                date("DİİB 2 Tarihi"),
                                {"Beyanda Bulunan"},
                                {"Eşyanın Gideceği Ülke"},
                                number("Eşyanın Kiymeti", Amount),
                                {"Döviz Cinsi"},
                                number("Döviz Kuru", Rate),
                                date("Tarihi"),
                                {"Gümrük Kapısı"},
                                date("Onay Tarihi")});
    // Column 7 is "Hesap Devredışı". Its display turns the stored number into text: 0 shows
    // "Evet", 1 shows "Hayır", any other number an empty string, and a missing value stays empty.
    case lkUsers: {
        QList<RecordColumn> columns =
            columnsOf(kind, {Key, {"Kullanıcı Adı"}, {"Kullanıcı Soyadı"}, {"E-mail", 200}, {"Firma Adı", 300},
                             {"Şube Adı", 200}, {"Kullanıcı Grubu", 140}, {"Hesap Devredışı"}, {"Hatalı Şifre Girişi"}});
        columns[7].display = [](const QVariant &enabled) -> QVariant {
            if (!enabled.isValid())
                return {};
            switch (enabled.toInt()) {
            case 0: return QStringLiteral("Evet");
            case 1: return QStringLiteral("Hayır");
            default: return QString();
            }
        };
        return columns;
    }
    case lkUserGroups: {
        QList<RecordColumn> columns = columnsOf(kind, {Key, {"Grup Adı", 200}, {"Grup Tipi", 150}});
        // Group types are numbered from 1, so type 3 maps to names[2], "Kullanıcı". A type of 0 or
        // above 6 falls outside the list, and value() returns an empty string.
        columns[2].display = [](const QVariant &type) -> QVariant {
            static const QStringList names = {QStringLiteral("Sistem Yöneticisi"), QStringLiteral("Firma Yöneticisi"),
                                              QStringLiteral("Kullanıcı"), QStringLiteral("Qelt Personeli"),
                                              QStringLiteral("Qelt Kasa Personeli"),
                                              QStringLiteral("Acente Personeli")};
            return names.value(type.toInt() - 1);
        };
        return columns;
    }
    case lkDABRecords:
        return columnsOf(kind, {Key, {"Basıldı", 50}, {"Talimat No", 90}, date("Talimat Tarihi", 80),
                                {"İmalatçı Firma", 200}, {"Bankası"}, {"Şubesi"}, number("Talimat Tutarı", Amount),
                                {"Döviz Cinsi"}});
    case lkDABAvailableInvoices:
        return columnsOf(kind, {Key, date("ÖFT Tarihi", 80), {"ÖFT Seri", 50}, {"ÖFT No"}, {"İmalatçı Firma"},
                                number("Döviz Tutarı", Amount), {"Döviz Cinsi", 40}, number("Döviz Kuru", Rate, 80),
                                number("Talimata Açık Tutar", Amount)});
    // The first column is the hidden InvoiceId. Column 2 ("Fatura No") is the one the browse
    // window registered in ListWindows searches by.
    case lkVatoffInvoices: {
        QList<RecordColumn> columns = columnsOf(kind, {hidden("InvoiceId", 50),
                                                       {"Fatura Seri"},
                                                       {"Fatura No"},
                                                       {"Turist Adı", 180}, // full names, not "JOHN SMI…"
                                                       {"Pasaport No"},
                                                       date("Fatura Tarihi"),
                                                       date("Çıkış Tarihi"),
                                                       {"Seyahat Firması"},
                                                       {"Sefer No"},
                                                       {"Çıkış Saati"},
                                                       {"Gideceği Ülke"},
                                                       {"Gideceği Şehir"},
                                                       {"Acente"},
                                                       {"Rehber"},
                                                       number("Matrah", Amount),
                                                       number("KDV Tutarı", Amount),
                                                       number("Genel Toplam", Amount),
                                                       {"KDV Oranı"},
                                                       {"Hotel Adı"},
                                                       {"Plasiyer"},
                                                       {"Not"},
                                                       {"Turist Uyruğu"},
                                                       {"Turist Adresi"},
                                                       {"Turist Telefonu"},
                                                       {"Gümrük Kapısı"},
                                                       {"Onay Durumu"},
                                                       date("Onay Tarihi"),
                                                       {"Onay No"},
                                                       {"Onaylanmama Sebebi"},
                                                       {"Firma Adı"},
                                                       {"Şube Adı"},
                                                       {"Referans No"},
                                                       {"RFID ID"},
                                                       {"Basıldı", 40},
                                                       hidden("TouristNationalityId"),
                                                       hidden("DestinationCountryId"),
                                                       hidden("CustomId"),
                                                       hidden("TransportTypeId"),
                                                       hidden("TransportCompanyId"),
                                                       hidden("CustomerId"),
                                                       hidden("ShopId"),
                                                       hidden("CustomerAssistentId")});
        // Index 25 is "Onay Durumu"; the stored approval code is shown as its text.
        columns[25].display = [](const QVariant &code) -> QVariant { return ApprovalStatusText(code.toString()); };
        return columns;
    }
    case lkVatoffProducts:
        return columnsOf(kind, {Key, {"Ürün Kodu", 80}, {"Ürün Adı", 200}, {"Ürün Kısa Adı"}, {"Ürün GTİP"},
                                hidden("Birimi Id", 80), {"Birimi Adı", 80}, {"Kdv (%)", 80}, {"ÖTV (%)"},
                                hidden("Grup Id", 80), {"Ürün Grubu", 80}});
    case lkCustomerShops:
        return columnsOf(kind, {hidden("ShopId", 50), hidden("CustomerId", 80), {"Firma", 200},
                                hidden("Şube Kodu", 80), {"Şube", 200}});
    case lkTaxfreePayments: {
        QList<RecordColumn> columns = columnsOf(kind, {hidden("TaxfreePaymentId", 50),
                                                       {"İşlem No"},
                                                       date("İşlem Tarihi"),
                                                       {"Firma"},
                                                       {"Mağaza"},
                                                       number("Tutar (TL)", Amount),
                                                       {"Döviz Tipi"},
                                                       number("Döviz Kuru", Rate),
                                                       number("Tutar (Döviz)", Amount),
                                                       {"Ödeme Hesabı"},
                                                       {"İşlem Tipi"},
                                                       {"Gümrük Kapısı"},
                                                       date("Fatura Tarihi"),
                                                       {"Fatura Seri"},
                                                       {"Fatura No"},
                                                       number("Matrah", Amount),
                                                       number("KDV", Amount),
                                                       number("Genel Toplam", Amount),
                                                       {"Turist Adı", 180}, // full names, not "JOHN SMI…"
                                                       {"Turist Uyruğu"},
                                                       {"Pasaport No"},
                                                       date("Onay Tarihi"),
                                                       {"Onay No"},
                                                       number("Masraf", Amount),
                                                       hidden("TaxfreeInvoiceId")});
        // Columns 5, 8 and 23 are "Tutar (TL)", "Tutar (Döviz)" and "Masraf". Their cells are
        // computed from the row's RecordType instead of shown as stored. The field name is copied
        // into the lambda, so the hook does not depend on `columns` once it is returned.
        for (const int signedColumn : {5, 8, 23}) {
            const QString field = columns[signedColumn].field;
            columns[signedColumn].compute = [field](const RecordTableModelBase &model, int row) {
                return signedByRecordType(model, row, field);
            };
        }
        // Index 10, "İşlem Tipi", names the same RecordType numbers that decide the sign of the
        // amounts above.
        columns[10].display = [](const QVariant &type) -> QVariant { return recordTypeText(type); };
        return columns;
    }
    case lkInvoiceDeliveries:
        // The invoice range and the print year are numbers with an empty mask, shown without
        // grouping or decimals.
        return columnsOf(kind, {hidden("InvoiceDeliveryId", 50), date("İşlem Tarihi"), {"Firma"}, {"Mağaza"},
                                {"Fatura Seri"}, number("Fatura İlk", ""), number("Fatura Son", ""),
                                number("Basım Yılı", ""), {"Fatura Türü"}, {"Matbaa"}});
    default:
        return {};
    }
}

namespace {

// Holds no state. Each call takes the service and the session token anew, so a page always uses
// the current session. The kind picks the service list operation. Two kinds also pass an extra
// argument from the request: the currency for the open DAB invoices and the shop owner for the
// shop list.
class ServicePageSource : public LookUpPageSource
{
public:
    // `model` must be the type makeLookUpModel makes for the request's kind; otherwise
    // setPageRecords throws std::bad_cast after the service call.
    int loadPage(const LookUpPageRequest &request, RecordTableModelBase &model) override
    {
        const auto soap = GetVelstorService();
        const QString token = SessionToken();
        const TListSearchParams &p = request.SearchParams;
        switch (request.LookUpType) {
        case lkCustomers: return setPageRecords(model, soap->listCustomer(token, p));
        case lkOFTProducts: return setPageRecords(model, soap->listOFTProduct(token, p));
        case lkOFTInvoices: return setPageRecords(model, soap->listInvoiceOFT(token, p));
        case lkUsers: return setPageRecords(model, soap->listUser(token, p));
        case lkUserGroups: return setPageRecords(model, soap->listUsersGroup(token, p));
        case lkDABRecords: return setPageRecords(model, soap->listDABRecords(token, p));
        case lkDABAvailableInvoices:
            return setPageRecords(model, soap->availableDABInvoices(token, request.xCurrencyId, p));
        case lkVatoffInvoices: return setPageRecords(model, soap->listInvoiceVatoff(token, p));
        case lkVatoffProducts: return setPageRecords(model, soap->listVatoffProduct(token, p));
        case lkCustomerShops:
            return setPageRecords(model, soap->listCustomerShop(token, request.CustomerShopId, p));
        case lkTaxfreePayments: return setPageRecords(model, soap->listTaxfreePayment(token, p));
        case lkInvoiceDeliveries: return setPageRecords(model, soap->listInvoiceDelivery(token, p));
        default: break;
        }
        // Reached only for a kind with no service operation. The message carries the kind's
        // number.
        throw SharedError(QStringLiteral("Bilinmeyen liste türü: %1").arg(request.LookUpType));
    }
};

} // namespace

// With size 50 the window becomes records 1 to 50; both bounds are inclusive.
void pageFirst(TListSearchParams &params, int size)
{
    params.RecordFrom = 1;
    params.RecordTo = size;
}

// Moves on from RecordTo, not RecordFrom: 1..50 with size 50 becomes 51..100. It has no upper
// limit; the caller stops when a page comes back empty.
void pageNext(TListSearchParams &params, int size)
{
    params.RecordFrom = params.RecordTo + 1;
    params.RecordTo = params.RecordTo + size;
}

void pagePrevious(TListSearchParams &params, int size)
{
    if (params.RecordFrom < 2)
        return;
    params.RecordFrom = std::max(1, params.RecordFrom - size);
    params.RecordTo = params.RecordFrom + size - 1;
}

// Decided by listColumns alone. A kind can therefore count as a kind here even where the switches
// in this file give it no columns, model or service call.
bool isLookUpKind(int kind)
{
    return !listColumns(kind).isEmpty();
}

LookUpFilter lookUpFilterOf(int kind)
{
    switch (kind) {
    case lkOFTInvoices: return LookUpFilter::OFTInvoice;
    case lkVatoffInvoices: return LookUpFilter::VatoffInvoice;
    case lkTaxfreePayments: return LookUpFilter::TaxfreePayment;
    default: return LookUpFilter::None;
    }
}

// Only these six kinds export; the other kinds answer false.
bool lookUpExports(int kind)
{
    switch (kind) {
    case lkOFTInvoices:
    case lkDABRecords:
    case lkDABAvailableInvoices:
    case lkVatoffInvoices:
    case lkTaxfreePayments:
    case lkInvoiceDeliveries: return true;
    default: return false;
    }
}

// Each kind's record type here must match the one its service call in ServicePageSource returns,
// because setPageRecords casts to RecordTableModel of that type.
std::unique_ptr<RecordTableModelBase> makeLookUpModel(int kind)
{
    switch (kind) {
    case lkCustomers: return std::make_unique<RecordTableModel<TCustomer>>();
    case lkOFTProducts: return std::make_unique<RecordTableModel<TOFTProduct>>();
    case lkOFTInvoices: return std::make_unique<RecordTableModel<TOFTInvoiceList>>();
    case lkUsers: return std::make_unique<RecordTableModel<TUserRecord>>();
    case lkUserGroups: return std::make_unique<RecordTableModel<TUsersGroupRecord>>();
    case lkDABRecords: return std::make_unique<RecordTableModel<TDABRecord>>();
    case lkDABAvailableInvoices: return std::make_unique<RecordTableModel<TDABDetail>>();
    case lkVatoffInvoices: return std::make_unique<RecordTableModel<TVatoffInvoiceList>>();
    case lkVatoffProducts: return std::make_unique<RecordTableModel<TVatoffProduct>>();
    case lkCustomerShops: return std::make_unique<RecordTableModel<TCustomerShopRecord>>();
    case lkTaxfreePayments: return std::make_unique<RecordTableModel<TTaxfreePayment>>();
    case lkInvoiceDeliveries: return std::make_unique<RecordTableModel<TInvoiceDelivery>>();
    default: return nullptr;
    }
}

double negatedAmount(double value)
{
    // A stored -0.0 also compares equal to 0 and comes back as +0.0.
    return value == 0 ? 0.0 : -value;
}

// A missing or non-numeric amount reads as 0, and then shows as 0 under either record type.
// Example: Tutar 250 with RecordType 1 gives -250.0, with RecordType 2 gives 250.0, and with
// RecordType 0 an empty cell.
QVariant signedByRecordType(const RecordTableModelBase &model, int row, const QString &field)
{
    const double value = model.fieldValue(row, field).toDouble();
    switch (model.fieldValue(row, QStringLiteral("RecordType")).toInt()) {
    case 1: return negatedAmount(value);
    case 2: return value;
    default: return {};
    }
}

// Uses the same numbering as signedByRecordType: 1 is a refund, 2 a transfer, any other value no
// text.
QString recordTypeText(const QVariant &recordType)
{
    switch (recordType.toInt()) {
    case 1: return QStringLiteral("İade");
    case 2: return QStringLiteral("Transfer");
    default: return {};
    }
}

// One instance shared by every caller, built on the first call. The language makes that first
// construction happen only once even when several threads call at the same time. It has no
// members, so shared use mixes no state between callers.
LookUpPageSource &servicePageSource()
{
    static ServicePageSource source;
    return source;
}
