// The service as a black box: started as a child process, driven through the
// client's own SOAP and REST proxies and through raw HTTP.

#include "IVelstor.h"
#include "ProtocolConfig.h"
#include "RestClient.h"
#include "ServiceProcess.h"
#include "VelstorError.h"
#include "VelstorResults.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Login names and passwords shared by the tests. Only the no-rights pair is created here, in
// initTestCase. The other accounts must already exist in the service that ServiceProcess starts,
// because no test creates them.
const QString kAdmin = QStringLiteral("ADMIN");
const QString kAdminPassword = QStringLiteral("Admin#2024");
const QString kCompanyAdmin = QStringLiteral("FIRMAYONETICI");
const QString kCompanyAdminPassword = QStringLiteral("Firma#2024");
const QString kShopUser = QStringLiteral("MAGAZA");
const QString kShopUserPassword = QStringLiteral("Magaza#2024");
const QString kNoRightsUser = QStringLiteral("YETKISIZ@QELT.EXAMPLE");
const QString kNoRightsPassword = QStringLiteral("Yetkisiz#2024");

// Builds search parameters for a whole list, ordered by the given column (default 1). -1 in
// LikeColumnID and WhereColumnID is the value every call here uses when it wants no like or where
// column. printFormsAndFiles shows the other case, setting WhereColumnID to 2 to filter.
TListSearchParams wholeList(int orderColumn = 1)
{
    TListSearchParams p;
    p.OrderByColumnID = orderColumn;
    p.LikeColumnID = -1;
    p.WhereColumnID = -1;
    return p;
}

// Outcome of one raw HTTP exchange. status stays 0 when the reply carries no HTTP status
// attribute, for example when the connection itself failed.
struct HttpAnswer
{
    int status = 0;
    QByteArray body;
};

// Sends one request synchronously with any verb and any raw headers. This lets badRequests and
// staticFiles send bodies, SOAPAction values and paths the proxies would never produce. A local
// event loop runs until the reply finishes, so the caller gets status and body back as a plain
// value.
HttpAnswer rawRequest(const QString &url, const QByteArray &verb, const QByteArray &body = {},
                      const QList<QPair<QByteArray, QByteArray>> &headers = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // sendCustomRequest takes the verb as bytes, so GET and POST go through the same path as any
    // other verb.
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    // The connection is made before exec, so the finished signal, delivered while the loop runs,
    // is what ends the loop.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Status and body are read while the reply still exists. deleteLater only queues its deletion.
    HttpAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return answer;
}

// Wraps a body in a SOAP 1.1 envelope declaring the SOAP-ENV, xsi and xsd prefixes. The raw
// requests then look like client calls in everything but the part a row is testing, and rows can
// use xsi:type.
QByteArray soapEnvelope(const QByteArray &bodyContent)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><SOAP-ENV:Body>"
           + bodyContent + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

} // namespace

// QtTest runs the private slots in declaration order, and each _data slot feeds rows to the slot
// of the same name. Tests share state through that order. initTestCase sets m_adminToken and
// m_noRightsGroupId. setUserPassword changes ACENTE's password, which logKeepsSecrets then looks
// for. demoServesGeneralStylesheet runs before staticFiles writes its own GeneralForm.xsl.
// Reordering slots can therefore break tests that pass today.
class TestService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void login_data();
    void login();
    void failCountAndLockout();
    void disabledUser();
    void sessionEndsAtLogout();
    void sessionExpires();
    void passwordNeverTravelsBack();
    void userPasswordRules();
    void setUserPassword();
    void loginNamesAreUnique_data();
    void loginNamesAreUnique();
    void rightsRefusals_data();
    void rightsRefusals();
    void readsNeedTheirRight_data();
    void readsNeedTheirRight();
    void companyScoping();
    void groupRightsRoundTrip();
    void agencyStaffKeepToTheirAgency();
    void printFormsAndFiles();
    void printFormPictureCap_data();
    void printFormPictureCap();
    void picturesBelongToTheirCompany();
    void checkForUpdate_data();
    void checkForUpdate();
    void notAvailableOperation();
    void badRequests_data();
    void badRequests();
    void demoServesGeneralStylesheet();
    void staticFiles_data();
    void staticFiles();
    void logKeepsSecrets();
    void slowAndIdleConnectionsEnd();
    void concurrentClientsAllAnswered();
    void pipelinedAnswersKeepOrder();
    void httpsTrustsOnlyItsCa();

private:
    // Returns the session token, or an empty string after logging a warning that names the refused
    // user. Callers check for the empty string themselves.
    QString loginAs(const QString &user, const QString &password);
    QString snapshot();
    int callRefusedOperation(const QString &which, const QString &token);

    ServiceProcess m_service{{QStringLiteral("--client-version"), QStringLiteral("1.2.0.0")}};
    // Administrator session taken in initTestCase. Most tests use it to set up data and to inspect
    // it from outside. No test logs it out, and logKeepsSecrets checks it never reaches the log.
    QString m_adminToken;
    // Id of the group created in initTestCase; 0 until it is found by name.
    int m_noRightsGroupId = 0;
};

QString TestService::loginAs(const QString &user, const QString &password)
{
    // The argument-less GetVelstorService is the shared service, whose URL initTestCase puts into
    // protocolConfig. The other tests pass their own URL instead.
    const TLoginInfo info = GetVelstorService()->login(user, password);
    if (!info.State)
        qWarning() << "login refused:" << user << info.StateMessage;
    return info.State ? info.Token : QString();
}

void TestService::initTestCase()
{
    QString error;
    // If the child process does not start, initTestCase fails and QtTest skips every later test,
    // all of which need it.
    QVERIFY2(m_service.start(&error), qPrintable(error));
    // Must come before the first login, so that proxies from GetVelstorService() reach this child
    // process.
    protocolConfig().serviceUrl = m_service.baseUrl();
    m_adminToken = loginAs(kAdmin, kAdminPassword);
    QVERIFY(!m_adminToken.isEmpty());

    // A group and a user without any right: the subject of the refusal tests.
    auto service = GetVelstorService();
    TUsersGroupRecord group;
    group.GroupName = QStringLiteral("YETKİSİZLER");
    group.GroupType = 4;
    // Throughout this file the operation code S is used for a new record, U for a change to an
    // existing one and D for a removal.
    QCOMPARE(service->setUsersGroup(m_adminToken, group, QStringLiteral("S")), ResultCode::Ok);
    // setUsersGroup returns only a result code, so the new group's id is found again by name in
    // the full list. If several groups had that name, the last one listed would win.
    for (const TUsersGroupRecord &g : service->listUsersGroup(m_adminToken, wholeList())) {
        if (g.GroupName == group.GroupName)
            m_noRightsGroupId = g.GroupId;
    }
    QVERIFY(m_noRightsGroupId > 0);
    TUserRecord user;
    user.EMail = kNoRightsUser;
    user.UserName = QStringLiteral("YETKİ");
    user.UserSurname = QStringLiteral("YOK");
    user.Password = kNoRightsPassword;
    user.GroupId = m_noRightsGroupId;
    user.CustomerId = -1;
    user.ShopId = -1;
    user.UserEnabled = 1;
    // The user gets the group just found, so every rights test using kNoRightsUser runs with that
    // group's rights.
    QCOMPARE(service->setUser(m_adminToken, user, QStringLiteral("S")), ResultCode::Ok);
}

