// SOAP codec and transport: what we send, every answer form we must read, and
// every broken or hostile answer we must refuse with a readable message.

#include "HttpExchange.h"
#include "../common/ZipFixture.h"
#include "HttpTestServer.h"
#include "IVelstor.h"
#include "ProtocolConfig.h"
#include "SoapClient.h"
#include "SoapCodec.h"
#include "VelstorDocumentRecords.h"
#include "VelstorError.h"
#include "VelstorRecords.h"
#include "WireTypes.h"

#include <QFile>
#include <QMetaProperty>
#include <QtTest>
#include <cmath>

namespace {

QByteArray envelope(const QByteArray &body, const QByteArray &extraNs = {})
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"" +
           extraNs + "><SOAP-ENV:Body>" + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

const OperationInfo &op(const char *name)
{
    const OperationInfo *info = findOperation(QString::fromLatin1(name));
    Q_ASSERT(info);
    return *info;
}

// The one record every row of acceptedLoginForms must decode to. Each right sets MenuID and a
// single flag and leaves the other rights at their defaults, so an answer may omit those elements,
// or send them as false or nil, and still match. Equality is by the record's operator==, so any
// field the decoder fills wrongly, or leaves unset where this sets it, fails the row.
TLoginInfo expectedLogin()
{
    TLoginInfo info;
    info.State = true;
    info.Token = QStringLiteral("ab12");
    info.UserName = QStringLiteral("Ayşe Yılmaz");
    info.UserGroupType = 3;
    TUserGroupRight r0;
    r0.MenuID = 0;
    r0.Visible = true;
    TUserGroupRight r1;
    r1.MenuID = 1;
    r1.Append = true;
    info.Permissions = {r0, r1};
    return info;
}

// The fields of expectedLogin() as child elements.
const QByteArray kLoginFields =
    "<State xsi:type=\"xsd:boolean\">true</State>"
    "<Token xsi:type=\"xsd:string\">ab12</Token>"
    "<UserName xsi:type=\"xsd:string\">Ayşe Yılmaz</UserName>"
    "<UserGroupType xsi:type=\"xsd:int\">3</UserGroupType>";
// kRight0 and kRight1 are the element forms of r0 and r1 in expectedLogin, each value carrying an
// xsi:type. The 1999-schema row writes its own untyped copies instead.
const QByteArray kRight0 = "<MenuID xsi:type=\"xsd:int\">0</MenuID><Visible xsi:type=\"xsd:boolean\">true</Visible>";
const QByteArray kRight1 = "<MenuID xsi:type=\"xsd:int\">1</MenuID><Append xsi:type=\"xsd:boolean\">true</Append>";

// Fills every field of a record with a value other than its default, so that
// a round trip shows any field that is lost, renamed or reordered.
void fillValue(QMetaType type, void *data, int seed, int depth);

// Walks only the properties this meta-object declares itself, from propertyOffset on, and writes
// each one through writeOnGadget on the raw record pointer. Each field gets seed + i, so two
// fields of one record differ: with seed 30 the property at index 2 is seeded 32. A QVariant of
// the property's type supplies default-constructed storage for fillValue to write into, and that
// storage is then written into the record.
void fillRecord(const wire::RecordInfo &rec, void *data, int seed, int depth)
{
    for (int i = rec.meta->propertyOffset(); i < rec.meta->propertyCount(); ++i) {
        const QMetaProperty prop = rec.meta->property(i);
        QVariant v(prop.metaType());
        fillValue(prop.metaType(), v.data(), seed + i, depth + 1);
        prop.writeOnGadget(data, v);
    }
}

// Chooses by type in a fixed order: a registered record, a registered list, an enum, then a plain
// scalar. A type that is none of these fails the running test by name, so each new wire type needs
// a branch here. depth grows by one for each record and list level and limits only lists, which
// keeps nested lists from multiplying the size of the value.
void fillValue(QMetaType type, void *data, int seed, int depth)
{
    if (const wire::RecordInfo *rec = wire::recordInfo(type)) {
        fillRecord(*rec, data, seed, depth);
        return;
    }
    if (const wire::ListInfo *list = wire::listInfo(type)) {
        // Lists nested more than three levels deep stay empty; every shallower list gets exactly
        // two elements.
        if (depth > 3)
            return;
        // The two elements get seeds seed * 7 and seed * 7 + 1, e.g. 28 and 29 for seed 4, so they
        // differ from each other and from the field that holds them.
        for (int k = 0; k < 2; ++k) {
            QVariant element(list->elementType);
            fillValue(list->elementType, element.data(), seed * 7 + k, depth + 1);
            list->append(data, element.constData());
        }
        return;
    }
    // Enums are written through an int. 1 + seed % 5 yields 1 to 5 and so is never 0; seed 12
    // gives 3.
    if (wire::isEnum(type)) {
        *static_cast<int *>(data) = 1 + seed % 5;
        return;
    }
    switch (type.id()) {
    // seed * 3 - 7 makes small seeds negative, e.g. seed 1 gives -4, so signs are exercised as
    // well.
    case QMetaType::Int: *static_cast<int *>(data) = seed * 3 - 7; break;
    // The added 0.1 gives every double a fraction with no exact binary form, e.g. seed 2 gives
    // 2.6. This checks that formatting and parsing return the very same double.
    case QMetaType::Double: *static_cast<double *>(data) = seed * 1.25 + 0.1; break;
    // Even seeds give true and odd seeds false, so neighbouring fields of one record alternate.
    case QMetaType::Bool: *static_cast<bool *>(data) = seed % 2 == 0; break;
    // The text mixes <, &, both quote marks and letters outside ASCII. A round trip passes only if
    // the writer escapes the markup and the reader restores it.
    case QMetaType::QString:
        *static_cast<QString *>(data) = QStringLiteral("Değer %1 <ş&ğ> \"İı\"").arg(seed);
        break;
    // Each seed moves the day forward, so differently seeded date fields hold different days.
    case QMetaType::QDate: *static_cast<QDate *>(data) = QDate(2026, 1, 1).addDays(seed); break;
    // The milliseconds check that fractional seconds survive in both directions.
    case QMetaType::QTime: *static_cast<QTime *>(data) = QTime(10, 20, 30, 400); break;
    // The explicit size 9 keeps every byte of the literal. A plain C-string constructor would stop
    // at the leading zero byte and give an empty array.
    case QMetaType::QByteArray: *static_cast<QByteArray *>(data) = QByteArray("\x00\x01\xff bytes", 9); break;
    // QFAIL returns only from this helper, but the test is already marked failed and the message
    // names the type that lacks a filler.
    default: QFAIL(qPrintable(QStringLiteral("no filler for %1").arg(QLatin1String(type.name()))));
    }
}

// Builds a default value of the type and fills it in place starting at depth 0. The callers
// compare such values after an encode and decode trip.
QVariant filled(QMetaType type, int seed)
{
    QVariant v(type);
    fillValue(type, v.data(), seed, 0);
    return v;
}

// Golden files live in the soap folder of the test data directory and are read as UTF-8. A file
// that cannot be opened yields an empty string, which goldenRequests turns into a failure that
// names the fixture.
QString readFixture(const QString &name)
{
    QFile f(QStringLiteral(QELT_TEST_DATA "/soap/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// A short time-out and a small answer cap for the transport tests, undone at the end of the scope.
struct TightTransport
{
    // The default member initializer runs before the constructor body, so this copy holds the
    // configuration as it was before the change. The destructor restores all of it, including any
    // other field a test changed while the object lived.
    const ProtocolConfig saved = protocolConfig();
    TightTransport()
    {
        // 1500 ms bounds the slow, drip and never-answering rows. The 200 KiB cap is exceeded by
        // the 300 KiB padding of the too-large row and by the two 128 KiB chunks (256 KiB) of the
        // chunked row, though one such chunk alone would fit.
        protocolConfig().timeoutMs = 1500;
        protocolConfig().maxAnswerBytes = 200 * 1024;
    }
    ~TightTransport() { protocolConfig() = saved; }
};

} // namespace

class TestSoap : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test encodes, decodes or fills a value, since the codec and the
    // filler's record and list lookups work from the registered wire types.
    void initTestCase() { wire::ensureRegistered(); }

    // Pins the exact request bytes: a newline after the declaration, the encodingStyle attribute
    // on Body, the operation element in its NS1 namespace, argument names from the operation's
    // metadata, and an xsi:type on each argument. The password shows that <, > and & are written
    // as entities, while non-ASCII letters stay as literal UTF-8.
    void loginRequestBytes()
    {
        const QByteArray got = soap::encodeRequest(op("login"), {QStringLiteral("ADMIN"), QStringLiteral("Şifre<1>&")});
        const QByteArray want =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
            "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
            "<NS1:login xmlns:NS1=\"urn:VelstorIntf-IVelstor\">"
            "<UserName xsi:type=\"xsd:string\">ADMIN</UserName>"
            "<Password xsi:type=\"xsd:string\">Şifre&lt;1&gt;&amp;</Password>"
            "</NS1:login></SOAP-ENV:Body></SOAP-ENV:Envelope>";
        QCOMPARE(got, want);
    }

    // Covers three operations with structured arguments: an enum beside a record, a record holding
    // two lists, and a search record whose where list holds records.
    void goldenRequests_data()
    {
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("fixture");

        TDefinition def;
        def.xCode = QStringLiteral("KDK");
        def.xName = QStringLiteral("KADIKÖY ŞUBESİ");
        def.Owner = 14;
        QTest::newRow("setDefinition") << QByteArray("setDefinition")
                                       << QVariantList{QStringLiteral("tok"), QVariant::fromValue(TDefinitionType::tdBankaSube),
                                                       QVariant::fromValue(def), QStringLiteral("S")}
                                       << "setDefinition.xml";

        TVatoffInvoice inv;
        inv.InvoiceDate = QDate(2026, 12, 1);
        inv.InvoiceSerial = QStringLiteral("A");
        inv.InvoiceNo = QStringLiteral("000123");
        inv.TouristNameSurname = QStringLiteral("JOHN SMITH");
        inv.InvoiceTotal = 1000;
        inv.InvoiceVatTotal = 200;
        inv.InvoiceGrandTotal = 1200;
        TVatoffInvoiceProduct line;
        line.ProductCode = QStringLiteral("P-1");
        line.ProductQuantity = 2;
        line.ProductUnitPrice = 500;
        line.ProductVatRate = 20;
        line.LineTotal = 1000;
        // The same line appears twice to check that equal list elements are each written out and
        // read back as two.
        inv.InvoiceProducts = {line, line};
        TVatoffInvoicePayment pay;
        pay.PaymentAmount = 1200;
        pay.CurrencyCode = QStringLiteral("TRY");
        pay.CurrencyRate = 1;
        inv.InvoicePayments = {pay};
        QTest::newRow("setInvoiceVatoff") << QByteArray("setInvoiceVatoff")
                                          << QVariantList{QStringLiteral("tok"), QVariant::fromValue(inv), QStringLiteral("S")}
                                          << "setInvoiceVatoff.xml";

        TListSearchParams params;
        params.OrderByColumnID = 2;
        // The -1 column ids check that negative integers are written and read back unchanged.
        params.LikeColumnID = -1;
        params.WhereColumnID = -1;
        params.RecordFrom = 51;
        params.RecordTo = 100;
        TWhereRecord w1{QStringLiteral("M.CustomerId"), QStringLiteral("3"), QStringLiteral("INTEGER"), QStringLiteral("=")};
        TWhereRecord w2{QStringLiteral("M.InvoiceDate"), QStringLiteral("2026-12-01 00:00:00.000"), QStringLiteral("STRING"),
                        QStringLiteral(">=")};
        params.WhereList = {w1, w2};
        QTest::newRow("listInvoiceVatoff") << QByteArray("listInvoiceVatoff")
                                           << QVariantList{QStringLiteral("tok"), QVariant::fromValue(params)}
                                           << "listInvoiceVatoff.xml";
    }

    // Compares what encodeRequest produces with a stored fixture, then checks that decodeRequest
    // reads those same bytes back to the original argument list.
    void goldenRequests()
    {
        QFETCH(QByteArray, operation);
        QFETCH(QVariantList, args);
        QFETCH(QString, fixture);
        const QByteArray got = soap::encodeRequest(op(operation.constData()), args);
        // With QELT_UPDATE_GOLDEN set, the fixture is rewritten from the current output before the
        // comparison. That run passes by construction; only a later run, or a diff of the data
        // files, shows what changed.
        if (qEnvironmentVariableIsSet("QELT_UPDATE_GOLDEN")) { // after a deliberate wire change
            QFile out(QStringLiteral(QELT_TEST_DATA "/soap/") + fixture);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(got + '\n');
        }
        // The file ends with the newline added when it was written, and trimmed() drops it before
        // the comparison.
        const QString want = readFixture(fixture);
        QVERIFY2(!want.isEmpty(), qPrintable(fixture));
        QCOMPARE(QString::fromUtf8(got), want.trimmed());
        // And what we send reads back to the same arguments.
        const soap::DecodedRequest back = soap::decodeRequest(got, {});
        // Every element must come back equal, including the enum and the nested records and lists.
        QCOMPARE(back.args, args);
    }

    // Runs a real HTTP exchange against the local test server to check what surrounds the body on
    // the wire: the request path, the SOAPAction header quoted as namespace#operation, a text/xml
    // content type, and the enum argument written by name with its own xsi:type in a second
    // namespace. A default TDefinition is enough, because only these parts are checked.
    void soapActionAndHeaders()
    {
        HttpTestServer server;
        server.enqueue(200,
                       envelope("<NS1:setDefinitionResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\">"
                                "<return xsi:type=\"xsd:int\">100</return></NS1:setDefinitionResponse>"),
                       "text/xml; charset=utf-8");
        SoapClient client(server.baseUrl() + QLatin1String(kVelstorSoapPath));
        const QVariant result = client.call("setDefinition", {QStringLiteral("tok"), QVariant::fromValue(TDefinitionType::tdBankaSube),
                                                              QVariant::fromValue(TDefinition{}), QStringLiteral("S")});
        // The int result shows the answer was decoded with setDefinition's result type.
        QCOMPARE(result.toInt(), 100);
        const auto req = server.lastRequest();
        QCOMPARE(req.path, QByteArray("/velstor.dll/soap/IVelstor"));
        QCOMPARE(req.header("SOAPAction"), QByteArray("\"urn:VelstorIntf-IVelstor#setDefinition\""));
        QVERIFY(req.header("Content-Type").startsWith("text/xml"));
        QVERIFY(req.body.contains("<DefinitionType xsi:type=\"NS2:TDefinitionType\" xmlns:NS2=\"urn:VelstorIntf\">tdBankaSube</DefinitionType>"));
    }

    // Each row is one layout a server may use for the same login answer, and every row must decode
    // to expectedLogin. rec builds a multi-reference element carrying an id, an xsi:type and its
    // own namespace declaration. perms2 is a two-item array whose items refer to ids 2 and 3.
    void acceptedLoginForms_data()
    {
        QTest::addColumn<QByteArray>("xml");
        const QByteArray resp = "<NS1:loginResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\">";
        const QByteArray respEnd = "</NS1:loginResponse>";
        const QByteArray perms2 = "<Permissions xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:TUserGroupRight[2]\">"
                                  "<item href=\"#2\"/><item href=\"#3\"/></Permissions>";
        auto rec = [](const QByteArray &id, const QByteArray &type, const QByteArray &fields) {
            return "<NS2:" + type + " id=\"" + id + "\" xsi:type=\"NS2:" + type + "\" xmlns:NS2=\"urn:VelstorIntf\">" + fields +
                   "</NS2:" + type + ">";
        };

        QTest::newRow("layout A, siblings after the response")
            << envelope(resp + "<return href=\"#1\"/>" + respEnd + rec("1", "TLoginInfo", kLoginFields + perms2) +
                        rec("2", "TUserGroupRight", kRight0) + rec("3", "TUserGroupRight", kRight1));
        // Here the referenced records sit inside the response element ahead of return, so the
        // result is not the response's first child.
        QTest::newRow("layout B, references inside the response before return")
            << envelope(resp + rec("1", "TLoginInfo", kLoginFields + perms2) + rec("2", "TUserGroupRight", kRight0) +
                        rec("3", "TUserGroupRight", kRight1) + "<return href=\"#1\"/>" + respEnd);
        // The references point back to records that come before the response, and the ids are not
        // numbers, so ids are matched as text.
        QTest::newRow("backward references, records before the response")
            << envelope(rec("x2", "TUserGroupRight", kRight0) + rec("x3", "TUserGroupRight", kRight1) +
                        rec("x1", "TLoginInfo", kLoginFields +
                                                    "<Permissions xsi:type=\"SOAP-ENC:Array\"><item href=\"#x2\"/>"
                                                    "<item href=\"#x3\"/></Permissions>") +
                        resp + "<return href=\"#x1\"/>" + respEnd);
        // No ids at all: the record and its rights sit inline, and the Permissions items carry
        // their fields directly, without any type attribute.
        QTest::newRow("inline records, no references")
            << envelope(resp + "<return xsi:type=\"NS2:TLoginInfo\" xmlns:NS2=\"urn:VelstorIntf\">" + kLoginFields +
                        "<Permissions><item>" + kRight0 + "</item><item>" + kRight1 + "</item></Permissions></return>" + respEnd);
        // Uses other prefixes, declares xsi on Body instead of Envelope and the type namespace on
        // the response, and names the result element Result rather than return. The decoder
        // therefore has to go by namespace URIs, not by prefix text, and accept a result element
        // with another name.
        QTest::newRow("other prefixes, declarations on Body and response")
            << QByteArray("<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<e:Body xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><m:loginResponse xmlns:m=\"urn:VelstorIntf-IVelstor\" "
                          "xmlns:t=\"urn:VelstorIntf\"><Result href=\"#a\"/></m:loginResponse>"
                          "<t:TLoginInfo id=\"a\">" +
                          kLoginFields + "<Permissions><item href=\"#b\"/><item href=\"#c\"/></Permissions></t:TLoginInfo>"
                                         "<t:TUserGroupRight id=\"b\">" +
                          kRight0 + "</t:TUserGroupRight><t:TUserGroupRight id=\"c\">" + kRight1 +
                          "</t:TUserGroupRight></e:Body></e:Envelope>");
        // Uses the 1999 schema URIs, booleans written as 1 and 0, no type attributes, and an
        // element named info as the only child, so types come from the operation's declared result
        // alone. The explicit Visible 0 in the second right equals the default, so the record
        // still matches.
        QTest::newRow("1999 schema namespaces, result as the only child, no xsi:type")
            << QByteArray("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                          "xmlns:xsi=\"http://www.w3.org/1999/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/1999/XMLSchema\">"
                          "<soap:Body><loginResponse><info><State>1</State><Token>ab12</Token><UserName>Ayşe Yılmaz</UserName>"
                          "<UserGroupType>3</UserGroupType><Permissions><item><MenuID>0</MenuID><Visible>1</Visible></item>"
                          "<item><MenuID>1</MenuID><Append>1</Append><Visible>0</Visible></item></Permissions></info>"
                          "</loginResponse></soap:Body></soap:Envelope>");
        // Sends return in capitals, nil written both as xsi:nil and as xsi:null, an unknown
        // element with children, and a nil field inside a right. Nil fields must end up at their
        // defaults, and unknown elements must be skipped with their whole subtree.
        QTest::newRow("nil fields, unknown elements, absent fields")
            << envelope(resp + "<RETURN href=\"#1\"/>" + respEnd +
                        rec("1", "TLoginInfo",
                            kLoginFields + "<StateMessage xsi:nil=\"true\"/><LoginDate xsi:null=\"1\"/>"
                                           "<Unexpected><Deep>x</Deep></Unexpected>" + perms2) +
                        rec("2", "TUserGroupRight", kRight0 + "<Print xsi:nil=\"1\"/>") + rec("3", "TUserGroupRight", kRight1));
    }

    // The operation's result type decides which record the returned variant holds.
    void acceptedLoginForms()
    {
        QFETCH(QByteArray, xml);
        const QVariant v = soap::decodeResponse(xml, op("login"));
        QCOMPARE(v.value<TLoginInfo>(), expectedLogin());
    }

    // Both array items refer to the one record with id 7. Each reference must yield a full copy,
    // so both elements carry its values.
    void sharedReferenceIsReadTwice()
    {
        const QByteArray xml = envelope(
            "<NS1:listUsersGroupResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><return href=\"#1\"/></NS1:listUsersGroupResponse>"
            "<SOAP-ENC:Array id=\"1\" SOAP-ENC:arrayType=\"NS2:TUsersGroupRecord[2]\"><item href=\"#7\"/><item href=\"#7\"/></SOAP-ENC:Array>"
            "<NS2:TUsersGroupRecord id=\"7\" xmlns:NS2=\"urn:VelstorIntf\"><GroupId>4</GroupId><GroupName>KASA</GroupName></NS2:TUsersGroupRecord>");
        const auto groups = soap::decodeResponse(xml, op("listUsersGroup")).value<TDatasetUsersGroupRecords>();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(1).GroupId, 4);
        QCOMPARE(groups.at(0).GroupName, QStringLiteral("KASA"));
    }

    // Each row sends a rate, a date and a time in one spelling a server may use, together with the
    // values these must decode to.
    void scalarForms_data()
    {
        QTest::addColumn<QByteArray>("rate");
        QTest::addColumn<QByteArray>("date");
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<double>("wantRate");
        QTest::addColumn<QDate>("wantDate");
        QTest::addColumn<QTime>("wantTime");
        QTest::newRow("plain") << QByteArray("38.4512") << QByteArray("2026-12-11") << QByteArray("15:30:00")
                               << 38.4512 << QDate(2026, 12, 11) << QTime(15, 30);
        // A date-time keeps only its date part, fractional seconds are kept to the millisecond,
        // and a trailing Z is accepted on both.
        QTest::newRow("exponent, date-time with fraction and Z") << QByteArray("3.84512E1") << QByteArray("2026-12-11T23:59:59.123Z")
                                                                 << QByteArray("15:30:00.250Z") << 38.4512 << QDate(2026, 12, 11)
                                                                 << QTime(15, 30, 0, 250);
        // The +03:00 offset would move 01:00 to the previous day in UTC, but the expected date
        // keeps the day as written. The time arrives as a date-time on the day the later rows
        // treat as the zero date, and only its clock part is read.
        QTest::newRow("date-time with an offset keeps the written day")
            << QByteArray("-1.5") << QByteArray("2026-12-11T01:00:00+03:00") << QByteArray("1899-12-30T08:05:00")
            << -1.5 << QDate(2026, 12, 11) << QTime(8, 5);
        // An empty time element yields a null QTime, not midnight.
        QTest::newRow("date-time without zone") << QByteArray("0") << QByteArray("2026-01-02T00:00:00") << QByteArray("")
                                                << 0.0 << QDate(2026, 1, 2) << QTime();
        // The zero date, and any date before 1900, decode to a null QDate. 00:00:00 as a time
        // still stays a valid midnight.
        QTest::newRow("zero date is no date") << QByteArray("1") << QByteArray("1899-12-30T00:00:00") << QByteArray("00:00:00")
                                              << 1.0 << QDate() << QTime(0, 0);
        QTest::newRow("before 1900 is no date") << QByteArray("1") << QByteArray("1850-05-05") << QByteArray("00:00:00")
                                                << 1.0 << QDate() << QTime(0, 0);
        // A leading plus on the number is accepted. An offset on a time is dropped, keeping the
        // clock time as written.
        QTest::newRow("leading plus, time with an offset") << QByteArray("+12.5") << QByteArray("2026-12-11")
                                                           << QByteArray("15:30:00+03:00") << 12.5 << QDate(2026, 12, 11)
                                                           << QTime(15, 30);
    }

    // The CurrencyCode element is present but empty and must give an empty string, not an error.
    // QTEST compares each decoded field with the data column of the given name.
    void scalarForms()
    {
        QFETCH(QByteArray, rate);
        QFETCH(QByteArray, date);
        QFETCH(QByteArray, time);
        const QByteArray xml = envelope(
            "<NS1:getCurrencyRateResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><return>"
            "<CurrencyCode xsi:type=\"xsd:string\"></CurrencyCode><CurrencyRateDate>" + date + "</CurrencyRateDate>"
            "<CurrencyRateTime>" + time + "</CurrencyRateTime><CurrencyRate>" + rate + "</CurrencyRate>"
            "</return></NS1:getCurrencyRateResponse>");
        const auto r = soap::decodeResponse(xml, op("getCurrencyRate")).value<TCurrencyRate>();
        QTEST(r.CurrencyRate, "wantRate");
        QTEST(r.CurrencyRateDate, "wantDate");
        QTEST(r.CurrencyRateTime, "wantTime");
        QVERIFY(r.CurrencyCode.isEmpty());
    }

    // Values that must arrive as sent, never quietly changed.
    void valuesKeptAsSent_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<QVariant>("expected");
        auto answer = [](const QByteArray &op, const QByteArray &inner, const QByteArray &decl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>") {
            return envelope("<NS1:" + op + "Response xmlns:NS1=\"urn:VelstorIntf-IVelstor\">" + inner + "</NS1:" + op + "Response>")
                .replace("<?xml version=\"1.0\" encoding=\"utf-8\"?>", decl);
        };
        // Whitespace-only text is kept as it is, not trimmed to empty.
        QTest::newRow("blanks-only text") << answer("logout", "<return xsi:type=\"xsd:string\">   </return>") << QByteArray("logout")
                                          << QVariant(QStringLiteral("   "));
        // The body bytes are single-byte codes in the declared character set. The expected string
        // is what decoding them in that set must give, so UTF-8 must not be assumed.
        QTest::newRow("declared ISO-8859-9")
            << answer("logout", "<return>\xde\xdd\xd0 \xfe\xfd\xf0</return>", "<?xml version=\"1.0\" encoding=\"ISO-8859-9\"?>")
            << QByteArray("logout") << QVariant(QStringLiteral("ŞİĞ şığ"));
        // Single-quoted pseudo-attributes in the declaration must be read as well.
        QTest::newRow("declared windows-1254, single quotes")
            << answer("logout", "<return>\xc7\xdd\xd0\xdc</return>", "<?xml version='1.0' encoding='windows-1254'?>")
            << QByteArray("logout") << QVariant(QStringLiteral("ÇİĞÜ"));
        // Line breaks and spaces inside base64 text are skipped, while the stray character in
        // hostileAnswers_data is refused.
        QTest::newRow("base64 in wrapped lines") << answer("getFile", "<return>AAEC\r\n  /w==\n</return>") << QByteArray("getFile")
                                                 << QVariant(QByteArray("\x00\x01\x02\xff", 4));
        TUsersGroupRecord g;
        g.GroupId = 4;
        // A default record: what every position the answer leaves unfilled must hold.
        const TUsersGroupRecord none;
        const QByteArray item = "<GroupId>4</GroupId>";
        // arrayType declares four elements, and positions count from zero. Items at [1] and [3]
        // fill indexes 1 and 3, and indexes 0 and 2 stay default.
        QTest::newRow("sparse array by position")
            << answer("listUsersGroup", "<return SOAP-ENC:arrayType=\"NS2:TUsersGroupRecord[4]\"><item SOAP-ENC:position=\"[1]\">" + item +
                                            "</item><item SOAP-ENC:position=\"[3]\">" + item + "</item></return>")
            << QByteArray("listUsersGroup") << QVariant::fromValue(TDatasetUsersGroupRecords{none, g, none, g});
        // Offset [2] puts the first unpositioned item at index 2 of a three-element array, and the
        // first two elements stay default.
        QTest::newRow("partial array after an offset")
            << answer("listUsersGroup", "<return SOAP-ENC:arrayType=\"NS2:TUsersGroupRecord[3]\" SOAP-ENC:offset=\"[2]\"><item>" + item +
                                            "</item></return>")
            << QByteArray("listUsersGroup") << QVariant::fromValue(TDatasetUsersGroupRecords{none, none, g});
    }

