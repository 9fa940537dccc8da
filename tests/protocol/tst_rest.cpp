/*
 * Tests the REST protocol layer against HttpTestServer and against hand-written answers. init
 * gives each test a fresh server on a new port and a connection built from its base URL. cleanup
 * restores the saved protocolConfig, so timeouts, limits and hooks set by one test do not reach
 * the next. Request tests queue an answer and call a TServerMethodsClient method, then check the
 * returned value and what the server recorded: method, percent-encoded path, headers and body.
 * Error tests check the VelstorError kind and part of its message. The remaining tests cover the
 * FDBS data-set reader and writer and the TMemTable model that loads their output.
 */
#include "HttpTestServer.h"

#include "FdbsTable.h"
#include "ProtocolConfig.h"
#include "RestClient.h"
#include "VelstorError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>
#include <ctime>

namespace {

// Raw path prefix that every recorded request path starts with; the method segment and the encoded
// parameters follow it.
const QByteArray kRestRoot = "/Tarnvik.dll/datasnap/rest/TServerMethods/";

// The data type is always STRING and the condition defaults to "=". Conditions such as " LIKE "
// keep their spaces, which then appear in the JSON as written.
TWhereItem whereItem(const QString &name, const QString &value, const QString &condition = QStringLiteral("="))
{
    TWhereItem item;
    item.WhereFieldName = name;
    item.WhereFieldValue = value;
    item.WhereFieldDataType = QStringLiteral("STRING");
    item.WhereCondition = condition;
    return item;
}

// Anything that is neither an array nor an object, including text that fails to parse, comes back
// as an empty object.
QJsonValue parse(const QByteArray &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// Definitions data set as the service sends it; "Name" before "DefinitionId"
// on purpose so that column order cannot come from sorted keys.
const QByteArray kDefinitions = R"({"FDBS":{"Version":15,"Manager":{"TableList":[{"class":"Table","Name":"DataSet7",
  "ColumnList":[{"class":"Column","Name":"Name","DataType":"WideString","Size":200},
                {"class":"Column","Name":"DefinitionId","DataType":"Int32"},
                {"class":"Column","Name":"X1","DataType":"WideString","Size":200}],
  "RowList":[{"RowID":0,"Original":{"DefinitionId":12,"Name":"İSTANBUL HAVALİMANI"}},
             {"RowID":1,"Original":{"DefinitionId":13,"Name":"SABİHA GÖKÇEN","X1":"SAW"}}]}]}}})";

// Wraps a column list and one row's Original values into a single-table FDBS document named T, so
// each test row states only what it varies. Example: a column {"Name":"V","DataType":"Int32"} and
// {"V":1} give one column and one row, read back with value(0, "V").
QByteArray fdbsWith(const QByteArray &columns, const QByteArray &original)
{
    return R"({"FDBS":{"Version":15,"Manager":{"TableList":[{"class":"Table","Name":"T","ColumnList":[)" + columns
        + R"(],"RowList":[{"RowID":0,"Original":)" + original + "}]}]}}}";
}

} // namespace

class TstRest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void commandUrl_data();
    void commandUrl();
    void connectionFromServiceUrl();
    void getOperations_data();
    void getOperations();
    void getDataSetRequest();
    void listParamsJson_data();
    void listParamsJson();
    void listParamsReadBack();
    void bodyForms();
    void errors_data();
    void errors();
    void refusedConnection();

    void fdbsTypedValues();
    void fdbsTextForms_data();
    void fdbsTextForms();
    void fdbsDateTimeForms_data();
    void fdbsDateTimeForms();
    void fdbsLocalTimeZones();
    void dataSetAnswerForms_data();
    void dataSetAnswerForms();
    void integerResultRange_data();
    void integerResultRange();
    void fdbsMalformed_data();
    void fdbsMalformed();
    void fdbsRoundTrip();
    void memTable();

private:
    // Rebuilt in init for every test, so each test starts with an empty queue and an empty request
    // record.
    std::unique_ptr<HttpTestServer> m_server;
    DSRestConnection m_connection;
    // Copy taken in init and written back in cleanup.
    ProtocolConfig m_savedConfig;
};

void TstRest::init()
{
    // The config is copied before the test can change anything in it.
    m_savedConfig = protocolConfig();
    m_server = std::make_unique<HttpTestServer>();
    QVERIFY(m_server->isListening());
    m_connection = restConnectionFor(m_server->baseUrl());
}

void TstRest::cleanup()
{
    // Restoring also drops busyBegin and busyEnd lambdas that capture locals of the finished test
    // by reference, so later tests never call into dead stack frames.
    protocolConfig() = m_savedConfig;
    // Destroying the server closes its port and every socket it still holds.
    m_server.reset();
}

// The expected URLs show the rules. Port 0 leaves the port out. The "TServerMethods." prefix is
// dropped, while quotes around the name become %22. Every parameter, empty ones included, is one
// percent-encoded path segment followed by a slash. Example: "A/B ŞĞ%?#" becomes
// A%2FB%20%C5%9E%C4%9E%25%3F%23, with each Turkish letter written as its two UTF-8 bytes.
void TstRest::commandUrl_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("expected");

    const QString root = QStringLiteral("/Tarnvik.dll/datasnap/rest/TServerMethods/");
    QTest::newRow("quoted method, default port") << "https" << 0 << "TServerMethods.\"GetDataSet\""
                                                 << QStringList{"TOK", "7"}
                                                 << "https://h.example" + root + "%22GetDataSet%22/TOK/7/";
    QTest::newRow("explicit port") << "http" << 8470 << "TServerMethods.SetUserPassword"
                                   << QStringList{"T", "A", "B"}
                                   << "http://h.example:8470" + root + "SetUserPassword/T/A/B/";
    QTest::newRow("empty text is an empty segment")
        << "https" << 0 << "TServerMethods.GetTaxfreeInvoiceDeliveryStatus" << QStringList{"T", "", "A", "1"}
        << "https://h.example" + root + "GetTaxfreeInvoiceDeliveryStatus/T//A/1/";
    QTest::newRow("slash, Turkish letters, space, percent")
        << "https" << 0 << "TServerMethods.GetTaxfreeInvoice" << QStringList{"T", "A/B ŞĞ%?#"}
        << "https://h.example" + root + "GetTaxfreeInvoice/T/A%2FB%20%C5%9E%C4%9E%25%3F%23/";
    QTest::newRow("no parameters") << "https" << 0 << "TServerMethods.X" << QStringList{}
                                   << "https://h.example" + root + "X/";
}

