/*
 * Foreign-currency purchase instructions are read, checked, stored, listed, numbered and counted
 * as printed here, each against the approved special invoices whose goods value they consume.
 * Every amount compared is held in kuruş (integer hundredths), so rounding of stored reals cannot
 * let an invoice give out more than it has. setDABRecord opens a write transaction, loads the
 * stored instruction through instructionInReach, validates with checkInstruction and writes with
 * storeInstruction. The SQL fragments above are shared by the single read and both lists, so their
 * aliases (M, T, D, C1, CUR) must stay in step. Instruction numbers come from the one DAB_NUMBERS
 * row, which getDABNumber and storeInstruction both push forward.
 */
#include "PurchaseInstructionHandlers.h"

#include "HandlerSupport.h"
#include "Money.h"
#include "OFTInvoiceHandlers.h"
#include "VelstorDocumentRecords.h"
#include "VelstorEnums.h"
#include "store/ListTypes.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QMap>
#include <QSqlQuery>

namespace {

using T = ListFieldType;
namespace Result = PurchaseInstructionResult;

// Kuruş that live instructions take from each special invoice; with
// exceptOne, leaving out the instruction bound to its "?" (the one being
// changed or shown, whose own lines are not taken from what it may use).
QString takenByInvoice(bool exceptOne)
{
    // Each detail line is rounded to kuruş before summing, so the total matches the sum of the
    // per-line amounts the checks compare. Only lines that are live and belong to a live
    // instruction count. With exceptOne the fragment adds one "?" that the caller must bind before
    // any parameter of its own WHERE, because the subquery sits in a join ahead of it.
    return QStringLiteral("SELECT DD.InvoiceId, SUM(CAST(ROUND(DD.Amount * 100) AS INTEGER)) AS TakenKurus "
                          "FROM dbo.DAB_DETAIL DD JOIN dbo.DAB_MASTER DM ON DM.DabId = DD.DabId "
                          "WHERE DD.RecStat = 1 AND DM.RecStat = 1%1 GROUP BY DD.InvoiceId")
        .arg(exceptOne ? QStringLiteral(" AND DD.DabId <> ?") : QString());
}

// What a special invoice (M, with T joined from takenByInvoice) leaves open, in kuruş.
const QString kOpenKurus = QStringLiteral("(CAST(ROUND(M.GoodsValue * 100) AS INTEGER) - COALESCE(T.TakenKurus, 0))");

// The fields of TDABDetail that describe a special invoice and its amounts.
QString invoiceAmountFields()
{
    // The aliases match the TDABDetail field names that recordFromRow fills. The kuruş figures are
    // turned back into currency with a division by 100.0. The fragment needs M and the T join, so
    // it must be used together with invoiceAmountJoins.
    return QStringLiteral("CAST(M.InvoiceId AS TEXT) AS OFTId, M.InvoiceDate AS OFTTarihi, M.InvoiceSerial AS OFTSeri, "
                          "M.InvoiceNo AS OFTNo, COALESCE(C1.CustomerName, '') AS OFTImalatciFirmaAdi, M.GoodsValue AS ToplamTutar, "
                          "COALESCE(T.TakenKurus, 0) / 100.0 AS HarcananTutar, %1 / 100.0 AS TalimataAcikTutar, "
                          "CAST(M.CurrencyId AS TEXT) AS DovizId, COALESCE(CUR.Code, '') AS DovizKodu, M.CurrencyRate AS DovizKuru, "
                          "COALESCE(DEST.Name, '') AS EsyaninGidecegiUlke, COALESCE(E2.Name, '') AS GumrukKapisi, "
                          "M.InvoiceApproveDate AS GumrukOnayTarihi, M.InvoiceApproveNo AS GumrukOnayNo")
        .arg(kOpenKurus);
}

// Supplies the T subquery and the name look-ups, all as LEFT JOINs, so a missing customer or
// definition yields an empty text rather than dropping the invoice. With exceptOne it adds the one
// placeholder that takenByInvoice adds.
QString invoiceAmountJoins(bool exceptOne)
{
    return QStringLiteral("LEFT JOIN (%1) T ON T.InvoiceId = M.InvoiceId "
                          "LEFT JOIN dbo.CUSTOMERS C1 ON C1.CustomerId = M.CustomerId "
                          "LEFT JOIN dbo.DEFINITIONS CUR ON CUR.DefinitionId = M.CurrencyId "
                          "LEFT JOIN dbo.DEFINITIONS DEST ON DEST.DefinitionId = M.DestinationCountryId "
                          "LEFT JOIN dbo.DEFINITIONS E2 ON E2.DefinitionId = M.CustomId")
        .arg(takenByInvoice(exceptOne));
}

// Has no WHERE, so each user appends its own condition: readInstruction adds one by id, and the
// list adds its baseWhere. The LEFT JOINs keep an instruction whose customer, currency or bank
// definition is gone.
const QString kInstructionSelect = QStringLiteral(
    "SELECT CAST(D.DabId AS TEXT) AS DABID, D.InstructionNo AS DABTalimatNo, D.InstructionDate AS DABTalimatTarihi, "
    "D.InstructionAmount AS DABTalimatTutari, D.CurrencyId AS DABDovizID, COALESCE(CUR.Code, '') AS DABDovizKodu, "
    "D.BankId AS DABBankaID, COALESCE(B.Name, '') AS DABBankaAdi, D.BankBranchId AS DABBankaSubeID, "
    "COALESCE(BR.Name, '') AS DABBankaSubeAdi, D.CustomerId AS DABFirmaID, COALESCE(C1.CustomerName, '') AS ImalatciUnvani, "
    "COALESCE(C1.TaxOffice, '') AS ImalatciVergiDairesi, COALESCE(C1.TaxNumber, '') AS ImalatciVergiNo, "
    "D.Printed AS DABPrinted, D.PrintedCount AS DABPrintedCount "
    "FROM dbo.DAB_MASTER D "
    "LEFT JOIN dbo.CUSTOMERS C1 ON C1.CustomerId = D.CustomerId "
    "LEFT JOIN dbo.DEFINITIONS CUR ON CUR.DefinitionId = D.CurrencyId "
    "LEFT JOIN dbo.DEFINITIONS B ON B.DefinitionId = D.BankId "
    "LEFT JOIN dbo.DEFINITIONS BR ON BR.DefinitionId = D.BankBranchId");

// The live instruction with its lines; each line shows what its invoice
// leaves open to this instruction (what the others have not taken).
std::optional<TDABRecord> readInstruction(QSqlDatabase db, int id)
{
    // Only a live instruction (RecStat 1) is found; a retired or unknown id gives nullopt before
    // the lines are read.
    QSqlQuery q = runQuery(db, kInstructionSelect + QStringLiteral(" WHERE D.DabId = ? AND D.RecStat = 1"), {id});
    if (!q.next())
        return std::nullopt;
    TDABRecord instruction = recordFromRow<TDABRecord>(q.record());
    // Bound as {id, id}: the first id excludes this instruction from the taken sums, the second
    // selects its lines. Each line's TalimataAcikTutar therefore still includes this instruction's
    // own take. Ordering by DabDetailId returns the lines in the order they were inserted.
    QSqlQuery lines = runQuery(db,
                               QStringLiteral("SELECT CAST(DD.DabId AS TEXT) AS DABId, CAST(DD.DabDetailId AS TEXT) AS DABDetailId, %1, "
                                              "DD.Amount AS DusulecekTutar FROM dbo.DAB_DETAIL DD "
                                              "JOIN dbo.INVOICE_OFT_MASTER M ON M.InvoiceId = DD.InvoiceId %2 "
                                              "WHERE DD.DabId = ? AND DD.RecStat = 1 ORDER BY DD.DabDetailId")
                                   .arg(invoiceAmountFields(), invoiceAmountJoins(true)),
                               {id, id});
    while (lines.next())
        instruction.DABDetails.append(recordFromRow<TDABDetail>(lines.record()));
    return instruction;
}

// An id that does not parse to a positive key is out of reach without a query. An ownCompany of -1
// skips the company check. Otherwise another company's instruction is reported exactly like a
// missing one.
std::optional<TDABRecord> instructionInReach(const RequestContext &ctx, const QString &id)
{
    const int key = parseId(id);
    if (key <= 0)
        return std::nullopt;
    std::optional<TDABRecord> instruction = readInstruction(ctx.db, key);
    const int own = ctx.caller.ownCompany();
    if (instruction && own != -1 && instruction->DABFirmaID != own)
        return std::nullopt;
    return instruction;
}

// An instruction as it will be stored.
struct InstructionToStore
{
    // Stays -1 until checkInstruction reads the first invoice's company.
    int customerId = -1;
    qint64 number = 0;
    Decimal total;
    // A QMap, so several lines on one invoice merge into one take and one stored detail row: lines
    // of 100.00 and 50.00 on invoice 7 become takes[7] = 150.00.
    QMap<int, Decimal> takes; // special invoice → amount taken from it
};

// The branch must be a live bank-branch definition whose SeniorOwner is the chosen bank. The &&
// order matters: total is tested for a value before *total is read.
bool headerAcceptable(QSqlDatabase db, const TDABRecord &sent, qint64 number, const std::optional<Decimal> &total)
{
    return number > 0 && !IsNoDate(sent.DABTalimatTarihi) && total && *total > Decimal() && !sent.DABDetails.isEmpty()
        && definitionExists(db, sent.DABDovizID, tdDoviz) && definitionExists(db, sent.DABBankaID, tdBanka)
        && rowExists(db, QStringLiteral("SELECT 1 FROM dbo.DEFINITIONS WHERE DefinitionId = ? AND RecordType = ? AND SeniorOwner = ? "
                                        "AND RecStat = 1"),
                     {sent.DABBankaSubeID, int(tdBankaSube), sent.DABBankaID});
}

// Checks an instruction against the store: 0 with *out filled, or the
// failure code. dabId is the instruction being changed (0 for a new one),
// storedCompany its company (-1 for a new one).
int checkInstruction(const RequestContext &ctx, const TDABRecord &sent, int dabId, int storedCompany, InstructionToStore *out)
{
    bool numeric = false;
    // The number is trimmed and must parse entirely as a whole number; "12a" leaves numeric false
    // and is refused.
    out->number = sent.DABTalimatNo.trimmed().toLongLong(&numeric);
    const auto total = Decimal::fromWire(sent.DABTalimatTutari, 2);
    if (!numeric || !headerAcceptable(ctx.db, sent, out->number, total))
        return ResultCode::Refused;
    out->total = *total;

    Decimal sum;
    // Each line needs a positive invoice id and a positive take; one bad line refuses the whole
    // instruction.
    for (const TDABDetail &line : sent.DABDetails) {
        const int invoice = parseId(line.OFTId);
        const auto take = Decimal::fromWire(line.DusulecekTutar, 2);
        if (invoice <= 0 || !take || *take <= Decimal())
            return ResultCode::Refused;
        out->takes[invoice] += *take;
        sum += *take;
    }
    // The instruction buys what its lines take, no more and no less.
    if (sum != out->total)
        return ResultCode::Refused;

    QMap<int, qint64> open;
    // One query per distinct invoice, bound {dabId, invoice}; for a new instruction dabId is 0.
    // The invoice must be live, in the instruction's currency and approved. open keeps the kuruş
    // left once other instructions' takes are removed.
    for (auto it = out->takes.cbegin(); it != out->takes.cend(); ++it) {
        QSqlQuery q = runQuery(ctx.db,
                               QStringLiteral("SELECT M.CustomerId, M.CurrencyId, M.InvoiceApproved, %1 FROM dbo.INVOICE_OFT_MASTER M "
                                              "LEFT JOIN (%2) T ON T.InvoiceId = M.InvoiceId WHERE M.InvoiceId = ? AND M.RecStat = 1")
                                   .arg(kOpenKurus, takenByInvoice(true)),
                               {dabId, it.key()});
        if (!q.next() || q.value(1).toInt() != sent.DABDovizID || q.value(2).toString() != Flag::Yes)
            return ResultCode::Refused;
        const int company = q.value(0).toInt();
        if (out->customerId != -1 && company != out->customerId)
            return ResultCode::Refused; // one instruction, one company
        out->customerId = company;
        open[it.key()] = q.value(3).toLongLong();
    }
    // The invoices' company must be the caller's own company when the caller has one. On an update
    // it must also be the stored company, so an edit cannot move an instruction to another
    // company.
    const int own = ctx.caller.ownCompany();
    if ((own != -1 && out->customerId != own) || (storedCompany != -1 && out->customerId != storedCompany))
        return ResultCode::Refused;

    // Checked only after every refusal above, so Refused wins over NumberTaken, which wins over
    // OverOpenAmount. The number is compared as the text QString::number gives, which is also the
    // form storeInstruction writes.
    if (rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.DAB_MASTER WHERE InstructionNo = ? AND RecStat = 1 AND DabId <> ?"),
                  {QString::number(out->number), dabId}))
        return Result::NumberTaken;
    for (auto it = out->takes.cbegin(); it != out->takes.cend(); ++it) {
        // Example: 100.00 open is 10000 kuruş, and a take of 100.01 is 10001, so it is refused.
        // Every key of takes was given a value in open by the loop above.
        if (it->minorUnits(2) > open.value(it.key()))
            return Result::OverOpenAmount;
    }
    return ResultCode::Ok;
}