void TestService::login_data()
{
    // Each row gives the credentials, the expected State and UserGroupType (-1 on refusal), and
    // the expected StateMessage (empty on success).
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("state");
    QTest::addColumn<int>("userType");
    QTest::addColumn<QString>("message");
    QTest::newRow("admin") << kAdmin << kAdminPassword << true << 1 << QString();
    // The lower-case form of the administrator's key must also log in.
    QTest::newRow("login name is not case sensitive") << QStringLiteral("admin") << kAdminPassword << true << 1 << QString();
    QTest::newRow("company admin") << kCompanyAdmin << kCompanyAdminPassword << true << 2 << QString();
    QTest::newRow("shop user") << kShopUser << kShopUserPassword << true << 3 << QString();
    QTest::newRow("customs officer") << QStringLiteral("GUMRUK") << QStringLiteral("Gumruk#2024") << true << 4 << QString();
    QTest::newRow("cash supervisor") << QStringLiteral("KASA") << QStringLiteral("Kasa#20245") << true << 5 << QString();
    QTest::newRow("payment agency") << QStringLiteral("ACENTE") << QStringLiteral("Acente#2024") << true << 6 << QString();
    // Wrong password, unknown user and empty input all expect the same message, so a refusal does
    // not show which part was wrong. This row also adds one failure to GUMRUK's count;
    // failCountAndLockout measures from whatever count it finds.
    QTest::newRow("wrong password") << QStringLiteral("GUMRUK") << QStringLiteral("Gumruk#2025") << false << -1
                                    << QStringLiteral("Kullanıcı adı veya şifre hatalı!");
    QTest::newRow("unknown user") << QStringLiteral("NOBODY") << kAdminPassword << false << -1
                                  << QStringLiteral("Kullanıcı adı veya şifre hatalı!");
    QTest::newRow("empty") << QString() << QString() << false << -1 << QStringLiteral("Kullanıcı adı veya şifre hatalı!");
}

void TestService::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, state);
    QFETCH(int, userType);
    QFETCH(QString, message);
    const TLoginInfo info = GetVelstorService()->login(user, password);
    QCOMPARE(info.State, state);
    QCOMPARE(info.UserGroupType, userType);
    QCOMPARE(info.StateMessage, message);
    if (!state) {
        QVERIFY(info.Token.isEmpty());
        return;
    }
    // A token is exactly 32 lower-case hexadecimal characters.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(info.Token).hasMatch());
    // Permissions has 82 entries, each with MenuID equal to its index, so callers may index it by
    // menu id. For the type 1 account, entries 22 and 81 are checked to grant Append and Delete.
    QCOMPARE(info.Permissions.size(), 82);
    for (int i = 0; i < info.Permissions.size(); ++i)
        QCOMPARE(info.Permissions.at(i).MenuID, i);
    if (userType == 1)
        QVERIFY(info.Permissions.at(22).Append && info.Permissions.at(81).Delete);
    if (userType == 2 || userType == 3)
        QVERIFY(!info.UserCompanyName.isEmpty());
    if (userType == 3)
        QVERIFY(!info.UserCompanySubsidiaryName.isEmpty());
    QVERIFY(!info.LoginDate.isEmpty());
    // A live session answers CheckSession with a positive number. sessionEndsAtLogout and
    // sessionExpires show the number follows --session-check-seconds (30 here, 7 there) and turns
    // to -1 once the session has ended.
    QVERIFY(GetVelstorService()->CheckSession(info.Token) > 0);
}

void TestService::failCountAndLockout()
{
    auto service = GetVelstorService();
    const QString user = QStringLiteral("GUMRUK");
    const QString password = QStringLiteral("Gumruk#2024");
    // The count is read through the administrator's session, because the user under test may be
    // locked and unable to read anything.
    auto failCount = [&] { return service->getUser(m_adminToken, user).FailCount; };
    // Counting from the current value keeps the check independent of failures left by earlier
    // tests, such as the wrong-password row in login.
    const int before = failCount();
    QVERIFY(!service->login(user, QStringLiteral("nope")).State);
    QVERIFY(!service->login(user, QStringLiteral("nope")).State);
    QCOMPARE(failCount(), before + 2);
    QVERIFY(service->login(user, password).State);
    QCOMPARE(failCount(), 0); // a good login starts the count again

    // Starting from the count of 0 that the good login left, five failures in a row are enough to
    // lock the account.
    for (int i = 0; i < 5; ++i)
        QVERIFY(!service->login(user, QStringLiteral("nope")).State);
    const TLoginInfo locked = service->login(user, password);
    QVERIFY(!locked.State); // even the right password is refused now
    QVERIFY(locked.StateMessage.contains(QStringLiteral("kilitlendi")));

    // The record from getUser carries an empty Password, and an empty Password on U keeps the
    // stored one. Writing it back with FailCount 0 therefore unlocks the account without touching
    // its password, and leaves GUMRUK usable for callRefusedOperation later.
    TUserRecord record = service->getUser(m_adminToken, user);
    record.FailCount = 0; // the administrator unlocks it
    QCOMPARE(service->setUser(m_adminToken, record, QStringLiteral("U")), ResultCode::Ok);
    QVERIFY(service->login(user, password).State);
}

void TestService::disabledUser()
{
    auto service = GetVelstorService();
    const QString user = QStringLiteral("KASA");
    const QString password = QStringLiteral("Kasa#20245");
    // The session is opened before the account is disabled, so the test can see that disabling
    // ends sessions that already exist, not just new logins.
    const QString token = loginAs(user, password);
    QVERIFY(!token.isEmpty());

    TUserRecord record = service->getUser(m_adminToken, user);
    record.UserEnabled = 0; // empty Password on "U" keeps the stored one
    QCOMPARE(service->setUser(m_adminToken, record, QStringLiteral("U")), ResultCode::Ok);

    const TLoginInfo refused = service->login(user, password);
    QVERIFY(!refused.State);
    QCOMPARE(refused.StateMessage, QStringLiteral("Kullanıcı hesabı devre dışı!"));
    QCOMPARE(service->CheckSession(token), -1); // its open session ends too

    // The account is enabled again so the shared service stays as the other tests expect it.
    record.UserEnabled = 1;
    QCOMPARE(service->setUser(m_adminToken, record, QStringLiteral("U")), ResultCode::Ok);
    QVERIFY(service->login(user, password).State);
}

void TestService::sessionEndsAtLogout()
{
    auto service = GetVelstorService();
    const QString token = loginAs(kShopUser, kShopUserPassword);
    // 30 is the check interval the default service reports for a live session.
    QCOMPARE(service->CheckSession(token), 30);
    service->logout(token);
    QCOMPARE(service->CheckSession(token), -1);
    QCOMPARE(service->CheckSession(QStringLiteral("00000000000000000000000000000000")), -1);

    // The same ended session is reported differently by the two proxies: the SOAP proxy throws a
    // Fault whose message the test matches, and the REST proxy throws SessionExpired.
    try {
        service->listUsersGroup(token, wholeList());
        QFAIL("a logged-out token was accepted");
    } catch (const VelstorError &e) {
        QCOMPARE(e.kind(), VelstorError::Kind::Fault);
        QVERIFY(e.message().contains(QStringLiteral("Oturum geçersiz")));
    }
    // A REST connection to the same base URL, so the same token is tried through the second
    // protocol.
    DSRestConnection connection = restConnectionFor(m_service.baseUrl());
    TServerMethodsClient rest(&connection);
    try {
        rest.SetUserPassword(token, kShopUserPassword, QStringLiteral("Yeni#Sifre1"));
        QFAIL("REST accepted a logged-out token");
    } catch (const VelstorError &e) {
        QCOMPARE(e.kind(), VelstorError::Kind::SessionExpired);
    }
    // Logging in with the old password shows the refused REST call changed nothing.
    QVERIFY(service->login(kShopUser, kShopUserPassword).State); // the password did not change
}

void TestService::sessionExpires()
{
    // One second of idle time ends a session here.
    ServiceProcess shortLived{{QStringLiteral("--session-timeout-minutes"), QStringLiteral("0.0167"),
                               QStringLiteral("--session-check-seconds"), QStringLiteral("7")}};
    QString error;
    QVERIFY2(shortLived.start(&error), qPrintable(error));
    // The shared proxy points at m_service, so this test builds a proxy for its own process from
    // the base URL plus the SOAP path.
    const auto service = GetVelstorService(false, shortLived.baseUrl() + QStringLiteral("/velstor.dll/soap/IVelstor"));
    const TLoginInfo info = service->login(kAdmin, kAdminPassword);
    QVERIFY(info.State);
    QCOMPARE(service->CheckSession(info.Token), 7);
    // QTRY polls for up to 10 seconds, which leaves room for the one-second limit and the 7-second
    // check interval.
    QTRY_COMPARE_WITH_TIMEOUT(service->CheckSession(info.Token), -1, 10000);
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getUsersGroupType(info.Token));

    // An interval of 0 would send every client into a busy loop of checks.
    ServiceProcess busy{{QStringLiteral("--session-check-seconds"), QStringLiteral("0")}};
    // start is given 5000 ms and must fail. The error it reports must name the lower bound of 1.
    QVERIFY(!busy.start(&error, 5000));
    QVERIFY2(error.contains(QStringLiteral("at least 1")), qPrintable(error));
}

