// Paging at depth: every page the list engine serves holds exactly the rows
// of a LIMIT/OFFSET over the whole ordered list, however it was reached
// (first page, the next one, a jump, going back, after a change), and a page
// deep in a long list costs about what the first one does. Also the volume
// of demo VAT-off invoices the timing runs use.

#include "IVelstor.h"
#include "Money.h"
#include "ProtocolConfig.h"
#include "ServiceProcess.h"
#include "VelstorCodes.h"
#include "demo/DemoData.h"
#include "demo/DemoVolume.h"
#include "store/ListEngine.h"
#include "store/ListTypes.h"
#include "store/PasswordHash.h"
#include "store/Store.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <sqlite3.h>

namespace {

// Rows per page in every walk and page check below; a window is ((n - 1) * kPage + 1, n * kPage),
// so page 3 is rows 101 to 150.
constexpr int kPage = 50;
// Row count of the synthetic table and of the product volume added for the cost test; it is also
// the modulus that scrambles the synthetic keys, so changing it changes which keys are made.
constexpr qint64 kVolume = 100000;

// Builds search parameters for the 1-based, inclusive rows from..to, ordered by column index
// `order`. This file passes (0, 0) wherever it wants the whole list in one read, as checkWalk does
// for its reference. Like and where columns are -1, so no search filter applies unless a caller
// sets one.
TListSearchParams rows(qint64 from, qint64 to, int order, bool descending = false)
{
    TListSearchParams p;
    p.OrderByColumnID = order;
    // An empty sort type means ascending; only descending is spelled out.
    p.OrderBySortType = descending ? QStringLiteral("DESC") : QString();
    p.LikeColumnID = -1;
    p.WhereColumnID = -1;
    p.RecordFrom = int(from);
    p.RecordTo = int(to);
    return p;
}

// Reduces each record to its first column as text. For every list here that column is the row key,
// so pages can be compared as ordered key lists.
QStringList keys(const QList<QSqlRecord> &records)
{
    QStringList result;
    for (const QSqlRecord &record : records)
        result.append(record.value(0).toString());
    return result;
}

// A list over a table of 100,000 narrow rows, shaped like the document
// lists: an inner join that drops rows of unknown shops, a name look-up that
// is missing on most rows (its name is NULL there), a computed column, and
// columns with few distinct values.
const ListDefinition &syntheticList()
{
    // Built once on first call, as a function-local static, and shared by every test; tests that
    // need a variant copy it and change the copy. Columns are listed in the order of the tests'
    // column indexes: 0 key, 1 number, 2 day, 3 state, 4 name, 5 amount, 6 group name, 7 shop
    // name, 8 the computed size.
    static const ListDefinition list = [] {
        ListDefinition l;
        l.name = QStringLiteral("Deneme");
        l.select = QStringLiteral("SELECT R.RowId, R.Number, R.Day, R.State, R.Name, R.Amount, G.Name AS GroupName, S.Name AS ShopName, "
                                  "CASE WHEN R.Amount > 500 THEN 'BÜYÜK' ELSE 'KÜÇÜK' END AS Size "
                                  "FROM dbo.PAGING_ROWS R "
                                  "JOIN dbo.PAGING_SHOPS S ON S.ShopId = R.ShopId "
                                  "LEFT JOIN dbo.PAGING_GROUPS G ON G.GroupId = R.GroupId");
        // Rows with RecStat other than 1 never appear. The partial indexes made in
        // addSyntheticRows carry the same condition.
        l.baseWhere = QStringLiteral("R.RecStat = 1");
        // Appended after the order column so that rows with equal order values still have one
        // fixed order. Without it, pages over ties could overlap or skip rows.
        l.tieBreaker = QStringLiteral("R.RowId");
        l.column(QStringLiteral("R.RowId"))
            .column(QStringLiteral("R.Number"))
            .column(QStringLiteral("R.Day"), ListFieldType::Date)
            .column(QStringLiteral("R.State"))
            .column(QStringLiteral("R.Name"))
            .column(QStringLiteral("R.Amount"), ListFieldType::Real)
            .column(QStringLiteral("G.Name"))
            .column(QStringLiteral("S.Name"))
            .column(QStringLiteral("CASE WHEN R.Amount > 500 THEN 'BÜYÜK' ELSE 'KÜÇÜK' END"));
        // Fields a where record may name. The data rows of pagesEqualOffsetPaging use ShopId,
        // State, Day and the group name, and each of them is listed here.
        l.allow(QStringLiteral("R.ShopId"), QStringLiteral("R.ShopId"), ListFieldType::Integer)
            .allow(QStringLiteral("R.Day"), QStringLiteral("R.Day"), ListFieldType::Date)
            .allow(QStringLiteral("R.State"), QStringLiteral("R.State"), ListFieldType::Text)
            .allow(QStringLiteral("G.Name"), QStringLiteral("G.Name"), ListFieldType::Text);
        return l;
    }();
    return list;
}

// Pages a walk reads, for a list of `count` rows: the first three in turn, a
// jump to the last, back one, forward again, past the end, a jump to the
// middle, on, one page skipped, then windows that are not whole pages, with
// a few rows skipped before the last.
QList<std::pair<qint64, qint64>> walk(qint64 count)
{
    // Worked example for count = 1000: last = (1000 + 49) / 50 = 20 and middle = 10, so pages 1,
    // 2, 3, 20, 19, 20, 21, 10, 11 and 13 are read. Page 21 is rows 1001 to 1050, wholly past the
    // end. An empty list still gives last = middle = 1.
    const qint64 last = qMax<qint64>(1, (count + kPage - 1) / kPage);
    const qint64 middle = qMax<qint64>(1, last / 2);
    QList<std::pair<qint64, qint64>> pages;
    for (qint64 page : {qint64(1), qint64(2), qint64(3), last, last - 1, last, last + 1, middle, middle + 1, middle + 3}) {
        // Drops page 0, which last - 1 gives when the list fits on one page.
        if (page >= 1)
            pages.append({(page - 1) * kPage + 1, page * kPage});
    }
    // Continues after the last middle page read. For count = 1000, after = 650, giving windows
    // 651-657, 658-658, 659-708 and, after skipping rows 709 to 719, 720-730.
    const qint64 after = (middle + 3) * kPage;
    pages.append({after + 1, after + 7});
    pages.append({after + 8, after + 8});
    pages.append({after + 9, after + 9 + kPage - 1});
    pages.append({after + kPage + 20, after + kPage + 30});
    return pages;
}

} // namespace