// A Store inserts a header and takes its id from lastInsertId. Any other op rewrites the header
// and retires its live lines, so the new lines replace the whole earlier set. Amounts are stored
// as doubles. The returned id goes unused by setDABRecord.
int storeInstruction(const RequestContext &ctx, OperationWord op, const TDABRecord &sent, int dabId, const InstructionToStore &i)
{
    const QString now = Store::nowText();
    const ColumnValues values{{"CustomerId", i.customerId},
                              {"InstructionNo", QString::number(i.number)},
                              {"InstructionDate", Store::dateText(sent.DABTalimatTarihi)},
                              {"InstructionAmount", i.total.toDouble()},
                              {"CurrencyId", sent.DABDovizID},
                              {"BankId", sent.DABBankaID},
                              {"BankBranchId", sent.DABBankaSubeID}};
    if (op == OperationWord::Store) {
        QSqlQuery q = insertRow(ctx.db, QStringLiteral("dbo.DAB_MASTER"),
                                values + ColumnValues{{"CreatedBy", ctx.caller.userId}, {"CreateDate", now}});
        dabId = q.lastInsertId().toInt();
    } else {
        updateRow(ctx.db, QStringLiteral("dbo.DAB_MASTER"), values + ColumnValues{{"UpdatedBy", ctx.caller.userId}, {"UpdateDate", now}},
                  QStringLiteral("DabId"), dabId);
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.DAB_DETAIL SET RecStat = 2 WHERE DabId = ? AND RecStat = 1"), {dabId});
    }
    for (auto it = i.takes.cbegin(); it != i.takes.cend(); ++it)
        insertRow(ctx.db, QStringLiteral("dbo.DAB_DETAIL"),
                  {{"DabId", dabId}, {"InvoiceId", it.key()}, {"Amount", it->toDouble()}});
    // A number typed in by hand is not handed out again.
    runQuery(ctx.db, QStringLiteral("UPDATE dbo.DAB_NUMBERS SET LastNumber = MAX(LastNumber, ?) WHERE Id = 1"), {i.number});
    return dabId;
}

