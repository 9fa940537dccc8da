// Special invoices and foreign-currency purchase instructions against a real
// service started with demo data, called through the client's SOAP proxy.

#include "IVelstor.h"
#include "ProtocolConfig.h"
#include "RaceHarness.h"
#include "ServiceProcess.h"
#include "SoapCodec.h"
#include "VelstorCodes.h"
#include "VelstorError.h"

#include <QHostAddress>
#include <QMetaProperty>
#include <QTcpSocket>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

enum User { Admin, CompanyAdmin, Customs, ShopUser, CustomsWithoutRights };

qint64 kurus(double amount)
{
    return std::llround(amount * 100);
}

TWhereRecord where(const QString &field, const QString &condition, const QString &value,
                   const QString &type = QStringLiteral("STRING"))
{
    TWhereRecord w;
    w.WhereFieldName = field;
    w.WhereCondition = condition;
    w.WhereFieldValue = value;
    w.WhereFieldDataType = type;
    return w;
}

// The whole list (no paging), ordered by a column.
TListSearchParams wholeList(const TWhereFields &conditions = {}, int orderColumn = 0)
{
    TListSearchParams p;
    p.OrderByColumnID = orderColumn;
    p.LikeColumnID = -1;
    p.WhereColumnID = -1;
    p.WhereList = conditions;
    return p;
}

// A record's value of a list column, by the field the shared column table names.
template <typename Record> QVariant columnValue(const Record &record, int kind, int column)
{
    const QByteArray field = listColumns(kind).at(column).toLatin1();
    const QMetaObject &meta = Record::staticMetaObject;
    return meta.property(meta.indexOfProperty(field.constData())).readOnGadget(&record);
}

bool inOrder(const QVariant &a, const QVariant &b)
{
    if (a.typeId() == QMetaType::QString)
        return QString::compare(a.toString(), b.toString()) <= 0;
    if (a.typeId() == QMetaType::QDate)
        return a.toDate() <= b.toDate();
    return a.toDouble() <= b.toDouble();
}

using InvoiceRowCheck = std::function<bool(const TOFTInvoiceList &)>;

// setDABRecord "S" from a given loopback source address, encoded and decoded
// by the client's own codec; the result code, or 98 when the call failed.
int setDABRecordFromDesk(const QString &address, quint16 port, const QString &token, const TDABRecord &record)
{
    const OperationInfo *op = findOperation(u"setDABRecord");
    const QByteArray body = soap::encodeRequest(*op, {QVariant::fromValue(token), QVariant::fromValue(record),
                                                      QVariant::fromValue(QStringLiteral("S"))});
    QTcpSocket socket;
    if (!socket.bind(QHostAddress(address)))
        return 98;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10000))
        return 98;
    socket.write("POST /velstor.dll/soap/IVelstor HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Content-Type: text/xml; charset=\"utf-8\"\r\n"
                 "SOAPAction: \"urn:VelstorIntf-IVelstor#setDABRecord\"\r\nConnection: close\r\n"
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(30000))
        answer += socket.readAll();
    answer += socket.readAll();
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    try {
        return headEnd < 0 ? 98 : soap::decodeResponse(answer.mid(headEnd + 4), *op).toInt();
    } catch (const VelstorError &) {
        return 98;
    }
}

} // namespace

Q_DECLARE_METATYPE(InvoiceRowCheck)

class TestSpecialInvoiceService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void demoCoversEveryState();
    void savedInvoiceReadsBack();
    void amountsAreTheService_data();
    void amountsAreTheService();
    void companyKeepsToItsPart();
    void invoiceRefusals_data();
    void invoiceRefusals();
    void approve_data();
    void approve();
    void printCounts();
    void invoiceListFilters_data();
    void invoiceListFilters();
    void listOrderAndSearch_data();
    void listOrderAndSearch();
    void listRefusesWhatItDoesNotKnow_data();
    void listRefusesWhatItDoesNotKnow();
    void readsNeedRightAndReach_data();
    void readsNeedRightAndReach();

    void instructionRefusals_data();
    void instructionRefusals();
    void openAmountsAddUp();
    void clerksRaceForTheLastAmount();
    void instructionNumbers();
    void instructionPrintCount();

private:
    QString token(int user) const { return m_tokens.value(user); }
    std::shared_ptr<IVelstor> soap() const { return GetVelstorService(); }
    QList<TOFTInvoiceList> invoices(const TWhereFields &conditions, int user = Admin) const;
    QString firstInvoiceId(const TWhereFields &conditions) const;
    QString newestInvoiceId() const;
    TOFTInvoice newInvoice();
    QString saveNewInvoice(const TOFTInvoice &invoice, int user = Admin);
    QString printedNewInvoice();
    TDABRecord instructionTaking(const TDABDetail &open, double take);
    QString newestInstructionId() const;
    QList<TDABDetail> openInvoices(int currency, int user = Admin) const;

    ServiceProcess m_service;
    QHash<int, QString> m_tokens;
    int m_ownCompany = 0;   // the company administrator's
    int m_otherCompany = 0; // another special-invoice company
    TOFTInvoice m_template; // an approved invoice of the own company
    int m_numbers = 0;
};

QList<TOFTInvoiceList> TestSpecialInvoiceService::invoices(const TWhereFields &conditions, int user) const
{
    return soap()->listInvoiceOFT(token(user), wholeList(conditions));
}

QString TestSpecialInvoiceService::firstInvoiceId(const TWhereFields &conditions) const
{
    const auto rows = invoices(conditions);
    return rows.isEmpty() ? QString() : rows.first().FATURAID;
}

QString TestSpecialInvoiceService::newestInvoiceId() const
{
    TListSearchParams p = wholeList();
    p.OrderBySortType = QStringLiteral("DESC");
    p.RecordFrom = 1;
    p.RecordTo = 1;
    const auto rows = soap()->listInvoiceOFT(token(Admin), p);
    return rows.isEmpty() ? QString() : rows.first().FATURAID;
}

// A complete new invoice of the own company, with a number of its own.
TOFTInvoice TestSpecialInvoiceService::newInvoice()
{
    TOFTInvoice i = m_template;
    i.ID.clear();
    i.ONAYLANDI = QStringLiteral("H");
    i.ONAY_NO.clear();
    i.ONAY_TARIHI = QDate();
    i.FATURA_YAZDIRILDI = 0;
    i.FATURA_YAZDIRILDIHARF = QStringLiteral("H");
    i.FATURA_SERISI = QStringLiteral("TST");
    i.FATURA_NUMARASI = QString::number(700000 + ++m_numbers);
    i.IMALATCI_FATURA_NUMARASI = QString::number(900000 + m_numbers);
    return i;
}

QString TestSpecialInvoiceService::saveNewInvoice(const TOFTInvoice &invoice, int user)
{
    const int code = soap()->setInvoiceOFT(token(user), invoice, QStringLiteral("S"));
    return code == 0 ? newestInvoiceId() : QString();
}

// A new invoice printed by customs, ready for approval.
QString TestSpecialInvoiceService::printedNewInvoice()
{
    const QString id = saveNewInvoice(newInvoice());
    TOFTInvoice printed;
    printed.ID = id;
    return soap()->setPrintCountInvoiceOFT(token(Customs), printed) == 0 ? id : QString();
}

QList<TDABDetail> TestSpecialInvoiceService::openInvoices(int currency, int user) const
{
    return soap()->availableDABInvoices(token(user), currency, wholeList());
}

// An instruction of the next number taking an amount from one open invoice.
TDABRecord TestSpecialInvoiceService::instructionTaking(const TDABDetail &open, double take)
{
    const TDABRecord demo = soap()->getDABRecord(token(Admin), QStringLiteral("1"));
    TDABRecord r;
    r.DABTalimatNo = QString::number(soap()->getDABNumber(token(CompanyAdmin), 0));
    r.DABTalimatTarihi = QDate::currentDate();
    r.DABTalimatTutari = take;
    r.DABDovizID = open.DovizId.toInt();
    r.DABBankaID = demo.DABBankaID;
    r.DABBankaSubeID = demo.DABBankaSubeID;
    TDABDetail line;
    line.OFTId = open.OFTId;
    line.DusulecekTutar = take;
    r.DABDetails = {line};
    return r;
}

QString TestSpecialInvoiceService::newestInstructionId() const
{
    TListSearchParams p = wholeList();
    p.OrderBySortType = QStringLiteral("DESC");
    p.RecordFrom = 1;
    p.RecordTo = 1;
    const auto rows = soap()->listDABRecords(token(Admin), p);
    return rows.isEmpty() ? QString() : rows.first().DABID;
}