void TestService::passwordNeverTravelsBack()
{
    auto service = GetVelstorService();
    // Neither getUser nor listUser may return a password.
    QVERIFY(service->getUser(m_adminToken, kAdmin).Password.isEmpty());
    const auto users = service->listUser(m_adminToken, wholeList());
    // At least seven users: the six accounts in login_data plus the no-rights user added by
    // initTestCase.
    QVERIFY(users.size() >= 7);
    for (const TUserRecord &u : users)
        QVERIFY2(u.Password.isEmpty(), qPrintable(u.UserId));
}

void TestService::userPasswordRules()
{
    auto service = GetVelstorService();
    TUserRecord user;
    user.EMail = QStringLiteral("KURAL@QELT.EXAMPLE");
    user.UserName = QStringLiteral("KURAL");
    user.UserSurname = QStringLiteral("TEST");
    user.GroupId = m_noRightsGroupId;
    user.UserEnabled = 1;
    // Each weak password lacks something the accepted one has: enough length, a digit, or a
    // character that is neither letter nor digit. Each must be refused as Invalid.
    for (const QString &weak : {QStringLiteral("Kisa#1"), QStringLiteral("Uzunama#x"), QStringLiteral("Uzunama12")}) {
        user.Password = weak;
        QCOMPARE(service->setUser(m_adminToken, user, QStringLiteral("S")), ResultCode::Invalid);
    }
    // The refused saves must leave no record behind, so reading the user by its e-mail must throw.
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getUser(m_adminToken, user.EMail));
    user.Password = QStringLiteral("Uzunama,12");
    QCOMPARE(service->setUser(m_adminToken, user, QStringLiteral("S")), ResultCode::Ok);
    // A second S with the same e-mail is refused as Duplicate rather than stored twice.
    QCOMPARE(service->setUser(m_adminToken, user, QStringLiteral("S")), ResultCode::Duplicate); // taken
    // The e-mail alone is enough to log in, which is why loginNamesAreUnique guards e-mails as
    // well as keys.
    QVERIFY(service->login(user.EMail, user.Password).State);
}

void TestService::setUserPassword()
{
    auto service = GetVelstorService();
    const QString token = loginAs(QStringLiteral("ACENTE"), QStringLiteral("Acente#2024"));
    // A second session of the same user, so the test can see that a password change ends other
    // sessions but keeps the one that made it.
    const QString otherSession = loginAs(QStringLiteral("ACENTE"), QStringLiteral("Acente#2024"));
    QVERIFY(!token.isEmpty() && !otherSession.isEmpty());
    DSRestConnection connection = restConnectionFor(m_service.baseUrl());
    TServerMethodsClient rest(&connection);
    // Return codes as this test fixes them: 1 for a wrong current password, 3 for a new password
    // the rules refuse (the old one still works afterwards), and 2 once the change is made.
    QCOMPARE(rest.SetUserPassword(token, QStringLiteral("yanlis"), QStringLiteral("Yeni#Sifre1")), 1);
    // A wrong current password counts like a wrong login.
    QCOMPARE(service->getUser(m_adminToken, QStringLiteral("ACENTE")).FailCount, 1);
    QCOMPARE(rest.SetUserPassword(token, QStringLiteral("Acente#2024"), QStringLiteral("kisa")), 3);
    // Proves the refused short password left the stored one in place.
    QVERIFY(service->login(QStringLiteral("ACENTE"), QStringLiteral("Acente#2024")).State);
    QCOMPARE(rest.SetUserPassword(token, QStringLiteral("Acente#2024"), QStringLiteral("Yeni/Sifre#1")), 2);
    QVERIFY(!service->login(QStringLiteral("ACENTE"), QStringLiteral("Acente#2024")).State);
    QVERIFY(service->login(QStringLiteral("ACENTE"), QStringLiteral("Yeni/Sifre#1")).State);
    // The change ends the user's other sessions and keeps the one that made it.
    QCOMPARE(service->CheckSession(otherSession), -1);
    QVERIFY(service->CheckSession(token) > 0);
}

void TestService::loginNamesAreUnique_data()
{
    // Each row is a key and an e-mail that a new user would take. An empty key leaves only the
    // e-mail to clash.
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("email");
    // The key is another user's e-mail, written in a different case from the one used for logins.
    QTest::newRow("key is another user's e-mail") << QStringLiteral("admin@qelt.example") << QStringLiteral("X1@QELT.EXAMPLE");
    // The e-mail is another user's key in a different case, the same clash the lower-case admin
    // row in login_data relies on.
    QTest::newRow("e-mail is another user's key") << QString() << QStringLiteral("Admin");
    QTest::newRow("e-mail of another user") << QString() << QStringLiteral("MAGAZA@QELT.EXAMPLE");
}

// Users log in by key or by e-mail: a company administrator must not be able
// to take over a name another user logs in with.
void TestService::loginNamesAreUnique()
{
    QFETCH(QString, userId);
    QFETCH(QString, email);
    auto service = GetVelstorService();
    const QString token = loginAs(kCompanyAdmin, kCompanyAdminPassword);
    const TUserRecord self = service->getUser(token, kCompanyAdmin);
    // The copy keeps the company administrator's own company and group, so the only ground for
    // refusal is the login name.
    TUserRecord user = self;
    user.UserId = userId;
    user.EMail = email;
    user.Password = QStringLiteral("Ele#Gecir2024");
    QCOMPARE(service->setUser(token, user, QStringLiteral("S")), ResultCode::Duplicate);

    // Nor can an existing user be given such an e-mail.
    TUserRecord renamed = service->getUser(token, kShopUser);
    // The row whose e-mail is Admin reuses it. The other rows give the shop user the
    // administrator's e-mail instead, so both kinds of name are tried on an update.
    renamed.EMail = email == QLatin1String("Admin") ? email : QStringLiteral("admin@qelt.example");
    QCOMPARE(service->setUser(token, renamed, QStringLiteral("U")), ResultCode::Duplicate);
    // The administrator still logs in by e-mail and by a differently cased key, so neither name
    // was taken over.
    QVERIFY(service->login(QStringLiteral("admin@qelt.example"), kAdminPassword).State);
    QVERIFY(service->login(QStringLiteral("Admin"), kAdminPassword).State);
}

// Everything the refused operations could touch, as seen by the administrator.
QString TestService::snapshot()
{
    // Joins the state that a refused operation could change into one string for before-and-after
    // comparison: users, groups, the no-rights group's rights, print forms, and one picture file.
    // Of the rights, only Visible and Append are recorded, so a change to Update, Delete, Print or
    // Lookup alone would not show. A missing picture is recorded as no file, so the comparison
    // works whether or not it exists.
    auto service = GetVelstorService();
    QStringList parts;
    for (const TUserRecord &u : service->listUser(m_adminToken, wholeList()))
        parts << u.UserId + u.UserName + QString::number(u.GroupId) + QString::number(u.UserEnabled);
    for (const TUsersGroupRecord &g : service->listUsersGroup(m_adminToken, wholeList()))
        parts << QString::number(g.GroupId) + g.GroupName + QString::number(g.GroupType);
    for (const TUserGroupRight &r : service->getUsersGroupRights(m_adminToken, QString::number(m_noRightsGroupId)))
        parts << QString::number(r.MenuID) + QLatin1Char(r.Visible ? 'V' : '-') + QLatin1Char(r.Append ? 'A' : '-');
    for (const TPrintFormRecord &f : service->listPrintForm(m_adminToken, wholeList()))
        parts << QString::number(f.PrintFormId) + f.PrintFormName;
    try {
        parts << QString::fromLatin1(service->getFile(m_adminToken, QStringLiteral("IMG1LOGO.BMP")).toBase64());
    } catch (const VelstorError &) {
        parts << QStringLiteral("no file");
    }
    // The parts are joined with |, and rows are listed ordered by column 1 through wholeList.
    return parts.join(QLatin1Char('|'));
}