// A bad, unknown, retired or other company's id all reach foundOrFault as the same empty result.
QVariant getDABRecord(RequestContext &ctx, const OperationArgs &args)
{
    requireLookup(ctx, MenuId::PurchaseInstructionEntry);
    return foundOrFault(instructionInReach(ctx, args.get<QString>("DABID")));
}

// The only writer of instructions. Everything from reading the stored instruction to committing
// runs inside the one transaction, so the open amounts checked are the ones the write relies on.
QVariant setDABRecord(RequestContext &ctx, const OperationArgs &args)
{
    const TDABRecord sent = args.get<TDABRecord>("DABRecord");
    const auto op = permittedOperation(ctx, args.get<QString>("Operation"), MenuId::PurchaseInstructionEntry);
    if (!op)
        return ResultCode::Refused;
    // Checking what is open and taking it happen in one write transaction, so
    // two clerks cannot both take the last of an invoice.
    StoreTransaction transaction(ctx.db);
    // 0 and -1 are the values checkInstruction expects for a new instruction.
    int dabId = 0;
    int storedCompany = -1;
    // Update and Delete both need the stored instruction to be live and in the caller's reach.
    if (op != OperationWord::Store) {
        const auto stored = instructionInReach(ctx, sent.DABID);
        if (!stored)
            return ResultCode::Refused;
        // A printed instruction went to the bank: it may be withdrawn, not changed.
        if (op == OperationWord::Update && stored->DABPrinted == Flag::Yes)
            return Result::Printed;
        dabId = parseId(stored->DABID);
        storedCompany = stored->DABFirmaID;
    }
    // A delete retires the header, with who and when, and all of its lines, with none of the
    // amount or number checks. This frees the invoices' amounts for other instructions.
    if (op == OperationWord::Delete) {
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.DAB_MASTER SET RecStat = 2, DeletedBy = ?, DeleteDate = ? WHERE DabId = ?"),
                 {ctx.caller.userId, Store::nowText(), dabId});
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.DAB_DETAIL SET RecStat = 2 WHERE DabId = ?"), {dabId});
    } else {
        InstructionToStore checked;
        // checkInstruction only reads, so a refusal here returns before anything has been written.
        const int code = checkInstruction(ctx, sent, dabId, storedCompany, &checked);
        if (code != ResultCode::Ok)
            return code;
        storeInstruction(ctx, *op, sent, dabId, checked);
    }
    // A failed commit is reported as Refused, not as a fault.
    return transaction.commit() ? ResultCode::Ok : ResultCode::Refused;
}