void TestSpecialInvoiceService::initTestCase()
{
    QString error;
    QVERIFY2(m_service.start(&error), qPrintable(error));
    protocolConfig().serviceUrl = m_service.baseUrl();
    const QList<std::tuple<int, QString, QString>> logins = {
        {Admin, QStringLiteral("ADMIN"), QStringLiteral("Admin#2024")},
        {CompanyAdmin, QStringLiteral("FIRMAYONETICI"), QStringLiteral("Firma#2024")},
        {Customs, QStringLiteral("GUMRUK"), QStringLiteral("Gumruk#2024")},
        {ShopUser, QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024")}};
    for (const auto &[user, name, password] : logins) {
        const TLoginInfo info = soap()->login(name, password);
        QVERIFY2(info.State, qPrintable(info.StateMessage));
        m_tokens.insert(user, info.Token);
    }

    // A customs officer whose group holds no right at all.
    TUsersGroupRecord group;
    group.GroupName = QStringLiteral("YETKİSİZ GÜMRÜK");
    group.GroupType = 4;
    QCOMPARE(soap()->setUsersGroup(token(Admin), group, QStringLiteral("S")), ResultCode::Ok);
    TListSearchParams groups = wholeList({}, 1);
    for (const TUsersGroupRecord &g : soap()->listUsersGroup(token(Admin), groups)) {
        if (g.GroupName == group.GroupName)
            group.GroupId = g.GroupId;
    }
    TUserRecord user;
    user.EMail = QStringLiteral("yetkisiz.gumruk@qelt.example");
    user.UserName = QStringLiteral("YETKİSİZ");
    user.UserSurname = QStringLiteral("GÜMRÜK");
    user.Password = QStringLiteral("Gumruk#2099");
    user.GroupId = group.GroupId;
    user.CustomerId = -1;
    user.ShopId = -1;
    user.UserEnabled = 1;
    QCOMPARE(soap()->setUser(token(Admin), user, QStringLiteral("S")), ResultCode::Ok);
    const TLoginInfo info = soap()->login(user.EMail, user.Password);
    QVERIFY2(info.State, qPrintable(info.StateMessage));
    m_tokens.insert(CustomsWithoutRights, info.Token);

    const auto own = invoices({}, CompanyAdmin);
    QVERIFY(!own.isEmpty());
    m_ownCompany = own.first().FATURA_FIRMAID;
    for (const TOFTInvoiceList &row : invoices({})) {
        if (row.FATURA_FIRMAID != m_ownCompany)
            m_otherCompany = row.FATURA_FIRMAID;
    }
    QVERIFY(m_otherCompany > 0);
    const QString approved = firstInvoiceId({where(QStringLiteral("M.InvoiceApproved"), QStringLiteral("="), QStringLiteral("E")),
                                             where(QStringLiteral("M.CustomerId"), QStringLiteral("="), QString::number(m_ownCompany))});
    QVERIFY(!approved.isEmpty());
    m_template = soap()->getInvoiceOFT(token(Admin), approved);
    QVERIFY(!m_template.FaturaUrunler.isEmpty());
}

void TestSpecialInvoiceService::demoCoversEveryState()
{
    QMap<QString, int> states;
    for (const TOFTInvoiceList &row : invoices({})) {
        const QString state = !row.ONAY_NO.isEmpty()           ? QStringLiteral("approved")
                              : row.BASIM_YAPILDI == QLatin1String("E") ? QStringLiteral("printed")
                              : row.FATURA_NUMARASI.isEmpty()    ? QStringLiteral("entered by the company")
                                                                 : QStringLiteral("new");
        ++states[state];
        if (!row.DIIB1_NO.isEmpty())
            ++states[QStringLiteral("with DİİB")];
    }
    for (const char *state : {"approved", "printed", "entered by the company", "new", "with DİİB"})
        QVERIFY2(states.value(QString::fromUtf8(state)) > 0, state);

    // Instructions printed and not, over invoices used fully and partly.
    const auto instructions = soap()->listDABRecords(token(Admin), wholeList());
    QVERIFY(std::any_of(instructions.cbegin(), instructions.cend(), [](const TDABRecord &r) { return r.DABPrinted == QLatin1String("E"); }));
    QVERIFY(std::any_of(instructions.cbegin(), instructions.cend(), [](const TDABRecord &r) { return r.DABPrinted == QLatin1String("H"); }));
    bool fullyUsed = false, partlyUsed = false;
    for (const TDABRecord &r : instructions) {
        for (const TDABDetail &d : soap()->getDABRecord(token(Admin), r.DABID).DABDetails) {
            fullyUsed |= kurus(d.DusulecekTutar) == kurus(d.ToplamTutar);
            partlyUsed |= kurus(d.DusulecekTutar) < kurus(d.ToplamTutar);
        }
    }
    QVERIFY(fullyUsed && partlyUsed);
}

void TestSpecialInvoiceService::savedInvoiceReadsBack()
{
    TOFTInvoice sent = newInvoice();
    sent.OZEL_NOT = QStringLiteral("ÖZEL NOT ŞĞÜ");
    sent.YAN_SANAYICI = QStringLiteral("YAN SANAYİ A.Ş.");
    sent.DIIB1_NO = QStringLiteral("2024/D1-000001");
    sent.DIIB1_TARIH = QDate(2024, 3, 1);
    sent.DIIB2_NO = QStringLiteral("2024/D1-000002");
    sent.DIIB2_TARIH = QDate(2024, 3, 2);
    double *weights[] = {&sent.AGIRLIK1, &sent.AGIRLIK2, &sent.AGIRLIK3, &sent.AGIRLIK4, &sent.AGIRLIK5,
                         &sent.AGIRLIK6, &sent.AGIRLIK7, &sent.AGIRLIK8, &sent.AGIRLIK9, &sent.AGIRLIK10};
    QString *lineNos[] = {&sent.SATIR_NO1, &sent.SATIR_NO2, &sent.SATIR_NO3, &sent.SATIR_NO4, &sent.SATIR_NO5,
                          &sent.SATIR_NO6, &sent.SATIR_NO7, &sent.SATIR_NO8, &sent.SATIR_NO9, &sent.SATIR_NO10};
    QString *sequenceNos[] = {&sent.DIIB_SIRA_NO1, &sent.DIIB_SIRA_NO2, &sent.DIIB_SIRA_NO3, &sent.DIIB_SIRA_NO4,
                              &sent.DIIB_SIRA_NO5, &sent.DIIB_SIRA_NO6, &sent.DIIB_SIRA_NO7, &sent.DIIB_SIRA_NO8,
                              &sent.DIIB_SIRA_NO9, &sent.DIIB_SIRA_NO10};
    for (int i = 0; i < 10; ++i) {
        *weights[i] = 1.25 * (i + 1);
        *lineNos[i] = QStringLiteral("L%1").arg(i + 1);
        *sequenceNos[i] = QStringLiteral("S%1").arg(i + 1);
    }
    const QString id = saveNewInvoice(sent);
    QVERIFY(!id.isEmpty());

    TOFTInvoice got = soap()->getInvoiceOFT(token(Admin), id);
    QCOMPARE(got.ID, id);
    QCOMPARE(got.FATURA_FIRMA_ID, m_ownCompany);
    QCOMPARE(got.FATURA_FIRMA_UNVANI, m_template.FATURA_FIRMA_UNVANI);
    QCOMPARE(got.ONAYLANDI, QStringLiteral("H"));
    QCOMPARE(got.FATURA_YAZDIRILDIHARF, QStringLiteral("H"));
    QVERIFY(!got.KARGO_ADI.isEmpty() && !got.GUMRUK_KAPISI.isEmpty() && !got.FATURA_DOVIZ_KODU.isEmpty());
    QVERIFY(got.FATURA_MATRAHI_YAZI_ILE.endsWith(QStringLiteral(" Kr.")));
    // Everything the caller owns travels back as sent, the groups of ten in their order.
    TOFTInvoice expected = sent;
    for (const char *serverField : {"ID", "FATURA_FIRMA_ID", "FATURA_FIRMA_UNVANI", "IMALATCI_VERGI_DAIRESI",
                                    "IMALATCI_VERGI_DAIRENO", "UYRUK_ULKE", "KARGO_ADI", "BEYANDA_BULUNAN_ADI",
                                    "ESYANIN_GIDECEGI_ULKE", "GUMRUK_KAPISI", "FATURA_DOVIZ_KODU", "FATURA_DOVIZ_KURU_TARIHI",
                                    "FATURA_MATRAHI_YAZI_ILE", "FATURA_TOPLAMI_YAZI_ILE"}) {
        const QMetaProperty p = TOFTInvoice::staticMetaObject.property(TOFTInvoice::staticMetaObject.indexOfProperty(serverField));
        p.writeOnGadget(&expected, p.readOnGadget(&got));
    }
    QCOMPARE(got, expected);

    // A change replaces the lines; a deletion takes the invoice out of every read.
    got.FaturaUrunler = {got.FaturaUrunler.first()};
    got.FaturaUrunler.first().MIKTAR = 2;
    got.OZEL_NOT = QStringLiteral("DEĞİŞTİ");
    QCOMPARE(soap()->setInvoiceOFT(token(Admin), got, QStringLiteral("U")), ResultCode::Ok);
    const TOFTInvoice changed = soap()->getInvoiceOFT(token(Admin), id);
    QCOMPARE(changed.OZEL_NOT, QStringLiteral("DEĞİŞTİ"));
    QCOMPARE(changed.FaturaUrunler.size(), 1);
    QCOMPARE(changed.FATURA_TOPLAM_MIKTAR, 2.0);
    QCOMPARE(soap()->setInvoiceOFT(token(Admin), changed, QStringLiteral("D")), ResultCode::Ok);
    QVERIFY_THROWS_EXCEPTION(VelstorError, soap()->getInvoiceOFT(token(Admin), id));
    QVERIFY(invoices({where(QStringLiteral("M.InvoiceNo"), QStringLiteral("="), sent.FATURA_NUMARASI)}).isEmpty());
}

void TestSpecialInvoiceService::amountsAreTheService_data()
{
    // Lines as (quantity, unit price, VAT %); weight 1 each.
    QTest::addColumn<QList<QList<double>>>("lines");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("enteredGoodsValue");
    QTest::addColumn<QList<double>>("expected"); // tax base, VAT, grand total, quantity, goods value

    // 99.9999 + 15.015 = 115.0149; VAT 19.99998 + 1.5015 = 21.50148; the
    // grand total rounds the unrounded 136.51638, not 115.01 + 21.50.
    QTest::newRow("totals round from the unrounded sums")
        << QList<QList<double>>{{3, 33.3333, 20}, {1.5, 10.01, 10}} << 30.1234 << 1.0 << QList<double>{115.01, 21.50, 136.52, 4.5, 4};
    QTest::newRow("goods value in the currency, rounded to whole")
        << QList<QList<double>>{{1, 10000, 0}} << 30.1234 << 1.0 << QList<double>{10000, 0, 10000, 1, 332};
    QTest::newRow("a half goes to the even whole, below")
        << QList<QList<double>>{{1, 25, 0}} << 10.0 << 1.0 << QList<double>{25, 0, 25, 1, 2};
    QTest::newRow("a half goes to the even whole, above")
        << QList<QList<double>>{{1, 35, 0}} << 10.0 << 1.0 << QList<double>{35, 0, 35, 1, 4};
    QTest::newRow("tenths add up without binary error")
        << QList<QList<double>>{{1, 0.1, 18}, {1, 0.2, 18}, {1, 0.3, 18}} << 0.0 << 5.0 << QList<double>{0.6, 0.11, 0.71, 3, 5};
    QTest::newRow("no rate keeps the goods value entered")
        << QList<QList<double>>{{2, 150.5, 20}} << 0.0 << 123.45 << QList<double>{301, 60.2, 361.2, 2, 123.45};
}

void TestSpecialInvoiceService::amountsAreTheService()
{
    QFETCH(QList<QList<double>>, lines);
    QFETCH(double, rate);
    QFETCH(double, enteredGoodsValue);
    QFETCH(QList<double>, expected);

    TOFTInvoice sent = newInvoice();
    const TOFTInvoiceProduct product = sent.FaturaUrunler.first();
    sent.FaturaUrunler.clear();
    for (const QList<double> &l : lines) {
        TOFTInvoiceProduct line = product;
        line.MIKTAR = l[0];
        line.BIRIM_FIYATI = l[1];
        line.KDV_ORANI = int(l[2]);
        line.AGIRLIK = 1;
        line.SATIR_TUTARI = 999999; // the client's figures are not taken
        sent.FaturaUrunler.append(line);
    }
    sent.FATURA_DOVIZ_KURU = rate;
    sent.FATURA_ESYANIN_KIYMETI = enteredGoodsValue;
    sent.FATURA_MATRAHI = sent.FATURA_KDV_TOPLAMI = sent.FATURA_GENEL_TOPLAMI = 1;
    const QString id = saveNewInvoice(sent);
    QVERIFY(!id.isEmpty());

    const TOFTInvoice got = soap()->getInvoiceOFT(token(Admin), id);
    QCOMPARE(kurus(got.FATURA_MATRAHI), kurus(expected[0]));
    QCOMPARE(kurus(got.FATURA_KDV_TOPLAMI), kurus(expected[1]));
    QCOMPARE(kurus(got.FATURA_GENEL_TOPLAMI), kurus(expected[2]));
    QCOMPARE(kurus(got.FATURA_TOPLAM_MIKTAR), kurus(expected[3]));
    QCOMPARE(kurus(got.FATURA_TOPLAM_AGIRLIK), kurus(lines.size()));
    QCOMPARE(kurus(got.FATURA_ESYANIN_KIYMETI), kurus(expected[4]));
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(std::llround(got.FaturaUrunler.at(i).SATIR_TUTARI * 1e6), std::llround(lines[i][0] * lines[i][1] * 1e6));
    // The list shows the same figures.
    const auto row = invoices({where(QStringLiteral("M.InvoiceNo"), QStringLiteral("="), sent.FATURA_NUMARASI)});
    QCOMPARE(row.size(), 1);
    QCOMPARE(kurus(row.first().IMALATCI_FATURA_TUTARI), kurus(expected[2]));
    QCOMPARE(kurus(row.first().FATURA_ESYANIN_KIYMETI), kurus(expected[4]));
}

void TestSpecialInvoiceService::companyKeepsToItsPart()
{
    // The company enters the manufacturer's part; the special invoice number,
    // declaration, approval and print state are not its to set.
    TOFTInvoice sent = newInvoice();
    sent.FATURA_FIRMA_ID = -1;
    sent.ONAYLANDI = QStringLiteral("E");
    sent.ONAY_NO = QStringLiteral("SAHTE-ONAY");
    sent.ONAY_TARIHI = QDate::currentDate();
    sent.FATURA_YAZDIRILDI = 5;
    sent.FATURA_YAZDIRILDIHARF = QStringLiteral("E");
    const QString id = saveNewInvoice(sent, CompanyAdmin);
    QVERIFY(!id.isEmpty());
    TOFTInvoice stored = soap()->getInvoiceOFT(token(CompanyAdmin), id);
    QCOMPARE(stored.FATURA_FIRMA_ID, m_ownCompany);
    QCOMPARE(stored.ONAYLANDI, QStringLiteral("H"));
    QVERIFY(stored.ONAY_NO.isEmpty());
    QCOMPARE(stored.FATURA_YAZDIRILDI, 0);
    QVERIFY(stored.FATURA_NUMARASI.isEmpty() && stored.GUMRUK_KAPISI_ID == 0 && IsNoDate(stored.FATURA_TARIHI));
    QCOMPARE(stored.TURIST_ADI, sent.TURIST_ADI); // the buyer is the company's to enter
    QCOMPARE(stored.FATURA_DOVIZ_KURU_TARIHI, sent.IMALATCI_FATURA_TARIHI);

    // Customs fill in their part; the company's next change keeps it.
    TOFTInvoice customs = stored;
    customs.FATURA_TARIHI = sent.FATURA_TARIHI;
    customs.FATURA_SERISI = sent.FATURA_SERISI;
    customs.FATURA_NUMARASI = sent.FATURA_NUMARASI;
    customs.BEYANDA_BULUNAN_ID = sent.BEYANDA_BULUNAN_ID;
    customs.ESYANIN_GIDECEGI_ULKE_ID = sent.ESYANIN_GIDECEGI_ULKE_ID;
    customs.GUMRUK_KAPISI_ID = sent.GUMRUK_KAPISI_ID;
    QCOMPARE(soap()->setInvoiceOFT(token(Admin), customs, QStringLiteral("U")), ResultCode::Ok);
    TOFTInvoice company = soap()->getInvoiceOFT(token(CompanyAdmin), id);
    company.FATURA_NUMARASI = QStringLiteral("999");
    company.GUMRUK_KAPISI_ID = 0;
    company.KOLI_NUMARASI = QStringLiteral("1-9");
    QCOMPARE(soap()->setInvoiceOFT(token(CompanyAdmin), company, QStringLiteral("U")), ResultCode::Ok);
    stored = soap()->getInvoiceOFT(token(Admin), id);
    QCOMPARE(stored.KOLI_NUMARASI, QStringLiteral("1-9"));
    QCOMPARE(stored.FATURA_NUMARASI, sent.FATURA_NUMARASI);
    QCOMPARE(stored.GUMRUK_KAPISI_ID, sent.GUMRUK_KAPISI_ID);
}

enum Target { NewOne, OwnNumbered, ApprovedOne, PrintedOne, OtherCompanyNew, UnknownOne };
enum Change {
    NoChange, TakenNumber, NoLines, LineWithoutProduct, ZeroQuantity, ZeroWeight, PriceNotANumber,
    NegativePrice, WaybillAfterInvoice, NoCurrency, CargoNotACargoCompany, NoPassport, NoCustomsGate,
    ManufacturerAfterSpecialInvoice, OtherCompany
};

void TestSpecialInvoiceService::invoiceRefusals_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("expected");

    QTest::newRow("number the company already used") << int(Admin) << "S" << int(NewOne) << int(TakenNumber) << 2;
    QTest::newRow("number taken on a change") << int(Admin) << "U" << int(OwnNumbered) << int(TakenNumber) << 2;
    QTest::newRow("change of an approved invoice") << int(Admin) << "U" << int(ApprovedOne) << int(NoChange) << 10;
    QTest::newRow("deletion of an approved invoice") << int(Admin) << "D" << int(ApprovedOne) << int(NoChange) << 10;
    QTest::newRow("change of a printed invoice") << int(Admin) << "U" << int(PrintedOne) << int(NoChange) << 11;
    QTest::newRow("deletion of a printed invoice") << int(Admin) << "D" << int(PrintedOne) << int(NoChange) << 11;
    QTest::newRow("no lines") << int(Admin) << "S" << int(NewOne) << int(NoLines) << -1;
    QTest::newRow("line without product") << int(Admin) << "S" << int(NewOne) << int(LineWithoutProduct) << -1;
    QTest::newRow("zero quantity") << int(Admin) << "S" << int(NewOne) << int(ZeroQuantity) << -1;
    QTest::newRow("zero weight") << int(Admin) << "S" << int(NewOne) << int(ZeroWeight) << -1;
    QTest::newRow("price not a number") << int(Admin) << "S" << int(NewOne) << int(PriceNotANumber) << -1;
    QTest::newRow("negative price") << int(Admin) << "U" << int(OwnNumbered) << int(NegativePrice) << -1;
    QTest::newRow("waybill after the manufacturer's invoice") << int(Admin) << "S" << int(NewOne) << int(WaybillAfterInvoice) << -1;
    QTest::newRow("no currency") << int(CompanyAdmin) << "S" << int(NewOne) << int(NoCurrency) << -1;
    QTest::newRow("cargo that is no cargo company") << int(CompanyAdmin) << "S" << int(NewOne) << int(CargoNotACargoCompany) << -1;
    QTest::newRow("customs side without passport") << int(Admin) << "S" << int(NewOne) << int(NoPassport) << -1;
    QTest::newRow("customs side without customs gate") << int(Admin) << "S" << int(NewOne) << int(NoCustomsGate) << -1;
    QTest::newRow("manufacturer's invoice after the special invoice")
        << int(Admin) << "S" << int(NewOne) << int(ManufacturerAfterSpecialInvoice) << -1;
    QTest::newRow("unknown operation word") << int(Admin) << "X" << int(NewOne) << int(NoChange) << -1;
    QTest::newRow("shop user without the right") << int(ShopUser) << "S" << int(NewOne) << int(NoChange) << -1;
    QTest::newRow("customs officers do not enter invoices") << int(Customs) << "S" << int(NewOne) << int(NoChange) << -1;
    QTest::newRow("company enters for another company") << int(CompanyAdmin) << "S" << int(NewOne) << int(OtherCompany) << -1;
    QTest::newRow("company changes another company's") << int(CompanyAdmin) << "U" << int(OtherCompanyNew) << int(NoChange) << -1;
    QTest::newRow("company deletes another company's") << int(CompanyAdmin) << "D" << int(OtherCompanyNew) << int(NoChange) << -1;
    QTest::newRow("unknown invoice") << int(Admin) << "U" << int(UnknownOne) << int(NoChange) << -1;
}

void TestSpecialInvoiceService::invoiceRefusals()
{
    QFETCH(int, user);
    QFETCH(QString, operation);
    QFETCH(int, target);
    QFETCH(int, change);
    QFETCH(int, expected);

    const auto eq = [](const char *field, const QString &value) { return where(QString::fromLatin1(field), QStringLiteral("="), value); };
    const QString own = QString::number(m_ownCompany);
    QString targetId;
    switch (target) {
    case OwnNumbered: targetId = saveNewInvoice(newInvoice()); break;
    case ApprovedOne: targetId = m_template.ID; break;
    case PrintedOne:
        targetId = firstInvoiceId({eq("M.CustomerId", own), eq("M.InvoicePrintedC", QStringLiteral("E")), eq("M.InvoiceApproved", QStringLiteral("H"))});
        break;
    case OtherCompanyNew:
        targetId = firstInvoiceId({eq("M.CustomerId", QString::number(m_otherCompany)), eq("M.InvoicePrintedC", QStringLiteral("H"))});
        break;
    default: break;
    }
    TOFTInvoice invoice = newInvoice();
    if (target == UnknownOne)
        invoice.ID = QStringLiteral("987654");
    else if (target != NewOne) {
        QVERIFY(!targetId.isEmpty());
        invoice = soap()->getInvoiceOFT(token(Admin), targetId);
    }
    TOFTInvoiceProduct &line = invoice.FaturaUrunler.first();
    switch (change) {
    case TakenNumber:
        invoice.FATURA_SERISI = m_template.FATURA_SERISI;
        invoice.FATURA_NUMARASI = m_template.FATURA_NUMARASI;
        break;
    case NoLines: invoice.FaturaUrunler.clear(); break;
    case LineWithoutProduct: line.URUN_ID = 0; break;
    case ZeroQuantity: line.MIKTAR = 0; break;
    case ZeroWeight: line.AGIRLIK = 0; break;
    case PriceNotANumber: line.BIRIM_FIYATI = std::nan(""); break;
    case NegativePrice: line.BIRIM_FIYATI = -10; break;
    case WaybillAfterInvoice: invoice.IMALATCI_IRSALIYE_TARIHI = invoice.IMALATCI_FATURA_TARIHI.addDays(1); break;
    case NoCurrency: invoice.FATURA_DOVIZ_ID = -1; break;
    case CargoNotACargoCompany: invoice.KARGO_FIRMASI_ID = invoice.FATURA_DOVIZ_ID; break;
    case NoPassport: invoice.PASAPORT_NO = QStringLiteral("  "); break;
    case NoCustomsGate: invoice.GUMRUK_KAPISI_ID = 0; break;
    case ManufacturerAfterSpecialInvoice: invoice.IMALATCI_FATURA_TARIHI = invoice.FATURA_TARIHI.addDays(1); break;
    case OtherCompany: invoice.FATURA_FIRMA_ID = m_otherCompany; break;
    default: break;
    }

    const int before = invoices({}).size();
    const TOFTInvoice targetBefore = targetId.isEmpty() ? TOFTInvoice{} : soap()->getInvoiceOFT(token(Admin), targetId);
    QCOMPARE(soap()->setInvoiceOFT(token(user), invoice, operation), expected);
    // A refusal changes nothing.
    QCOMPARE(invoices({}).size(), before);
    if (!targetId.isEmpty())
        QCOMPARE(soap()->getInvoiceOFT(token(Admin), targetId), targetBefore);
}

enum ApprovalTarget { PrintedFresh, UnprintedFresh, UnknownInvoice };

void TestSpecialInvoiceService::approve_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("dated");
    QTest::addColumn<bool>("takenNumber");
    QTest::addColumn<int>("expected");

    QTest::newRow("customs officer approves") << int(Customs) << int(PrintedFresh) << "E" << true << false << 0;
    QTest::newRow("administrator approves") << int(Admin) << int(PrintedFresh) << "E" << true << false << 0;
    QTest::newRow("approval number given before") << int(Customs) << int(PrintedFresh) << "E" << true << true << 8;
    QTest::newRow("not printed") << int(Customs) << int(UnprintedFresh) << "E" << true << false << -1;
    QTest::newRow("company administrator") << int(CompanyAdmin) << int(PrintedFresh) << "E" << true << false << -1;
    QTest::newRow("customs officer without the right") << int(CustomsWithoutRights) << int(PrintedFresh) << "E" << true << false << -1;
    QTest::newRow("no approval date") << int(Customs) << int(PrintedFresh) << "E" << false << false << -1;
    QTest::newRow("not an approval") << int(Customs) << int(PrintedFresh) << "H" << true << false << -1;
    QTest::newRow("unknown invoice") << int(Customs) << int(UnknownInvoice) << "E" << true << false << -1;
}