class TestPaging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void pagesEqualOffsetPaging_data();
    void pagesEqualOffsetPaging();
    void interleavedQueriesKeepApart();
    void tieBreakerOfTwoExpressions_data();
    void tieBreakerOfTwoExpressions();
    void listsOfOtherShapesPagePlainly_data();
    void listsOfOtherShapesPagePlainly();
    void changesBetweenPagesAreSeen_data();
    void changesBetweenPagesAreSeen();
    void masterListsEqualOffsetPaging_data();
    void masterListsEqualOffsetPaging();
    void deepPageCostsLikeTheFirst_data();
    void deepPageCostsLikeTheFirst();
    void serviceWalkFollowsOutsideWrites();
    void demoVolume();
    void demoVolumeNeedsMasterData();
    void repeatedTextsKeepTheirRows();

private:
    // The shared store's connection. Tests that reach a database file another way open their own
    // named connection and remove it afterwards.
    QSqlDatabase db() { return m_store->connection(); }
    // The whole list in order (the plain statement), then the walk's pages
    // through the engine, each compared with its slice of the whole.
    void checkWalk(const ListDefinition &list, TListSearchParams params, const QList<ListCondition> &extra = {});
    void addSyntheticRows();
    void addProducts(int count);
    void addMasterRows();

    // Temporary directory holding the store's file. cleanupTestCase resets the store before the
    // directory, so the database is closed before its folder goes.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Store> m_store;
    // Set once the cost test has added its kVolume products, so its later data rows do not add
    // them again and all rows measure the same table.
    bool m_productVolume = false;
};

void TestPaging::initTestCase()
{
    PasswordHash::setCost(PasswordHash::minimalCost());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The store lives for the whole suite. Demo data comes first, then the synthetic table and the
    // master rows on top of it; every test reads these rows.
    m_store = std::make_unique<Store>(m_dir->filePath(QStringLiteral("velstor.db")));
    QString error;
    QVERIFY2(m_store->open(&error), qPrintable(error));
    QVERIFY2(DemoData::fill(db(), &error), qPrintable(error));
    addSyntheticRows();
    addMasterRows();
}

void TestPaging::cleanupTestCase()
{
    m_store.reset();
    m_dir.reset();
}

// The synthetic list's 100,000 rows: numbers nearly all distinct, two years
// of days, three states, names by a few prefixes, a group on a third of the
// rows, a shop that is gone on some, and some rows deleted.
void TestPaging::addSyntheticRows()
{
    QString error;
    QSqlDatabase connection = db();
    // Both indexes cover the order column, the key and RecStat, and are partial on RecStat = 1,
    // the list's baseWhere, so an ordered read of live rows can be served from the index.
    QVERIFY2(Store::execScript(connection,
                               QStringLiteral("CREATE TABLE dbo.PAGING_GROUPS (GroupId INTEGER PRIMARY KEY, Name TEXT NOT NULL);"
                                              "CREATE TABLE dbo.PAGING_SHOPS (ShopId INTEGER PRIMARY KEY, Name TEXT NOT NULL);"
                                              "CREATE TABLE dbo.PAGING_ROWS (RowId TEXT PRIMARY KEY, Number TEXT NOT NULL, Day TEXT NOT NULL, "
                                              "State TEXT NOT NULL, Name TEXT NOT NULL, Amount REAL NOT NULL, GroupId INTEGER NOT NULL, "
                                              "ShopId INTEGER NOT NULL, RecStat INTEGER NOT NULL DEFAULT 1);"
                                              "CREATE INDEX dbo.IX_PAGING_NUMBER ON PAGING_ROWS (Number, RowId, RecStat) WHERE RecStat = 1;"
                                              "CREATE INDEX dbo.IX_PAGING_DAY ON PAGING_ROWS (Day, RowId, RecStat) WHERE RecStat = 1;"),
                               &error),
             qPrintable(error));
    // All inserts run in one transaction; without it SQLite commits each of the 100,000 statements
    // on its own.
    StoreTransaction transaction(db());
    for (int g = 1; g <= 5; ++g)
        runQuery(db(), QStringLiteral("INSERT INTO dbo.PAGING_GROUPS VALUES (?, ?)"), {g, QStringLiteral("GRUP %1").arg(g)});
    // Shop n is named after 7 - n, so ordering by shop name runs opposite to shop id. No shop 99
    // is made.
    for (int shop = 1; shop <= 6; ++shop)
        runQuery(db(), QStringLiteral("INSERT INTO dbo.PAGING_SHOPS VALUES (?, ?)"), {shop, QStringLiteral("MAĞAZA %1").arg(7 - shop)});
    QSqlQuery q(db());
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO dbo.PAGING_ROWS VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")));
    static const char *const prefixes[] = {"AYŞE", "AYDIN", "MEHMET", "ANNA", "SERGEY", "MARIA"};
    const QDate first(2023, 1, 1);
    for (int i = 0; i < int(kVolume); ++i) {
        // 7919 shares no factor with 100,000, so i -> i * 7919 mod 100,000 visits each value once.
        // The keys are therefore distinct, as the primary key needs, but they are inserted out of
        // key order; for example, i = 1 gives R007919.
        const int mixed = int((qint64(i) * 7919) % kVolume);
        q.bindValue(0, QStringLiteral("R%1").arg(mixed, 6, 10, QLatin1Char('0')));
        // Values stay below 99,991, so 100,000 rows must repeat some numbers. Each is zero-padded
        // to seven digits, so text order matches numeric order.
        q.bindValue(1, QStringLiteral("%1").arg((qint64(i) * 104729) % 99991, 7, 10, QLatin1Char('0')));
        // Day cycles through 730 consecutive dates from 2023-01-01, about 137 rows per date, which
        // makes long runs of equal order values.
        q.bindValue(2, Store::dateText(first.addDays(i % 730)));
        // One of three letters, chosen by i mod 3.
        q.bindValue(3, QString(QLatin1Char("BEH"[i % 3])));
        q.bindValue(4, QStringLiteral("%1 %2").arg(QString::fromUtf8(prefixes[i % 6])).arg(i % 1013));
        // Amounts run from 0 to 1001 in halves, so the computed column's test Amount > 500 gives
        // both of its values.
        q.bindValue(5, (i % 2003) * 0.5);
        // Only every third row gets a group from 1 to 5; the rest get 0, which has no group row,
        // so the left join gives a NULL group name on two thirds of the rows.
        q.bindValue(6, i % 3 == 0 ? 1 + i % 5 : 0);
        // Every 997th row points at shop 99, which does not exist, so the inner join drops it.
        q.bindValue(7, i % 997 == 0 ? 99 : 1 + i % 6);
        // Every 101st row is marked 2 and is then filtered out by baseWhere.
        q.bindValue(8, i % 101 == 0 ? 2 : 1);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    QVERIFY(transaction.commit());
}

// VAT-off products of the demo companies: codes unique per company, names
// with many repeats.
void TestPaging::addProducts(int count)
{
    QSqlQuery q(db());
    // Products are spread over the VAT-off companies in id order; the demo data must supply at
    // least one such company.
    QVERIFY(q.exec(QStringLiteral("SELECT CustomerId FROM dbo.CUSTOMERS WHERE IsVatoffCustomer = 1 ORDER BY CustomerId")));
    QList<int> companies;
    while (q.next())
        companies.append(q.value(0).toInt());
    QVERIFY(!companies.isEmpty());
    StoreTransaction transaction(db());
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO dbo.VATOFF_PRODUCTS (CustomerId, ProductCode, ProductName, ProductShortName, "
                                     "ProductVatRate, RecStat) VALUES (?, ?, ?, ?, ?, ?)")));
    for (int i = 0; i < count; ++i) {
        q.bindValue(0, companies.at(i % companies.size()));
        // With count = kVolume, the map i -> i * 7919 mod count is one-to-one, since 7919 shares
        // no factor with 100,000, so no code repeats.
        q.bindValue(1, QStringLiteral("H%1").arg((i * 7919) % count, 6, 10, QLatin1Char('0')));
        // Only 997 distinct names, so ordering by name meets about a hundred ties per name.
        q.bindValue(2, QStringLiteral("ÜRÜN %1").arg(i % 997));
        q.bindValue(3, QStringLiteral("Ü%1").arg(i % 13));
        q.bindValue(4, i % 3 == 0 ? 10 : 20);
        // Every 61st product gets RecStat 2.
        q.bindValue(5, i % 61 == 0 ? 2 : 1);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    QVERIFY(transaction.commit());
}