const ListDefinition &instructionList()
{
    // Built once, on first use; initialisation of a function-local static is thread-safe in C++.
    static const ListDefinition list = [] {
        ListDefinition l;
        l.name = QStringLiteral("Döviz Alım Talimatı");
        l.select = kInstructionSelect;
        l.baseWhere = QStringLiteral("D.RecStat = 1");
        l.tieBreaker = QStringLiteral("D.DabId");
        // Instruction numbers are whole numbers: ordered as such.
        setGridColumns(l, lkDABRecords,
                       {{"DABID", {"D.DabId", T::Integer}},
                        {"DABPrinted", {"D.Printed"}},
                        {"DABTalimatNo", {"CAST(D.InstructionNo AS INTEGER)", T::Integer}},
                        {"DABTalimatTarihi", {"D.InstructionDate", T::Date}},
                        {"ImalatciUnvani", {"COALESCE(C1.CustomerName, '')"}},
                        {"DABBankaAdi", {"COALESCE(B.Name, '')"}},
                        {"DABBankaSubeAdi", {"COALESCE(BR.Name, '')"}},
                        {"DABTalimatTutari", {"D.InstructionAmount", T::Real}},
                        {"DABDovizKodu", {"COALESCE(CUR.Code, '')"}}});
        // Only these expressions may be filtered on. The instruction number is filtered as an
        // integer, as it is sorted.
        l.allow(QStringLiteral("D.InstructionNo"), QStringLiteral("CAST(D.InstructionNo AS INTEGER)"), T::Integer)
            .allow(QStringLiteral("D.InstructionDate"), QStringLiteral("D.InstructionDate"), T::Date)
            .allow(QStringLiteral("D.CurrencyId"), QStringLiteral("D.CurrencyId"), T::Integer)
            .allow(QStringLiteral("D.CustomerId"), QStringLiteral("D.CustomerId"), T::Integer)
            .allow(QStringLiteral("D.BankId"), QStringLiteral("D.BankId"), T::Integer)
            .allow(QStringLiteral("D.Printed"), QStringLiteral("D.Printed"), T::Text);
        return l;
    }();
    return list;
}