void TestSpecialInvoiceService::approve()
{
    QFETCH(int, user);
    QFETCH(int, target);
    QFETCH(QString, flag);
    QFETCH(bool, dated);
    QFETCH(bool, takenNumber);
    QFETCH(int, expected);

    QString id = QStringLiteral("987654");
    if (target == PrintedFresh)
        id = printedNewInvoice();
    else if (target == UnprintedFresh)
        id = saveNewInvoice(newInvoice());
    QVERIFY(!id.isEmpty());

    // The approval window sends the key, the date, the number and "E" only.
    TOFTInvoice approval;
    approval.ID = id;
    approval.ONAYLANDI = flag;
    approval.ONAY_TARIHI = dated ? QDate::currentDate() : QDate();
    approval.ONAY_NO = takenNumber ? m_template.ONAY_NO : QStringLiteral("TSTEX%1").arg(++m_numbers);
    const TOFTInvoice before = target == UnknownInvoice ? TOFTInvoice{} : soap()->getInvoiceOFT(token(Admin), id);
    QCOMPARE(soap()->approveInvoiceOFT(token(user), approval), expected);
    if (target == UnknownInvoice)
        return;
    const TOFTInvoice after = soap()->getInvoiceOFT(token(Admin), id);
    if (expected != 0) {
        QCOMPARE(after, before);
        return;
    }
    QCOMPARE(after.ONAYLANDI, QStringLiteral("E"));
    QCOMPARE(after.ONAY_NO, approval.ONAY_NO);
    QCOMPARE(after.ONAY_TARIHI, approval.ONAY_TARIHI);
    // The approved invoice is offered to purchase instructions of its currency.
    const auto open = openInvoices(after.FATURA_DOVIZ_ID);
    QVERIFY(std::any_of(open.cbegin(), open.cend(), [&](const TDABDetail &d) {
        return d.OFTId == id && kurus(d.TalimataAcikTutar) == kurus(after.FATURA_ESYANIN_KIYMETI);
    }));
}