int TestService::callRefusedOperation(const QString &which, const QString &token)
{
    auto service = GetVelstorService();
    // The target records are read with the administrator's session, so the only session that lacks
    // rights is the one passed in.
    const TUserRecord victim = service->getUser(m_adminToken, QStringLiteral("GUMRUK"));
    // value(0) gives a default record when there are no print forms, so the call still has
    // something to send.
    const TPrintFormRecord form = service->listPrintForm(m_adminToken, wholeList()).value(0);
    if (which.startsWith(QLatin1String("setUser "))) {
        TUserRecord user = victim;
        // Names ending in S add a new user with its own e-mail and password. U and D rename the
        // GUMRUK user and send that operation code, taken from the last character of the name.
        if (which.endsWith(QLatin1Char('S'))) {
            user.UserId.clear();
            user.EMail = QStringLiteral("YENI@QELT.EXAMPLE");
            user.Password = QStringLiteral("Yeni#Sifre1");
        } else {
            user.UserName = QStringLiteral("DEĞİŞTİ");
        }
        return service->setUser(token, user, which.right(1));
    }
    if (which.startsWith(QLatin1String("setUsersGroup "))) {
        TUsersGroupRecord group = service->getUsersGroup(m_adminToken, victim.GroupId);
        group.GroupName = QStringLiteral("YENİ GRUP");
        return service->setUsersGroup(token, group, which.right(1));
    }
    if (which == QLatin1String("setUsersGroupRights")) {
        // Every right of the no-rights group is switched on, so a success would visibly change the
        // snapshot.
        auto rights = service->getUsersGroupRights(m_adminToken, QString::number(m_noRightsGroupId));
        for (TUserGroupRight &r : rights)
            r.Visible = r.Append = r.Update = r.Delete = r.Print = r.Lookup = true;
        return service->setUsersGroupRights(token, QString::number(m_noRightsGroupId), rights);
    }
    if (which.startsWith(QLatin1String("setPrintForm "))) {
        TPrintFormRecord record = form;
        // The operation sits right after the 13-character prefix. For example, with setPrintForm S
        // 2, mid(13, 1) is S and right(1) is 2, so a new form with ItemId 2 is tried. For
        // setPrintForm U, the code is U and ItemId keeps the existing form's value.
        const QString op = which.mid(13, 1);
        if (op == QLatin1String("S")) {
            record.PrintFormId = 0;
            record.ItemId = which.right(1).toInt();
        }
        record.PrintFormName = QStringLiteral("DEĞİŞTİ");
        return service->setPrintForm(token, record, op);
    }
    if (which == QLatin1String("setFile"))
        return service->setFile(token, QStringLiteral("IMG1LOGO.BMP"), QByteArray("BM fake"));
    // qFatal ends the process, so a misspelled row name cannot pass silently.
    qFatal("unknown case");
}