void TstRest::commandUrl()
{
    QFETCH(QString, protocol);
    QFETCH(int, port);
    QFETCH(QString, command);
    QFETCH(QStringList, params);
    QFETCH(QString, expected);
    // A fresh connection, so only the three fields set here vary between rows.
    DSRestConnection c;
    c.Protocol = protocol;
    c.Host = QStringLiteral("h.example");
    c.Port = port;
    QCOMPARE(rest::commandUrl(c, command, params), expected);
}

void TstRest::connectionFromServiceUrl()
{
    const DSRestConnection c = restConnectionFor(QStringLiteral("https://velstor.example"));
    QCOMPARE(c.Protocol, QStringLiteral("https"));
    QCOMPARE(c.Host, QStringLiteral("velstor.example"));
    QCOMPARE(c.Port, 0);
    QCOMPARE(c.UrlPath, QStringLiteral("Tarnvik.dll"));
    QVERIFY(!c.LoginPrompt);
    QVERIFY(!c.PreserveSessionID);
    // An explicit port is kept. Without one the port is 0, which commandUrl_data shows is left out
    // of the URL.
    QCOMPARE(restConnectionFor(QStringLiteral("http://127.0.0.1:8470")).Port, 8470);
    QCOMPARE(DSRestConnection{}.Protocol, QStringLiteral("https"));

    // Plain HTTP only to this computer. 0.0.0.0 is not loopback by name, yet a
    // connection to it would stay on this machine even if the refusal were missing.
    DSRestConnection remote = restConnectionFor(QStringLiteral("http://0.0.0.0:1"));
    // The client is expected to refuse plain HTTP to a host that is not loopback, raising a
    // Transport error whose message carries the phrase checked below.
    TServerMethodsClient client(&remote);
    try {
        client.SetUserPassword("TOK", "A", "B");
        QFAIL("plain HTTP to another host was accepted");
    } catch (const VelstorError &e) {
        QCOMPARE(e.kind(), VelstorError::Kind::Transport);
        QVERIFY2(e.message().contains(QStringLiteral("şifrelenmemiş")), qPrintable(e.message()));
    }
}

// Data rows can carry only an int, so this enum picks which client method getOperations calls.
enum class Op { Invoice, Commission, DeliveryStatus, SafeBalance, UserInfo, AuthorisedSafe, UserPassword };

// Every path starts with T%2F1, the encoded token "T/1", so a slash inside a parameter never
// splits the segment. Numbers travel with dot decimals, and 1e6 as 1000000. The text result
// "1500.25" is still read as a number for SafeBalance. For SetUserPassword only the last element
// of result counts, 2 here.
void TstRest::getOperations_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("expectedPath");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("GetTaxfreeInvoice") << int(Op::Invoice) << QByteArray(R"({"result":["UEsDBA=="]})")
                                       << kRestRoot + "GetTaxfreeInvoice/T%2F1/INV-9/" << QVariant("UEsDBA==");
    QTest::newRow("GetTaxfreeCommisionValue, dot decimals")
        << int(Op::Commission) << QByteArray(R"({"result":[12.75]})")
        << kRestRoot + "GetTaxfreeCommisionValue/T%2F1/12/100.5/0/1000000/0.1/" << QVariant(12.75);
    QTest::newRow("GetTaxfreeInvoiceDeliveryStatus, empty and encoded segments")
        << int(Op::DeliveryStatus) << QByteArray(R"({"result":["ŞUBE 1, ŞUBE 2"]})")
        << kRestRoot + "GetTaxfreeInvoiceDeliveryStatus/T%2F1//%C5%9EA%20B/000123/" << QVariant("ŞUBE 1, ŞUBE 2");
    QTest::newRow("GetTaxfreeSafeBalance, number as text")
        << int(Op::SafeBalance) << QByteArray(R"({"result":["1500.25"]})")
        << kRestRoot + "GetTaxfreeSafeBalance/T%2F1/44/" << QVariant(1500.25);
    QTest::newRow("GetTaxfreeInvoiceUserInfo") << int(Op::UserInfo) << QByteArray(R"({"result":["Kaydeden: ALİ"]})")
                                               << kRestRoot + "GetTaxfreeInvoiceUserInfo/T%2F1/77/"
                                               << QVariant("Kaydeden: ALİ");
    QTest::newRow("SetPaymentAgencyAuthorisedSafeList")
        << int(Op::AuthorisedSafe) << QByteArray(R"({"result":[0]})")
        << kRestRoot + "SetPaymentAgencyAuthorisedSafeList/T%2F1/K01/KASA%201/5/" << QVariant(0);
    QTest::newRow("SetUserPassword, result is the last value")
        << int(Op::UserPassword) << QByteArray(R"({"result":["ignored",1,2]})")
        << kRestRoot + "SetUserPassword/T%2F1/ESK%C4%B0/YEN%C4%B0/" << QVariant(2);
}