void TestSpecialInvoiceService::printCounts()
{
    const QString id = saveNewInvoice(newInvoice());
    QVERIFY(!id.isEmpty());
    TOFTInvoice printed;
    printed.ID = id;
    printed.FATURA_YAZDIRILDI = 99; // the service counts, not the client
    QCOMPARE(soap()->setPrintCountInvoiceOFT(token(Customs), printed), ResultCode::Ok);
    QCOMPARE(soap()->setPrintCountInvoiceOFT(token(Admin), printed), ResultCode::Ok);
    // Only the customs side's prints count; unknown invoices count nothing.
    QCOMPARE(soap()->setPrintCountInvoiceOFT(token(CompanyAdmin), printed), ResultCode::Refused);
    TOFTInvoice unknown;
    unknown.ID = QStringLiteral("987654");
    QCOMPARE(soap()->setPrintCountInvoiceOFT(token(Customs), unknown), ResultCode::Refused);

    const TOFTInvoice got = soap()->getInvoiceOFT(token(Admin), id);
    QCOMPARE(got.FATURA_YAZDIRILDI, 2);
    QCOMPARE(got.FATURA_YAZDIRILDIHARF, QStringLiteral("E"));
    QCOMPARE(soap()->setInvoiceOFT(token(Admin), got, QStringLiteral("U")), SpecialInvoiceResult::Printed);
}