// Enough rows for several pages in the small master lists, with repeated
// names so that the order column has ties.
void TestPaging::addMasterRows()
{
    StoreTransaction transaction(db());
    // 160 rows per table, enough for more than three pages of 50 before any filter. Names repeat
    // on short cycles (37, 41, 29, 23, 19, 31), so ordering by a name column meets ties.
    for (int i = 0; i < 160; ++i) {
        runQuery(db(), QStringLiteral("INSERT INTO dbo.CUSTOMERS (CustomerCode, CustomerName, TaxOffice) VALUES (?, ?, ?)"),
                 {QStringLiteral("M%1").arg(i), QStringLiteral("FİRMA %1").arg(i % 37), QStringLiteral("VD%1").arg(i % 5)});
        runQuery(db(), QStringLiteral("INSERT INTO dbo.CUSTOMER_SHOPS (CustomerId, ShopCode, ShopName) VALUES (1, ?, ?)"),
                 {QStringLiteral("S%1").arg(i % 90), QStringLiteral("ŞUBE %1").arg(i % 41)});
        runQuery(db(), QStringLiteral("INSERT INTO dbo.OFT_PRODUCTS (URUN_KODU, URUN_ADI, KDV_ORANI) VALUES (?, ?, ?)"),
                 {QStringLiteral("O%1").arg(i), QStringLiteral("ÜRÜN %1").arg(i % 29), i % 2 ? 10 : 20});
        runQuery(db(), QStringLiteral("INSERT INTO dbo.USER_GROUPS (GroupName, GroupType) VALUES (?, ?)"),
                 {QStringLiteral("GRUP %1").arg(i % 23), 1 + i % 6});
        // Two of every three users get CustomerId 1 and the rest get -1; FailCount cycles from 0
        // to 3.
        runQuery(db(), QStringLiteral("INSERT INTO dbo.USERS (UserId, UserName, UserSurname, EMail, PasswordHash, CustomerId, "
                                      "GroupId, FailCount) VALUES (?, ?, ?, '', 'x', ?, 1, ?)"),
                 {QStringLiteral("K%1").arg(i), QStringLiteral("AD %1").arg(i % 19), QStringLiteral("SOYAD"), i % 3 ? 1 : -1, i % 4});
        runQuery(db(), QStringLiteral("INSERT INTO dbo.VATOFF_PRODUCTS (CustomerId, ProductCode, ProductName, ProductVatRate) "
                                      "VALUES (?, ?, ?, ?)"),
                 {1 + i % 3, QStringLiteral("MP%1").arg(i), QStringLiteral("ÜRÜN %1").arg(i % 31), i % 2 ? 10 : 20});
    }
    QVERIFY(transaction.commit());
}

void TestPaging::checkWalk(const ListDefinition &list, TListSearchParams params, const QList<ListCondition> &extra)
{
    // Zero bounds read the whole list first; it is the reference each window is sliced from.
    params.RecordFrom = params.RecordTo = 0;
    const QList<QSqlRecord> whole = ListEngine::run(db(), list, params, extra);
    const QStringList all = keys(whole);
    // For windows past the end, QList::mid gives an empty slice, so the engine must return no rows
    // there.
    for (const auto &[from, to] : walk(all.size())) {
        params.RecordFrom = int(from);
        params.RecordTo = int(to);
        const QList<QSqlRecord> page = ListEngine::run(db(), list, params, extra);
        QCOMPARE(keys(page), all.mid(from - 1, to - from + 1));
        // The rows themselves, not only their keys, and no column of our own.
        for (int i = 0; i < page.size(); ++i) {
            // Reached only when the keys matched, so page.size() rows exist in whole from index
            // from - 1.
            const QSqlRecord &expected = whole.at(from - 1 + i);
            QCOMPARE(page.at(i).count(), expected.count());
            for (int c = 0; c < expected.count(); ++c)
                QCOMPARE(page.at(i).value(c), expected.value(c));
        }
    }
}