void TestService::rightsRefusals_data()
{
    QTest::addColumn<QString>("operation");
    // One row per operation and, where it has one, operation code. The three setPrintForm S rows
    // differ only in ItemId.
    for (const char *name : {"setUser S", "setUser U", "setUser D", "setUsersGroup S", "setUsersGroup U",
                             "setUsersGroup D", "setUsersGroupRights", "setPrintForm S 0", "setPrintForm S 1",
                             "setPrintForm S 2", "setPrintForm U", "setPrintForm D", "setFile"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestService::rightsRefusals()
{
    QFETCH(QString, operation);
    // A fresh login for each row, so one row's outcome cannot affect another's session.
    const QString token = loginAs(kNoRightsUser, kNoRightsPassword);
    QVERIFY(!token.isEmpty());
    const QString before = snapshot();
    // Every refused operation must answer 1, and the snapshot taken before the call must match the
    // one after.
    QCOMPARE(callRefusedOperation(operation, token), 1);
    QCOMPARE(snapshot(), before);
}

void TestService::readsNeedTheirRight_data()
{
    QTest::addColumn<QString>("operation");
    for (const char *name : {"getCustomer", "getCustomerShop", "getVatoffProduct", "getPrintForm", "getUsersGroup"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A user without a right on a record's window reads none of it; a choice
// list of companies gives it names only.
void TestService::readsNeedTheirRight()
{
    QFETCH(QString, operation);
    auto service = GetVelstorService();
    const QString token = loginAs(kNoRightsUser, kNoRightsPassword);
    QVERIFY(!token.isEmpty());
    const TCustomer company = service->listCustomer(m_adminToken, wholeList()).value(0);
    QVERIFY(company.FirmaId > 0);
    // Each operation reads a record known to exist, found through the administrator's lists.
    const auto read = [&](const QString &who) {
        if (operation == QLatin1String("getCustomer"))
            service->getCustomer(who, QString::number(company.FirmaId));
        else if (operation == QLatin1String("getCustomerShop"))
            service->getCustomerShop(who, QString::number(service->listCustomerShop(m_adminToken, QString(), wholeList()).value(0).ShopId));
        else if (operation == QLatin1String("getVatoffProduct"))
            service->getVatoffProduct(who, service->listVatoffProduct(m_adminToken, wholeList()).value(0).ProductId, QString(), -1);
        else if (operation == QLatin1String("getPrintForm"))
            service->getPrintForm(who, QString::number(service->listPrintForm(m_adminToken, wholeList()).value(0).PrintFormId));
        else
            service->getUsersGroup(who, m_noRightsGroupId);
    };
    // The administrator reads first. That proves the record exists, so the throw for the no-rights
    // token can only come from the missing right.
    read(m_adminToken);
    QVERIFY_THROWS_EXCEPTION(VelstorError, read(token));

    for (const TCustomer &c : service->listCustomer(token, wholeList())) {
        QVERIFY(!c.FirmaAdi.isEmpty());
        // CariHesapKodu is empty and the rate is 0 in this list.
        QVERIFY(c.CariHesapKodu.isEmpty() && c.VatoffKomisyonOrani == 0.0);
    }
    // With no right on print forms, the no-rights user's list is empty rather than an error.
    QVERIFY(service->listPrintForm(token, wholeList()).isEmpty());
}

void TestService::companyScoping()
{
    auto service = GetVelstorService();
    const QString token = loginAs(kCompanyAdmin, kCompanyAdminPassword);
    QVERIFY(!token.isEmpty());
    const TUserRecord self = service->getUser(token, kCompanyAdmin);
    QVERIFY(self.CustomerId > 0);

    const auto users = service->listUser(token, wholeList());
    QVERIFY(!users.isEmpty());
    // The company administrator lists only users of its own company.
    for (const TUserRecord &u : users)
        QCOMPARE(u.CustomerId, self.CustomerId);
    // The administrator lies outside that company, so reading it throws.
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getUser(token, kAdmin));
    for (const TUsersGroupRecord &g : service->listUsersGroup(token, wholeList()))
        QVERIFY(g.GroupType == 2 || g.GroupType == 3);
    for (const TPrintFormRecord &f : service->listPrintForm(token, wholeList()))
        QVERIFY(f.CustomerId == self.CustomerId || f.CustomerId <= 0);

    const QString before = snapshot();
    TUserRecord admin = service->getUser(m_adminToken, kAdmin);
    admin.UserName = QStringLiteral("ELE GEÇİRİLDİ");
    // Records outside the company's scope answer NotFound, not a rights refusal, both to a change
    // and to a removal.
    QCOMPARE(service->setUser(token, admin, QStringLiteral("U")), ResultCode::NotFound);
    QCOMPARE(service->setUser(token, admin, QStringLiteral("D")), ResultCode::NotFound);

    TUserRecord outsider = self;
    outsider.UserId.clear();
    outsider.EMail = QStringLiteral("DISARI@QELT.EXAMPLE");
    outsider.Password = QStringLiteral("Disari#2024");
    // CustomerId + 1 is taken to be some other company.
    outsider.CustomerId = self.CustomerId + 1; // another company
    QCOMPARE(service->setUser(token, outsider, QStringLiteral("S")), ResultCode::NotFound);
    outsider.CustomerId = self.CustomerId;
    // The administrator's group is used to try to create a system administrator inside the
    // company.
    outsider.GroupId = service->getUser(m_adminToken, kAdmin).GroupId; // a system administrator
    QCOMPARE(service->setUser(token, outsider, QStringLiteral("S")), ResultCode::NotFound);
    // None of the refused saves may have changed anything.
    QCOMPARE(snapshot(), before);

    // Within its own company it may add users.
    outsider.GroupId = self.GroupId;
    // This user stays in the shared service afterwards, so later snapshots include it.
    QCOMPARE(service->setUser(token, outsider, QStringLiteral("S")), ResultCode::Ok);
    QCOMPARE(service->getUser(m_adminToken, outsider.EMail).CustomerId, self.CustomerId);
}

void TestService::groupRightsRoundTrip()
{
    auto service = GetVelstorService();
    TUsersGroupRecord group;
    group.GroupName = QStringLiteral("RAPORCULAR");
    group.GroupType = 5;
    QCOMPARE(service->setUsersGroup(m_adminToken, group, QStringLiteral("S")), ResultCode::Ok);
    int groupId = 0;
    for (const TUsersGroupRecord &g : service->listUsersGroup(m_adminToken, wholeList()))
        groupId = g.GroupName == group.GroupName ? g.GroupId : groupId;
    QVERIFY(groupId > 0);
    const QString id = QString::number(groupId);

    TDatasetUserGroupRights rights = service->getUsersGroupRights(m_adminToken, id);
    // A new group already has the full set of 82 rights entries.
    QCOMPARE(rights.size(), 82);
    rights[53].Visible = rights[53].Lookup = rights[53].Print = true;
    rights[81].Append = true;
    QCOMPARE(service->setUsersGroupRights(m_adminToken, id, rights), ResultCode::Ok);
    // The stored set must come back equal, entry for entry, to what was sent.
    QCOMPARE(service->getUsersGroupRights(m_adminToken, id), rights);

    TDatasetUserGroupRights bad = rights;
    // 82 is one past the highest MenuID (0 to 81). The whole set is refused as Invalid and none of
    // it is stored, the valid entries included.
    bad[0].MenuID = 82;
    QCOMPARE(service->setUsersGroupRights(m_adminToken, id, bad), ResultCode::Invalid);
    QCOMPARE(service->getUsersGroupRights(m_adminToken, id), rights);

    group = service->getUsersGroup(m_adminToken, groupId);
    // The new group has no users, so it can be removed and reading it afterwards throws.
    QCOMPARE(service->setUsersGroup(m_adminToken, group, QStringLiteral("D")), ResultCode::Ok);
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getUsersGroup(m_adminToken, groupId));
    // A group that still has users stays.
    group = service->getUsersGroup(m_adminToken, service->getUser(m_adminToken, kAdmin).GroupId);
    // The administrator's own group still has a user, so removing it is refused with InUse.
    QCOMPARE(service->setUsersGroup(m_adminToken, group, QStringLiteral("D")), ResultCode::InUse);

    const auto types = service->getUsersGroupType(m_adminToken);
    // Six group types, numbered 1 to 6, so the last one is type 6.
    QCOMPARE(types.size(), 6);
    QCOMPARE(types.at(0).GroupName, QStringLiteral("Sistem Yöneticisi"));
    QCOMPARE(types.at(5).GroupType, 6);
}

// A payment-agency group needs a live agency, and its users pay only from a
// safe that agency may use; reading a group's rights needs the rights window.
void TestService::agencyStaffKeepToTheirAgency()
{
    auto service = GetVelstorService();
    const TUserRecord agent = service->getUser(m_adminToken, QStringLiteral("ACENTE"));
    QVERIFY(agent.PaymentSafeId > 0);

    TUserRecord moved = agent;
    // 999999 is taken as a safe id that does not exist. The change is refused and the stored value
    // is unchanged.
    moved.PaymentSafeId = 999999;
    QCOMPARE(service->setUser(m_adminToken, moved, QStringLiteral("U")), ResultCode::Invalid);
    QCOMPARE(service->getUser(m_adminToken, agent.UserId).PaymentSafeId, agent.PaymentSafeId);
    // Writing back the unchanged record shows the account itself is valid to save.
    QCOMPARE(service->setUser(m_adminToken, agent, QStringLiteral("U")), ResultCode::Ok);

    TUsersGroupRecord group = service->getUsersGroup(m_adminToken, agent.GroupId);
    QCOMPARE(group.GroupType, 6);
    const int agency = group.PaymentAgencyId;
    // Putting the agent's safe id in PaymentAgencyId must be refused and leave the stored agency
    // in place.
    group.PaymentAgencyId = agent.PaymentSafeId; // a safe, not an agency
    QCOMPARE(service->setUsersGroup(m_adminToken, group, QStringLiteral("U")), ResultCode::Invalid);
    QCOMPARE(service->getUsersGroup(m_adminToken, agent.GroupId).PaymentAgencyId, agency);

    const QString token = loginAs(kNoRightsUser, kNoRightsPassword);
    QVERIFY(!token.isEmpty());
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getUsersGroupRights(token, QString::number(agent.GroupId)));
}

// Every machine that previews a layout decodes its pictures: a form holds 64 at most.
void TestService::printFormPictureCap_data()
{
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("expected");
    // 64 pictures are accepted with code 0. Both 65 and 1024 get 3, so the limit lies between 64
    // and 65.
    QTest::newRow("64 pictures") << 64 << 0;
    QTest::newRow("65 pictures") << 65 << 3;
    QTest::newRow("1024 pictures") << 1024 << 3;
}

void TestService::printFormPictureCap()
{
    QFETCH(int, pictures);
    QFETCH(int, expected);
    QString bitmaps;
    // Builds N elements named Bitmap0 to Bitmap(N-1); with 2 pictures, for example, Bitmap0 and
    // Bitmap1. BitmapCount states the same N, so the count and the elements agree.
    for (int i = 0; i < pictures; ++i)
        bitmaps += QStringLiteral("<Bitmap%1><Top>0</Top><Left>0</Left><Height>10</Height><Width>10</Width><Hint>PHeader</Hint>"
                                  "<FullFileName>r%1.png</FullFileName><FileID>AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA</FileID></Bitmap%1>")
                       .arg(i);
    TPrintFormRecord form;
    // The picture count is part of the name, so each row's form has its own name.
    form.PrintFormName = QStringLiteral("RESİMLİ FORM %1").arg(pictures);
    form.PrintForm = QStringLiteral("<PrintForm><PrintMode>0</PrintMode><Layout>1</Layout><PaperSize>9</PaperSize>"
                                    "<PaperLength>1</PaperLength><PaperWidth>1</PaperWidth><BitmapCount>%1</BitmapCount>%2</PrintForm>")
                         .arg(pictures)
                         .arg(bitmaps);
    form.ItemId = 1;
    QCOMPARE(GetVelstorService()->setPrintForm(m_adminToken, form, QStringLiteral("S")), expected);
}

void TestService::printFormsAndFiles()
{
    auto service = GetVelstorService();
    TPrintFormRecord form;
    form.PrintFormName = QStringLiteral("DENEME FORMU");
    form.PrintForm = QStringLiteral("<PrintForm><PrintMode>0</PrintMode></PrintForm>");
    form.ItemId = 1;
    QCOMPARE(service->setPrintForm(m_adminToken, form, QStringLiteral("S")), ResultCode::Ok);
    TListSearchParams onlyType1 = wholeList();
    // A where column of 2 with condition 1 keeps only forms with ItemId 1, as the loop below
    // checks.
    onlyType1.WhereColumnID = 2;
    onlyType1.WhereCondition = QStringLiteral("1");
    const auto forms = service->listPrintForm(m_adminToken, onlyType1);
    QVERIFY(!forms.isEmpty());
    int id = 0;
    for (const TPrintFormRecord &f : forms) {
        QCOMPARE(f.ItemId, 1);
        // The saved form's id is found by name, because setPrintForm returns only a result code.
        id = f.PrintFormName == form.PrintFormName ? f.PrintFormId : id;
    }
    QVERIFY(id > 0);
    // The layout text comes back exactly as it was stored.
    QCOMPARE(service->getPrintForm(m_adminToken, QString::number(id)).PrintForm, form.PrintForm);
    form.PrintFormId = id;
    form.ItemId = 3;
    // An update to ItemId 3 is refused as Invalid. Then an unknown operation code X gets
    // BadOperation, while ItemId is restored so nothing else is wrong with the record.
    QCOMPARE(service->setPrintForm(m_adminToken, form, QStringLiteral("U")), ResultCode::Invalid);
    form.ItemId = 1;
    QCOMPARE(service->setPrintForm(m_adminToken, form, QStringLiteral("X")), ResultCode::BadOperation);
    QCOMPARE(service->setPrintForm(m_adminToken, form, QStringLiteral("D")), ResultCode::Ok);
    // After removal, reading the form throws.
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getPrintForm(m_adminToken, QString::number(id)));

    // The picture contains zero bytes, so the round trip checks that setFile and getFile keep
    // binary data intact.
    const QByteArray picture("BM\x00\x01\x02 picture", 15);
    QCOMPARE(service->setFile(m_adminToken, QStringLiteral("IMG7LOGO.BMP"), picture), ResultCode::Ok);
    QCOMPARE(service->getFile(m_adminToken, QStringLiteral("IMG7LOGO.BMP")), picture);
    // Names with a parent step, a slash, a backslash, or no name at all are refused.
    for (const QString &bad : {QStringLiteral("../x.bmp"), QStringLiteral("a/b.bmp"), QStringLiteral("a\\b.bmp"),
                               QString()})
        QCOMPARE(service->setFile(m_adminToken, bad, picture), ResultCode::Invalid);
    // One byte over 4 MiB is refused, so the size limit is at most 4 MiB.
    QCOMPARE(service->setFile(m_adminToken, QStringLiteral("BIG.BMP"), QByteArray(4 * 1024 * 1024 + 1, 'x')), ResultCode::Invalid);
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getFile(m_adminToken, QStringLiteral("../velstor.db")));
    // The oversized file was not stored, and a name leading out of the folder cannot be read.
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getFile(m_adminToken, QStringLiteral("BIG.BMP")));
}