void TstRest::getOperations()
{
    QFETCH(int, op);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, expectedPath);
    QFETCH(QVariant, expected);

    // One queued answer per call; the checks below expect exactly one request.
    m_server->enqueue(200, answer);
    TServerMethodsClient client(&m_connection);
    const QString token = QStringLiteral("T/1");
    QVariant got;
    switch (Op(op)) {
    case Op::Invoice: got = client.GetTaxfreeInvoice(token, "INV-9"); break;
    case Op::Commission: got = client.GetTaxfreeCommisionValue(token, "12", 100.5, 0, 1e6, 0.1); break;
    case Op::DeliveryStatus: got = client.GetTaxfreeInvoiceDeliveryStatus(token, "", "ŞA B", "000123"); break;
    case Op::SafeBalance: got = client.GetTaxfreeSafeBalance(token, "44"); break;
    case Op::UserInfo: got = client.GetTaxfreeInvoiceUserInfo(token, "77"); break;
    case Op::AuthorisedSafe: got = client.SetPaymentAgencyAuthorisedSafeList(token, "K01", "KASA 1", 5); break;
    case Op::UserPassword: got = client.SetUserPassword(token, "ESKİ", "YENİ"); break;
    }
    QCOMPARE(got, expected);

    QCOMPARE(m_server->requests().size(), 1);
    const auto request = m_server->lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, expectedPath);
    // The same fixed Accept, Content-Type and If-Modified-Since headers are expected on every GET.
    QCOMPARE(request.header("Accept"), QByteArray("application/JSON"));
    QCOMPARE(request.header("Content-Type"), QByteArray("text/plain;charset=UTF-8"));
    QCOMPARE(request.header("If-Modified-Since"), QByteArray("Mon, 1 Oct 1990 05:00:00 GMT"));
}

// GetDataSet is the one call here with an object parameter, so it goes as POST: token and type in
// the path, and the TListParams JSON alone as the body. The busy hooks count their calls, showing
// that the client brackets the request with exactly one begin and one end.
void TstRest::getDataSetRequest()
{
    int busyBegins = 0, busyEnds = 0;
    protocolConfig().busyBegin = [&] { ++busyBegins; };
    protocolConfig().busyEnd = [&] { ++busyEnds; };
    // result holds one list containing the data set, giving one TMemTableData with two rows.
    m_server->enqueue(200, R"({"result":[[)" + kDefinitions + "]]}");

    TListParams params;
    params.WhereItems = {whereItem("RecordType", "7"), whereItem("Name", "%İST%", " LIKE ")};
    TServerMethodsClient client(&m_connection);
    const QList<TMemTableData> sets = client.GetDataSet(QStringLiteral("TOK"), 7, params);

    const auto request = m_server->lastRequest();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, kRestRoot + "%22GetDataSet%22/TOK/7/");
    QCOMPARE(request.header("Content-Type"), QByteArray("text/plain;charset=UTF-8"));
    QCOMPARE(request.header("If-Modified-Since"), QByteArray("Mon, 1 Oct 1990 05:00:00 GMT"));
    QCOMPARE(request.body, rest::toJson(QVariant::fromValue(params)));
    // Reading the sent body back must give the same params, so the writer and the reader agree.
    QCOMPARE(rest::fromJson<TListParams>(parse(request.body)), params);
    QCOMPARE(busyBegins, 1);
    QCOMPARE(busyEnds, 1);

    QCOMPARE(sets.size(), 1);
    QCOMPARE(sets.first().rows.size(), 2);
    QCOMPARE(sets.first().value(1, "Name"), QVariant("SABİHA GÖKÇEN"));
}

void TstRest::listParamsJson_data()
{
    QTest::addColumn<TListParams>("params");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("no conditions") << TListParams{}
                                   << QByteArray(R"({"type":"ClientClassesUnit.TListParams","id":1,"fields":{"WhereItems":[]}})");
    TListParams one;
    one.WhereItems = {whereItem("RecordType", "7")};
    QTest::newRow("one condition")
        << one
        << QByteArray(R"({"type":"ClientClassesUnit.TListParams","id":1,"fields":{"WhereItems":[{"type":"ClientClassesUnit.TWhereItem","id":2,"fields":{"WhereFieldName":"RecordType","WhereFieldValue":"7","WhereFieldDataType":"STRING","WhereCondition":"="}}]}})");
    TListParams two;
    two.WhereItems = {whereItem("AA.InvoiceDate", "2024-01-01 00:00:00.000", ">="),
                      whereItem("eINV.CustomerName", "%\"Ş\\%", " LIKE ")};
    QTest::newRow("ids count up, text escaped")
        << two
        << QByteArray(R"({"type":"ClientClassesUnit.TListParams","id":1,"fields":{"WhereItems":[{"type":"ClientClassesUnit.TWhereItem","id":2,"fields":{"WhereFieldName":"AA.InvoiceDate","WhereFieldValue":"2024-01-01 00:00:00.000","WhereFieldDataType":"STRING","WhereCondition":">="}},{"type":"ClientClassesUnit.TWhereItem","id":3,"fields":{"WhereFieldName":"eINV.CustomerName","WhereFieldValue":"%\"Ş\\%","WhereFieldDataType":"STRING","WhereCondition":" LIKE "}}]}})");
}

void TstRest::listParamsJson()
{
    QFETCH(TListParams, params);
    QFETCH(QByteArray, expected);
    const QByteArray json = rest::toJson(QVariant::fromValue(params));
    QCOMPARE(json, expected);
    // The round trip shows that the reader accepts the writer's own output.
    QCOMPARE(rest::fromJson<TListParams>(parse(json)), params);
}

void TstRest::listParamsReadBack()
{
    // Field names with the framework's "F" prefix, and a bare object of fields.
    const QByteArray prefixed = R"({"type":"ClientClassesUnit.TListParams","id":1,"fields":{"FWhereItems":[
        {"type":"ClientClassesUnit.TWhereItem","id":2,"fields":{"FWhereFieldName":"Code","FWhereFieldValue":"%A%",
         "FWhereFieldDataType":"STRING","FWhereCondition":" LIKE "}}]}})";
    TListParams expected;
    expected.WhereItems = {whereItem("Code", "%A%", " LIKE ")};
    QCOMPARE(rest::fromJson<TListParams>(parse(prefixed)), expected);
    QCOMPARE(rest::fromJson<TListParams>(parse(R"({"WhereItems":[{"WhereFieldName":"Code","WhereFieldValue":"%A%",
        "WhereFieldDataType":"STRING","WhereCondition":" LIKE "}]})")),
             expected);
    // A JSON null reads as empty params, not as an error.
    QCOMPARE(rest::fromJson<TListParams>(QJsonValue::Null), TListParams{});

    // A WhereItems that is not an array, or a field of the wrong JSON type, must raise
    // VelstorError.
    QVERIFY_THROWS_EXCEPTION(VelstorError, rest::fromJson<TListParams>(parse(R"({"WhereItems":{"a":1}})")));
    QVERIFY_THROWS_EXCEPTION(VelstorError,
                             rest::fromJson<TListParams>(parse(R"({"WhereItems":[{"WhereFieldName":[1]}]})")));
}