QVariant listDABRecords(RequestContext &ctx, const OperationArgs &args)
{
    requireLookup(ctx, MenuId::PurchaseInstructionEntry);
    // The caller's companyScope conditions on D.CustomerId are added to whatever search the client
    // sends.
    return listAnswer<TDABRecord>(ctx.db, instructionList(), args.get<TListSearchParams>("SearchParams"),
                                  companyScope(ctx, QStringLiteral("D.CustomerId")));
}

// List 6: approved special invoices that still leave something open.
const ListDefinition &openInvoiceList()
{
    static const ListDefinition list = [] {
        ListDefinition l;
        l.name = QStringLiteral("Talimata Açık Özel Fatura");
        // exceptOne is false, so the select has no placeholder and every live instruction's takes
        // count.
        l.select = QStringLiteral("SELECT %1 FROM dbo.INVOICE_OFT_MASTER M %2").arg(invoiceAmountFields(), invoiceAmountJoins(false));
        // The open amount is tested again in the WHERE, so an invoice taken to the last kuruş
        // leaves the list.
        l.baseWhere = QStringLiteral("M.RecStat = 1 AND M.InvoiceApproved = 'E' AND %1 > 0").arg(kOpenKurus);
        l.tieBreaker = QStringLiteral("M.InvoiceId");
        setGridColumns(l, lkDABAvailableInvoices,
                       {{"OFTId", {"M.InvoiceId", T::Integer}},
                        {"OFTTarihi", {"M.InvoiceDate", T::Date}},
                        {"OFTSeri", {"M.InvoiceSerial"}},
                        {"OFTNo", {"M.InvoiceNo"}},
                        {"OFTImalatciFirmaAdi", {"COALESCE(C1.CustomerName, '')"}},
                        {"ToplamTutar", {"M.GoodsValue", T::Real}},
                        {"DovizKodu", {"COALESCE(CUR.Code, '')"}},
                        {"DovizKuru", {"M.CurrencyRate", T::Real}},
                        {"TalimataAcikTutar", {kOpenKurus + QStringLiteral(" / 100.0"), T::Real}}});
        l.allow(QStringLiteral("M.InvoiceDate"), QStringLiteral("M.InvoiceDate"), T::Date)
            .allow(QStringLiteral("M.InvoiceSerial"), QStringLiteral("M.InvoiceSerial"), T::Text)
            .allow(QStringLiteral("M.InvoiceNo"), QStringLiteral("M.InvoiceNo"), T::Text)
            .allow(QStringLiteral("M.CustomerId"), QStringLiteral("M.CustomerId"), T::Integer)
            .allow(QStringLiteral("C1.CustomerName"), QStringLiteral("COALESCE(C1.CustomerName, '')"), T::Text)
            .allow(QStringLiteral("M.InvoiceApproveDate"), QStringLiteral("M.InvoiceApproveDate"), T::Date);
        return l;
    }();
    return list;
}