    void valuesKeptAsSent()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QByteArray, operation);
        QFETCH(QVariant, expected);
        QCOMPARE(soap::decodeResponse(xml, op(operation.constData())), expected);
    }

    // The XML Schema spellings NaN, INF and -INF are read into the IEEE special values; NaN is
    // checked with isnan because NaN never compares equal. formatDouble writes the same spellings
    // back, and ordinary values as plain decimals such as 0.1 and 1234567.25, with no exponent and
    // no trailing digits.
    void specialDoubles()
    {
        auto rateOf = [](const QByteArray &text) {
            const QByteArray xml = envelope("<r:getCurrencyRateResponse xmlns:r=\"urn:VelstorIntf-IVelstor\"><return><CurrencyRate>" +
                                            text + "</CurrencyRate></return></r:getCurrencyRateResponse>");
            return soap::decodeResponse(xml, op("getCurrencyRate")).value<TCurrencyRate>().CurrencyRate;
        };
        QVERIFY(std::isnan(rateOf("NaN")));
        QCOMPARE(rateOf("INF"), HUGE_VAL);
        QCOMPARE(rateOf("-INF"), -HUGE_VAL);
        QCOMPARE(soap::formatDouble(std::nan("")), QStringLiteral("NaN"));
        QCOMPARE(soap::formatDouble(-HUGE_VAL), QStringLiteral("-INF"));
        QCOMPARE(soap::formatDouble(0.1), QStringLiteral("0.1"));
        QCOMPARE(soap::formatDouble(1234567.25), QStringLiteral("1234567.25"));
    }

    // The message must be the faultstring text alone, whatever the prefixes, with actor and detail
    // left out.
    void faults_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        QTest::newRow("full fault") << envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Oturum geçersiz</faultstring>"
                                                "<faultactor/><detail><x>1</x></detail></SOAP-ENV:Fault>")
                                    << QStringLiteral("Oturum geçersiz");
        QTest::newRow("no actor, no detail") << envelope("<f:Fault xmlns:f=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                                         "<faultcode>f:Client</faultcode><faultstring>Hatalı istek</faultstring></f:Fault>")
                                             << QStringLiteral("Hatalı istek");
        // An unescaped < or & makes the answer ill-formed XML, yet its fault text must still be
        // recovered. The XML parser alone therefore cannot be what reads faults.
        QTest::newRow("fault text not escaped")
            << envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Tutar < 0 & hatalı</faultstring></SOAP-ENV:Fault>")
            << QStringLiteral("Tutar < 0 & hatalı");
        // Tags inside the fault text are removed and their text is kept.
        QTest::newRow("markup inside the fault text")
            << envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Kayıt <b>bulunamadı</b>: 12</faultstring>"
                        "</SOAP-ENV:Fault>")
            << QStringLiteral("Kayıt bulunamadı: 12");
        // faultstring may carry a prefix and attributes and must still be found.
        QTest::newRow("fault text not escaped, prefixed tag with attributes")
            << envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><e:faultstring xml:lang=\"tr\">A < B</e:faultstring>"
                        "</SOAP-ENV:Fault>")
            << QStringLiteral("A < B");
        // Unclosed look-alikes ahead of the real text: the search must move on,
        // not rescan the rest of the answer from each of them.
        QTest::newRow("fault text not escaped, after many unclosed tags")
            << envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>" + QByteArray("<faultstringx>").repeated(40000) +
                        "<faultstring>Son & gerçek</faultstring></SOAP-ENV:Fault>")
            << QStringLiteral("Son & gerçek");
    }

    // Any operation would do here. A fault must raise a VelstorError of kind Fault whose message
    // equals the row's text exactly.
    void faults()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        try {
            soap::decodeResponse(xml, op("CheckSession"));
            QFAIL("a fault must raise");
        } catch (const VelstorError &e) {
            QCOMPARE(e.kind(), VelstorError::Kind::Fault);
            QCOMPARE(e.message(), message);
        }
    }

    // Each row is an answer that must be refused with a VelstorError whose message contains
    // messagePart, ignoring case. Several of these parts are phrases of the user-facing messages.
    void hostileAnswers_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("messagePart");
        const QByteArray ok = envelope("<NS1:CheckSessionResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><return>30</return></NS1:CheckSessionResponse>");
        // The internal subset declares nested entities. The answer must be refused for carrying a
        // DTD at all, even though its body uses no entity.
        QTest::newRow("DTD with entities") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>") + ok.mid(ok.indexOf("<SOAP-ENV:Envelope"))
                                           << QStringLiteral("DTD");
        // Cut at half its size, the envelope is unterminated XML.
        QTest::newRow("truncated") << ok.left(ok.size() / 2) << QStringLiteral("XML");
        QTest::newRow("not XML") << QByteArray("Service Unavailable") << QStringLiteral("XML");
        // This page is well-formed but is not SOAP, so the message names SOAP rather than XML.
        QTest::newRow("HTML page") << QByteArray("<html><body><h1>502 Bad Gateway</h1></body></html>") << QStringLiteral("SOAP");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("XML");
        // A response element with no child has no result to return.
        QTest::newRow("no result") << envelope("<NS1:CheckSessionResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"/>") << QStringLiteral("sonucu yok");
        QTest::newRow("not a number") << envelope("<NS1:CheckSessionResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><return>otuz</return></NS1:CheckSessionResponse>")
                                      << QStringLiteral("geçersiz sayı");
        // A reference to an id that no element carries must be named in the message.
        QTest::newRow("dangling reference") << envelope("<NS1:CheckSessionResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><return href=\"#9\"/></NS1:CheckSessionResponse>")
                                            << QStringLiteral("#9");
        const QByteArray deepOpen = QByteArray("<a>").repeated(5000);
        const QByteArray deepClose = QByteArray("</a>").repeated(5000);
        // 5000 nested elements after the result must be refused for their depth, even though the
        // result itself has already been read.
        QTest::newRow("deep nesting") << envelope("<NS1:CheckSessionResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><return>30</return>" +
                                                  deepOpen + deepClose + "</NS1:CheckSessionResponse>")
                                      << QStringLiteral("derin");
        // One record referenced from every item of a list, itself holding a
        // list whose items all reference one detail: 600 × 600 details.
        const QByteArray fanOut = QByteArray("<item href=\"#d\"/>").repeated(600);
        // Expanding every reference would build 360,000 detail records from about 20 KB of items,
        // so a record count limit must stop the expansion instead of letting it run.
        QTest::newRow("references fanning out")
            << envelope("<NS1:listDABRecordsResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><return href=\"#l\"/></NS1:listDABRecordsResponse>"
                        "<SOAP-ENC:Array id=\"l\">" + QByteArray("<item href=\"#r\"/>").repeated(600) + "</SOAP-ENC:Array>"
                        "<NS2:TDABRecord id=\"r\" xmlns:NS2=\"urn:VelstorIntf\"><DABDetails>" + fanOut + "</DABDetails></NS2:TDABRecord>"
                        "<NS2:TDABDetail id=\"d\" xmlns:NS2=\"urn:VelstorIntf\"><OFTNo>1</OFTNo></NS2:TDABDetail>")
            << QStringLiteral("çok fazla kayıt");
        // 250,000 inline items of seven bytes each, about 1.75 MB, with no references at all: the
        // same count limit applies to inline items too.
        QTest::newRow("flood of empty items")
            << envelope("<NS1:listDABRecordsResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><return>" +
                        QByteArray("<item/>").repeated(250000) + "</return></NS1:listDABRecordsResponse>")
            << QStringLiteral("çok fazla kayıt");
        // Every faultstring is left open and holds an unescaped <. Neither the XML parser nor the
        // fault text search can produce a message, so the answer is reported as bad XML.
        QTest::newRow("broken fault, many unclosed fault texts")
            << envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>" +
                        QByteArray("<faultstring>a < b").repeated(40000) + "</SOAP-ENV:Fault>")
            << QStringLiteral("XML");
        auto rate = [](const QByteArray &fields) {
            return envelope("<NS1:getCurrencyRateResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><return>" + fields +
                            "</return></NS1:getCurrencyRateResponse>");
        };
        // Hours and minutes out of range must be refused, not wrapped or clamped.
        QTest::newRow("malformed time") << rate("<CurrencyRateTime>25:99</CurrencyRateTime>") << QStringLiteral("saat");
        // An encoding name that no codec knows must be refused rather than read as UTF-8.
        QTest::newRow("encoding we cannot read")
            << envelope("<NS1:logoutResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><return>x</return></NS1:logoutResponse>")
                   .replace("encoding=\"utf-8\"", "encoding=\"x-klingon\"")
            << QStringLiteral("kodlaması");
        // The asterisk is outside the base64 alphabet; the line break before it is accepted.
        QTest::newRow("base64 with a stray character")
            << envelope("<NS1:getFileResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><return>AAEC\n/w=*</return></NS1:getFileResponse>")
            << QStringLiteral("base64");
        // Two items that claim the same position must be refused; one must not overwrite the
        // other.
        QTest::newRow("two items at one position")
            << envelope("<NS1:listUsersGroupResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><return>"
                        "<item SOAP-ENC:position=\"[1]\"/><item SOAP-ENC:position=\"[1]\"/></return></NS1:listUsersGroupResponse>")
            << QStringLiteral("iki kez");
        // One item at this position would call for an array of 900,000,001 elements. It must be
        // refused by the count limit instead.
        QTest::newRow("position far past any page")
            << envelope("<NS1:listUsersGroupResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><return>"
                        "<item SOAP-ENC:position=\"[900000000]\"/></return></NS1:listUsersGroupResponse>")
            << QStringLiteral("çok fazla kayıt");
        // a refers to b and b refers back to a, so reference following must detect the cycle and
        // stop.
        QTest::newRow("reference loop") << envelope("<NS1:CheckSessionResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><return href=\"#a\"/></NS1:CheckSessionResponse>"
                                                    "<x id=\"a\" href=\"#b\"/><y id=\"b\" href=\"#a\"/>")
                                        << QStringLiteral("döngüsel");
    }

    // The operation is picked from the response element name in the answer, so each row is decoded
    // with the result type it was written for. Answers that name none of these, including those
    // that are not SOAP at all, use CheckSession. If several names matched, the last one in the
    // list would win.
    void hostileAnswers()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, messagePart);
        const char *operation = "CheckSession";
        for (const char *name : {"listUsersGroup", "listDABRecords", "getCurrencyRate", "logout", "getFile"})
            if (xml.contains(QByteArray(name) + "Response"))
                operation = name;
        try {
            soap::decodeResponse(xml, op(operation));
            QFAIL("a broken answer must raise");
        } catch (const VelstorError &e) {
            QVERIFY2(e.message().contains(messagePart, Qt::CaseInsensitive), qPrintable(e.message()));
        }
    }

    // soap::Limits lowers the byte cap for this one call. The payload alone is 200 bytes against a
    // cap of 100, so the answer must be refused.
    void sizeCap()
    {
        soap::Limits limits;
        limits.maxBytes = 100;
        const QByteArray xml = envelope("<NS1:logoutResponse xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><return>" + QByteArray(200, 'x') +
                                        "</return></NS1:logoutResponse>");
        QVERIFY_THROWS_EXCEPTION(VelstorError, soap::decodeResponse(xml, op("logout"), limits));
    }

    // Every operation's arguments travel as a request and read back unchanged,
    // and every result type survives the multi-reference response form.
    void roundTripEveryOperation()
    {
        // Seeds of number * 10 + i keep the arguments of different operations apart; e.g. the
        // third argument of operation 7 is seeded 72.
        for (const OperationInfo &info : velstorOperations()) {
            QVariantList args;
            for (int i = 0; i < info.args.size(); ++i)
                args.append(filled(info.args.at(i).type, info.number * 10 + i));
            const QByteArray request = soap::encodeRequest(info, args);
            const soap::DecodedRequest back = soap::decodeRequest(request, QString());
            // The decoded request must point at this very table entry. It is found from the body's
            // element name, since no SOAPAction is given.
            QCOMPARE(back.op, &info);
            QVERIFY2(back.args == args, info.name);

            // The result is seeded with the operation number and must survive encodeResponse
            // followed by decodeResponse.
            const QVariant result = filled(info.result, info.number);
            const QVariant decoded = soap::decodeResponse(soap::encodeResponse(info, result), info);
            QVERIFY2(decoded == result, info.name);
        }
    }

    void everyRecordTypeRoundTrips()
    {
        // Records reached only as list elements still need to survive alone.
        for (const wire::RecordInfo &rec : wire::allRecords()) {
            const QVariant value = filled(rec.type, 3);
            // An OperationInfo named echo, with the record as its result type, lets encodeResponse
            // and decodeResponse carry the record as a whole answer. rec.wireName then names any
            // record that fails.
            OperationInfo fake;
            fake.name = "echo";
            fake.result = rec.type;
            QVERIFY2(soap::decodeResponse(soap::encodeResponse(fake, value), fake) == value, qPrintable(rec.wireName));
        }
    }

    // Record text is written straight from UTF-16: markup, line ends, letters
    // beyond Latin-1 and beyond the BMP come back as they were; characters
    // XML cannot carry are dropped, a lone surrogate becomes U+FFFD.
    void recordTextSurvivesTheWriter()
    {
        TCustomer sent;
        // The CR LF pair survives only if the writer escapes the CR, because XML parsers turn a
        // literal CR LF into LF. The emoji is a surrogate pair in UTF-16 and must be written as
        // one code point.
        sent.FirmaAdi = QStringLiteral("ĞÜŞİÖÇ ğüşıöç & <b>\"q\" 'a'\r\n\tson ") + QString::fromUcs4(U"\U0001F600") + QChar(0x20AC);
        // 0x01 is not allowed in XML 1.0 text, and 0xD800 is a high surrogate with no low one
        // after it. These are the two cases the expected Adres value shows.
        sent.Adres = QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0xD800) + QStringLiteral("c");
        OperationInfo fake;
        fake.name = "echo";
        fake.result = QMetaType::fromType<TCustomer>();
        const auto back = soap::decodeResponse(soap::encodeResponse(fake, QVariant::fromValue(sent)), fake).value<TCustomer>();
        QCOMPARE(back.FirmaAdi, sent.FirmaAdi);
        QCOMPARE(back.Adres, QStringLiteral("ab") + QChar(0xFFFD) + QStringLiteral("c"));
    }

    // declaredArraySize reads the count from the bracket of an arrayType attribute in the raw
    // answer bytes, whatever its prefix. An empty bracket gives no size, which is not the same as
    // a size of zero.
    void declaredArraySize_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("size"); // -1: none
        QTest::newRow("page") << QByteArray("<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:TCustomer[50]\">") << 50;
        QTest::newRow("empty") << QByteArray("<return SOAP-ENC:arrayType=\"NS2:TCustomer[0]\"/>") << 0;
        QTest::newRow("no size") << QByteArray("<return SOAP-ENC:arrayType=\"NS2:TCustomer[]\"/>") << -1;
        // The only brackets here come after the attribute value, in element text, so they must not
        // be taken as the array size.
        QTest::newRow("bracket past the value") << QByteArray("<return enc:arrayType=\"NS2:TCustomer\"><a>[5]</a>") << -1;
        // Brackets inside a fault text carry no size either.
        QTest::newRow("fault") << QByteArray("<SOAP-ENV:Fault><faultstring>[3]</faultstring></SOAP-ENV:Fault>") << -1;
    }

    void declaredArraySize()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, size);
        const std::optional<qsizetype> got = soap::declaredArraySize(answer);
        // An empty optional is mapped to -1 so it can be compared with the size column.
        QCOMPARE(got ? int(*got) : -1, size);
    }

    // decodeRequest takes the SOAPAction header value as its second argument. A quoted action
    // picks logout. An action that names an operation outside the table is refused, even though
    // the body itself is a valid logout request.
    void requestOperationFromSoapAction()
    {
        const QByteArray body = soap::encodeRequest(op("logout"), {QStringLiteral("t")});
        QCOMPARE(soap::decodeRequest(body, QStringLiteral("\"urn:VelstorIntf-IVelstor#logout\"")).op->name, "logout");
        QVERIFY_THROWS_EXCEPTION(VelstorError, soap::decodeRequest(body, QStringLiteral("urn:VelstorIntf-IVelstor#dropTables")));
        // The CheckSession request is renamed to getUsersGroup in both its start and end tags,
        // since replace changes every occurrence. It is also given a UsersGroupID holding text
        // that the argument's type cannot hold, which decoding must refuse.
        const QByteArray wrongType = envelope("<NS1:CheckSession xmlns:NS1=\"urn:VelstorIntf-IVelstor\"><Token>t</Token></NS1:CheckSession>")
                                         .replace("CheckSession", "getUsersGroup")
                                         .replace("<Token>t</Token>", "<Token>t</Token><UsersGroupID>abc</UsersGroupID>");
        QVERIFY_THROWS_EXCEPTION(VelstorError, soap::decodeRequest(wrongType, {}));
    }

    // Each row gives the status, body and content type of the one queued answer, a server
    // behaviour, and the error kind the call must raise. A fault is a Fault whether it comes with
    // 200 or 500. Other pages, a body cut off midway and a server that never answers are Transport
    // errors. An answer over the cap is a BadAnswer.
    void transportFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<int>("kind");
        const QByteArray fault = envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Yetkiniz yok</faultstring></SOAP-ENV:Fault>");
        QTest::newRow("fault on 500") << 500 << fault << QByteArray("text/xml") << 0 << int(VelstorError::Kind::Fault);
        QTest::newRow("fault on 200") << 200 << fault << QByteArray("text/xml") << 0 << int(VelstorError::Kind::Fault);
        QTest::newRow("500 without SOAP body") << 500 << QByteArray("Internal error") << QByteArray("text/plain") << 0
                                               << int(VelstorError::Kind::Transport);
        QTest::newRow("404 HTML page") << 404 << QByteArray("<html>not found</html>") << QByteArray("text/html") << 0
                                       << int(VelstorError::Kind::Transport);
        QTest::newRow("wrong content type") << 200 << QByteArray("{\"result\":[1]}") << QByteArray("application/json") << 0
                                            << int(VelstorError::Kind::Transport);
        QTest::newRow("truncated") << 200 << fault << QByteArray("text/xml") << int(HttpTestServer::Behaviour::CloseMidBody)
                                   << int(VelstorError::Kind::Transport);
        QTest::newRow("slow") << 200 << fault << QByteArray("text/xml") << int(HttpTestServer::Behaviour::NeverAnswer)
                              << int(VelstorError::Kind::Transport);
        // 300 KiB of padding inside the envelope exceeds the 200 KiB cap that TightTransport sets.
        QTest::newRow("too large") << 200 << envelope(QByteArray(300 * 1024, ' ')) << QByteArray("text/xml") << 0
                                   << int(VelstorError::Kind::BadAnswer);
    }

    // TightTransport lives until the end of the function, so the 1.5 s time-out and the 200 KiB
    // cap hold for this call and return to their earlier values afterwards. The message must never
    // be empty, whatever the kind.
    void transportFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, behaviour);
        QFETCH(int, kind);
        HttpTestServer server;
        HttpTestServer::Response r;
        r.status = status;
        r.body = body;
        r.contentType = contentType;
        r.behaviour = HttpTestServer::Behaviour(behaviour);
        server.enqueue(r);
        const TightTransport tight;
        try {
            SoapClient(server.baseUrl() + QLatin1String(kVelstorSoapPath)).call("CheckSession", {QStringLiteral("t")});
            QFAIL("the call must fail");
        } catch (const VelstorError &e) {
            QCOMPARE(int(e.kind()), kind);
            QVERIFY(!e.message().isEmpty());
        }
    }

    // What the server says on an error page is worth more than our guess.
    void errorPagesKeepServerText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("messagePart");
        const QByteArray fault = envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Yetkiniz yok</faultstring></SOAP-ENV:Fault>");
        QTest::newRow("fault sent as text/html") << fault << QByteArray("text/html") << int(VelstorError::Kind::Fault)
                                                 << QStringLiteral("Yetkiniz yok");
        QTest::newRow("fault sent as text/plain") << fault << QByteArray("text/plain; charset=utf-8")
                                                  << int(VelstorError::Kind::Fault) << QStringLiteral("Yetkiniz yok");
        QTest::newRow("plain text") << QByteArray("Veritabanı kilitli, az sonra deneyin") << QByteArray("text/plain")
                                    << int(VelstorError::Kind::Transport) << QStringLiteral("Veritabanı kilitli");
        QTest::newRow("HTML page") << QByteArray("<html><head><title>Hata</title></head><body><p>Bakım &amp; güncelleme</p></body></html>")
                                   << QByteArray("text/html") << int(VelstorError::Kind::Transport)
                                   << QStringLiteral("Bakım & güncelleme");
    }

    void errorPagesKeepServerText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(int, kind);
        QFETCH(QString, messagePart);
        HttpTestServer server;
        server.enqueue(500, body, contentType);
        try {
            SoapClient(server.baseUrl() + QLatin1String(kVelstorSoapPath)).call("CheckSession", {QStringLiteral("t")});
            QFAIL("the call must fail");
        } catch (const VelstorError &e) {
            QCOMPARE(int(e.kind()), kind);
            QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
        }
    }

    // The forms an HTTP/1.1 server may frame its answer in, and answers no
    // server should send. kind -1: the body comes through as `body`.
    void answerFraming_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("body");
        const int ok = -1;
        const int transport = int(VelstorError::Kind::Transport);
        // Chunk sizes are hex: 6 covers "hello " and 5 covers "world". The ;name=x extension and
        // the trailer after the last chunk are skipped.
        QTest::newRow("chunked, extension and trailer")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "6;name=x\r\nhello \r\n5\r\nworld\r\n0\r\nX-Trailer: 1\r\n\r\n")
            << ok << QByteArray("hello world");
        // An HTTP/1.0 answer with no length runs until the server closes the connection.
        QTest::newRow("until the connection closes")
            << QByteArray("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil the end") << ok
            << QByteArray("until the end");
        // The interim 100 reply is skipped and the final 200 is returned.
        QTest::newRow("100 Continue first")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody") << ok
            << QByteArray("body");
        // Lines ended by a line feed alone must be accepted.
        QTest::newRow("bare line feeds") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nok") << ok << QByteArray("ok");
        QTest::newRow("no status line") << QByteArray("hello\r\n\r\n") << transport << QByteArray();
        QTest::newRow("status not a number") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << transport << QByteArray();
        // zz is not a hex number, so the chunk size cannot be read.
        QTest::newRow("bad chunk size")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n") << transport
            << QByteArray();
        // 10 is hex for 16 bytes, but only three bytes follow before the connection ends.
        QTest::newRow("chunked body cut short")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc") << transport << QByteArray();
        // A 70 KiB head with no blank line after it must end in a Transport error.
        QTest::newRow("head without end") << (QByteArray("HTTP/1.1 200 OK\r\nX-Pad: ") + QByteArray(70 * 1024, 'a'))
                                          << transport << QByteArray();
        // 0x20000 is 131,072 bytes, so the two chunks carry 262,144 bytes (256 KiB), more than the
        // 200 KiB cap. This must give a BadAnswer rather than a Transport error.
        QTest::newRow("chunks beyond the answer cap")
            << (QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n20000\r\n") + QByteArray(0x20000, 'a')
                + "\r\n20000\r\n" + QByteArray(0x20000, 'a') + "\r\n0\r\n\r\n")
            << int(VelstorError::Kind::BadAnswer) << QByteArray();
    }

    // Bodies the server packed: unpacked whole, never past the answer cap.
    void packedAnswers_data()
    {
        // zlib's windowBits selects the wrapper: MAX_WBITS + 16 writes a gzip stream, MAX_WBITS a
        // zlib stream and -MAX_WBITS raw deflate. The deflate label must accept both of the last
        // two.
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("packed");
        QTest::addColumn<int>("kind"); // -1: the body comes through unpacked
        const QByteArray text = QByteArray("<Envelope>paket içeriği</Envelope>").repeated(200);
        const int ok = -1;
        QTest::newRow("gzip") << QByteArray("gzip") << ziptest::deflated(text, MAX_WBITS + 16) << ok;
        QTest::newRow("deflate, zlib-wrapped") << QByteArray("deflate") << ziptest::deflated(text, MAX_WBITS) << ok;
        QTest::newRow("deflate, raw") << QByteArray("deflate") << ziptest::deflated(text, -MAX_WBITS) << ok;
        // Dropping the last 20 bytes removes the gzip trailer and part of the data, so the stream
        // cannot end cleanly.
        QTest::newRow("gzip cut short") << QByteArray("gzip") << ziptest::deflated(text, MAX_WBITS + 16).chopped(20)
                                        << int(VelstorError::Kind::BadAnswer);
        // The body is labelled gzip but is plain text.
        QTest::newRow("not packed at all") << QByteArray("gzip") << text << int(VelstorError::Kind::BadAnswer);
        // A packing name other than gzip or deflate must be refused with BadAnswer.
        QTest::newRow("unknown packing") << QByteArray("br") << text << int(VelstorError::Kind::BadAnswer);
        // 8 MiB of zero bytes packs into a small body but unpacks to far more than the 200 KiB
        // cap. The cap must apply to the unpacked size, not to the bytes received.
        QTest::newRow("small, unpacking past the cap") << QByteArray("gzip") << ziptest::deflated(QByteArray(8 * 1024 * 1024, '\0'), MAX_WBITS + 16)
                                                       << int(VelstorError::Kind::BadAnswer);
    }

    // Both outcomes are checked in one body. A success must be a row with kind -1 and must return
    // the exact unpacked text; an error must be a row expecting that kind. The header check after
    // the try runs for every row: each request must advertise gzip and deflate.
    void packedAnswers()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, packed);
        QFETCH(int, kind);
        HttpTestServer server;
        HttpTestServer::Response r;
        r.body = packed;
        r.contentType = "text/xml";
        r.headers = {{"Content-Encoding", encoding}};
        server.enqueue(r);
        const TightTransport tight;
        try {
            const http::Answer answer = http::exchange(http::Verb::Get, QNetworkRequest(QUrl(server.baseUrl() + "/p")));
            QCOMPARE(kind, -1);
            QCOMPARE(answer.body, QByteArray("<Envelope>paket içeriği</Envelope>").repeated(200));
        } catch (const VelstorError &e) {
            QVERIFY2(kind != -1, qPrintable(e.message()));
            QCOMPARE(int(e.kind()), kind);
        }
        QCOMPARE(server.lastRequest().header("Accept-Encoding"), QByteArray("gzip, deflate"));
    }

    // raw is written to the socket unchanged, so the framing is exactly what the row spells out.
    // Every successful row must report status 200, so an interim 100 reply is never returned as
    // the answer.
    void answerFraming()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, kind);
        QFETCH(QByteArray, body);
        HttpTestServer server;
        HttpTestServer::Response r;
        r.raw = raw;
        server.enqueue(r);
        const TightTransport tight;
        try {
            const http::Answer answer = http::exchange(http::Verb::Get, QNetworkRequest(QUrl(server.baseUrl() + "/a")));
            QCOMPARE(kind, -1);
            QCOMPARE(answer.status, 200);
            QCOMPARE(answer.body, body);
        } catch (const VelstorError &e) {
            QVERIFY2(kind != -1, qPrintable(e.message()));
            QCOMPARE(int(e.kind()), kind);
        }
    }

    // Calls share one open connection; one the server closed while it sat
    // idle is replaced without the caller seeing a failure.
    void keptConnection()
    {
        HttpTestServer server;
        HttpTestServer::Response alive;
        alive.keepAlive = true;
        alive.body = "1";
        server.enqueue(alive);
        alive.body = "2";
        server.enqueue(alive);
        alive.body = "3";
        alive.closeAnyway = true;
        server.enqueue(alive);
        alive.body = "4";
        alive.closeAnyway = false;
        server.enqueue(alive);
        const QNetworkRequest request(QUrl(server.baseUrl() + "/k"));
        QByteArray bodies;
        for (int i = 0; i < 4; ++i)
            bodies += http::exchange(http::Verb::Post, request, "x").body;
        QCOMPARE(bodies, QByteArray("1234"));
        QCOMPARE(server.requests().size(), 4);
        QCOMPARE(server.connections(), 2);
    }

    // A call made by a timer while another call of the same thread waits for
    // its answer goes on a connection of its own; both get their answers.
    void callFromInsideAWait()
    {
        // The timer fires at 50 ms while the outer exchange waits 300 ms for its delayed answer,
        // so exchange has to keep this thread's event loop running while it waits. The inner call
        // goes to a different server, and both calls must return their own bodies.
        HttpTestServer slow, quick;
        HttpTestServer::Response late;
        late.keepAlive = true;
        late.behaviour = HttpTestServer::Behaviour::Delay;
        late.delayMs = 300;
        late.body = "outer";
        slow.enqueue(late);
        HttpTestServer::Response alive;
        alive.keepAlive = true;
        alive.body = "inner";
        quick.enqueue(alive);
        QByteArray inner;
        QTimer::singleShot(50, [&] { inner = http::exchange(http::Verb::Get, QNetworkRequest(QUrl(quick.baseUrl() + "/i"))).body; });
        const QByteArray outer = http::exchange(http::Verb::Get, QNetworkRequest(QUrl(slow.baseUrl() + "/o"))).body;
        QCOMPARE(inner, QByteArray("inner"));
        QCOMPARE(outer, QByteArray("outer"));
    }

    void redirects_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method"); // of the request that follows
        QTest::newRow("307 keeps the POST") << 307 << QByteArray("POST");
        QTest::newRow("303 asks with GET") << 303 << QByteArray("GET");
    }

    // A 307 must repeat the POST with its body, and a 303 must follow with a GET and no body. The
    // Location path and query are used as given.
    void redirects()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        HttpTestServer server;
        HttpTestServer::Response moved;
        moved.status = status;
        moved.headers = {{"Location", "/moved?x=1"}};
        server.enqueue(moved);
        server.enqueue(200, "here", "text/plain");
        const http::Answer answer = http::exchange(http::Verb::Post, QNetworkRequest(QUrl(server.baseUrl() + "/old")), "body");
        QCOMPARE(answer.body, QByteArray("here"));
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().at(1).method, method);
        QCOMPARE(server.requests().at(1).path, QByteArray("/moved?x=1"));
        QCOMPARE(server.requests().at(1).body, method == "POST" ? QByteArray("body") : QByteArray());

        // Ten redirects are queued, but the server receives six requests, the original and five
        // follows, after which the exchange raises.
        HttpTestServer looping;
        for (int i = 0; i < 10; ++i)
            looping.enqueue(moved);
        QVERIFY_THROWS_EXCEPTION(VelstorError, http::exchange(http::Verb::Get, QNetworkRequest(QUrl(looping.baseUrl() + "/"))));
        QCOMPARE(looping.requests().size(), 6);
    }

    // The request carries the password or the token: a redirect elsewhere is
    // an error, and nothing reaches the other place.
    void redirectsStayOnTheirOrigin_data()
    {
        QTest::addColumn<QString>("location"); // %1: the port of a second server, %2: the first server's port
        QTest::newRow("other port") << "http://127.0.0.1:%1/login";
        QTest::newRow("other host name, same port") << "http://localhost:%2/login";
        QTest::newRow("other scheme, same host and port") << "https://127.0.0.1:%2/login";
    }

    void redirectsStayOnTheirOrigin()
    {
        QFETCH(QString, location);
        HttpTestServer server, elsewhere;
        HttpTestServer::Response moved;
        moved.status = 307;
        // %1 and %2 are filled in here, because the ports are read from the servers after they
        // start listening.
        location.replace(QLatin1String("%1"), QString::number(elsewhere.serverPort()))
            .replace(QLatin1String("%2"), QString::number(server.serverPort()));
        moved.headers = {{"Location", location.toLatin1()}};
        server.enqueue(moved);
        server.enqueue(200, "same place", "text/plain");
        const TightTransport tight;
        try {
            http::exchange(http::Verb::Post, QNetworkRequest(QUrl(server.baseUrl() + "/login")), "<Password>gizli</Password>");
            QFAIL("the redirect must not be followed");
        } catch (const VelstorError &e) {
            QCOMPARE(e.kind(), VelstorError::Kind::Transport);
            QVERIFY2(e.message().contains(QStringLiteral("yönlendirme izlenmedi")), qPrintable(e.message()));
        }
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(elsewhere.requests().size(), 0);
        QCOMPARE(elsewhere.connections(), 0);
    }

    // A call has one time budget from its start: a server that drips bytes
    // or sends "100 Continue" without end does not hold it.
    void callsEndInTime_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("a byte every 100 ms")
            << (QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n") + QByteArray(2000, 'a')) << 100
            << QStringLiteral("zamanında cevap vermedi");
        QTest::newRow("100 Continue without end") << QByteArray("HTTP/1.1 100 Continue\r\n\r\n") << 0
                                                  << QStringLiteral("ara cevap (1xx)");
    }

    // At its pace the first row would take 200 s, so only an overall deadline ends it, not a
    // time-out that each arriving byte resets. The second row sends only an interim reply, and the
    // message must say the wait ended after it.
    void callsEndInTime()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, pauseMs);
        QFETCH(QString, messagePart);
        HttpTestServer server;
        HttpTestServer::Response drip;
        drip.behaviour = HttpTestServer::Behaviour::Drip;
        drip.raw = raw;
        drip.delayMs = pauseMs;
        server.enqueue(drip);
        const TightTransport tight; // 1,5 s
        QElapsedTimer clock;
        clock.start();
        try {
            http::exchange(http::Verb::Get, QNetworkRequest(QUrl(server.baseUrl() + "/slow")));
            QFAIL("the call must fail");
        } catch (const VelstorError &e) {
            QCOMPARE(e.kind(), VelstorError::Kind::Transport);
            QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
        }
        // The budget is 1.5 s. The 3 s bound leaves room for scheduling, yet fails if the deadline
        // restarts with each byte.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    void plainHttpOnlyToLoopback_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::newRow("127.0.0.2") << "127.0.0.2" << true;
        QTest::newRow("::1") << "::1" << true;
        QTest::newRow("any address") << "0.0.0.0" << false;
        QTest::newRow("private address") << "10.0.0.1" << false;
        QTest::newRow("name") << "velstor.example" << false;
        QTest::newRow("name starting like loopback") << "127.0.0.1.example" << false;
    }

    void plainHttpOnlyToLoopback()
    {
        QFETCH(QString, host);
        QFETCH(bool, loopback);
        QCOMPARE(http::isLoopbackHost(host), loopback);
    }

    void plainHttpRefused()
    {
        // 0.0.0.0 is not loopback by name, yet a connection to it would stay on
        // this machine: nothing leaves it even if the refusal were missing.
        try {
            // The call to port 1 is expected to fail with a Transport error raised for the plain
            // http scheme, which is recognised by its message text.
            SoapClient(QStringLiteral("http://0.0.0.0:1") + QLatin1String(kVelstorSoapPath)).call("CheckSession", {QStringLiteral("t")});
            QFAIL("the call must be refused");
        } catch (const VelstorError &e) {
            QCOMPARE(e.kind(), VelstorError::Kind::Transport);
            QVERIFY2(e.message().contains(QStringLiteral("şifrelenmemiş")), qPrintable(e.message()));
        }
    }

    void connectionRefused()
    {
        // The inner scope creates and destroys a server only to learn a port that nothing listens
        // on afterwards.
        quint16 port = 0;
        {
            HttpTestServer closed;
            port = closed.serverPort();
        }
        // serviceUrl is changed for the rest of the run. The service obtained next is expected to
        // use it, so CheckSession fails with a Transport error whose message starts with the
        // connect-failure text.
        protocolConfig().serviceUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
        auto service = GetVelstorService();
        try {
            service->CheckSession(QStringLiteral("t"));
            QFAIL("must fail");
        } catch (const VelstorError &e) {
            QCOMPARE(e.kind(), VelstorError::Kind::Transport);
            QVERIFY2(e.message().startsWith(QStringLiteral("Sunucuya bağlanılamadı")), qPrintable(e.message()));
        }
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which gives the test servers, timers and network
// calls their event loop without a GUI. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestSoap)
#include "tst_soap.moc"
