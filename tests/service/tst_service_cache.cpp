// The service keeps what a caller is made of (session, user, group, rights)
// between calls. Whatever changes it, through the service or by another
// program writing the store's file, must be seen on the very next call.

#include "IVelstor.h"
#include "ProtocolConfig.h"
#include "ServiceProcess.h"
#include "VelstorError.h"
#include "VelstorResults.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The caller under test logs in with this id, and the SQL written straight into the file picks out
// its rows by the same id.
const QString kCompanyAdmin = QStringLiteral("FIRMAYONETICI");
// Both revoke cases clear the Visible and Lookup flags of this menu id in the caller's group, so
// the next listUser is refused while the session itself stays open.
constexpr int kUsersMenu = 20; // the list the company administrator reads below

// Asks for rows 1 to 50 ordered by column 1, with -1 for both LikeColumnID and WhereColumnID so
// that no search or filter applies.
TListSearchParams firstPage()
{
    TListSearchParams p;
    p.OrderByColumnID = 1;
    p.LikeColumnID = -1;
    p.WhereColumnID = -1;
    p.RecordFrom = 1;
    p.RecordTo = 50;
    return p;
}

// Runs SQL on the service's file as another program would.
void writeFile(const QString &path, const QString &sql)
{
    // A connection name of its own leaves every other connection alone, and removeDatabase needs
    // all QSqlDatabase and QSqlQuery copies gone, which is why they live inside the braces.
    const QString name = QStringLiteral("other_program");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        // Waits up to ten seconds for the service's lock instead of failing at once with a busy
        // error.
        QVERIFY(q.exec(QStringLiteral("PRAGMA busy_timeout=10000")));
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        // A statement that matched no row would leave the service nothing to notice, so at least
        // one changed row is required.
        QVERIFY(q.numRowsAffected() > 0);
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

class TestServiceCache : public QObject
{
    Q_OBJECT

private slots:
    void changeIsSeenOnTheNextCall_data();
    void changeIsSeenOnTheNextCall();
};

// Each row names the change made between the cached listUser calls and the next one, and whether
// that change ends the session or only withdraws the right.
void TestServiceCache::changeIsSeenOnTheNextCall_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("sessionEnds"); // else the right alone is refused

    QTest::newRow("logout") << "logout" << true;
    QTest::newRow("user disabled by the admin") << "disable" << true;
    QTest::newRow("user deleted by the admin") << "delete" << true;
    QTest::newRow("right revoked by the admin") << "revoke" << false;
    QTest::newRow("session ended in the file") << "file: end session" << true;
    QTest::newRow("idle clock set back in the file") << "file: idle" << true;
    QTest::newRow("user deleted in the file") << "file: delete user" << true;
    QTest::newRow("right revoked in the file") << "file: revoke" << false;
}

void TestServiceCache::changeIsSeenOnTheNextCall()
{
    QFETCH(QString, change);
    QFETCH(bool, sessionEnds);

    // Every row starts its own service process, so no change made by one row carries into the
    // next.
    ServiceProcess service;
    QString error;
    QVERIFY2(service.start(&error), qPrintable(error));
    // Set before the proxy is fetched, so its calls go to this process's base URL.
    protocolConfig().serviceUrl = service.baseUrl();
    auto proxy = GetVelstorService();
    const TLoginInfo admin = proxy->login(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    QVERIFY(admin.State);
    const TLoginInfo user = proxy->login(kCompanyAdmin, QStringLiteral("Firma#2024"));
    QVERIFY(user.State);

    // Twice: the second call is answered from what the first one kept.
    for (int i = 0; i < 2; ++i)
        QVERIFY(!proxy->listUser(user.Token, firstPage()).isEmpty());

    if (change == QLatin1String("logout")) {
        proxy->logout(user.Token);
    } else if (change == QLatin1String("disable") || change == QLatin1String("delete")) {
        // The record is read whole and sent back with UserEnabled cleared; the operation code is D
        // for the delete row and U for the disable row.
        TUserRecord record = proxy->getUser(admin.Token, kCompanyAdmin);
        QCOMPARE(record.UserId, kCompanyAdmin);
        record.UserEnabled = 0;
        QCOMPARE(proxy->setUser(admin.Token, record, change == QLatin1String("delete") ? QStringLiteral("D") : QStringLiteral("U")), ResultCode::Ok);
    } else if (change == QLatin1String("revoke")) {
        // Rights belong to the user's group, so the revoke edits that group's list and writes the
        // whole list back.
        const int group = proxy->getUser(admin.Token, kCompanyAdmin).GroupId;
        TDatasetUserGroupRights rights = proxy->getUsersGroupRights(admin.Token, QString::number(group));
        bool found = false;
        for (TUserGroupRight &right : rights) {
            if (right.MenuID == kUsersMenu) {
                right.Visible = right.Lookup = false;
                found = true;
            }
        }
        // Fails the row if the group has no entry for kUsersMenu, since nothing would then have
        // been revoked.
        QVERIFY(found);
        QCOMPARE(proxy->setUsersGroupRights(admin.Token, QString::number(group), rights), ResultCode::Ok);
    } else if (change == QLatin1String("file: end session")) {
        // This branch and the three after it go around the service and change the file through
        // writeFile's own connection.
        writeFile(service.databasePath(), QStringLiteral("DELETE FROM USER_SESSIONS WHERE UserId = '%1'").arg(kCompanyAdmin));
    } else if (change == QLatin1String("file: idle")) {
        // A LastSeen far in the past puts the session beyond any idle limit.
        writeFile(service.databasePath(),
                  QStringLiteral("UPDATE USER_SESSIONS SET LastSeen = '2000-01-01 00:00:00.000' WHERE UserId = '%1'").arg(kCompanyAdmin));
    } else if (change == QLatin1String("file: delete user")) {
        // Changes RecStat in place instead of removing the row; the row name calls this a
        // deletion.
        writeFile(service.databasePath(), QStringLiteral("UPDATE USERS SET RecStat = 2 WHERE UserId = '%1'").arg(kCompanyAdmin));
    } else if (change == QLatin1String("file: revoke")) {
        // The subquery finds the caller's group, so only that group's entry for the menu loses
        // Visible and Lookup.
        writeFile(service.databasePath(),
                  QStringLiteral("UPDATE USER_GROUP_RIGHTS SET Visible = 0, Lookup = 0 WHERE MenuID = %1 AND GroupId = "
                                 "(SELECT GroupId FROM USERS WHERE UserId = '%2')")
                      .arg(kUsersMenu)
                      .arg(kCompanyAdmin));
    } else {
        QFAIL("unknown change");
    }
    // A QVERIFY or QFAIL inside writeFile returns only from writeFile, so a failure there is
    // caught here before the final call is made.
    if (QTest::currentTestFailed())
        return;

    // The call must throw; any answer at all means state kept from before the change was used.
    try {
        proxy->listUser(user.Token, firstPage());
        QFAIL("the call after the change was answered");
    } catch (const VelstorError &e) {
        // The text expected depends on sessionEnds: one message for an ended session, another for
        // a refused right.
        const QString expected = sessionEnds ? QStringLiteral("Oturum geçersiz") : QStringLiteral("yetkiniz yok");
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
    }
    // A revoked right leaves the session itself alive; the other changes end it.
    QCOMPARE(proxy->CheckSession(user.Token) > 0, !sessionEnds);
    // The administrator's own session is untouched by all of it.
    QVERIFY(!proxy->listUser(admin.Token, firstPage()).isEmpty());
}

QTEST_MAIN(TestServiceCache)
#include "tst_service_cache.moc"