// splitParameters puts leading scalars into URL segments and returns the body. A single body value
// is sent as its own JSON, and several are wrapped as {"_parameters":[...]}. A null QVariant as
// the first body value yields the body null.
void TstRest::bodyForms()
{
    TListParams params;
    params.WhereItems = {whereItem("Code", "1")};
    const QByteArray paramsJson = rest::toJson(QVariant::fromValue(params));

    QStringList url;
    // Example: TOK, 3 and 2.5 fill the URL, with 2.5 written with a dot, and the params object is
    // the whole body.
    QCOMPARE(rest::splitParameters({"TOK", 3, 2.5, QVariant::fromValue(params)}, &url), paramsJson);
    QCOMPARE(url, (QStringList{"TOK", "3", "2.5"}));

    // From the first object on everything travels in the body, texts included.
    url.clear();
    QCOMPARE(rest::splitParameters({"TOK", QVariant::fromValue(params), "X", 4}, &url),
             "{\"_parameters\":[" + paramsJson + ",\"X\",4]}");
    QCOMPARE(url, QStringList{"TOK"});

    url.clear();
    QCOMPARE(rest::splitParameters({"TOK", 7, QVariant()}, &url), QByteArray("null"));
    // No parameters means no body at all.
    QCOMPARE(rest::bodyFor({}), QByteArray());

    // The service reads both forms back.
    QCOMPARE(rest::bodyParameters(paramsJson, 1).first().toObject().value("id").toInt(), 1);
    const QJsonArray several = rest::bodyParameters("{\"_parameters\":[" + paramsJson + ",\"X\",4]}", 3);
    QCOMPARE(several.at(1).toString(), QStringLiteral("X"));
    QCOMPARE(rest::fromJson<TListParams>(several.at(0)), params);
    QVERIFY_THROWS_EXCEPTION(VelstorError, rest::bodyParameters("{\"_parameters\":[1]}", 3));
    QVERIFY_THROWS_EXCEPTION(VelstorError, rest::bodyParameters("not json", 1));
}

// Each row is one failing exchange and the kind it must map to. An error member wins over the
// status, even with 200. A 403 maps to SessionExpired only when a SessionExpired member is
// present. Non-JSON text, a missing or empty result, or a result of the wrong type is BadAnswer.
// An HTML error page, a cut body and a late or missing answer are Transport.
void TstRest::errors_data()
{
    using B = HttpTestServer::Behaviour;
    using K = VelstorError::Kind;
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("messagePart");

    const QByteArray json = "application/json";
    QTest::newRow("error member, 500") << 500 << QByteArray(R"({"error":"Geçersiz veri tipi"})") << json << int(B::Normal)
                                       << int(K::Fault) << "Sunucu hatası: Geçersiz veri tipi";
    QTest::newRow("error member, 200") << 200 << QByteArray(R"({"error":"Yetki yok"})") << json << int(B::Normal)
                                       << int(K::Fault) << "Sunucu hatası: Yetki yok";
    QTest::newRow("session expired") << 403 << QByteArray(R"({"SessionExpired":"Session expired"})") << json
                                     << int(B::Normal) << int(K::SessionExpired) << "Oturum";
    QTest::newRow("403 without session word") << 403 << QByteArray(R"({"error":"Yasak"})") << json << int(B::Normal)
                                              << int(K::Fault) << "Sunucu hatası: Yasak";
    QTest::newRow("not JSON") << 200 << QByteArray("OK") << QByteArray("text/plain") << int(B::Normal)
                              << int(K::BadAnswer) << "okunamadı";
    QTest::newRow("no result member") << 200 << QByteArray(R"({"results":[1]})") << json << int(B::Normal)
                                      << int(K::BadAnswer) << "result";
    QTest::newRow("empty result") << 200 << QByteArray(R"({"result":[]})") << json << int(B::Normal)
                                  << int(K::BadAnswer) << "okunamadı";
    QTest::newRow("wrong result type") << 200 << QByteArray(R"({"result":[{"a":1}]})") << json << int(B::Normal)
                                       << int(K::BadAnswer) << "okunamadı";
    QTest::newRow("404 HTML page") << 404 << QByteArray("<html><body>Not found</body></html>")
                                   << QByteArray("text/html") << int(B::Normal) << int(K::Transport) << "404";
    QTest::newRow("body cut short") << 200 << QByteArray(R"({"result":[")" + QByteArray(4000, 'x') + "\"]}") << json
                                    << int(B::CloseMidBody) << int(K::Transport) << "bağlantı kesildi";
    // Delay uses the 1500 ms set in errors(), well past the 400 ms timeout.
    QTest::newRow("answer too slow") << 200 << QByteArray(R"({"result":[1]})") << json << int(B::Delay)
                                     << int(K::Transport) << "zamanında";
    QTest::newRow("never answers") << 200 << QByteArray() << json << int(B::NeverAnswer) << int(K::Transport)
                                   << "zamanında";
}

void TstRest::errors()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(int, behaviour);
    QFETCH(int, kind);
    QFETCH(QString, messagePart);

    // 400 ms keeps the timeout rows short while staying below the 1500 ms delay.
    protocolConfig().timeoutMs = 400;
    int busyEnds = 0;
    protocolConfig().busyEnd = [&] { ++busyEnds; };
    HttpTestServer::Response response;
    response.status = status;
    response.body = body;
    response.contentType = contentType;
    response.behaviour = HttpTestServer::Behaviour(behaviour);
    // Only the Delay row uses this; the other behaviours ignore delayMs.
    response.delayMs = 1500;
    m_server->enqueue(response);

    TServerMethodsClient client(&m_connection);
    try {
        client.GetTaxfreeInvoiceUserInfo(QStringLiteral("TOK"), QStringLiteral("1"));
        QFAIL("no error raised");
    } catch (const VelstorError &e) {
        QCOMPARE(int(e.kind()), kind);
        QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
    }
    // busyEnd must run exactly once, even when the call throws.
    QCOMPARE(busyEnds, 1);
}