// A company replaces only its own pictures and reads those of its own and of
// the layouts it may use; users without a layout right read none.
void TestService::picturesBelongToTheirCompany()
{
    auto service = GetVelstorService();
    const QString company = loginAs(kCompanyAdmin, kCompanyAdminPassword);
    const QString noRights = loginAs(kNoRightsUser, kNoRightsPassword);
    QVERIFY(!company.isEmpty() && !noRights.isEmpty());
    const QString fileId = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    // The picture name is IMG, then the 32-digit file id, then LOGO.BMP. The layout below refers
    // to the picture by that file id alone.
    const QString operatorPicture = QStringLiteral("IMG") + fileId + QStringLiteral("LOGO.BMP");
    const QByteArray original("BM operator");
    QCOMPARE(service->setFile(m_adminToken, operatorPicture, original), ResultCode::Ok);

    QCOMPARE(service->setFile(company, operatorPicture, QByteArray("BM replaced")), ResultCode::NoRight);
    QCOMPARE(service->getFile(m_adminToken, operatorPicture), original);
    // Before any layout uses the picture, neither the company nor the no-rights user may read it.
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getFile(company, operatorPicture));
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getFile(noRights, operatorPicture));

    // Once a shared layout uses it, the company may print with it.
    TPrintFormRecord shared;
    shared.PrintFormName = QStringLiteral("ORTAK FORM");
    shared.PrintForm = QStringLiteral("<PrintForm><BitmapCount>1</BitmapCount><Bitmap0><FileID>%1</FileID></Bitmap0></PrintForm>").arg(fileId);
    // The form is saved by the administrator with ItemId 2, and from then on the company may read
    // the picture.
    shared.ItemId = 2;
    QCOMPARE(service->setPrintForm(m_adminToken, shared, QStringLiteral("S")), ResultCode::Ok);
    QCOMPARE(service->getFile(company, operatorPicture), original);

    const QString own = QStringLiteral("IMGFEDCBA9876543210FEDCBA9876543210LOGO.BMP");
    QCOMPARE(service->setFile(company, own, QByteArray("BM own")), ResultCode::Ok);
    // A company may replace its own picture more than once, and reads back the latest version.
    QCOMPARE(service->setFile(company, own, QByteArray("BM own 2")), ResultCode::Ok);
    QCOMPARE(service->getFile(company, own), QByteArray("BM own 2"));
}

void TestService::checkForUpdate_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("update");
    QTest::newRow("older") << QStringLiteral("1.1.9.9") << true;
    QTest::newRow("older by major") << QStringLiteral("0.20.0.4") << true;
    QTest::newRow("same") << QStringLiteral("1.2.0.0") << false;
    QTest::newRow("newer") << QStringLiteral("1.10.0.0") << false;
    // Text that is not a version, and an empty string, never ask for an update.
    QTest::newRow("unreadable") << QStringLiteral("abc") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestService::checkForUpdate()
{
    QFETCH(QString, version);
    QFETCH(bool, update);
    QCOMPARE(GetVelstorService()->checkForUpdate(version), update);
}

void TestService::notAvailableOperation()
{
    // Operations the service does not serve yet answer one fault; the first
    // of these readers still without a handler shows it.
    auto service = GetVelstorService();
    const std::function<void()> readers[] = {
        [&] { service->getInvoiceOFT(m_adminToken, QStringLiteral("1")); },
        [&] { service->getTaxfreePayment(m_adminToken, QStringLiteral("1")); },
        [&] { service->getInvoiceDelivery(m_adminToken, QStringLiteral("1")); },
    };
    // The one message that marks an operation as not served yet.
    const QString notServed = QStringLiteral("Bu işlem yerel serviste henüz kullanılamıyor.");
    for (const auto &read : readers) {
        try {
            read();
        } catch (const VelstorError &e) {
            // A different message means the operation has a handler and simply found no record, so
            // the next reader is tried.
            if (e.message() != notServed)
                continue; // served: a missing record is its own answer
            QCOMPARE(e.kind(), VelstorError::Kind::Fault);
            return;
        }
    }
    // If every reader has a handler, there is nothing left to check, so the test is skipped rather
    // than failed.
    QSKIP("every operation tried has a handler");
}