void TestSpecialInvoiceService::invoiceListFilters_data()
{
    QTest::addColumn<TWhereFields>("conditions");
    QTest::addColumn<InvoiceRowCheck>("check");
    QTest::addColumn<bool>("someExpected");

    const auto w = [](const char *field, const char *op, const QString &value, const char *type = "STRING") {
        return where(QString::fromLatin1(field), QString::fromLatin1(op), value, QString::fromLatin1(type));
    };
    const QDate from = QDate::currentDate().addDays(-100);
    const QDate to = QDate::currentDate().addDays(-40);
    const QString fromText = from.toString(QStringLiteral("yyyy-MM-dd 00:00:00.000"));
    const QString toText = to.toString(QStringLiteral("yyyy-MM-dd 00:00:00.000"));

    QTest::newRow("approved") << TWhereFields{w("M.InvoiceApproved", "=", QStringLiteral("E"))}
                              << InvoiceRowCheck([](const TOFTInvoiceList &r) { return !r.ONAY_NO.isEmpty(); }) << true;
    QTest::newRow("not approved") << TWhereFields{w("M.InvoiceApproved", "=", QStringLiteral("H"))}
                                  << InvoiceRowCheck([](const TOFTInvoiceList &r) { return r.ONAY_NO.isEmpty(); }) << true;
    QTest::newRow("never printed, by count") << TWhereFields{w("M.InvoicePrinted", "=", QStringLiteral("0"), "INTEGER")}
                                             << InvoiceRowCheck([](const TOFTInvoiceList &r) { return r.BASIM_YAPILDI == QLatin1String("H"); })
                                             << true;
    QTest::newRow("printed, by count") << TWhereFields{w("M.InvoicePrinted", ">=", QStringLiteral("1"), "INTEGER")}
                                       << InvoiceRowCheck([](const TOFTInvoiceList &r) { return r.BASIM_YAPILDI == QLatin1String("E"); })
                                       << true;
    QTest::newRow("printed, by flag") << TWhereFields{w("M.InvoicePrintedC", "=", QStringLiteral("E"))}
                                      << InvoiceRowCheck([](const TOFTInvoiceList &r) { return r.BASIM_YAPILDI == QLatin1String("E"); })
                                      << true;
    QTest::newRow("company name contains") << TWhereFields{w("C1.CustomerName", "LIKE", QStringLiteral("KUYUMCULUK"))}
                                           << InvoiceRowCheck([](const TOFTInvoiceList &r) { return r.IMALATCI_UNVANI.contains(QStringLiteral("KUYUMCULUK")); })
                                           << true;
    QTest::newRow("invoice date range") << TWhereFields{w("M.InvoiceDate", ">=", fromText), w("M.InvoiceDate", "<=", toText)}
                                        << InvoiceRowCheck([=](const TOFTInvoiceList &r) { return r.FATURA_TARIHI >= from && r.FATURA_TARIHI <= to; })
                                        << true;
    QTest::newRow("manufacturer's invoice from a day")
        << TWhereFields{w("M.ManufacturerInvoiceDate", ">=", toText)}
        << InvoiceRowCheck([=](const TOFTInvoiceList &r) { return r.IMALATCI_FATURA_TARIHI >= to; }) << true;
    QTest::newRow("customs gate contains") << TWhereFields{w("E2.Name", "LIKE", QStringLiteral("GÜRBULAK"))}
                                           << InvoiceRowCheck([](const TOFTInvoiceList &r) { return r.GUMRUK_KAPISI.contains(QStringLiteral("GÜRBULAK")); })
                                           << true;
    QTest::newRow("serial and number contain") << TWhereFields{w("M.InvoiceSerial", "LIKE", QStringLiteral("BGZ")), w("M.InvoiceNo", "LIKE", QStringLiteral("0001"))}
                                               << InvoiceRowCheck([](const TOFTInvoiceList &r) {
                                                      return r.FATURA_SERISI.contains(QStringLiteral("BGZ")) && r.FATURA_NUMARASI.contains(QStringLiteral("0001"));
                                                  })
                                               << true;
    const int other = m_otherCompany;
    QTest::newRow("approved of one company")
        << TWhereFields{w("M.InvoiceApproved", "=", QStringLiteral("E")), w("M.CustomerId", "=", QString::number(other))}
        << InvoiceRowCheck([=](const TOFTInvoiceList &r) { return !r.ONAY_NO.isEmpty() && r.FATURA_FIRMAID == other; }) << true;
    QTest::newRow("a quote in a value is only text")
        << TWhereFields{w("M.InvoiceSerial", "=", QStringLiteral("X' OR '1'='1"))}
        << InvoiceRowCheck([](const TOFTInvoiceList &) { return false; }) << false;
}

void TestSpecialInvoiceService::invoiceListFilters()
{
    QFETCH(TWhereFields, conditions);
    QFETCH(InvoiceRowCheck, check);
    QFETCH(bool, someExpected);

    QList<QString> expected;
    for (const TOFTInvoiceList &row : invoices({})) {
        if (check(row))
            expected.append(row.FATURAID);
    }
    QList<QString> got;
    for (const TOFTInvoiceList &row : invoices(conditions))
        got.append(row.FATURAID);
    QCOMPARE(got, expected);
    QCOMPARE(!expected.isEmpty(), someExpected);

    // A company administrator gets the same filter within its own company only.
    for (const TOFTInvoiceList &row : invoices(conditions, CompanyAdmin))
        QCOMPARE(row.FATURA_FIRMAID, m_ownCompany);
}