void TstRest::refusedConnection()
{
    // Copy taken while the server still runs, so it points at the port that is about to close.
    const DSRestConnection dead = m_connection;
    m_server.reset(); // nothing listens on the port any more
    // const_cast is used only because the client takes a non-const pointer.
    TServerMethodsClient client(const_cast<DSRestConnection *>(&dead));
    try {
        client.SetUserPassword("TOK", "A", "B");
        QFAIL("no error raised");
    } catch (const VelstorError &e) {
        QCOMPARE(e.kind(), VelstorError::Kind::Transport);
        QVERIFY2(e.message().startsWith("Sunucuya bağlanılamadı"), qPrintable(e.message()));
    }

    // An answer above the size limit is refused while it downloads.
    m_server = std::make_unique<HttpTestServer>();
    m_connection = restConnectionFor(m_server->baseUrl());
    // The answer queued next is 5015 bytes: 12 bytes before the x's, 5000 x's and 3 after, about
    // five times the limit.
    protocolConfig().maxAnswerBytes = 1000;
    m_server->enqueue(200, R"({"result":[")" + QByteArray(5000, 'x') + "\"]}");
    TServerMethodsClient client2(&m_connection);
    QVERIFY_THROWS_EXCEPTION(VelstorError, client2.GetTaxfreeInvoice("TOK", "1"));
}

// Column order is taken from ColumnList, Zeta first and Alpha last, not from the key order in
// Original. Big is sent as text and equals 2^53+1, which no double holds exactly, so the check
// fails if the reader goes through a double. FmtBCD text reads as a double, Date and DateTime use
// compact forms, and the Blob is base64 compared with the four bytes given below. A column absent
// from Original reads as an invalid QVariant.
void TstRest::fdbsTypedValues()
{
    const QByteArray columns = R"({"class":"Column","Name":"Zeta","DataType":"Int32"},
        {"class":"Column","Name":"Big","DataType":"Int64"},
        {"class":"Column","Name":"Tutar","DataType":"FmtBCD"},
        {"class":"Column","Name":"Kur","DataType":"Double"},
        {"class":"Column","Name":"Onay","DataType":"Boolean"},
        {"class":"Column","Name":"Ad","DataType":"WideString","Size":50},
        {"class":"Column","Name":"Kod","DataType":"AnsiString","Size":10},
        {"class":"Column","Name":"Tarih","DataType":"Date"},
        {"class":"Column","Name":"Zaman","DataType":"DateTime"},
        {"class":"Column","Name":"Dosya","DataType":"Blob"},
        {"class":"Column","Name":"Alpha","DataType":"WideString","Size":20})";
    const QByteArray original = R"({"Zeta":-5,"Big":"9007199254740993","Tutar":"1234.56","Kur":32.1234,"Onay":true,
        "Ad":"ÇİĞDEM","Kod":"AB","Tarih":"20240229","Zaman":"20240229T235958","Dosya":"AAEC/w=="})";
    // The data set may also arrive as a JSON text, inside a list.
    const QJsonArray wrapped{QString::fromUtf8(fdbsWith(columns, original))};
    const QList<TMemTableData> sets = readFdbsDataSets(wrapped);
    QCOMPARE(sets.size(), 1);
    const TMemTableData &t = sets.first();

    QStringList names;
    for (const auto &c : t.columns)
        names << c.name;
    QCOMPARE(names, (QStringList{"Zeta", "Big", "Tutar", "Kur", "Onay", "Ad", "Kod", "Tarih", "Zaman", "Dosya", "Alpha"}));
    QCOMPARE(t.columns.at(5).size, 50);
    QCOMPARE(t.columns.at(9).type, FdbsFieldType::Blob);

    const QList<QVariant> &row = t.rows.first();
    QCOMPARE(row.at(0), QVariant(-5));
    QCOMPARE(row.at(1), QVariant(qint64(9007199254740993LL)));
    QCOMPARE(row.at(2), QVariant(1234.56));
    QCOMPARE(row.at(3), QVariant(32.1234));
    QCOMPARE(row.at(4), QVariant(true));
    QCOMPARE(row.at(5), QVariant("ÇİĞDEM"));
    QCOMPARE(row.at(6), QVariant("AB"));
    QCOMPARE(row.at(7), QVariant(QDate(2024, 2, 29)));
    QCOMPARE(row.at(8), QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58))));
    QCOMPARE(row.at(9), QVariant(QByteArray("\x00\x01\x02\xff", 4)));
    QVERIFY(!row.at(10).isValid()); // missing from Original: null
    // Column lookup ignores case, so "ad" finds Ad.
    QCOMPARE(t.value(0, "ad"), QVariant("ÇİĞDEM"));
}

// Rows without a zone are local times. The compact form is yyyyMMdd, optionally followed by T and
// HHmmss, with three extra digits taken as milliseconds. ISO forms may use a blank instead of T
// and may omit seconds, which then count as 0, so "12:05" equals noon minus 9 s. Z gives UTC, and
// +03:00 gives a fixed offset of 10800 s.
void TstRest::fdbsDateTimeForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime noon(QDate(2023, 12, 31), QTime(12, 5, 9));
    QTest::newRow("compact") << "20231231T120509" << noon;
    QTest::newRow("ISO") << "2023-12-31T12:05:09" << noon;
    QTest::newRow("ISO with ms") << "2023-12-31T12:05:09.250" << noon.addMSecs(250);
    QTest::newRow("date only") << "20231231" << QDateTime(QDate(2023, 12, 31), QTime(0, 0));
    QTest::newRow("compact with ms") << "20231231T120509250" << noon.addMSecs(250);
    QTest::newRow("ISO date only") << "2023-12-31" << QDateTime(QDate(2023, 12, 31), QTime(0, 0));
    QTest::newRow("ISO with a blank, minutes only") << "2023-12-31 12:05" << noon.addSecs(-9);
    QTest::newRow("ISO in UTC") << "2023-12-31T12:05:09Z" << QDateTime(QDate(2023, 12, 31), QTime(12, 5, 9), Qt::UTC);
    QTest::newRow("ISO with an offset") << "2023-12-31T12:05:09+03:00"
                                        << QDateTime(QDate(2023, 12, 31), QTime(12, 5, 9), Qt::OffsetFromUTC, 3 * 3600);
}