void TestService::badRequests_data()
{
    // Each row gives a raw body, a SOAPAction header and the expected HTTP status. 500 means the
    // request ended in a SOAP fault; 413 means it was refused for its size.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<int>("status");
    const QByteArray setUser = "\"urn:VelstorIntf-IVelstor#setUser\"";
    QTest::newRow("not xml") << QByteArray("hello there") << setUser << 500;
    // left(150) cuts the envelope inside the setUser element, so the XML never closes.
    QTest::newRow("truncated") << soapEnvelope("<NS1:setUser xmlns:NS1=\"urn:VelstorIntf-IVelstor\">").left(150)
                               << setUser << 500;
    // The entity would expand to harmless text, but a document with a DTD is refused anyway.
    QTest::newRow("dtd with entity")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]>")
               + soapEnvelope("<NS1:logout xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><Token>&a;</Token></NS1:logout>")
        << QByteArray("\"urn:VelstorIntf-IVelstor#logout\"") << 500;
    QTest::newRow("unknown operation")
        << soapEnvelope("<NS1:dropTables xmlns:NS1=\"urn:VelstorIntf-IVelstor\"/>")
        << QByteArray("\"urn:VelstorIntf-IVelstor#dropTables\"") << 500;
    QTest::newRow("wrong argument type")
        << soapEnvelope("<NS1:getUsersGroup xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><Token>" + m_adminToken.toLatin1()
                        + "</Token><UsersGroupID xsi:type=\"xsd:int\">abc</UsersGroupID></NS1:getUsersGroup>")
        << QByteArray("\"urn:VelstorIntf-IVelstor#getUsersGroup\"") << 500;
    QTest::newRow("record where a number belongs")
        << soapEnvelope("<NS1:setUsersGroupRights xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><Token>" + m_adminToken.toLatin1()
                        + "</Token><GroupID>1</GroupID><UserGroupRights><item><MenuID>x</MenuID></item>"
                          "</UserGroupRights></NS1:setUsersGroupRights>")
        << QByteArray("\"urn:VelstorIntf-IVelstor#setUsersGroupRights\"") << 500;
    // A 17 MiB body is refused with 413, so the general body limit lies below that.
    QTest::newRow("huge body") << QByteArray(17 * 1024 * 1024, 'x') << setUser << 413;
    // The parser would cut the name at the reference and store the rest unseen.
    QTest::newRow("reference to character 0")
        << soapEnvelope("<NS1:setUsersGroup xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><Token>" + m_adminToken.toLatin1()
                        + "</Token><UsersGroupRecord><GroupId>0</GroupId><GroupName>KESİK&#x00;GRUP</GroupName>"
                          "<GroupType>4</GroupType><PaymentAgencyId>0</PaymentAgencyId></UsersGroupRecord>"
                          "<Operation>S</Operation></NS1:setUsersGroup>")
        << QByteArray("\"urn:VelstorIntf-IVelstor#setUsersGroup\"") << 500;
    // A decoder would store U+FFFD in place of each broken sequence.
    const auto groupNamed = [this](const QByteArray &name) {
        return soapEnvelope("<NS1:setUsersGroup xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><Token>" + m_adminToken.toLatin1()
                            + "</Token><UsersGroupRecord><GroupId>0</GroupId><GroupName>" + name
                            + "</GroupName><GroupType>4</GroupType><PaymentAgencyId>0</PaymentAgencyId></UsersGroupRecord>"
                              "<Operation>S</Operation></NS1:setUsersGroup>");
    };
    const QByteArray setGroup = "\"urn:VelstorIntf-IVelstor#setUsersGroup\"";
    // Four kinds of invalid UTF-8 in a group name: a lone Latin-1 byte, an overlong form, an
    // encoded surrogate, and a sequence cut at the end. Each must end in a fault rather than be
    // stored.
    QTest::newRow("invalid UTF-8: Latin-1 byte") << groupNamed("KAP\xDDGRUP") << setGroup << 500;
    QTest::newRow("invalid UTF-8: overlong slash") << groupNamed("A\xC0\xAF" "B") << setGroup << 500;
    QTest::newRow("invalid UTF-8: encoded surrogate") << groupNamed("A\xED\xA0\x80" "B") << setGroup << 500;
    QTest::newRow("invalid UTF-8: cut sequence") << groupNamed("GRUP\xC4") << setGroup << 500;
    // An order column of 99 is out of range and must fail rather than be ignored.
    QTest::newRow("order column out of range")
        << soapEnvelope("<NS1:listUser xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><Token>" + m_adminToken.toLatin1()
                        + "</Token><SearchParams><OrderByColumnID>99</OrderByColumnID><LikeColumnID>-1</LikeColumnID>"
                          "<WhereColumnID>-1</WhereColumnID></SearchParams></NS1:listUser>")
        << QByteArray("\"urn:VelstorIntf-IVelstor#listUser\"") << 500;
    // A login, a look-up or a list needs far less than a record to store.
    const QByteArray padding(100 * 1024, ' ');
    // 100 KiB of padding is enough for 413 on a login.
    QTest::newRow("large login")
        << soapEnvelope("<NS1:login xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><UserName>ADMIN</UserName>" + padding
                        + "<Password>x</Password></NS1:login>")
        << QByteArray("\"urn:VelstorIntf-IVelstor#login\"") << 413;
    QTest::newRow("large list request")
        << soapEnvelope("<NS1:listUser xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><Token>" + m_adminToken.toLatin1()
                        + "</Token>" + padding + "</NS1:listUser>")
        << QByteArray("\"urn:VelstorIntf-IVelstor#listUser\"") << 413;
    // With an empty SOAPAction, the 100 KiB body is refused with 413 even though its body names
    // setUser.
    QTest::newRow("large record without an operation name")
        << soapEnvelope("<NS1:setUser xmlns:NS1=\"urn:VelstorIntf-IVelstor\">" + padding + "</NS1:setUser>")
        << QByteArray() << 413;
}

void TestService::badRequests()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, action);
    QFETCH(int, status);
    // The snapshot taken before the raw request is compared with one taken after, so no malformed
    // request may change stored data.
    const QString before = snapshot();
    const HttpAnswer answer = rawRequest(m_service.baseUrl() + QStringLiteral("/velstor.dll/soap/IVelstor"), "POST",
                                         body, {{"SOAPAction", action}, {"Content-Type", "text/xml; charset=utf-8"}});
    QCOMPARE(answer.status, status);
    if (status == 500) {
        QVERIFY(answer.body.contains("Fault"));
        // The request was at fault, and the fault says so.
        QVERIFY2(!answer.body.contains("Sunucu cevab"), answer.body.constData());
        // A Latin-1 reading of UTF-8 Turkish text would show this character, so its absence shows
        // the fault text is UTF-8.
        QVERIFY2(!answer.body.contains("Ä"), answer.body.constData()); // Turkish text as UTF-8, not Latin-1
        // For the invalid UTF-8 rows, the fault must say that the encoding was the problem.
        if (QByteArray(QTest::currentDataTag()).startsWith("invalid UTF-8"))
            QVERIFY2(answer.body.contains("UTF-8"), answer.body.constData());
    }
    // The process must survive every row, the 17 MiB one included.
    QVERIFY(m_service.isRunning());
    QCOMPARE(snapshot(), before);
}

void TestService::demoServesGeneralStylesheet()
{
    // Invoices without a stylesheet of their own are shown through this one.
    const HttpAnswer answer = rawRequest(m_service.baseUrl() + QStringLiteral("/GeneralForm.xsl"), "GET");
    // Served without any file written by the test. This relies on running before staticFiles,
    // which replaces the stylesheet in the files folder.
    QCOMPARE(answer.status, 200);
    QVERIFY(answer.body.contains("<xsl:stylesheet"));
    QVERIFY(answer.body.contains("local-name()='Invoice'"));
    // The served stylesheet must contain no DOCTYPE.
    QVERIFY(!answer.body.contains("<!DOCTYPE"));
}

void TestService::staticFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("stylesheet") << QStringLiteral("/GeneralForm.xsl") << 200;
    QTest::newRow("missing") << QStringLiteral("/ClientUpdater.exe") << 404;
    // Ways out of the files folder: refused (400) or not found (404), never served.
    QTest::newRow("encoded parent") << QStringLiteral("/%2e%2e/velstor.db") << -1;
    QTest::newRow("encoded backslash") << QStringLiteral("/..%5cvelstor.db") << -1;
    QTest::newRow("encoded slash") << QStringLiteral("/%2fetc%2fpasswd") << -1;
    QTest::newRow("database beside") << QStringLiteral("/velstor.db") << 404;
}

void TestService::staticFiles()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    // Written for every row, so the stylesheet row can compare the exact content served.
    QFile xsl(m_service.filesDir() + QStringLiteral("/GeneralForm.xsl"));
    QVERIFY(xsl.open(QIODevice::WriteOnly));
    xsl.write("<xsl:stylesheet/>");
    xsl.close();
    const HttpAnswer answer = rawRequest(m_service.baseUrl() + path, "GET");
    // -1 accepts either 400 or 404.
    if (status == -1) {
        QVERIFY2(answer.status == 400 || answer.status == 404, qPrintable(QString::number(answer.status)));
        // An SQLite database file begins with SQLite, so this shows the database was not returned
        // under another path.
        QVERIFY(!answer.body.startsWith("SQLite"));
        return;
    }
    QCOMPARE(answer.status, status);
    if (status == 200)
        QCOMPARE(answer.body, QByteArray("<xsl:stylesheet/>"));
}

void TestService::logKeepsSecrets()
{
    // A login name cannot forge a line of the log.
    QVERIFY(!GetVelstorService()->login(QStringLiteral("X\nFORGED user=ADMIN status=200"), QStringLiteral("x")).State);
    const QByteArray log = m_service.log();
    QVERIFY(!log.contains("\nFORGED"));
    // The newline is written into the log as the escape \x0a, so the injected text stays on the
    // same line.
    QVERIFY(log.contains("user=X\\x0aFORGED"));
    // The real administrator login line from initTestCase looks like this. The forged text would
    // match it, if it could start a line of its own.
    QVERIFY(log.contains("login user=ADMIN status=200"));
    QVERIFY(!log.contains(kAdminPassword.toUtf8()));
    // The password set in setUserPassword, earlier in run order.
    QVERIFY(!log.contains("Yeni/Sifre#1"));
    QVERIFY(!log.contains(m_adminToken.toUtf8()));
}


