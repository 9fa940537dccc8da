/*
 * Keeps a VAT-off invoice record and its editable line grid in step. Every line edit goes through
 * a setter that checks the row, changes m_lines and calls recalculate. recalculate recomputes each
 * line's totals and the invoice totals, then rewrites the record's products and rounded totals.
 * Loading runs the other way: setRecord and loadedRecord turn the record's products into lines
 * through linesFromRecord and setLines, which then recalculates. check returns the first failing
 * rule, resultText turns a service result code into a message, and fetch, store and the print
 * calls reach the service with the session token.
 */
#include "VatoffInvoiceDocument.h"

#include "IVelstor.h"
#include "RecordFormBinder.h"
#include "TUserSession.h"

namespace {

// Quantity becomes a Decimal at two places and unit price at four, the same four places
// setLinePrice stores; the two integer rates pass through unchanged.
VatoffLineAmounts amountsOf(const R_Data &line)
{
    return {Decimal::fromDouble(line.ProductQuantity, 2), Decimal::fromDouble(line.ProductUnitPrice, 4),
            line.ProductVatRate, line.ProductSpecialVatRate};
}

// A line without a code counts for nothing.
bool counts(const R_Data &line)
{
    // A code of only spaces counts as none, so such a line gets zero totals and stays out of the
    // invoice totals.
    return !line.ProductCode.trimmed().isEmpty();
}

// The lines a save sends, as the wire carries them, with their grid rows.
QList<VatoffWireLine> wireLinesOf(const QList<R_Data> &lines, QList<int> &rows)
{
    // rows is appended in step with wire, so rows.at(i) is the grid row of the i-th wire line;
    // check relies on this to map a failing wire index back to its row.
    QList<VatoffWireLine> wire;
    for (int row = 0; row < lines.size(); ++row) {
        const R_Data &line = lines.at(row);
        // Uses the same product filter as writeLinesAndTotals, so wire index and grid row differ
        // once a product-less line comes earlier: grid rows 0, 1 and 2 with row 1 empty give wire
        // 0 → row 0 and wire 1 → row 2.
        if (line.ProductId < 1)
            continue;
        wire.append({line.ProductQuantity, line.ProductUnitPrice, line.ProductVatRate, line.ProductSpecialVatRate});
        rows.append(row);
    }
    return wire;
}

DocumentCheck missing(const QString &field, int line = -1)
{
    // line defaults to -1, which check uses for record fields that belong to no grid row.
    return DocumentCheck::failed(field, QStringLiteral("Alan boş olamaz: ") + field, line);
}

} // namespace

VatoffInvoiceDocument::VatoffInvoiceDocument()
{
    clear();
}

TVatoffInvoice VatoffInvoiceDocument::blankInvoice()
{
    TVatoffInvoice blank;
    const QDate today = QDate::currentDate();
    blank.InvoiceDate = today;
    blank.LeavingDate = today;
    blank.LeavingTime = QStringLiteral("00:00");
    // -1 marks each choice as unchosen. check tests TouristNationalityId and CustomId with < 0 and
    // ShopId with == -1, so a blank invoice fails those rules until they are set.
    blank.TouristNationalityId = blank.CustomId = blank.DestinationCountryId = -1;
    blank.TransportTypeId = blank.TransportCompanyId = blank.TouristAgencyId = -1;
    blank.CustomerId = blank.ShopId = -1;
    blank.InvoicePrinted = QStringLiteral("H");
    blank.InvoicePrintedCount = 0;
    blank.InvoicePrintDate = today;
    blank.InvoiceApproved = QStringLiteral("B");
    return blank;
}

// --- lines -------------------------------------------------------------------

void VatoffInvoiceDocument::setLines(const QList<R_Data> &lines)
{
    // An empty list becomes one default R_Data so the grid always has a row; cleared passes {} and
    // so ends with one empty line.
    m_lines = lines.isEmpty() ? QList<R_Data>{R_Data{}} : lines;
    recalculate();
}

void VatoffInvoiceDocument::setLine(int row, const R_Data &line)
{
    if (row < 0 || row >= m_lines.size())
        return;
    // The whole line is replaced, stale total fields included, and recalculate overwrites those
    // next.
    m_lines[row] = line;
    recalculate();
}