// An unknown DataType falls back to text, so 12.5 reads as "12.5". Current wins over Original in
// either order, with or without RowState. Rows may come before the columns. JSON escapes,
// including a surrogate pair, decode in names and values. 1.5e2 is a whole 150 and fits Int32.
// Line breaks inside base64 are skipped. A Date column takes the date part of an ISO date-time.
void TstRest::fdbsTextForms_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVariant>("expected"); // of column "V" in the first row

    QTest::newRow("unknown type read as text")
        << fdbsWith(R"({"Name":"V","DataType":"Hologram"})", R"({"V":"x"})") << QVariant("x");
    QTest::newRow("unknown type, number read as text")
        << fdbsWith(R"({"Name":"V","DataType":"Hologram"})", R"({"V":12.5})") << QVariant("12.5");
    QTest::newRow("Current wins over Original")
        << QByteArray(R"({"FDBS":{"Manager":{"TableList":[{"ColumnList":[{"Name":"V","DataType":"Int32"}],)"
                      R"("RowList":[{"RowState":"Modified","Current":{"V":2},"Original":{"V":1}}]}]}}})")
        << QVariant(2);
    QTest::newRow("Current after Original")
        << QByteArray(R"({"FDBS":{"Manager":{"TableList":[{"ColumnList":[{"Name":"V","DataType":"Int32"}],)"
                      R"("RowList":[{"Original":{"V":1},"Current":{"V":3}}]}]}}})")
        << QVariant(3);
    QTest::newRow("only Current (an inserted row)")
        << QByteArray(R"({"FDBS":{"Manager":{"TableList":[{"ColumnList":[{"Name":"V","DataType":"WideString"}],)"
                      R"("RowList":[{"RowState":"Inserted","Current":{"V":"yeni"}}]}]}}})")
        << QVariant("yeni");
    QTest::newRow("rows before columns")
        << QByteArray(R"({"FDBS":{"Manager":{"TableList":[{"RowList":[{"Original":{"V":"önce"}}],)"
                      R"("ColumnList":[{"Name":"V","DataType":"WideString"}]}]}}})")
        << QVariant("önce");
    QTest::newRow("escapes in names and values")
        << fdbsWith(R"({"Name":"\u0056","DataType":"WideString"})", R"({"\u0056":"\u0130\"\\\/\n\ud83d\ude00"})")
        << QVariant(QStringLiteral("İ\"\\/\n\U0001F600"));
    QTest::newRow("integer written with an exponent")
        << fdbsWith(R"({"Name":"V","DataType":"Int32"})", R"({"V":1.5e2})") << QVariant(150);
    QTest::newRow("base64 in wrapped lines")
        << fdbsWith(R"({"Name":"V","DataType":"Blob"})", R"({"V":"AAEC\r\n/w==\n"})")
        << QVariant(QByteArray("\x00\x01\x02\xff", 4));
    QTest::newRow("date from an ISO date-time")
        << fdbsWith(R"({"Name":"V","DataType":"Date"})", R"({"V":"2024-02-29T23:10:00"})") << QVariant(QDate(2024, 2, 29));
}

void TstRest::fdbsTextForms()
{
    QFETCH(QByteArray, json);
    QFETCH(QVariant, expected);
    // The raw-text reader and the parsed-document reader must give identical results, which keeps
    // the two paths in step.
    const QList<TMemTableData> fromText = readFdbsDataSets(QByteArrayView(json));
    QCOMPARE(fromText.size(), 1);
    QCOMPARE(fromText.first().value(0, "V"), expected);
    // The document form reads the same.
    QCOMPARE(readFdbsDataSets(parse(json)), fromText);
}

void TstRest::fdbsDateTimeForms()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    // readFdbs reads one FDBS object into one TMemTableData, unlike the list returned by
    // readFdbsDataSets.
    const TMemTableData t = readFdbs(parse(fdbsWith(R"({"class":"Column","Name":"D","DataType":"DateTime"})",
                                                    R"({"D":")" + text.toUtf8() + "\"}"))
                                         .toObject());
    QCOMPARE(t.rows.first().first().toDateTime(), expected);
}

// Wall-clock values keep their local meaning in a zone with summer time,
// also on the days the clocks change.
void TstRest::fdbsLocalTimeZones()
{
    // TZ is process-wide, so it is saved here and put back by the scope guard, with tzset so the C
    // library rereads it. Otherwise every later test would run in the changed zone.
    const QByteArray savedTz = qgetenv("TZ");
    auto restore = qScopeGuard([&] {
        savedTz.isNull() ? qunsetenv("TZ") : qputenv("TZ", savedTz);
        tzset();
    });
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // Besides one summer and one winter time, the list holds times just before and after the
    // switch hour on both days the clocks change that year, where a conversion through UTC could
    // shift the wall-clock value.
    const QStringList texts{"20230326T013000", "20230326T033000", "20230701T120000", "20231029T013000", "20231029T033000", "20231231T235959"};
    QByteArray rows;
    for (const QString &t : texts)
        rows += (rows.isEmpty() ? "" : ",") + QByteArray(R"({"Original":{"D":")") + t.toUtf8() + "\"}}";
    const QByteArray json = R"({"FDBS":{"Manager":{"TableList":[{"ColumnList":[{"Name":"D","DataType":"DateTime"}],"RowList":[)"
                            + rows + "]}]}}}";
    const TMemTableData t = readFdbsDataSets(QByteArrayView(json)).first();
    for (int i = 0; i < texts.size(); ++i) {
        const QDateTime got = t.rows.at(i).first().toDateTime();
        // want is built in local time from the same digits: characters 0 to 7 are the date, and
        // from 9 on the time, skipping the T.
        const QDateTime want(QDate::fromString(texts.at(i).left(8), "yyyyMMdd"), QTime::fromString(texts.at(i).mid(9), "HHmmss"));
        QCOMPARE(got, want);
        // QDateTime equality compares instants, so the formatted digits are checked too; they
        // catch a value that is the same instant but shows different wall-clock fields.
        QCOMPARE(got.toString("yyyyMMddHHmmss"), want.toString("yyyyMMddHHmmss"));
    }
}