void TestSpecialInvoiceService::listOrderAndSearch_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("search");        // starts with, on the same column
    QTest::addColumn<TWhereFields>("conditions");
    QTest::addColumn<int>("checkColumn");       // each row's value there contains checkText
    QTest::addColumn<QString>("checkText");

    const auto w = [](const char *field, const char *op, const QString &value) {
        return TWhereFields{where(QString::fromLatin1(field), QString::fromLatin1(op), value)};
    };
    QTest::newRow("invoices by number") << int(lkOFTInvoices) << 15 << QString() << TWhereFields{} << -1 << QString();
    QTest::newRow("invoices by manufacturer's amount") << int(lkOFTInvoices) << 16 << QString() << TWhereFields{} << -1 << QString();
    QTest::newRow("invoices by date") << int(lkOFTInvoices) << 13 << QString() << TWhereFields{} << -1 << QString();
    QTest::newRow("invoices of buyers starting") << int(lkOFTInvoices) << 10 << QStringLiteral("ELDAR") << TWhereFields{} << -1 << QString();
    QTest::newRow("instructions by number") << int(lkDABRecords) << 2 << QString() << TWhereFields{} << -1 << QString();
    QTest::newRow("instructions by amount") << int(lkDABRecords) << 7 << QString() << TWhereFields{} << -1 << QString();
    QTest::newRow("instructions of a bank") << int(lkDABRecords) << 5 << QStringLiteral("TÜRKİYE İŞ") << TWhereFields{} << -1 << QString();
    QTest::newRow("printed instructions") << int(lkDABRecords) << 2 << QString() << w("D.Printed", "=", QStringLiteral("E")) << 1
                                          << QStringLiteral("E");
    QTest::newRow("instructions of a currency") << int(lkDABRecords) << 3 << QString()
                                                << w("D.CurrencyId", "=", QString::number(m_template.FATURA_DOVIZ_ID)) << 8
                                                << m_template.FATURA_DOVIZ_KODU;
    QTest::newRow("instructions: a quote in a value is only text")
        << int(lkDABRecords) << 2 << QString() << w("D.Printed", "=", QStringLiteral("E' OR '1'='1")) << 1 << QStringLiteral("'");
    QTest::newRow("open invoices by open amount") << int(lkDABAvailableInvoices) << 8 << QString() << TWhereFields{} << -1 << QString();
    QTest::newRow("open invoices by serial") << int(lkDABAvailableInvoices) << 2 << QStringLiteral("ANK") << TWhereFields{} << -1 << QString();
    QTest::newRow("open invoices of a company") << int(lkDABAvailableInvoices) << 1 << QString()
                                                << w("C1.CustomerName", "LIKE", QStringLiteral("EGE HALI")) << 4 << QStringLiteral("EGE HALI");
    QTest::newRow("open invoices: a quote in a value is only text")
        << int(lkDABAvailableInvoices) << 1 << QString() << w("M.InvoiceSerial", "=", QStringLiteral("ANK' OR 'x'='x")) << 2
        << QStringLiteral("'");
}

void TestSpecialInvoiceService::listOrderAndSearch()
{
    QFETCH(int, kind);
    QFETCH(int, column);
    QFETCH(QString, search);
    QFETCH(TWhereFields, conditions);
    QFETCH(int, checkColumn);
    QFETCH(QString, checkText);

    // The rows of a query as the values of its grid columns.
    const auto rows = [&](const TListSearchParams &p) {
        QList<QVariantList> result;
        const auto add = [&](const auto &records) {
            for (const auto &r : records) {
                QVariantList values;
                for (int c = 0; c < listColumns(kind).size(); ++c)
                    values.append(columnValue(r, kind, c));
                result.append(values);
            }
        };
        switch (kind) {
        case lkOFTInvoices: add(soap()->listInvoiceOFT(token(Admin), p)); break;
        case lkDABRecords: add(soap()->listDABRecords(token(Admin), p)); break;
        default: add(soap()->availableDABInvoices(token(Admin), m_template.FATURA_DOVIZ_ID, p));
        }
        return result;
    };
    TListSearchParams p = wholeList(conditions, column);
    if (!search.isEmpty()) {
        p.LikeColumnID = column;
        p.LikeCondition = search;
        p.LikeType = 1;
    }
    const QList<QVariantList> got = rows(p);
    for (int i = 1; i < got.size(); ++i) {
        const QVariant &a = got[i - 1][column];
        const QVariant &b = got[i][column];
        // Instruction numbers are whole numbers and ordered as such.
        const bool ordered = kind == lkDABRecords && column == 2 ? a.toLongLong() <= b.toLongLong() : inOrder(a, b);
        QVERIFY2(ordered, qPrintable(a.toString() + QStringLiteral(" > ") + b.toString()));
    }
    for (const QVariantList &row : got)
        QVERIFY(row[column].toString().startsWith(search));
    if (checkColumn < 0) {
        QVERIFY(got.size() > 1);
        return;
    }
    // The filter keeps exactly the rows that match it; a quote in a value
    // matches nothing, for no value holds one.
    qsizetype matching = 0;
    for (const QVariantList &row : rows(wholeList({}, column)))
        matching += row[checkColumn].toString().contains(checkText) ? 1 : 0;
    for (const QVariantList &row : got)
        QVERIFY(row[checkColumn].toString().contains(checkText));
    QCOMPARE(got.size(), matching);
    QCOMPARE(matching > 0, checkText != QLatin1String("'"));
}

void TestSpecialInvoiceService::listRefusesWhatItDoesNotKnow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<TListSearchParams>("params");

    const auto withWhere = [](const char *field, const char *op, const char *value) {
        return wholeList({where(QString::fromLatin1(field), QString::fromLatin1(op), QString::fromUtf8(value))});
    };
    for (const int kind : {int(lkOFTInvoices), int(lkDABRecords), int(lkDABAvailableInvoices)}) {
        const QByteArray name = QByteArray::number(kind);
        QTest::newRow(name + ": unknown field") << kind << withWhere("M.RecStat", "=", "2");
        QTest::newRow(name + ": SQL as a field name") << kind << withWhere("1=1 OR M.InvoiceNo", "=", "1");
        QTest::newRow(name + ": unknown operator") << kind << withWhere(kind == lkDABRecords ? "D.Printed" : "M.InvoiceNo", "; DROP TABLE", "1");
        QTest::newRow(name + ": SQL in a number") << kind << withWhere(kind == lkDABRecords ? "D.CurrencyId" : "M.CustomerId", "=", "1 OR 1=1");
        QTest::newRow(name + ": column out of the table") << kind << wholeList({}, 42);
    }
}

void TestSpecialInvoiceService::listRefusesWhatItDoesNotKnow()
{
    QFETCH(int, kind);
    QFETCH(TListSearchParams, params);

    const auto call = [&](const TListSearchParams &p) -> qsizetype {
        switch (kind) {
        case lkOFTInvoices: return soap()->listInvoiceOFT(token(Admin), p).size();
        case lkDABRecords: return soap()->listDABRecords(token(Admin), p).size();
        default: return soap()->availableDABInvoices(token(Admin), m_template.FATURA_DOVIZ_ID, p).size();
        }
    };
    const qsizetype before = call(wholeList());
    QVERIFY_THROWS_EXCEPTION(VelstorError, call(params));
    QCOMPARE(call(wholeList()), before);
}

void TestSpecialInvoiceService::readsNeedRightAndReach_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("otherCompanysRecord");

    for (const char *operation : {"getInvoiceOFT", "listInvoiceOFT", "getDABRecord", "listDABRecords", "availableDABInvoices"})
        QTest::newRow(QByteArray("shop user: ") + operation) << int(ShopUser) << QString::fromLatin1(operation) << false;
    QTest::newRow("company reads another company's invoice") << int(CompanyAdmin) << "getInvoiceOFT" << true;
    QTest::newRow("company reads another company's instruction") << int(CompanyAdmin) << "getDABRecord" << true;
}

void TestSpecialInvoiceService::readsNeedRightAndReach()
{
    QFETCH(int, user);
    QFETCH(QString, operation);
    QFETCH(bool, otherCompanysRecord);

    const int company = otherCompanysRecord ? m_otherCompany : m_ownCompany;
    const QString invoice = firstInvoiceId({where(QStringLiteral("M.CustomerId"), QStringLiteral("="), QString::number(company))});
    QString instruction;
    for (const TDABRecord &r : soap()->listDABRecords(token(Admin), wholeList())) {
        if (r.DABFirmaID == company)
            instruction = r.DABID;
    }
    QVERIFY(!invoice.isEmpty() && !instruction.isEmpty());
    try {
        if (operation == QLatin1String("getInvoiceOFT"))
            soap()->getInvoiceOFT(token(user), invoice);
        else if (operation == QLatin1String("listInvoiceOFT"))
            soap()->listInvoiceOFT(token(user), wholeList());
        else if (operation == QLatin1String("getDABRecord"))
            soap()->getDABRecord(token(user), instruction);
        else if (operation == QLatin1String("listDABRecords"))
            soap()->listDABRecords(token(user), wholeList());
        else
            soap()->availableDABInvoices(token(user), m_template.FATURA_DOVIZ_ID, wholeList());
        QFAIL("the read was answered");
    } catch (const VelstorError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("yetkiniz yok")) || e.message().contains(QStringLiteral("bulunamadı")),
                 qPrintable(e.message()));
    }
    // The own company's records stay readable to the company.
    if (otherCompanysRecord)
        QVERIFY(!soap()->listInvoiceOFT(token(CompanyAdmin), wholeList()).isEmpty());
}