// A request that never finishes arriving, an idle connection and one
// connection too many are all closed; the service goes on answering.
void TestService::slowAndIdleConnectionsEnd()
{
    // Each request must arrive within 1 second, a connection may stay idle for at most 1 second,
    // and at most 16 connections are allowed.
    ServiceProcess strict{{QStringLiteral("--request-seconds"), QStringLiteral("1"), QStringLiteral("--idle-seconds"),
                           QStringLiteral("1"), QStringLiteral("--max-connections"), QStringLiteral("16")}};
    QString error;
    QVERIFY2(strict.start(&error), qPrintable(error));
    const auto open = [&](QTcpSocket &socket) {
        socket.connectToHost(QHostAddress::LocalHost, strict.port());
        return socket.waitForConnected(5000);
    };
    QTcpSocket halfSent, idle;
    QVERIFY(open(halfSent) && open(idle));
    // Content-Length promises 1000 bytes, but only 5 arrive. The service must answer 408 and close
    // the connection.
    halfSent.write("POST /velstor.dll/soap/IVelstor HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n<SOAP");
    QTRY_COMPARE_WITH_TIMEOUT(halfSent.state(), QAbstractSocket::UnconnectedState, 10000);
    QVERIFY(halfSent.readAll().startsWith("HTTP/1.1 408"));
    // The connection that sent nothing is closed by the idle limit.
    QTRY_COMPARE_WITH_TIMEOUT(idle.state(), QAbstractSocket::UnconnectedState, 10000);

    // A quarter of the connections per client address.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    // With 16 connections at most, a quarter is 4. The four held sockets fill this address's
    // share, so the fifth is closed.
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        QVERIFY(open(*held.back()));
    }
    QTcpSocket extra;
    QVERIFY(open(extra));
    QTRY_COMPARE_WITH_TIMEOUT(extra.state(), QAbstractSocket::UnconnectedState, 5000);
    // Destroying the held sockets closes them, freeing the address's share.
    held.clear();
    const auto service = GetVelstorService(false, strict.baseUrl() + QStringLiteral("/velstor.dll/soap/IVelstor"));
    const auto loginWorks = [&] { // the service may not have seen the held connections close yet
        try {
            return service->login(kAdmin, kAdminPassword).State;
        } catch (const VelstorError &) {
            return false;
        }
    };
    QTRY_VERIFY_WITH_TIMEOUT(loginWorks(), 5000);
}

void TestService::httpsTrustsOnlyItsCa()
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        QSKIP("openssl is needed to make the test certificate");
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    QProcess make;
    make.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                         QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                         QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // Waits up to 60 seconds for openssl, which must exit with code 0.
    QVERIFY(make.waitForFinished(60000) && make.exitCode() == 0);

    ServiceProcess secure{{QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key}};
    QString error;
    QVERIFY2(secure.start(&error), qPrintable(error));
    QVERIFY(secure.baseUrl().startsWith(QLatin1String("https://")));
    const auto service = GetVelstorService(false, secure.baseUrl() + QStringLiteral("/velstor.dll/soap/IVelstor"));
    // The TLS configuration is reset when the test ends, even when a QVERIFY or QFAIL returns
    // early.
    auto restore = qScopeGuard([] { installTlsConfiguration(QString()); });

    // Without the test certificate installed, the login must fail as a Transport error with the
    // secure-connection message.
    QVERIFY(installTlsConfiguration(QString()));
    try {
        service->login(kAdmin, kAdminPassword);
        QFAIL("a certificate from an unknown authority must be refused");
    } catch (const VelstorError &e) {
        QCOMPARE(e.kind(), VelstorError::Kind::Transport);
        QVERIFY2(e.message().startsWith(QStringLiteral("Güvenli bağlantı kurulamadı")), qPrintable(e.message()));
    }

    // After the certificate is installed as the trusted authority, the same proxy logs in.
    QVERIFY(installTlsConfiguration(cert, &error));
    const QString token = service->login(kAdmin, kAdminPassword).Token;
    QVERIFY(!token.isEmpty());
    QVERIFY(service->CheckSession(token) >= 0); // the second call, on the same connection
}

void TestService::concurrentClientsAllAnswered()
{
    // A short idle limit makes every read also refresh the session now and
    // then, so reads, session writes and record writes all overlap.
    ServiceProcess busy{{QStringLiteral("--session-timeout-minutes"), QStringLiteral("0.02")}};
    QString error;
    QVERIFY2(busy.start(&error), qPrintable(error));
    const QString url = busy.baseUrl() + QStringLiteral("/velstor.dll/soap/IVelstor");
    const QString token = GetVelstorService(false, url)->login(kAdmin, kAdminPassword).Token;
    QVERIFY(!token.isEmpty());

    // Odd calls save and even calls list, so each client makes 20 of each. Across 8 clients that
    // is 160 saves and 160 lists.
    constexpr int kClients = 8;
    constexpr int kCallsPerClient = 40;
    std::atomic<int> saved{0};
    std::atomic<int> listed{0};
    QStringList failures;
    QMutex failuresMutex;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int c = 0; c < kClients; ++c) {
        // Each thread builds its own proxy. The counters are atomic and failures are collected
        // under the mutex. The threads capture the locals by reference, so they are all waited for
        // before the locals go away.
        threads.emplace_back(QThread::create([&, c] {
            const auto service = GetVelstorService(false, url);
            for (int i = 0; i < kCallsPerClient; ++i) {
                try {
                    if (i % 2) {
                        TDefinition d;
                        // The code is E, then the client number, then the call number in two
                        // digits. For client 3, call 7, it is E307, so no two saves share a code
                        // and every one can succeed.
                        d.xCode = QStringLiteral("E%1%2").arg(c).arg(i, 2, 10, QLatin1Char('0'));
                        d.xName = QStringLiteral("EŞZAMANLI %1").arg(d.xCode);
                        // A return of 0 counts as a successful save.
                        if (service->setDefinition(token, tdUlke, d, QStringLiteral("S")) == 0)
                            ++saved;
                    } else if (!service->listCustomer(token, wholeList()).isEmpty()) {
                        ++listed;
                    }
                } catch (const VelstorError &e) {
                    QMutexLocker lock(&failuresMutex);
                    failures.append(e.message());
                }
            }
        }));
        threads.back()->start();
    }
    // Each thread gets up to 60 seconds to finish.
    for (auto &t : threads)
        QVERIFY(t->wait(60000));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    // Only if every save and every list returns what it should do the totals reach kClients ×
    // kCallsPerClient / 2 each.
    QCOMPARE(saved.load(), kClients * kCallsPerClient / 2);
    QCOMPARE(listed.load(), kClients * kCallsPerClient / 2);
}

void TestService::pipelinedAnswersKeepOrder()
{
    // A slow request (a login checks a password hash) followed at once by a
    // quick one on the same connection: the answers must come back in order.
    const QByteArray login = soapEnvelope("<NS1:login xmlns:NS1=\"urn:VelstorIntf-IVelstor\">"
                                          "<UserName>NOBODY</UserName><Password>Yanlis#2024</Password>"
                                          "</NS1:login>");
    // Both requests go out in one write. Content-Length is the exact size of the login body, so
    // the server finds the GET right after it.
    const QByteArray requests = "POST /velstor.dll/soap/IVelstor HTTP/1.1\r\nHost: x\r\n"
                                "Content-Type: text/xml\r\nSOAPAction: \"urn:VelstorIntf-IVelstor#login\"\r\n"
                                "Content-Length: " + QByteArray::number(login.size()) + "\r\n\r\n" + login
                                + "GET /no-such-file HTTP/1.1\r\nHost: x\r\n\r\n";
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_service.port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(requests);
    QByteArray received;
    // Reads until two status lines have arrived, or until 10 seconds pass with nothing new.
    while (received.count("HTTP/1.1 ") < 2 && socket.waitForReadyRead(10000))
        received += socket.readAll();
    const qsizetype first = received.indexOf("HTTP/1.1 ");
    const qsizetype second = received.indexOf("HTTP/1.1 ", first + 1);
    QVERIFY2(first >= 0 && second > first, received.constData());
    // The login gets 200 even though its credentials are refused, since a refusal is an ordinary
    // loginResponse. The file request gets 404, and it must come second.
    QVERIFY2(received.mid(first).startsWith("HTTP/1.1 200"), received.constData());
    QVERIFY2(received.mid(second).startsWith("HTTP/1.1 404"), received.constData());
    QVERIFY(received.contains("loginResponse"));
}

// QTEST_GUILESS_MAIN starts a QCoreApplication without a GUI, enough for the event loops, sockets
// and network manager used here.
QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