// The answer read straight from its text: the last result counts; an answer
// of another form is left to the general reading (-1).
void TstRest::dataSetAnswerForms_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("rows"); // of the data set read; -1: not read this way
    // The last result is the data set itself, wrapped in a list.
    QTest::newRow("the data set alone") << R"({"result":[[)" + kDefinitions + "]]}" << 2;
    // Values before the last one are ignored, whatever their type.
    QTest::newRow("other values first") << R"({"result":["x",{"a":[1]},)" + kDefinitions + "]}" << 2;
    // toJson's indented output is "[\n    \"...\"\n]\n". mid(1) drops the opening bracket and
    // chopped(2) drops the closing bracket and newline, leaving the data set as one quoted JSON
    // string with whitespace around it.
    QTest::newRow("as a JSON text") << R"({"result":[)" + QJsonDocument(QJsonArray{QString::fromUtf8(kDefinitions)}).toJson().mid(1).chopped(2) + "]}"
                                    << 2;
    QTest::newRow("error member") << QByteArray(R"({"error":"Yetki yok","result":[1]})") << -1;
    QTest::newRow("empty result") << QByteArray(R"({"result":[]})") << -1;
    QTest::newRow("not an object") << QByteArray("[1]") << -1;
}

void TstRest::dataSetAnswerForms()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, rows);
    // An empty optional means the answer was left to the general reading; otherwise the rows of
    // the first set are counted.
    const auto sets = readFdbsResultAnswer(answer);
    QCOMPARE(sets.has_value(), rows >= 0);
    if (sets)
        QCOMPARE(sets->first().rows.size(), rows);
    // A last result that is no data set is an error, whatever came before it.
    QVERIFY_THROWS_EXCEPTION(VelstorError, readFdbsResultAnswer(R"({"result":[)" + kDefinitions + ",5]}"));
}

// Each answer is a number that SetUserPassword's integer result cannot take: 3000000000 is past
// the int32 maximum of 2147483647, and the text form must be range-checked the same way.
void TstRest::integerResultRange_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("far beyond any integer") << QByteArray(R"({"result":[1e300]})");
    QTest::newRow("beyond a 32-bit integer") << QByteArray(R"({"result":[3000000000]})");
    QTest::newRow("beyond a 32-bit integer, as text") << QByteArray(R"({"result":["-3000000000"]})");
}

void TstRest::integerResultRange()
{
    QFETCH(QByteArray, answer);
    m_server->enqueue(200, answer);
    TServerMethodsClient client(&m_connection);
    try {
        client.SetUserPassword("TOK", "A", "B");
        QFAIL("accepted");
    } catch (const VelstorError &e) {
        // An out-of-range number must be reported as BadAnswer.
        QCOMPARE(e.kind(), VelstorError::Kind::BadAnswer);
    }
}