enum InstructionChange {
    Valid, MoreThanOpen, UnapprovedInvoice, OtherCurrency, AmountNotTheSum, NoDetails, NothingTaken,
    BranchOfOtherBank, NoNumber, NumberNotNumeric, NumberTaken, InvoiceOfOtherCompany, TwoCompanies
};
enum InstructionTarget { NewInstruction, PrintedInstruction, OtherCompanysInstruction, UnknownInstruction };

void TestSpecialInvoiceService::instructionRefusals_data()
{
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("expected");

    QTest::newRow("valid") << int(CompanyAdmin) << "S" << int(NewInstruction) << int(Valid) << 0;
    QTest::newRow("more than the invoice leaves open") << int(CompanyAdmin) << "S" << int(NewInstruction) << int(MoreThanOpen) << 13;
    QTest::newRow("invoice not approved") << int(CompanyAdmin) << "S" << int(NewInstruction) << int(UnapprovedInvoice) << -1;
    QTest::newRow("invoice in another currency") << int(CompanyAdmin) << "S" << int(NewInstruction) << int(OtherCurrency) << -1;
    QTest::newRow("amount is not the sum of the lines") << int(CompanyAdmin) << "S" << int(NewInstruction) << int(AmountNotTheSum) << -1;
    QTest::newRow("no lines") << int(CompanyAdmin) << "S" << int(NewInstruction) << int(NoDetails) << -1;
    QTest::newRow("a line taking nothing") << int(CompanyAdmin) << "S" << int(NewInstruction) << int(NothingTaken) << -1;
    QTest::newRow("branch of another bank") << int(CompanyAdmin) << "S" << int(NewInstruction) << int(BranchOfOtherBank) << -1;
    QTest::newRow("no number") << int(CompanyAdmin) << "S" << int(NewInstruction) << int(NoNumber) << -1;
    QTest::newRow("number not a number") << int(CompanyAdmin) << "S" << int(NewInstruction) << int(NumberNotNumeric) << -1;
    QTest::newRow("number of another instruction") << int(CompanyAdmin) << "S" << int(NewInstruction) << int(NumberTaken) << 2;
    QTest::newRow("company takes from another company's invoice")
        << int(CompanyAdmin) << "S" << int(NewInstruction) << int(InvoiceOfOtherCompany) << -1;
    QTest::newRow("invoices of two companies") << int(Admin) << "S" << int(NewInstruction) << int(TwoCompanies) << -1;
    QTest::newRow("shop user without the right") << int(ShopUser) << "S" << int(NewInstruction) << int(Valid) << -1;
    QTest::newRow("customs officer only looks") << int(Customs) << "S" << int(NewInstruction) << int(Valid) << -1;
    QTest::newRow("change of a printed instruction") << int(Admin) << "U" << int(PrintedInstruction) << int(Valid) << 11;
    QTest::newRow("company changes another company's") << int(CompanyAdmin) << "U" << int(OtherCompanysInstruction) << int(Valid) << -1;
    QTest::newRow("company deletes another company's") << int(CompanyAdmin) << "D" << int(OtherCompanysInstruction) << int(Valid) << -1;
    QTest::newRow("unknown instruction") << int(Admin) << "U" << int(UnknownInstruction) << int(Valid) << -1;
}

void TestSpecialInvoiceService::instructionRefusals()
{
    QFETCH(int, user);
    QFETCH(QString, operation);
    QFETCH(int, target);
    QFETCH(int, change);
    QFETCH(int, expected);

    const int currency = m_template.FATURA_DOVIZ_ID;
    const auto ownOpen = openInvoices(currency, CompanyAdmin);
    QVERIFY(!ownOpen.isEmpty());
    const TDABDetail open = ownOpen.last();
    TDABRecord r = instructionTaking(open, 1.00);
    TDABDetail &line = r.DABDetails.first();
    const auto instructions = soap()->listDABRecords(token(Admin), wholeList());
    switch (change) {
    case MoreThanOpen:
        line.DusulecekTutar = r.DABTalimatTutari = (kurus(open.TalimataAcikTutar) + 1) / 100.0;
        break;
    case UnapprovedInvoice:
        line.OFTId = firstInvoiceId({where(QStringLiteral("M.InvoiceApproved"), QStringLiteral("="), QStringLiteral("H")),
                                     where(QStringLiteral("M.CustomerId"), QStringLiteral("="), QString::number(m_ownCompany)),
                                     where(QStringLiteral("M.CurrencyId"), QStringLiteral("="), QString::number(currency))});
        break;
    case OtherCurrency:
        for (const TDABRecord &i : instructions) {
            if (i.DABDovizID != currency)
                r.DABDovizID = i.DABDovizID;
        }
        break;
    case AmountNotTheSum: r.DABTalimatTutari = 1.01; break;
    case NoDetails: r.DABDetails.clear(); break;
    case NothingTaken:
        line.DusulecekTutar = 0;
        r.DABDetails.append(instructionTaking(open, 1.00).DABDetails.first());
        break;
    case BranchOfOtherBank:
        for (const TDABRecord &i : instructions) {
            if (i.DABBankaID != r.DABBankaID)
                r.DABBankaSubeID = i.DABBankaSubeID;
        }
        break;
    case NoNumber: r.DABTalimatNo = QStringLiteral("0"); break;
    case NumberNotNumeric: r.DABTalimatNo = QStringLiteral("12A"); break;
    case NumberTaken: r.DABTalimatNo = instructions.first().DABTalimatNo; break;
    case InvoiceOfOtherCompany:
    case TwoCompanies: {
        const auto all = openInvoices(currency);
        const auto other = std::find_if(all.cbegin(), all.cend(), [&](const TDABDetail &d) {
            return d.OFTImalatciFirmaAdi != open.OFTImalatciFirmaAdi;
        });
        QVERIFY(other != all.cend());
        TDABDetail second = line;
        second.OFTId = other->OFTId;
        if (change == InvoiceOfOtherCompany) {
            line = second;
        } else {
            r.DABDetails.append(second);
            r.DABTalimatTutari = 2.00;
        }
        break;
    }
    default: break;
    }
    QString targetId;
    if (target == UnknownInstruction)
        targetId = QStringLiteral("987654");
    for (const TDABRecord &i : instructions) {
        if ((target == PrintedInstruction && i.DABPrinted == QLatin1String("E") && i.DABFirmaID == m_ownCompany)
            || (target == OtherCompanysInstruction && i.DABFirmaID == m_otherCompany))
            targetId = i.DABID;
    }
    if (target != NewInstruction) {
        QVERIFY(!targetId.isEmpty());
        r.DABID = targetId;
        if (target != UnknownInstruction)
            r.DABTalimatNo = soap()->getDABRecord(token(Admin), targetId).DABTalimatNo;
    }

    const bool existing = target == PrintedInstruction || target == OtherCompanysInstruction;
    const TDABRecord targetBefore = existing ? soap()->getDABRecord(token(Admin), targetId) : TDABRecord{};
    const auto openBefore = openInvoices(currency);
    const qsizetype countBefore = instructions.size();
    QCOMPARE(soap()->setDABRecord(token(user), r, operation), expected);
    if (expected == 0) {
        QCOMPARE(soap()->listDABRecords(token(Admin), wholeList()).size(), countBefore + 1);
        return;
    }
    // A refusal changes nothing: no instruction more or less, nothing taken.
    QCOMPARE(soap()->listDABRecords(token(Admin), wholeList()).size(), countBefore);
    QCOMPARE(openInvoices(currency), openBefore);
    if (existing)
        QCOMPARE(soap()->getDABRecord(token(Admin), targetId), targetBefore);
}