void TestPaging::pagesEqualOffsetPaging_data()
{
    // Column indexes refer to syntheticList's column order. The last two rows add where records
    // whose field names are among the list's allow entries.
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("likeColumn");
    QTest::addColumn<QString>("like");
    QTest::addColumn<QList<TWhereRecord>>("where");
    const QList<TWhereRecord> none;
    QTest::newRow("number (indexed)") << 1 << false << -1 << QString() << none;
    QTest::newRow("number, descending") << 1 << true << -1 << QString() << none;
    QTest::newRow("day: many equal values (indexed)") << 2 << false << -1 << QString() << none;
    QTest::newRow("state: three values") << 3 << false << -1 << QString() << none;
    QTest::newRow("amount (real)") << 5 << true << -1 << QString() << none;
    QTest::newRow("group: mostly NULL") << 6 << false << -1 << QString() << none;
    QTest::newRow("group: mostly NULL, descending") << 6 << true << -1 << QString() << none;
    QTest::newRow("shop name (joined)") << 7 << false << -1 << QString() << none;
    QTest::newRow("computed: two values") << 8 << false << -1 << QString() << none;
    QTest::newRow("name, starting with AY") << 4 << false << 4 << QStringLiteral("AY") << none;
    QTest::newRow("number, one shop, state E, from a day")
        << 1 << false << -1 << QString()
        << QList<TWhereRecord>{{QStringLiteral("R.ShopId"), QStringLiteral("2"), QStringLiteral("INTEGER"), QStringLiteral("=")},
                               {QStringLiteral("R.State"), QStringLiteral("E"), QStringLiteral("STRING"), QStringLiteral("=")},
                               {QStringLiteral("R.Day"), QStringLiteral("2024-03-01 00:00:00.000"), QStringLiteral("STRING"),
                                QStringLiteral(">=")}};
    QTest::newRow("day, by the group's name") << 2 << false << -1 << QString()
                                              << QList<TWhereRecord>{{QStringLiteral("G.Name"), QStringLiteral("GRUP 1"),
                                                                      QStringLiteral("STRING"), QStringLiteral("LIKE")}};
}

void TestPaging::pagesEqualOffsetPaging()
{
    QFETCH(int, order);
    QFETCH(bool, descending);
    QFETCH(int, likeColumn);
    QFETCH(QString, like);
    QFETCH(QList<TWhereRecord>, where);
    // Any warning with this text fails the row, so each order and search here must be paged
    // without that fallback.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("paged the plain way")));
    // Clears what the engine remembers from earlier rows, so each row's walk starts cold and its
    // first page really is a first read.
    ListEngine::forgetPositions();
    TListSearchParams params = rows(0, 0, order, descending);
    params.LikeColumnID = likeColumn;
    params.LikeCondition = like;
    params.LikeType = 1;
    params.WhereList = where;
    checkWalk(syntheticList(), params);
}

// Two searches paged in turn, and the same search for two companies: each
// goes on from its own pages only.
void TestPaging::interleavedQueriesKeepApart()
{
    ListEngine::forgetPositions();
    TListSearchParams a = rows(0, 0, 4);
    a.LikeColumnID = 4;
    a.LikeCondition = QStringLiteral("A");
    a.LikeType = 1;
    TListSearchParams b = a;
    b.LikeCondition = QStringLiteral("M");
    // The same search text with different shops: the extra conditions must keep two searches apart
    // even where their parameters match.
    const QList<ListCondition> first{{QStringLiteral("R.ShopId = ?"), {1}}};
    const QList<ListCondition> second{{QStringLiteral("R.ShopId = ?"), {2}}};
    const struct
    {
        TListSearchParams params;
        QList<ListCondition> extra;
    } queries[] = {{a, first}, {b, first}, {a, second}};
    QList<QStringList> whole;
    for (const auto &query : queries)
        whole.append(keys(ListEngine::run(db(), syntheticList(), query.params, query.extra)));
    // Pages 1 to 4 are asked round-robin across the three queries, so each query's next page
    // follows another query's page. Each page must still equal the slice of its own whole list.
    for (qint64 page = 1; page <= 4; ++page) {
        for (int i = 0; i < 3; ++i) {
            TListSearchParams p = queries[i].params;
            p.RecordFrom = int((page - 1) * kPage + 1);
            p.RecordTo = int(page * kPage);
            QCOMPARE(keys(ListEngine::run(db(), syntheticList(), p, queries[i].extra)), whole.at(i).mid(p.RecordFrom - 1, kPage));
        }
    }
}

void TestPaging::tieBreakerOfTwoExpressions_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("descending");
    QTest::newRow("state") << 3 << false;
    QTest::newRow("state, descending") << 3 << true;
    QTest::newRow("group: mostly NULL") << 6 << false;
    QTest::newRow("group: mostly NULL, descending") << 6 << true;
}

// A list whose rows are told apart by two expressions (day, then key).
void TestPaging::tieBreakerOfTwoExpressions()
{
    QFETCH(int, order);
    QFETCH(bool, descending);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("paged the plain way")));
    ListDefinition list = syntheticList();
    list.name = QStringLiteral("Deneme, gün sırasıyla");
    // Orders by state and by group give long runs of ties, so this two-expression tie breaker
    // decides most of the row order.
    list.tieBreaker = QStringLiteral("R.Day, R.RowId");
    ListEngine::forgetPositions();
    checkWalk(list, rows(0, 0, order, descending));
}

void TestPaging::listsOfOtherShapesPagePlainly_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("order");
    // The order column is an alias the select gives rather than a table expression. Added second,
    // it is column 1, the one rows(0, 0, 1) orders by.
    QTest::newRow("ordered by a name the select gives")
        << "SELECT R.RowId, R.Amount * 2 AS Twice FROM dbo.PAGING_ROWS R" << "Twice";
    QTest::newRow("DISTINCT") << "SELECT DISTINCT R.RowId, R.State FROM dbo.PAGING_ROWS R" << "R.State";
}

// SQL the keyed search cannot take still pages, as plain LIMIT/OFFSET.
void TestPaging::listsOfOtherShapesPagePlainly()
{
    QFETCH(QString, select);
    QFETCH(QString, order);
    ListDefinition list;
    list.name = QStringLiteral("Başka biçim");
    list.select = select;
    list.baseWhere = QStringLiteral("R.RecStat = 1");
    list.tieBreaker = QStringLiteral("R.RowId");
    list.column(QStringLiteral("R.RowId")).column(order);
    // No failOnWarning here, unlike the other walks: these shapes are allowed to fall back.
    checkWalk(list, rows(0, 0, 1));
}

void TestPaging::changesBetweenPagesAreSeen_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("insert first in order, this connection") << "insert";
    QTest::newRow("insert first in order, another connection") << "insert elsewhere";
    QTest::newRow("delete a row of page 1") << "delete";
    QTest::newRow("insert not yet committed, then rolled back") << "rollback";
}