int VatoffInvoiceDocument::appendLine()
{
    // Does not recalculate: a default line has ProductId 0 and no code, so it changes neither the
    // totals nor the record's products.
    m_lines.append(R_Data{});
    return int(m_lines.size() - 1);
}

void VatoffInvoiceDocument::removeLine(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    // Removing the only line would leave the grid empty, so that line is reset to a blank R_Data
    // instead.
    if (m_lines.size() == 1)
        m_lines.first() = R_Data{};
    else
        m_lines.removeAt(row);
    recalculate();
}

void VatoffInvoiceDocument::setLineCode(int row, const QString &code)
{
    if (row < 0 || row >= m_lines.size())
        return;
    // Trimmed so that counts() and the stored code agree; ProductId and the other product fields
    // are left as they were.
    m_lines[row].ProductCode = code.trimmed();
    recalculate();
}

bool VatoffInvoiceDocument::fillLineWithProduct(int row, int productId, const QString &code, int customerId)
{
    if (row < 0 || row >= m_lines.size())
        return false;
    // The service answers with a product whose ProductId is 0 or less when it finds none, and the
    // line is then left untouched.
    const TVatoffProduct product = GetVelstorService()->getVatoffProduct(SessionToken(), productId, code, customerId);
    if (product.ProductId <= 0)
        return false;
    R_Data &line = m_lines[row];
    line.ProductId = product.ProductId;
    line.ProductCode = product.ProductCode;
    line.ProductName = product.ProductName;
    // The catalogue name is kept apart so setLineNote can rebuild ProductName from it, rather than
    // appending a note to an earlier note; the old note is cleared to match.
    line.ProductNameOrginal = product.ProductName;
    line.ProductShortName = product.ProductShortName;
    line.ProductGtip = product.ProductGtip;
    line.ProductUnitId = product.ProductUnitId;
    line.ProductUnitName = product.ProductUnitName;
    line.ProductVatRate = product.ProductVatRate;
    line.ProductSpecialVatRate = product.ProductSpecialVatRate;
    line.ProductNote.clear();
    recalculate();
    return true;
}

void VatoffInvoiceDocument::setLineNote(int row, const QString &note)
{
    // Lines with an empty ProductNameOrginal ignore notes.
    if (row < 0 || row >= m_lines.size() || m_lines.at(row).ProductNameOrginal.isEmpty())
        return;
    R_Data &line = m_lines[row];
    line.ProductNote = note;
    // Original "Pen" with note "blue" gives "Pen blue"; a later note "red" gives "Pen red",
    // replacing the earlier note rather than adding to it.
    line.ProductName = line.ProductNameOrginal + QLatin1Char(' ') + note;
    recalculate();
}

void VatoffInvoiceDocument::setLinePrice(int row, double price)
{
    if (row < 0 || row >= m_lines.size())
        return;
    // Goes through Decimal at four places before being kept as a double, the precision amountsOf
    // reads prices with.
    m_lines[row].ProductUnitPrice = Decimal::fromDouble(price, 4).toDouble();
    recalculate();
}

// Each line's totals, the invoice's, and the record's products and rounded
// totals: the record is always what a save would send.
void VatoffInvoiceDocument::recalculate()
{
    QList<VatoffLineAmounts> counted;
    for (R_Data &line : m_lines) {
        const VatoffLineAmounts amounts = amountsOf(line);
        // Lines without a code get a zero total, so any totals they held from an earlier state are
        // reset to 0.
        const Decimal total = counts(line) ? vatoffLineTotal(amounts) : Decimal();
        line.LineTotal = total.toDouble();
        // VAT and special VAT are taken from the line total with percent() of each integer rate;
        // they are stored per line, but vatoffTotals receives only the amounts.
        line.LineVatTotal = total.percent(line.ProductVatRate).toDouble();
        line.LineSpecialVatTotal = total.percent(line.ProductSpecialVatRate).toDouble();
        if (counts(line))
            counted.append(amounts);
    }
    // Only lines with a code feed the totals, while writeLinesAndTotals sends lines with a
    // product; a line can meet one of these tests and not the other.
    m_totals = vatoffTotals(counted);
    // Writing into record() after every recalculation keeps the record equal to what a save would
    // send, which is why each line setter ends here.
    writeLinesAndTotals(record());
}