void TestSpecialInvoiceService::openAmountsAddUp()
{
    // Every special invoice: what live instructions take from it and what it
    // leaves open add up to its goods value, to the kuruş.
    const auto checkSums = [&](int currency) {
        QMap<QString, qint64> taken;
        for (const TDABRecord &r : soap()->listDABRecords(token(Admin), wholeList())) {
            for (const TDABDetail &d : soap()->getDABRecord(token(Admin), r.DABID).DABDetails)
                taken[d.OFTId] += kurus(d.DusulecekTutar);
        }
        for (const TDABDetail &d : openInvoices(currency)) {
            QCOMPARE(kurus(d.HarcananTutar), taken.value(d.OFTId));
            QCOMPARE(kurus(d.ToplamTutar) - kurus(d.HarcananTutar), kurus(d.TalimataAcikTutar));
            QVERIFY(kurus(d.TalimataAcikTutar) > 0);
        }
    };
    const int currency = m_template.FATURA_DOVIZ_ID;
    checkSums(currency);

    // A fresh approved invoice, taken from in tenths that binary doubles cannot hold.
    const QString id = printedNewInvoice();
    TOFTInvoice approval;
    approval.ID = id;
    approval.ONAYLANDI = QStringLiteral("E");
    approval.ONAY_TARIHI = QDate::currentDate();
    approval.ONAY_NO = QStringLiteral("TSTACIK1");
    QCOMPARE(soap()->approveInvoiceOFT(token(Customs), approval), ResultCode::Ok);
    const auto findOpen = [&]() -> std::optional<TDABDetail> {
        for (const TDABDetail &d : openInvoices(currency)) {
            if (d.OFTId == id)
                return d;
        }
        return std::nullopt;
    };
    const auto fresh = findOpen();
    QVERIFY(fresh);
    const qint64 value = kurus(fresh->ToplamTutar);
    QVERIFY(value > 100);

    TDABRecord first = instructionTaking(*fresh, 0.30);
    first.DABDetails.append(first.DABDetails.first());
    first.DABDetails[0].DusulecekTutar = 0.10;
    first.DABDetails[1].DusulecekTutar = 0.20;
    QCOMPARE(soap()->setDABRecord(token(CompanyAdmin), first, QStringLiteral("S")), ResultCode::Ok);
    const QString firstId = newestInstructionId();
    auto after = findOpen();
    QVERIFY(after);
    QCOMPARE(kurus(after->HarcananTutar), 30);
    QCOMPARE(kurus(after->TalimataAcikTutar), value - 30);
    checkSums(currency);

    // Another takes the rest: the invoice is no longer offered.
    TDABRecord rest = instructionTaking(*after, (value - 30) / 100.0);
    QCOMPARE(soap()->setDABRecord(token(CompanyAdmin), rest, QStringLiteral("S")), ResultCode::Ok);
    const QString restId = newestInstructionId();
    QVERIFY(!findOpen());
    checkSums(currency);

    // The first shows what is open to it: all but what the other took.
    TDABRecord loaded = soap()->getDABRecord(token(CompanyAdmin), firstId);
    QCOMPARE(loaded.DABDetails.size(), 1); // one line per invoice
    QCOMPARE(kurus(loaded.DABDetails.first().DusulecekTutar), 30);
    QCOMPARE(kurus(loaded.DABDetails.first().TalimataAcikTutar), 30);
    // Changing it within that is accepted; beyond it is not.
    loaded.DABDetails.first().DusulecekTutar = loaded.DABTalimatTutari = 0.25;
    QCOMPARE(soap()->setDABRecord(token(CompanyAdmin), loaded, QStringLiteral("U")), ResultCode::Ok);
    loaded.DABDetails.first().DusulecekTutar = loaded.DABTalimatTutari = 0.31;
    QCOMPARE(soap()->setDABRecord(token(CompanyAdmin), loaded, QStringLiteral("U")), PurchaseInstructionResult::OverOpenAmount);
    after = findOpen();
    QVERIFY(after);
    QCOMPARE(kurus(after->TalimataAcikTutar), 5);

    // Deleting an instruction gives its amount back.
    TDABRecord withdrawn;
    withdrawn.DABID = restId;
    QCOMPARE(soap()->setDABRecord(token(CompanyAdmin), withdrawn, QStringLiteral("D")), ResultCode::Ok);
    after = findOpen();
    QVERIFY(after);
    QCOMPARE(kurus(after->TalimataAcikTutar), value - 25);
    checkSums(currency);
}

void TestSpecialInvoiceService::clerksRaceForTheLastAmount()
{
    const QString id = printedNewInvoice();
    TOFTInvoice approval;
    approval.ID = id;
    approval.ONAYLANDI = QStringLiteral("E");
    approval.ONAY_TARIHI = QDate::currentDate();
    approval.ONAY_NO = QStringLiteral("TSTYARIS1");
    QCOMPARE(soap()->approveInvoiceOFT(token(Customs), approval), ResultCode::Ok);
    const int currency = m_template.FATURA_DOVIZ_ID;
    TDABDetail open;
    for (const TDABDetail &d : openInvoices(currency)) {
        if (d.OFTId == id)
            open = d;
    }
    QVERIFY(!open.OFTId.isEmpty());

    // Each clerk takes all that is open, at the same moment, each from a desk
    // (loopback address) of its own: the service takes one call of an address
    // at a time, so only calls from different desks overlap.
    constexpr int kClerks = 6;
    std::vector<TDABRecord> records;
    for (int i = 0; i < kClerks; ++i)
        records.push_back(instructionTaking(open, open.TalimataAcikTutar));
    const QString clerkToken = token(CompanyAdmin);
    const quint16 port = m_service.port();
    std::vector<int> results(kClerks, 99);
    raceTogether(
        kClerks,
        [&](int i) {
            return [&, i] {
                results[i] = setDABRecordFromDesk(QStringLiteral("127.0.0.%1").arg(20 + i), port, clerkToken, records[i]);
            };
        },
        60000);
    QCOMPARE(std::count(results.cbegin(), results.cend(), 0), 1);
    QCOMPARE(std::count(results.cbegin(), results.cend(), 13), kClerks - 1);

    qint64 taken = 0;
    for (const TDABRecord &r : soap()->listDABRecords(token(Admin), wholeList())) {
        for (const TDABDetail &d : soap()->getDABRecord(token(Admin), r.DABID).DABDetails) {
            if (d.OFTId == id)
                taken += kurus(d.DusulecekTutar);
        }
    }
    QCOMPARE(taken, kurus(open.ToplamTutar));
}

void TestSpecialInvoiceService::instructionNumbers()
{
    // Each request for a new number gets the next one.
    const int first = soap()->getDABNumber(token(CompanyAdmin), 0);
    const int second = soap()->getDABNumber(token(Admin), 0);
    QVERIFY(first > 0);
    QCOMPARE(second, first + 1);
    // A window that holds an unused number keeps it; once used, it gets another.
    QCOMPARE(soap()->getDABNumber(token(CompanyAdmin), second), second);
    const auto open = openInvoices(m_template.FATURA_DOVIZ_ID, CompanyAdmin);
    QVERIFY(!open.isEmpty());
    TDABRecord r = instructionTaking(open.last(), 0.01);
    r.DABTalimatNo = QString::number(second);
    QCOMPARE(soap()->setDABRecord(token(CompanyAdmin), r, QStringLiteral("S")), ResultCode::Ok);
    QVERIFY(soap()->getDABNumber(token(CompanyAdmin), second) > r.DABTalimatNo.toInt());
    // Numbers are for those who may enter instructions.
    for (const int user : {int(ShopUser), int(Customs)})
        QVERIFY_THROWS_EXCEPTION(VelstorError, soap()->getDABNumber(token(user), 0));
}

void TestSpecialInvoiceService::instructionPrintCount()
{
    const auto open = openInvoices(m_template.FATURA_DOVIZ_ID, CompanyAdmin);
    QVERIFY(!open.isEmpty());
    QCOMPARE(soap()->setDABRecord(token(CompanyAdmin), instructionTaking(open.last(), 0.05), QStringLiteral("S")), ResultCode::Ok);
    TDABRecord r = soap()->getDABRecord(token(CompanyAdmin), newestInstructionId());
    // The company's own prints do not mark it; the customs side's do, counted by the service.
    QCOMPARE(soap()->setPrintCountDAB(token(CompanyAdmin), r), ResultCode::Refused);
    r.DABPrintedCount = 40;
    QCOMPARE(soap()->setPrintCountDAB(token(Customs), r), ResultCode::Ok);
    QCOMPARE(soap()->setPrintCountDAB(token(Admin), r), ResultCode::Ok);
    const TDABRecord printed = soap()->getDABRecord(token(CompanyAdmin), r.DABID);
    QCOMPARE(printed.DABPrinted, QStringLiteral("E"));
    QCOMPARE(printed.DABPrintedCount, 2);
    TDABRecord unknown;
    unknown.DABID = QStringLiteral("987654");
    QCOMPARE(soap()->setPrintCountDAB(token(Customs), unknown), ResultCode::Refused);
    // Printed, it is no longer changed, but it may be withdrawn.
    QCOMPARE(soap()->setDABRecord(token(CompanyAdmin), printed, QStringLiteral("U")), PurchaseInstructionResult::Printed);
    QCOMPARE(soap()->setDABRecord(token(CompanyAdmin), printed, QStringLiteral("D")), ResultCode::Ok);
    QVERIFY_THROWS_EXCEPTION(VelstorError, soap()->getDABRecord(token(CompanyAdmin), r.DABID));
}

QTEST_GUILESS_MAIN(TestSpecialInvoiceService)
#include "tst_oft_invoice_service.moc"