// Every row must be refused with BadAnswer. The rows cover wrong top-level shapes, structure
// errors, two column names that differ only in case, the column and cell caps, and values that do
// not fit their column type.
void TstRest::fdbsMalformed_data()
{
    QTest::addColumn<QByteArray>("json");
    const QByteArray intCol = R"({"class":"Column","Name":"N","DataType":"Int32"})";
    QTest::newRow("number, not a data set") << QByteArray("42");
    // A list holding a string that starts like a data set but is cut off, so the text inside does
    // not parse.
    QTest::newRow("text that is not JSON") << QByteArray(R"(["{\"FDBS\":"])");
    QTest::newRow("no FDBS") << QByteArray(R"({"Manager":{}})");
    QTest::newRow("no table list") << QByteArray(R"({"FDBS":{"Manager":{"TableList":"x"}}})");
    QTest::newRow("empty table list") << QByteArray(R"({"FDBS":{"Manager":{"TableList":[]}}})");
    QTest::newRow("unknown column type holding an object")
        << fdbsWith(R"({"Name":"N","DataType":"Hologram"})", R"({"N":{"a":1}})");
    QTest::newRow("column named twice, in another case")
        << fdbsWith(R"({"Name":"Kod","DataType":"Int32"},{"Name":"KOD","DataType":"Int32"})", "{}");
    QByteArray manyColumns;
    // Columns C0 to C1000, 1001 in all, paired with an empty Original.
    for (int i = 0; i < 1001; ++i)
        manyColumns += (i ? "," : "") + QByteArray(R"({"Name":"C)") + QByteArray::number(i) + R"(","DataType":"Int32"})";
    QTest::newRow("more columns than the cap") << fdbsWith(manyColumns, "{}");
    // Empty rows still cost a cell per column each: 100,001 × 40 is past the cap.
    const QByteArray fortyColumns = manyColumns.left(manyColumns.indexOf(R"({"Name":"C40")") - 1);
    QTest::newRow("more cells than the cap")
        << QByteArray(R"({"FDBS":{"Manager":{"TableList":[{"ColumnList":[)" + fortyColumns + R"(],"RowList":[)" +
                      QByteArray(R"({"Original":{}},)").repeated(100000) + R"({"Original":{}}]}]}}})");
    // Hour 25 and minute 60 are both out of range.
    QTest::newRow("bad time") << fdbsWith(R"({"Name":"D","DataType":"DateTime"})", R"({"D":"20240101T256000"})");
    // A one-digit minute is not accepted in the ISO form.
    QTest::newRow("bad ISO time") << fdbsWith(R"({"Name":"D","DataType":"DateTime"})", R"({"D":"2024-01-01T12:5"})");
    QTest::newRow("base64 with a stray character") << fdbsWith(R"({"Name":"B","DataType":"Blob"})", R"({"B":"AAEC\n/w=*"})");
    QTest::newRow("nameless column") << fdbsWith(R"({"DataType":"Int32"})", "{}");
    QTest::newRow("text in an integer column") << fdbsWith(intCol, R"({"N":"abc"})");
    QTest::newRow("fraction in an integer column") << fdbsWith(intCol, R"({"N":1.5})");
    QTest::newRow("integer overflow") << fdbsWith(intCol, R"({"N":3000000000})");
    QTest::newRow("bad date") << fdbsWith(R"({"Name":"D","DataType":"Date"})", R"({"D":"2024-13-45"})");
    QTest::newRow("bad base64") << fdbsWith(R"({"Name":"B","DataType":"Blob"})", R"({"B":"@@@"})");
    QTest::newRow("row without Original") << QByteArray(
        R"({"FDBS":{"Manager":{"TableList":[{"ColumnList":[],"RowList":[{"RowID":0}]}]}}})");
    QTest::newRow("list holding a number") << QByteArray("[1]");
}

void TstRest::fdbsMalformed()
{
    QFETCH(QByteArray, json);
    QJsonParseError error;
    // Wrapping in brackets lets a bare scalar such as 42 parse as a document. The QVERIFY2 then
    // guards the test data itself, so a typo in a row fails here instead of passing as a refusal.
    QJsonDocument doc = QJsonDocument::fromJson("[" + json + "]", &error);
    QVERIFY2(!doc.isNull(), qPrintable(error.errorString()));
    try {
        readFdbsDataSets(doc.array().first());
        QFAIL("accepted");
    } catch (const VelstorError &e) {
        QCOMPARE(e.kind(), VelstorError::Kind::BadAnswer);
        // A refusal must also carry a message.
        QVERIFY(!e.message().isEmpty());
    }
}

// Covers every type the writer knows, with values chosen to expose loss. 1 << 60 is past the exact
// range of a double, the text holds quotes and a newline, the blob starts with a zero byte, and
// the names hold spaces and Turkish letters. The second row is all nulls. The whole TMemTableData
// is compared, so names, types, sizes and nulls must all survive.
void TstRest::fdbsRoundTrip()
{
    TMemTableData data;
    data.tableName = QStringLiteral("DataSet1");
    data.columns = {{"Kasadan Çıkan", FdbsFieldType::FmtBCD, 0},  {"Id", FdbsFieldType::Int32, 0},
                    {"Sira", FdbsFieldType::Int64, 0},            {"Oran", FdbsFieldType::Double, 0},
                    {"Aktif", FdbsFieldType::Boolean, 0},         {"Açıklama", FdbsFieldType::WideString, 200},
                    {"Kod", FdbsFieldType::AnsiString, 10},       {"Tarih", FdbsFieldType::Date, 0},
                    {"İşlem Zamanı", FdbsFieldType::DateTime, 0}, {"Ek", FdbsFieldType::Blob, 0}};
    data.rows = {
        {1500.25, 1, qint64(1) << 60, 0.1, true, "ŞİRKET \"A\"\n", "K1", QDate(2024, 1, 31),
         QDateTime(QDate(2024, 1, 31), QTime(8, 0, 1)), QByteArray("\0zip", 4)},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant()},
    };
    const QJsonObject written = writeFdbs(data);
    // Through text, as it travels.
    const QByteArray wire = QJsonDocument(QJsonObject{{"result", QJsonArray{QJsonArray{written}}}}).toJson();
    const QList<TMemTableData> read =
        readFdbsDataSets(QJsonDocument::fromJson(wire).object().value("result").toArray().last());
    QCOMPARE(read.size(), 1);
    QCOMPARE(read.first(), data);
}

// loadData emits one modelReset. Header texts follow ColumnList order, so column 0 is Name.
// fieldByName ignores case and gives -1 for an unknown name, and a value absent from Original
// reads as invalid.
void TstRest::memTable()
{
    TMemTable table;
    QSignalSpy resets(&table, &QAbstractItemModel::modelReset);
    const TMemTableData defs = readFdbs(parse(kDefinitions).toObject());
    table.loadData(defs);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.columnCount(), 3);
    QCOMPARE(table.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(table.fieldByName("definitionid"), 1);
    QCOMPARE(table.fieldByName("Yok"), -1);
    QCOMPARE(table.value(0, "DefinitionId"), QVariant(12));
    QCOMPARE(table.data(table.index(1, 2)), QVariant("SAW"));
    QVERIFY(!table.data(table.index(0, 2)).isValid());

    // Appending matches columns by name, whatever their order in the new set.
    TMemTableData more;
    // The new set lists X1 before DefinitionId and has no Name column. Values land by name, and
    // Name stays null for the new row.
    more.columns = {{"X1", FdbsFieldType::WideString, 0}, {"DefinitionId", FdbsFieldType::Int32, 0}};
    more.rows = {{"ESB", 14}};
    // All appended rows are expected to arrive in one rowsInserted signal.
    QSignalSpy inserts(&table, &QAbstractItemModel::rowsInserted);
    table.appendData(more);
    QCOMPARE(inserts.size(), 1);
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.value(2, "DefinitionId"), QVariant(14));
    QCOMPARE(table.value(2, "X1"), QVariant("ESB"));
    QVERIFY(!table.value(2, "Name").isValid());

    // An answer without rows leaves an open, empty table with its columns.
    TMemTableData empty = defs;
    empty.rows.clear();
    // loadData with no rows keeps the columns; only clear() removes them.
    table.loadData(empty);
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.columnCount(), 3);
    table.clear();
    QCOMPARE(table.columnCount(), 0);
}

// No GUI is needed; the macro creates the QCoreApplication whose event loop the server's sockets
// and timers run on.
QTEST_GUILESS_MAIN(TstRest)
#include "tst_rest.moc"