void VatoffInvoiceDocument::writeLinesAndTotals(TVatoffInvoice &invoice) const
{
    // Products are rebuilt from scratch each time, so removed lines disappear from the record.
    invoice.InvoiceProducts.clear();
    for (const R_Data &line : m_lines) {
        if (line.ProductId <= 0)
            continue; // a line without a product is not sent
        TVatoffInvoiceProduct product;
        RecordForm::copyFields(line, product);
        // After copyFields fills the product from the line, CustomerId is zeroed on each product.
        product.CustomerId = 0;
        invoice.InvoiceProducts.append(product);
    }
    // The record holds totals rounded to two places while m_totals stays exact. The grand total is
    // rounded after it is computed, not summed from the rounded parts.
    invoice.InvoiceTotal = m_totals.subTotal.rounded(2).toDouble();
    invoice.InvoiceVatTotal = m_totals.vatTotal.rounded(2).toDouble();
    invoice.InvoiceGrandTotal = m_totals.grandTotal().rounded(2).toDouble();
}

void VatoffInvoiceDocument::linesFromRecord()
{
    QList<R_Data> lines;
    for (const TVatoffInvoiceProduct &product : record().InvoiceProducts) {
        R_Data line;
        RecordForm::copyFields(product, line);
        // setLines recalculates, which fills the zeroed totals again from quantity, price and
        // code.
        line.LineTotal = 0; // recomputed
        lines.append(line);
    }
    setLines(lines);
}

void VatoffInvoiceDocument::setRecord(const TVatoffInvoice &invoice)
{
    // The record is replaced first because linesFromRecord reads its products from record(); the
    // lines then rewrite the record's products and totals from themselves.
    record() = invoice;
    linesFromRecord();
}

void VatoffInvoiceDocument::cleared()
{
    setLines({});
    // Called after setLines, so it sees the record already rewritten by recalculate with no
    // products and zero totals.
    keepAsLoaded();
}

void VatoffInvoiceDocument::loadedRecord()
{
    // A loaded record's products become the grid lines, and recalculation then rewrites the
    // record's products and totals from those lines.
    linesFromRecord();
}

void VatoffInvoiceDocument::actFor(int customerId, int shopId)
{
    record().CustomerId = customerId;
    record().ShopId = shopId;
}

// --- checks ------------------------------------------------------------------

DocumentCheck VatoffInvoiceDocument::check() const
{
    // A single line with ProductId 0 is the blank grid, and it fails as missing lines at row 0.
    if (m_lines.size() == 1 && m_lines.first().ProductId == 0)
        return missing(QStringLiteral("Fatura satırları"), 0);
    // Lines without a product are neither checked nor sent.
    for (int row = 0; row < m_lines.size(); ++row) {
        const R_Data &line = m_lines.at(row);
        if (line.ProductId < 1)
            continue;
        const VatoffLineAmounts amounts = amountsOf(line);
        // Compared after Decimal conversion, so a quantity that becomes 0.00 at two places fails
        // as missing.
        if (amounts.quantity <= Decimal())
            return missing(QStringLiteral("Miktar"), row);
        if (amounts.unitPrice <= Decimal())
            return missing(QStringLiteral("Birim Fiyat"), row);
    }
    const TVatoffInvoice &invoice = record();
    if (!invoice.InvoiceDate.isValid())
        return missing(QStringLiteral("Fatura Tarihi"));
    // An invalid LeavingDate skips this rule, and equal dates pass.
    if (invoice.LeavingDate.isValid() && invoice.LeavingDate < invoice.InvoiceDate)
        return DocumentCheck::failed(QStringLiteral("Fatura Tarihi"), QStringLiteral("Fatura Tarihi Çıkış Tarihinden sonra olamaz!"));
    if (invoice.InvoiceSerial.trimmed().isEmpty())
        return missing(QStringLiteral("Fatura Seri"));
    if (invoice.InvoiceNo.trimmed().isEmpty())
        return missing(QStringLiteral("Fatura No"));
    if (invoice.TouristNameSurname.trimmed().isEmpty())
        return missing(QStringLiteral("Turist Adı Soyadı"));
    if (invoice.TouristNationalityId < 0)
        return missing(QStringLiteral("Uyruğu"));
    if (invoice.CustomId < 0)
        return missing(QStringLiteral("Gümrük Kapısı"));
    // The amount rule the service applies too: places, the bound, no 0,00 invoice.
    QList<int> rows;
    // rows is filled by wireLinesOf within this same condition, so amounts.line, an index into the
    // wire list, maps back to its grid row; a negative line means the failure belongs to the whole
    // invoice.
    if (const VatoffAmountCheck amounts = checkVatoffAmounts(wireLinesOf(m_lines, rows)); !amounts.ok())
        return DocumentCheck::failed(QStringLiteral("Fatura satırları"), amounts.message(),
                                     amounts.line >= 0 ? rows.at(amounts.line) : -1);
    // Compared with -1 exactly, the blank value, and enforced only after setShopRequired(true).
    if (m_shopRequired && invoice.ShopId == -1)
        return DocumentCheck::failed(QStringLiteral("Şube"), QStringLiteral("Lütfen şube seçimi yapınız!"));
    return DocumentCheck::passed();
}