// Pages 1 and 2 are read, the list changes, pages 3 and 2 must be those of
// the list as it is now, not the continuation of what was.
void TestPaging::changesBetweenPagesAreSeen()
{
    QFETCH(QString, change);
    ListEngine::forgetPositions();
    const ListDefinition &list = syntheticList();
    // Pages ordered by Number, column 1.
    auto page = [&](int n) { return keys(ListEngine::run(db(), list, rows((n - 1) * kPage + 1, n * kPage, 1))); };
    auto whole = [&] { return keys(ListEngine::run(db(), list, rows(0, 0, 1))); };
    const QStringList before = whole();
    QCOMPARE(page(1), before.mid(0, kPage));
    QCOMPARE(page(2), before.mid(kPage, kPage));

    // Number '' sorts before every other number text when ascending, so the new row goes first and
    // shifts every later page by one. ShopId 1 exists, so the join keeps the row, and RecStat
    // takes its default of 1.
    const QString insert = QStringLiteral("INSERT INTO dbo.PAGING_ROWS (RowId, Number, Day, State, Name, Amount, GroupId, ShopId) "
                                          "VALUES ('YENİ', '', '2024-01-01', 'B', 'YENİ', 1, 0, 1)");
    const QString firstRow = before.constFirst();
    // Runs on every exit, including an early return from a failing check, so the next data row
    // sees the table as it was: the new row gone and the first row live again.
    const auto undo = qScopeGuard([&] {
        runQuery(db(), QStringLiteral("DELETE FROM dbo.PAGING_ROWS WHERE RowId = 'YENİ'"));
        runQuery(db(), QStringLiteral("UPDATE dbo.PAGING_ROWS SET RecStat = 1 WHERE RowId = ?"), {firstRow});
    });
    if (change == QLatin1String("insert elsewhere")) {
        {
            // A second connection to the same file, apart from the store's. Its table names carry
            // no dbo. prefix, hence the replace on the insert.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(m_store->filePath());
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY2(q.exec(QString(insert).replace(QStringLiteral("dbo."), QString())), qPrintable(q.lastError().text()));
            // The inner block ends the query and the handle before removeDatabase, which otherwise
            // warns that the connection is still in use.
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    } else if (change == QLatin1String("insert")) {
        runQuery(db(), insert);
    } else if (change == QLatin1String("delete")) {
        // Soft-deletes page 1's first row; baseWhere then hides it and every later row moves up
        // one place.
        runQuery(db(), QStringLiteral("UPDATE dbo.PAGING_ROWS SET RecStat = 2 WHERE RowId = ?"), {firstRow});
    } else {
        // Rollback case: the insert is made inside a transaction that leaves scope without commit,
        // and the comparison below expects the list to be back as before.
        StoreTransaction transaction(db());
        runQuery(db(), insert);
        const QStringList inside = whole();
        QCOMPARE(page(3), inside.mid(2 * kPage, kPage)); // the writer sees its own row
        QVERIFY(inside != before);
    }
    const QStringList after = whole();
    // Only the rollback must leave the list unchanged; the three other changes must each give a
    // different list.
    QCOMPARE(after == before, change == QLatin1String("rollback"));
    // Page 3 is asked before page 2, so both a step forward and a step back must show the new
    // list.
    QCOMPARE(page(3), after.mid(2 * kPage, kPage));
    QCOMPARE(page(2), after.mid(kPage, kPage));
}

void TestPaging::deepPageCostsLikeTheFirst_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("company"); // -1: all companies
    QTest::newRow("VAT-off products by code") << 1 << -1;
    QTest::newRow("VAT-off products by name") << 2 << -1;
    QTest::newRow("one company's products by code") << 1 << 1;
}

// Work counted in SQLite's virtual-machine steps, which do not depend on the
// load of the machine: page 2,000 read after page 1,999 (the next-page button,
// the export) costs at most twice page 1, and a cold jump there walks an index
// of the keys, at a small part of what skipping whole joined rows costs.
void TestPaging::deepPageCostsLikeTheFirst()
{
    QFETCH(int, order);
    QFETCH(int, company);
    // Only the first data row adds the products; the flag keeps every later row on the same table.
    if (!m_productVolume) {
        addProducts(int(kVolume));
        m_productVolume = true;
    }
    const ListDefinition &list = masterListDefinition(lkVatoffProducts);
    QList<ListCondition> extra;
    // With a company given, an extra condition narrows the list to that company's products.
    if (company > 0)
        extra.append({QStringLiteral("P.CustomerId = ?"), {company}});
    QSqlDatabase connection = db();
    sqlite3 *handle = sqliteHandle(connection);
    QVERIFY(handle);
    // Counts virtual-machine instructions of the work: with N = 1, SQLite calls the handler about
    // every instruction, and returning 0 lets the statement go on. The handler is removed
    // afterwards, so other reads are not counted.
    auto steps = [&](const std::function<void()> &work) {
        qint64 count = 0;
        sqlite3_progress_handler(
            handle, 1,
            [](void *counter) {
                ++*static_cast<qint64 *>(counter);
                return 0;
            },
            &count);
        work();
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        return count;
    };
    TListSearchParams whole = rows(0, 0, order);
    const qint64 count = ListEngine::run(db(), list, whole, extra).size();
    // The deep page is at most 2000 and at most count / 50 - 1, so it lies wholly inside the list
    // and returns a full page. For example, 30,000 rows give min(2000, 599) = 599.
    const qint64 deep = qMin<qint64>(2000, count / kPage - 1);
    QVERIFY2(deep > 100, "too few rows for a deep page");
    auto page = [&](qint64 n) { return rows((n - 1) * kPage + 1, n * kPage, order); };

    ListEngine::forgetPositions();
    // After forgetPositions, page 1 is a cold first read, the base the next-page cost is held to.
    const qint64 first = steps([&] { QCOMPARE(ListEngine::run(db(), list, page(1), extra).size(), kPage); });
    // Page deep - 1 is read unmeasured just before, as the next-page button would, so that page
    // deep can follow it.
    ListEngine::run(db(), list, page(deep - 1), extra);
    const qint64 next = steps([&] { QCOMPARE(ListEngine::run(db(), list, page(deep), extra).size(), kPage); });
    ListEngine::forgetPositions();
    const qint64 cold = steps([&] { QCOMPARE(ListEngine::run(db(), list, page(deep), extra).size(), kPage); });
    // The plain statement the engine builds for the same page, run directly with its bound values,
    // measures what LIMIT/OFFSET costs on its own.
    const ListQuery plain = ListEngine::build(list, page(deep), extra);
    qint64 offsetSteps = 0;
    {
        QSqlQuery q(db());
        q.setForwardOnly(true);
        QVERIFY(q.prepare(plain.sql));
        for (const QVariant &value : plain.values)
            q.addBindValue(value);
        offsetSteps = steps([&] {
            QVERIFY(q.exec());
            int n = 0;
            while (q.next())
                ++n;
            QCOMPARE(n, kPage);
        });
    }
    qInfo("steps: page 1 %lld, page %lld next %lld, cold %lld, plain offset %lld", first, deep, next, cold, offsetSteps);
    // Example: page 1 at 2,000 steps lets the next deep page cost up to 4,000; the cold jump must
    // cost a third or less of the plain offset.
    QVERIFY2(next <= 2 * first, qPrintable(QStringLiteral("next %1 > 2 × first %2").arg(next).arg(first)));
    QVERIFY2(cold * 3 <= offsetSteps, qPrintable(QStringLiteral("cold %1, plain %2").arg(cold).arg(offsetSteps)));
}

