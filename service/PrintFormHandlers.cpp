/*
 * Serves print layouts, the pictures they reference and the client update check over SOAP. Reads
 * and writes of layouts go through printFormScope. It limits rows to the layout kinds the caller
 * may use and, for a company-bound caller, to that company's rows and the shared ones.
 * loadPrintForm, listPrintForm and usedByReadableLayout all append its conditions, so a change
 * there changes what each of them sees. setPrintForm and setFile work inside a StoreTransaction
 * and report failure as a result code, while getFile throws a ServiceFault. Deleting a layout sets
 * RecStat to 2, and every read here takes only RecStat = 1.
 */
#include "PrintFormHandlers.h"

#include "PrintLayout.h"

#include "HandlerSupport.h"
#include "ServiceSettings.h"
#include "VelstorRecords.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVersionNumber>

namespace {

using namespace ResultCode;

// Shared by the list definition and loadPrintForm. The LEFT JOIN keeps layouts whose CustomerId
// matches no customer, such as the shared -1 rows, and their CustomerName falls back to an empty
// string.
const QString kPrintFormSelect = QStringLiteral(
    "SELECT P.PrintFormId, P.PrintFormName, P.PrintForm, P.ItemId, P.CustomerId, "
    "COALESCE(C.CustomerName, '') AS CustomerName FROM dbo.PRINT_FORMS P "
    "LEFT JOIN dbo.CUSTOMERS C ON C.CustomerId = P.CustomerId");

const ListDefinition &printFormList()
{
    // Built once on the first call as a function-local static and reused by every listPrintForm
    // request.
    static const ListDefinition list = [] {
        ListDefinition l;
        l.name = QStringLiteral("Yazıcı Formları");
        l.select = kPrintFormSelect;
        l.baseWhere = QStringLiteral("P.RecStat = 1");
        l.column(QStringLiteral("P.PrintFormId"), ListFieldType::Integer)
            .column(QStringLiteral("P.PrintFormName"))
            .column(QStringLiteral("P.ItemId"), ListFieldType::Integer)
            .column(QStringLiteral("P.CustomerId"), ListFieldType::Integer)
            .column(QStringLiteral("COALESCE(C.CustomerName, '')"));
        l.allow(QStringLiteral("P.ItemId"), QStringLiteral("P.ItemId"), ListFieldType::Integer)
            .allow(QStringLiteral("P.CustomerId"), QStringLiteral("P.CustomerId"), ListFieldType::Integer);
        l.tieBreaker = QStringLiteral("P.PrintFormId");
        return l;
    }();
    return list;
}

// The window that prints documents of a print-form kind.
int documentMenuForPrintFormKind(int kind)
{
    switch (kind) {
    case pfSpecialInvoice: return MenuId::OFTInvoiceEntry;
    case pfPurchaseInstruction: return MenuId::PurchaseInstructionEntry;
    case pfVatoffInvoice: return MenuId::VatoffInvoiceEntry;
    default: return -1;
    }
}

// Layouts of a kind are for those who design them or print its documents.
bool mayUsePrintForms(const RequestContext &ctx, int kind)
{
    // Either right is enough: looking at the kind's design menu, or printing on its document
    // window; a user who may only print special invoices still reads special-invoice layouts.
    return mayLookAt(ctx, menuForPrintFormKind(kind)) || ctx.hasRight(documentMenuForPrintFormKind(kind), RightKind::Print);
}

// Company users see their own layouts and the shared ones (no company), and
// everyone only the kinds they may use.
QList<ListCondition> printFormScope(const RequestContext &ctx)
{
    QStringList kinds;
    for (const int kind : {pfSpecialInvoice, pfPurchaseInstruction, pfVatoffInvoice}) {
        if (mayUsePrintForms(ctx, kind))
            kinds.append(QString::number(kind));
    }
    // When no kind is usable the list becomes -1 rather than an empty IN (), which keeps the
    // clause valid SQL.
    QList<ListCondition> scope{{QStringLiteral("P.ItemId IN (%1)").arg(kinds.isEmpty() ? QStringLiteral("-1") : kinds.join(u',')), {}}};
    // Shared layouts are those with CustomerId zero or below, which is how setPrintForm stores an
    // operator's layout without a company.
    if (ctx.caller.isCompanyBound())
        scope.append({QStringLiteral("(P.CustomerId = ? OR P.CustomerId <= 0)"), {ctx.caller.customerId}});
    return scope;
}

// Returns nullopt both for an unknown id and for a row the scope hides, so the two look the same
// to the caller. The scope conditions are appended with AND, and their values follow the id in
// placeholder order.
std::optional<TPrintFormRecord> loadPrintForm(const RequestContext &ctx, int id)
{
    QString sql = kPrintFormSelect + QStringLiteral(" WHERE P.RecStat = 1 AND P.PrintFormId = ?");
    QVariantList values{id};
    for (const ListCondition &c : printFormScope(ctx)) {
        sql += QStringLiteral(" AND ") + c.sql;
        values += c.values;
    }
    QSqlQuery q = runQuery(ctx.db, sql, values);
    if (!q.next())
        return std::nullopt;
    return recordFromRow<TPrintFormRecord>(q.record());
}

int setPrintForm(RequestContext &ctx, TPrintFormRecord form, const QString &operationText)
{
    // Checks run in order: a known operation word, a known kind in the submitted record, and the
    // right on that kind's menu; each failure returns before the transaction starts.
    const std::optional<OperationWord> operation = parseOperationWord(operationText);
    if (!operation)
        return BadOperation;
    const int menu = menuForPrintFormKind(form.ItemId);
    if (menu < 0)
        return Invalid;
    if (!ctx.hasRightFor(menu, *operation))
        return NoRight;
    StoreTransaction tx(ctx.db);
    std::optional<TPrintFormRecord> existing;
    // For update and delete the stored row is reloaded through the scope and its own kind is
    // checked too, so sending another ItemId cannot reach a layout of a kind the caller has no
    // right on.
    if (operation != OperationWord::Store) {
        existing = loadPrintForm(ctx, form.PrintFormId);
        if (!existing)
            return NotFound;
        if (!ctx.hasRightFor(menuForPrintFormKind(existing->ItemId), *operation))
            return NoRight;
        // Shared layouts belong to the operator; a company changes only its own.
        if (ctx.caller.isCompanyBound() && existing->CustomerId != ctx.caller.customerId)
            return NotFound;
    }
    // Delete needs only the id: the row is marked RecStat = 2, and the name and layout checks
    // below do not apply.
    if (operation == OperationWord::Delete) {
        runQuery(ctx.db, "UPDATE dbo.PRINT_FORMS SET RecStat = 2 WHERE PrintFormId = ?", {form.PrintFormId});
        return tx.commit() ? Ok : Invalid;
    }
    // A name is required, while a blank layout body is accepted and skips the readPrintLayout
    // check.
    if (form.PrintFormName.trimmed().isEmpty())
        return Invalid;
    // A layout every previewing machine would refuse (too many pictures,
    // broken XML) is not kept.
    if (!form.PrintForm.trimmed().isEmpty() && !readPrintLayout(form.PrintForm))
        return Invalid;
    // Ownership is set here, not taken from the request: a company caller's layout always gets its
    // customerId, and an operator's zero or negative CustomerId becomes -1, the shared value the
    // scope accepts.
    if (ctx.caller.isCompanyBound())
        form.CustomerId = ctx.caller.customerId;
    else if (form.CustomerId <= 0)
        form.CustomerId = -1;
    const ColumnValues values{{"PrintFormName", form.PrintFormName},
                              {"PrintForm", form.PrintForm},
                              {"ItemId", form.ItemId},
                              {"CustomerId", form.CustomerId}};
    // The operation word goes to saveRow together with the key column PrintFormId, and the commit
    // result decides between Ok and Invalid.
    saveRow(ctx, *operation, QStringLiteral("dbo.PRINT_FORMS"), values, QStringLiteral("PrintFormId"), form.PrintFormId);
    return tx.commit() ? Ok : Invalid;
}

// Picture names are plain file names: no folders, no parent steps.
bool isSafeFileName(const QString &name)
{
    // Refuses empty names, names over 200 characters, "." and anything containing "..", even
    // inside a name such as "a..b".
    if (name.isEmpty() || name.size() > 200 || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        // Both slash kinds, colons and control characters below 32 are refused, so a name stays a
        // single flat file name.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    }
    return true;
}

// True when the caller holds the given right on the design menu of at least one of the three
// layout kinds.
bool canDesignPrintForms(const RequestContext &ctx, RightKind kind)
{
    for (const int formKind : {pfSpecialInvoice, pfPurchaseInstruction, pfVatoffInvoice}) {
        if (ctx.hasRight(menuForPrintFormKind(formKind), kind))
            return true;
    }
    return false;
}

// The company a stored picture belongs to; nullopt when there is none.
std::optional<int> fileOwner(const RequestContext &ctx, const QString &name)
{
    // When several rows share a name, the highest FileId decides. No row gives nullopt, which
    // setFile treats as a new picture and getFile as not found.
    QSqlQuery q = runQuery(ctx.db, "SELECT CustomerId FROM dbo.FILES WHERE FileName = ? ORDER BY FileId DESC LIMIT 1", {name});
    return q.next() ? std::optional<int>(q.value(0).toInt()) : std::nullopt;
}

// Whether a layout the caller may read uses the picture: its name is "IMG",
// the layout's FileID (32 hexadecimal digits) and the picture's own name.
bool usedByReadableLayout(const RequestContext &ctx, const QString &name)
{
    // Only names starting with IMG and 32 hex digits qualify. Just those digits are searched for
    // in the layout text with instr, under the same scope as loadPrintForm.
    static const QRegularExpression pictureName(QStringLiteral("^IMG([0-9A-Fa-f]{32})"));
    const QRegularExpressionMatch match = pictureName.match(name);
    if (!match.hasMatch())
        return false;
    QString sql = QStringLiteral("SELECT 1 FROM dbo.PRINT_FORMS P WHERE P.RecStat = 1 AND instr(P.PrintForm, ?) > 0");
    QVariantList values{match.captured(1)};
    for (const ListCondition &c : printFormScope(ctx)) {
        sql += QStringLiteral(" AND ") + c.sql;
        values += c.values;
    }
    return rowExists(ctx.db, sql, values);
}

int setFile(RequestContext &ctx, const QString &name, const QByteArray &content)
{
    if (!canDesignPrintForms(ctx, RightKind::Append) && !canDesignPrintForms(ctx, RightKind::Update))
        return NoRight;
    // Without settings the cap is 4 × 1024 × 1024 = 4,194,304 bytes, and content of exactly the
    // cap is accepted.
    const qint64 cap = ctx.settings ? ctx.settings->maxFileBytes : 4ll * 1024 * 1024;
    if (!isSafeFileName(name) || content.size() > cap)
        return Invalid;
    StoreTransaction tx(ctx.db);
    // A company replaces only its own pictures, never the operator's or another company's.
    const std::optional<int> owner = fileOwner(ctx, name);
    // A picture with no stored owner is new, and any caller past the checks above may create it.
    if (owner && ctx.caller.isCompanyBound() && *owner != ctx.caller.customerId)
        return NoRight;
    // Every row of that name is deleted before the insert, so later reads find a single row.
    runQuery(ctx.db, "DELETE FROM dbo.FILES WHERE FileName = ?", {name});
    // An existing picture keeps its owner through value_or, even when an operator replaces it; a
    // new one gets the caller's ownCompany.
    runQuery(ctx.db, "INSERT INTO dbo.FILES (FileName, Content, CreatedBy, CreateDate, CustomerId) VALUES (?, ?, ?, ?, ?)",
             {name, content, ctx.caller.userId, Store::nowText(), owner.value_or(ctx.caller.ownCompany())});
    return tx.commit() ? Ok : Invalid;
}

// A picture is read by those who may use layouts at all, and by a company
// user only when it is the company's own or a layout it may read uses it.
QByteArray getFile(RequestContext &ctx, const QString &name)
{
    // Unlike the other handlers here, getFile reports failure by throwing. No usable kind, an
    // unknown owner and a company caller without access all give the same not-found message.
    if (!isSafeFileName(name))
        throw ServiceFault(QStringLiteral("Geçersiz dosya adı."));
    const bool mayUseAny = mayUsePrintForms(ctx, pfSpecialInvoice) || mayUsePrintForms(ctx, pfPurchaseInstruction)
        || mayUsePrintForms(ctx, pfVatoffInvoice);
    const std::optional<int> owner = fileOwner(ctx, name);
    if (!mayUseAny || !owner
        || (ctx.caller.isCompanyBound() && *owner != ctx.caller.customerId && !usedByReadableLayout(ctx, name)))
        throw ServiceFault(QStringLiteral("Dosya bulunamadı."));
    // Read in the same highest-FileId order as fileOwner.
    QSqlQuery q = runQuery(ctx.db, "SELECT Content FROM dbo.FILES WHERE FileName = ? ORDER BY FileId DESC LIMIT 1",
                           {name});
    if (!q.next())
        throw ServiceFault(QStringLiteral("Dosya bulunamadı."));
    return q.value(0).toByteArray();
}

// True only when the client version parses completely and is lower than the configured one; for
// example, "1.4.2" against "1.5" gives true.
bool isOlderThanCurrent(const RequestContext &ctx, const QString &clientVersion)
{
    qsizetype suffix = 0;
    const QVersionNumber client = QVersionNumber::fromString(clientVersion.trimmed(), &suffix);
    // suffix is the index where parsing stopped; for "1.2beta" it falls short of the trimmed
    // length, so trailing text counts as unreadable.
    if (client.isNull() || suffix != clientVersion.trimmed().size())
        return false; // an unreadable version never starts an update loop
    // A missing or empty configured version parses to null, so no client is told to update.
    const QString current = ctx.settings ? ctx.settings->clientVersion : QString();
    const QVersionNumber server = QVersionNumber::fromString(current);
    return !server.isNull() && QVersionNumber::compare(client, server) < 0;
}

} // namespace

// Binds each SOAP operation name to its handler. getPrintForm passes the optional to foundOrFault,
// while setPrintForm and setFile return their result codes as variants.
void registerPrintFormHandlers(HandlerRegistry &registry)
{
    registry.addSoap("getPrintForm", [](RequestContext &ctx, const OperationArgs &args) {
        return foundOrFault(loadPrintForm(ctx, parseId(args.get<QString>("PrintFormId"))));
    });
    registry.addSoap("setPrintForm", [](RequestContext &ctx, const OperationArgs &args) {
        return QVariant(setPrintForm(ctx, args.get<TPrintFormRecord>("PrintFormRecord"), args.get<QString>("Operation")));
    });
    registry.addSoap("listPrintForm", [](RequestContext &ctx, const OperationArgs &args) {
        // The list uses the same printFormScope as single reads, so it shows no layout that
        // getPrintForm would refuse.
        return listAnswer<TPrintFormRecord>(ctx.db, printFormList(), args.get<TListSearchParams>("SearchParams"),
                                            printFormScope(ctx));
    });
    registry.addSoap("checkForUpdate", [](RequestContext &ctx, const OperationArgs &args) {
        return QVariant(isOlderThanCurrent(ctx, args.get<QString>("xVersion")));
    });
    registry.addSoap("getFile", [](RequestContext &ctx, const OperationArgs &args) {
        return QVariant(getFile(ctx, args.get<QString>("xFileName")));
    });
    registry.addSoap("setFile", [](RequestContext &ctx, const OperationArgs &args) {
        return QVariant(setFile(ctx, args.get<QString>("xFileName"), args.get<QByteArray>("xFile")));
    });
}