QVariant availableDABInvoices(RequestContext &ctx, const OperationArgs &args)
{
    requireLookup(ctx, MenuId::PurchaseInstructionEntry);
    QList<ListCondition> extra = companyScope(ctx, QStringLiteral("M.CustomerId"));
    // Only invoices in the instruction's currency are offered, the same rule checkInstruction
    // enforces on save.
    extra.append({QStringLiteral("M.CurrencyId = ?"), {args.get<int>("CurrencyID")}});
    return listAnswer<TDABDetail>(ctx.db, openInvoiceList(), args.get<TListSearchParams>("SearchParams"), extra);
}

QVariant getDABNumber(RequestContext &ctx, const OperationArgs &args)
{
    // Unlike the other refusals in this file, a missing right here is raised as a fault rather
    // than returned as a result code.
    if (!ctx.hasRight(MenuId::PurchaseInstructionEntry, RightKind::Append))
        throw ServiceFault(QStringLiteral("Kaydetme yetkiniz yok!"));
    const int held = args.get<int>("DABNumber");
    // Reading and moving LastNumber in one transaction keeps two callers from getting the same
    // number.
    StoreTransaction transaction(ctx.db);
    QSqlQuery last = runQuery(ctx.db, QStringLiteral("SELECT LastNumber FROM dbo.DAB_NUMBERS WHERE Id = 1"));
    const qint64 lastNumber = last.next() ? last.value(0).toLongLong() : 0;
    // The window sends the number it shows: one handed out before and not
    // used yet stays with it; 0 (a new instruction) takes the next.
    if (held > 0 && held <= lastNumber
        && !rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.DAB_MASTER WHERE InstructionNo = ? AND RecStat = 1"), {QString::number(held)}))
        return held;
    // MAX counts every instruction, retired ones too, so a deleted instruction's number is not
    // handed out again. Example: LastNumber 41 and highest used 45 give 46.
    QSqlQuery used = runQuery(ctx.db, QStringLiteral("SELECT COALESCE(MAX(CAST(InstructionNo AS INTEGER)), 0) FROM dbo.DAB_MASTER"));
    const qint64 next = qMax(lastNumber, used.next() ? used.value(0).toLongLong() : 0) + 1;
    // The answer is sent as an int, so the next number must fit one.
    if (next > std::numeric_limits<int>::max())
        throw ServiceFault(QStringLiteral("Talimat numaraları tükendi."));
    // The number is recorded as handed out even if it is never saved, so the next call moves past
    // it.
    runQuery(ctx.db, QStringLiteral("UPDATE dbo.DAB_NUMBERS SET LastNumber = ? WHERE Id = 1"), {next});
    if (!transaction.commit())
        throw ServiceFault(QStringLiteral("Talimat numarası alınamadı."));
    return int(next);
}

QVariant setPrintCountDAB(RequestContext &ctx, const OperationArgs &args)
{
    const TDABRecord sent = args.get<TDABRecord>("DABRecord");
    // Only callers on the customs side who hold the print right may count a print.
    if (!worksOnCustomsSide(ctx.caller) || !ctx.hasRight(MenuId::PurchaseInstructionEntry, RightKind::Print))
        return ResultCode::Refused;
    StoreTransaction transaction(ctx.db);
    const auto instruction = instructionInReach(ctx, sent.DABID);
    if (!instruction)
        return ResultCode::Refused;
    // Sets Printed to 'E' as well as counting; setDABRecord then refuses any update whose stored
    // DABPrinted equals Flag::Yes.
    runQuery(ctx.db,
             QStringLiteral("UPDATE dbo.DAB_MASTER SET PrintedCount = PrintedCount + 1, Printed = 'E', PrintedBy = ?, PrintDate = ? "
                            "WHERE DabId = ?"),
             {ctx.caller.userId, Store::nowText(), parseId(instruction->DABID)});
    return transaction.commit() ? ResultCode::Ok : ResultCode::Refused;
}

} // namespace

void registerPurchaseInstructionHandlers(HandlerRegistry &registry)
{
    // Each name given here is the operation name that clients send and that the dispatcher looks
    // up.
    registry.addSoap("getDABRecord", getDABRecord);
    registry.addSoap("setDABRecord", setDABRecord);
    registry.addSoap("listDABRecords", listDABRecords);
    registry.addSoap("availableDABInvoices", availableDABInvoices);
    registry.addSoap("getDABNumber", getDABNumber);
    registry.addSoap("setPrintCountDAB", setPrintCountDAB);
}