void TestPaging::masterListsEqualOffsetPaging_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("customers") << int(lkCustomers);
    QTest::newRow("special-invoice products") << int(lkOFTProducts);
    QTest::newRow("users") << int(lkUsers);
    QTest::newRow("user groups") << int(lkUserGroups);
    QTest::newRow("VAT-off products") << int(lkVatoffProducts);
    QTest::newRow("customer shops") << int(lkCustomerShops);
}

// Every column of every master list, ascending and descending, plain and
// with a search text, paged by the engine against the plain statement's pages.
void TestPaging::masterListsEqualOffsetPaging()
{
    QFETCH(int, kind);
    QTest::failOnWarning(QRegularExpression(QStringLiteral("paged the plain way")));
    const ListDefinition &list = masterListDefinition(kind);
    // Every column index in both directions, with and without a search text, each walked from a
    // cold engine.
    const qsizetype columns = list.columns.size();
    for (int column = 0; column < columns; ++column) {
        for (const bool descending : {false, true}) {
            ListEngine::forgetPositions();
            TListSearchParams p = rows(0, 0, column, descending);
            checkWalk(list, p);
            p.LikeColumnID = column;
            p.LikeCondition = QStringLiteral("1");
            p.LikeType = 0;
            checkWalk(list, p);
            // checkWalk's failed checks return only from checkWalk, so the loop goes on. This
            // warning names the failing column and direction, and its text does not match the
            // failOnWarning pattern.
            if (QTest::currentTestFailed())
                qWarning("column %d%s", column, descending ? " descending" : "");
        }
    }
}

// Through the service and the client's proxy, as the export walks a list: a
// company user's VAT-off products page by page, while another program adds
// products to the database between two pages.
void TestPaging::serviceWalkFollowsOutsideWrites()
{
    ServiceProcess service;
    QString error;
    QVERIFY2(service.start(&error), qPrintable(error));
    // Client calls below go to the service just started.
    protocolConfig().serviceUrl = service.baseUrl();
    // A direct connection to the service's database file; it plays the other program writing while
    // the list is walked.
    QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("service file"));
    file.setDatabaseName(service.databasePath());
    QVERIFY(file.open());
    // Writes in one explicit transaction. Companies alternate between 1 and 2, codes run from
    // D0000, and there are only seven names, so the order by name has ties.
    auto addProducts = [&](int from, int count) {
        QSqlQuery q(file);
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        for (int i = from; i < from + count; ++i) {
            QVERIFY(q.exec(QStringLiteral("INSERT INTO VATOFF_PRODUCTS (CustomerId, ProductCode, ProductName) VALUES (%1, 'D%2', 'DIŞ ÜRÜN %3')")
                               .arg(1 + i % 2)
                               .arg(i, 4, 10, QLatin1Char('0'))
                               .arg(i % 7)));
        }
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
    };
    addProducts(0, 400);

    // The walk below must return this company user's active products of CustomerId 1, as the final
    // count check holds.
    const TLoginInfo login = GetVelstorService()->login(QStringLiteral("FIRMAYONETICI"), QStringLiteral("Firma#2024"));
    QVERIFY(login.State);
    auto list = [&](qint64 from, qint64 to) {
        QStringList ids;
        for (const TVatoffProduct &p : GetVelstorService()->listVatoffProduct(login.Token, rows(from, to, 2)))
            ids.append(QString::number(p.ProductId));
        return ids;
    };
    QStringList walked;
    // The loop ends on the first empty page. Pages 1 and 2 (100 ids) are read before the 30 extra
    // products arrive. From page 3 on, each page must be the slice of the list as it now is, so
    // walked ends as the old first 100 followed by the new list from row 101, which has the new
    // list's size.
    for (qint64 page = 1;; ++page) {
        if (page == 3)
            addProducts(400, 30); // names sort into pages already read and ahead
        const QStringList ids = list((page - 1) * kPage + 1, page * kPage);
        if (page >= 3)
            QCOMPARE(ids, list(0, 0).mid((page - 1) * kPage, kPage));
        if (ids.isEmpty())
            break;
        walked += ids;
    }
    QCOMPARE(walked.size(), list(0, 0).size());
    QSqlQuery q(file);
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM VATOFF_PRODUCTS WHERE CustomerId = 1 AND RecStat = 1")) && q.next());
    QCOMPARE(qint64(walked.size()), q.value(0).toLongLong());
    file.close();
    // The handle is released before removeDatabase, so the connection is not still in use when it
    // goes.
    file = {};
    QSqlDatabase::removeDatabase(QStringLiteral("service file"));
}