QString VatoffInvoiceDocument::resultText(int code, DocumentOperation operation) const
{
    const bool deleting = operation == DocumentOperation::Delete;
    switch (code) {
    // Code 0 is success and has no text.
    case 0: return {};
    // Codes 2 and 12 have their own text only for saves; on delete they break out to the generic
    // message below.
    case 2:
        if (!deleting)
            return QStringLiteral("Fatura numarası sistemde mevcut. Kayıt yapamazsınız!");
        break;
    case 9:
        return deleting ? QStringLiteral("Fatura icmale bağlandığından silinemez!")
                        : QStringLiteral("Fatura icmale bağlandığından üzerinde değişiklik yapılamaz!");
    case 10: return deleting ? QStringLiteral("Fatura onaylanmıştır! Silinemez!") : QStringLiteral("Fatura onaylanmıştır! Güncellenemez!");
    case 11: return deleting ? QStringLiteral("Fatura yazdırılmıştır! Silinemez!") : QStringLiteral("Fatura yazdırılmıştır! Güncellenemez!");
    case 12:
        if (!deleting)
            return QStringLiteral("Fatura tarihi bugunden max 90 gün önce olarak belirlenebilir!");
        break;
    default: break;
    }
    // A refusal without its own text is still said: the invoice was not stored.
    return (deleting ? QStringLiteral("Fatura silinemedi! (Sonuç: %1)") : QStringLiteral("Fatura kaydedilemedi! (Sonuç: %1)")).arg(code);
}

// --- service -----------------------------------------------------------------

std::optional<TVatoffInvoice> VatoffInvoiceDocument::fetch(const QString &id)
{
    TVatoffInvoice invoice = GetVelstorService()->getInvoiceVatoff(SessionToken(), id);
    // An answer with an empty InvoiceId is treated as not found.
    if (invoice.InvoiceId.isEmpty())
        return std::nullopt;
    return invoice;
}

int VatoffInvoiceDocument::store(const TVatoffInvoice &invoice, DocumentOperation operation)
{
    // documentOperationCode turns the operation into the service's numeric code; the returned int
    // is the code resultText explains.
    return GetVelstorService()->setInvoiceVatoff(SessionToken(), invoice, documentOperationCode(operation));
}

void VatoffInvoiceDocument::countPrint()
{
    // Changes only the local record. sendPrintCount sends record(), so it carries the new count
    // only when called after this.
    ++record().InvoicePrintedCount;
    record().InvoicePrinted = QStringLiteral("E");
}

void VatoffInvoiceDocument::sendPrintCount()
{
    GetVelstorService()->setPrintCountInvoiceVatoff(SessionToken(), record());
}