void TestPaging::demoVolume()
{
    // Its own temporary store, so the volume does not add to the shared one.
    QTemporaryDir dir;
    Store store(dir.filePath(QStringLiteral("volume.db")));
    QString error;
    QVERIFY2(store.open(&error), qPrintable(error));
    QSqlDatabase db = store.connection();
    QVERIFY(DemoData::fill(db));
    auto value = [&](const QString &sql) {
        QSqlQuery q = runQuery(db, sql);
        return q.next() ? q.value(0) : QVariant();
    };
    // A store that keeps each invoice's own totals, when its approval was
    // recorded and each line's special VAT gets them filled too.
    for (const auto &[table, column, type] :
         {std::tuple{"INVOICE_VATOFF_MASTER", "InvoiceTotal", "REAL NOT NULL DEFAULT 0"},
          std::tuple{"INVOICE_VATOFF_MASTER", "InvoiceVatTotal", "REAL NOT NULL DEFAULT 0"},
          std::tuple{"INVOICE_VATOFF_MASTER", "InvoiceSpecialVatTotal", "REAL NOT NULL DEFAULT 0"},
          std::tuple{"INVOICE_VATOFF_MASTER", "InvoiceGrandTotal", "REAL NOT NULL DEFAULT 0"},
          std::tuple{"INVOICE_VATOFF_MASTER", "InvoiceApprovedAt", "TEXT NOT NULL DEFAULT ''"},
          std::tuple{"INVOICE_VATOFF_DETAIL", "LineSpecialVAT", "REAL NOT NULL DEFAULT 0"}}) {
        // Adds each listed column only where the dbo schema lacks it, so running this on a store
        // that already has the column changes nothing.
        if (value(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('%1', 'dbo') WHERE name = '%2'").arg(table, column)).toInt() == 0)
            runQuery(db, QStringLiteral("ALTER TABLE dbo.%1 ADD COLUMN %2 %3").arg(table, column, type));
    }

    qint64 added = -1;
    // Three calls: fill to 3000, again to the same target, then to 3500. added reports what each
    // call inserted, so fill tops up to a target rather than adding a fixed number.
    QVERIFY2(DemoVolume::fill(db, 3000, &error, &added), qPrintable(error));
    QCOMPARE(added, 3000);
    QVERIFY(DemoVolume::fill(db, 3000, &error, &added)); // asked again: nothing more
    QCOMPARE(added, 0);
    QVERIFY(DemoVolume::fill(db, 3500, &error, &added)); // more asked: the difference
    QCOMPARE(added, 500);
    QCOMPARE(DemoVolume::count(db), 3500);

    // Numbers unique per company and series, approval numbers unique, beside
    // the demo's other invoices too.
    QCOMPARE(value("SELECT COUNT(*) FROM (SELECT 1 FROM dbo.INVOICE_VATOFF_MASTER WHERE RecStat = 1 "
                   "GROUP BY CustomerId, InvoiceSerial, InvoiceNo HAVING COUNT(*) > 1)").toInt(), 0);
    QCOMPARE(value("SELECT COUNT(*) FROM (SELECT 1 FROM dbo.INVOICE_VATOFF_MASTER WHERE InvoiceApproveNo <> '' "
                   "GROUP BY InvoiceApproveNo HAVING COUNT(*) > 1)").toInt(), 0);
    // The volume's own invoices: 2 to 4 lines and one payment each.
    const QString volume = QStringLiteral("SELECT * FROM dbo.INVOICE_VATOFF_MASTER WHERE CreatedBy = '%1'").arg(DemoVolume::kVolumeCreator);
    auto inVolume = [&](const QString &sql) { return value(QString(sql).replace(QStringLiteral("VOLUME"), volume)); };
    QCOMPARE(inVolume("SELECT COUNT(*) FROM (VOLUME) M WHERE (SELECT COUNT(*) FROM dbo.INVOICE_VATOFF_DETAIL D "
                      "WHERE D.InvoiceId = M.InvoiceId) NOT BETWEEN 2 AND 4 OR (SELECT COUNT(*) FROM dbo.INVOICE_VATOFF_PAYMENT P "
                      "WHERE P.InvoiceId = M.InvoiceId) <> 1").toInt(), 0);
    // Spread: every demo company and all its shops, two years of dates, every state.
    QCOMPARE(inVolume("SELECT COUNT(DISTINCT CustomerId) FROM (VOLUME)").toInt(),
             value("SELECT COUNT(*) FROM dbo.CUSTOMERS WHERE IsVatoffCustomer = 1").toInt());
    QCOMPARE(inVolume("SELECT COUNT(DISTINCT ShopId) FROM (VOLUME)").toInt(), value("SELECT COUNT(*) FROM dbo.CUSTOMER_SHOPS").toInt());
    // Dates must lie within the last 700 days up to today.
    QVERIFY(inVolume("SELECT MIN(InvoiceDate) FROM (VOLUME)").toString() <= Store::dateText(QDate::currentDate().addDays(-700)));
    QVERIFY(inVolume("SELECT MAX(InvoiceDate) FROM (VOLUME)").toString() <= Store::dateText(QDate::currentDate()));
    // Each invoice's three flags are concatenated, and the distinct combinations, sorted, must be
    // exactly these five.
    QCOMPARE(inVolume("SELECT GROUP_CONCAT(S) FROM (SELECT DISTINCT InvoiceApproved || InvoicePrinted || CompendiumConnected AS S "
                      "FROM (VOLUME) ORDER BY S)").toString(),
             QStringLiteral("BEH,BHH,EEE,EEH,HEH"));
    QCOMPARE(inVolume("SELECT COUNT(*) FROM (VOLUME) WHERE InvoiceApproved = 'H' AND InvoiceApproveStatus = ''").toInt(), 0);
    QCOMPARE(inVolume("SELECT COUNT(*) FROM (VOLUME) WHERE InvoiceApproved = 'E' AND InvoiceApproveNo = ''").toInt(), 0);
    QCOMPARE(inVolume("SELECT COUNT(*) FROM (VOLUME) WHERE InvoiceApproved <> 'B' AND (InvoiceApprovedAt = '' "
                      "OR CustomerAssistentId NOT IN (SELECT DefinitionId FROM dbo.DEFINITIONS WHERE RecordType = 19))").toInt(), 0);
    QCOMPARE(inVolume("SELECT COUNT(*) FROM (VOLUME) M LEFT JOIN dbo.COMPENDIUM C ON C.CompendiumId = M.CompendiumId "
                      "AND C.CustomerId = M.CustomerId WHERE M.CompendiumConnected = 'E' AND C.CompendiumId IS NULL").toInt(), 0);
    QCOMPARE(inVolume("SELECT COUNT(*) FROM (VOLUME) M JOIN dbo.DEFINITIONS N ON N.DefinitionId = M.TouristNationalityId "
                      "WHERE N.Code = 'TR'").toInt(), 0);

    // Money: the invoice's totals are those of its stored lines by the shared
    // rule; each line amount and VAT is a whole kuruş; the payment's lira is
    // its amount at its rate and covers the total to half a cent of the currency.
    QSqlQuery lines = runQuery(db, QStringLiteral(
        "SELECT D.InvoiceId, D.Quantity, D.UnitPrice, D.VatRate, D.SpecialVatRate, D.LineTotal, D.LineVAT, D.LineSpecialVAT, "
        "P.LocalCurrencyEquivalent, P.PaymentAmount, P.CurrencyRate, M.InvoiceTotal, M.InvoiceVatTotal, M.InvoiceSpecialVatTotal, "
        "M.InvoiceGrandTotal FROM dbo.INVOICE_VATOFF_DETAIL D JOIN dbo.INVOICE_VATOFF_PAYMENT P ON P.InvoiceId = D.InvoiceId "
        "JOIN (%1) M ON M.InvoiceId = D.InvoiceId ORDER BY D.InvoiceId, D.LineNo").arg(volume));
    // State for the grouped loop: lines come ordered by invoice and line number, so a change of
    // InvoiceId closes the previous invoice.
    QString invoice;
    QList<VatoffLineAmounts> amounts;
    QList<Decimal> stored; // lira, amount, rate, the four totals
    qint64 invoices = 0;
    auto money = [&](int column, int places) { return *Decimal::fromWire(lines.value(column).toDouble(), places); };
    auto checkInvoice = [&] {
        // The invoice is empty before the first row, so the first call does nothing; the last
        // invoice is checked by the call after the loop.
        if (invoice.isEmpty())
            return;
        ++invoices;
        const VatoffTotals totals = vatoffTotals(amounts);
        QCOMPARE(stored.at(3), totals.subTotal.rounded(2));
        QCOMPARE(stored.at(4), totals.vatTotal.rounded(2));
        QCOMPARE(stored.at(5), totals.specialVatTotal.rounded(2));
        QCOMPARE(stored.at(6), totals.grandTotal().rounded(2));
        const Decimal &lira = stored.at(0), &amount = stored.at(1), &rate = stored.at(2);
        QCOMPARE((amount * rate).rounded(2), lira);
        // Tolerance in kuruş: half a hundredth of the currency at this rate, plus one. A rate of
        // 32.5000 has 325,000 minor units at four places, and 325,000 / 20,000 = 16, so the lira
        // may differ from the grand total by up to 17 kuruş.
        QVERIFY2(qAbs(lira.minorUnits() - stored.at(6).minorUnits()) <= rate.minorUnits(4) / 20000 + 1, qPrintable(invoice));
    };
    while (lines.next()) {
        if (lines.value(0).toString() != invoice) {
            checkInvoice();
            invoice = lines.value(0).toString();
            amounts.clear();
            // Payment and invoice totals repeat on every line of an invoice, so they are taken
            // from its first row.
            stored = {money(8, 2), money(9, 2), money(10, 4), money(11, 2), money(12, 2), money(13, 2), money(14, 2)};
        }
        const VatoffLineAmounts line{money(1, 2), money(2, 4), lines.value(3).toInt(), lines.value(4).toInt()};
        const Decimal total = vatoffLineTotal(line);
        // The stored line total, read with six places, must equal the computed total, and that
        // total must itself be whole kuruş.
        QCOMPARE(money(5, 6), total);
        QCOMPARE(total.rounded(2), total);
        QCOMPARE(money(6, 8), total.percent(line.vatRate));
        QCOMPARE(money(7, 8), total.percent(line.specialVatRate));
        QCOMPARE(total.percent(line.vatRate).rounded(2), total.percent(line.vatRate));
        amounts.append(line);
    }
    checkInvoice();
    QCOMPARE(invoices, 3500);
}

void TestPaging::demoVolumeNeedsMasterData()
{
    QTemporaryDir dir;
    Store store(dir.filePath(QStringLiteral("empty.db")));
    QString error;
    QVERIFY2(store.open(&error), qPrintable(error));
    qint64 added = -1;
    // A store opened without demo data: fill must fail, point at --demo in its error, and add
    // nothing.
    QVERIFY(!DemoVolume::fill(store.connection(), 10, &error, &added));
    QVERIFY2(error.contains(QStringLiteral("--demo")), qPrintable(error));
    QCOMPARE(added, 0);
    QCOMPARE(DemoVolume::count(store.connection()), 0);
}

QTEST_GUILESS_MAIN(TestPaging)
// Rows read by the engine share a text with the row above when it repeats;
// a NULL, an empty text or a number between the repeats must still come
// through as the driver reads it.
void TestPaging::repeatedTextsKeepTheirRows()
{
    // Word has no declared type, so SQLite keeps each value as given: NULL, empty text, integer 5
    // and text '5' stay distinct.
    QString error;
    QSqlDatabase connection = db();
    QVERIFY2(Store::execScript(connection,
                               QStringLiteral("CREATE TABLE dbo.REPEATS (RowId INTEGER PRIMARY KEY, Word, RecStat INTEGER NOT NULL DEFAULT 1);"
                                              "INSERT INTO dbo.REPEATS (RowId, Word) VALUES (1, 'A'), (2, 'A'), (3, NULL), (4, 'A'), "
                                              "(5, ''), (6, ''), (7, NULL), (8, ''), (9, 5), (10, '5'), (11, '5'), (12, 'Ş'), (13, 'Ş');"),
                               &error),
             qPrintable(error));
    ListDefinition list;
    list.name = QStringLiteral("Tekrarlar");
    list.select = QStringLiteral("SELECT R.RowId AS RowId, R.Word AS Word FROM dbo.REPEATS R");
    list.baseWhere = QStringLiteral("R.RecStat = 1");
    list.tieBreaker = QStringLiteral("R.RowId");
    list.column(QStringLiteral("R.RowId")).column(QStringLiteral("R.Word"));
    // The whole list in key order, read through runRows rather than run.
    const ListRows page = ListEngine::runRows(db(), list, rows(0, 0, 0), {}); // by RowId

    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("SELECT Word FROM dbo.REPEATS ORDER BY RowId")));
    QList<QVariant> expected;
    while (q.next())
        expected.append(q.value(0));
    QCOMPARE(page.size(), expected.size());
    for (qsizetype i = 0; i < page.size(); ++i) {
        const QVariant &got = page.rows.at(i).at(1);
        // Each value must match what the driver reads: its nullness, its text and whether it is a
        // string. So the integer in row 9 must stay a non-string even though the text '5' follows
        // it.
        QVERIFY2(got.isNull() == expected.at(i).isNull(), qPrintable(QString::number(i)));
        QCOMPARE(got.toString(), expected.at(i).toString());
        QCOMPARE(got.metaType().id() == QMetaType::QString, expected.at(i).metaType().id() == QMetaType::QString);
    }
}

#include "tst_paging.moc"
