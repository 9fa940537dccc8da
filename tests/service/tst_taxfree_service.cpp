// Tax-free refunds, fund transfers, card refunds, invoice books, their lists
// and data sets and the e-invoice documents, against a real service with demo
// data, through the client's own SOAP (IVelstor) and REST proxies.

#include "IVelstor.h"
#include "Money.h"
#include "ProtocolConfig.h"
#include "RaceHarness.h"
#include "RestClient.h"
#include "ServiceProcess.h"
#include "VelstorCodes.h"
#include "VelstorError.h"
#include "ZipReader.h"

#include <QtTest>
#include <pugixml.hpp>

#include <functional>
#include <memory>

namespace {

using Edit = std::function<void(TTaxfreePayment &)>;

// Converts a lira amount into whole kuruş through Decimal, so the tests compare exact integers
// instead of doubles; 14.00 gives 1400 and 280.00 gives 28000.
qint64 kurus(double lira)
{
    return Decimal::fromDouble(lira).minorUnits();
}

// A list request with no column filter: the like and where column ids are left at -1, and the
// ordering column defaults to 1. Callers add WhereList conditions, or set a real column id, when
// they want a filter.
TListSearchParams wholeList(int orderColumn = 1)
{
    TListSearchParams p;
    p.OrderByColumnID = orderColumn;
    p.LikeColumnID = -1;
    p.WhereColumnID = -1;
    return p;
}

// Builds one WhereList condition for the SOAP list calls. The condition defaults to equality and
// the data type to STRING; INTEGER is passed only where a test wants the value read as a number.
TWhereRecord where(const QString &field, const QString &value, const QString &condition = QStringLiteral("="),
                   const QString &type = QStringLiteral("STRING"))
{
    TWhereRecord w;
    w.WhereFieldName = field;
    w.WhereFieldValue = value;
    w.WhereFieldDataType = type;
    w.WhereCondition = condition;
    return w;
}

// The REST data-set counterpart of where(): the same four parts, in field, value, type, condition
// order, with the type always STRING.
TWhereItem item(const QString &field, const QString &value, const QString &condition = QStringLiteral("="))
{
    return {field, value, QStringLiteral("STRING"), condition};
}

// A column of a data set, summed in kuruş.
qint64 columnSum(const TMemTableData &data, const QString &column, const std::function<bool(int)> &rowWanted = {})
{
    // Each cell is turned into kuruş before it is added, so rounding happens per row and the total
    // is an exact integer. An empty rowWanted takes every row; otherwise only the rows it accepts
    // are summed.
    qint64 sum = 0;
    for (int row = 0; row < data.rows.size(); ++row) {
        if (!rowWanted || rowWanted(row))
            sum += kurus(data.value(row, column).toDouble());
    }
    return sum;
}

// The card refund call takes every field base64-encoded. The text is encoded from its UTF-8 bytes,
// and the base64 result is plain ASCII, hence fromLatin1.
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Luhn check counted from the rightmost digit: digits at an odd distance from the end are doubled,
// with 9 taken off when the double is above 9, and the number passes when the sum is a multiple of
// ten.
bool passesLuhn(const QString &card)
{
    int sum = 0;
    for (int i = 0; i < card.size(); ++i) {
        int d = card.at(card.size() - 1 - i).digitValue();
        if (i % 2 == 1)
            d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
    }
    return sum % 10 == 0;
}

// A 16-digit card number passing the Luhn check, of the given first fourteen
// digits and last digit (the simulated bank answers by the last digit).
QString cardNumber(const QString &fourteen, int last)
{
    // Only the second-to-last digit is tried. The check doubles that digit, and doubling with 9
    // taken off maps 0 to 9 onto ten different values, so for fourteen plain digits exactly one
    // candidate passes.
    for (int digit = 0; digit <= 9; ++digit) {
        const QString card = fourteen + QString::number(digit) + QString::number(last);
        if (passesLuhn(card))
            return card;
    }
    return {};
}

// The first child of a node by its local name, whatever its prefix.
pugi::xml_node xmlChild(const pugi::xml_node &node, const char *localName)
{
    // Compares the part after the first colon, or the whole name when there is none, so cbc:UUID
    // and UUID both match "UUID". When nothing matches, the empty node returned still answers
    // child_value and child lookups with empty results, which lets callers chain lookups.
    for (pugi::xml_node c : node.children()) {
        const char *name = c.name();
        const char *colon = std::strchr(name, ':');
        if (std::strcmp(colon ? colon + 1 : name, localName) == 0)
            return c;
    }
    return {};
}

// Like xmlChild, but keeps every matching child in document order. The e-invoice test uses it for
// lines, tax subtotals and document references.
QList<pugi::xml_node> xmlChildren(const pugi::xml_node &node, const char *localName)
{
    QList<pugi::xml_node> found;
    for (pugi::xml_node c : node.children()) {
        const char *colon = std::strchr(c.name(), ':');
        if (std::strcmp(colon ? colon + 1 : c.name(), localName) == 0)
            found.append(c);
    }
    return found;
}

// Parses a node's text as a Decimal. Text that does not parse, including the empty text of a
// missing node, gives -999999, so the comparisons see that value instead of zero.
Decimal amountOf(const pugi::xml_node &node)
{
    return Decimal::fromText(QString::fromUtf8(node.child_value())).value_or(Decimal::fromInt(-999999));
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestTaxfreeService : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs these slots in declaration order against one running service, and later slots
    // build on what earlier ones stored: deliveryStatusNamesShops deletes the C book starting at
    // 600 that invoiceDeliveries delivered, paymentList's agency row expects the ACN02 safe that
    // agencyPayments creates, and cardRefunds' rows continue one payment's card history.
    void initTestCase();
    void setTaxfreePaymentCodes_data();
    void setTaxfreePaymentCodes();
    void changeAndDeleteRefund();
    void serverComputesAmounts_data();
    void serverComputesAmounts();
    void paymentReadsAreScoped_data();
    void paymentReadsAreScoped();
    void agencyPayments();
    void printDataAndUserInfo();
    void cardRefunds_data();
    void cardRefunds();
    void cardNumberNeverKept();
    void invoiceDeliveries_data();
    void invoiceDeliveries();
    void deliveryStatusNamesShops();
    void paymentList_data();
    void paymentList();
    void deliveryList_data();
    void deliveryList();
    void safeMovementsAddUpToBalance();
    void summariesDataSet();
    void electronicInvoicesDataSet_data();
    void electronicInvoicesDataSet();
    void agencyCommissionDataSet();
    void dataSetRefusals_data();
    void dataSetRefusals();
    void eInvoiceDocument_data();
    void eInvoiceDocument();
    void eInvoiceRefund();
    void twoCashiersPayOneInvoice();
    void twoAgencyPaymentsEmptyOneSafe();

private:
    QString login(const QString &user, const QString &password);
    // Gives an empty token for a user that was never logged in, since QHash::value returns a
    // default QString for a missing key.
    QString tokenOf(const QString &user) const { return m_tokens.value(user); }
    int definition(int kind, const QString &code);
    QList<TMemTableData> dataSet(const QString &token, int type, const QList<TWhereItem> &items);
    TTaxfreePayment bookRefund(const QString &company, const QString &shop, const QString &serial, int number, double base20,
                               double base10 = 0) const;
    TTaxfreePayment transfer(int safe, double amount, const QString &note) const;
    TVelstorResult save(const QString &user, const TTaxfreePayment &p, const QString &op = QStringLiteral("S"));
    TDatasetTaxfreePaymentList payments(const QString &user, const QList<TWhereRecord> &conditions);
    int createAgencyUser(const QString &email, const QString &password, const QString &safeCode);

    // The service under test, started in initTestCase; its base URL feeds both the SOAP
    // configuration and the REST connection m_rest.
    ServiceProcess m_service;
    DSRestConnection m_rest;
    QHash<QString, QString> m_tokens;       // by user
    QHash<QString, int> m_companies;        // by customer code
    QHash<QString, int> m_shops;            // by shop code
    QHash<QString, int> m_safes;            // by safe code
    // Definition ids that initTestCase looks up by code: the IST gate, the DE country, the TXF
    // invoice type, the MB01 printing house and the PA01 agency. They stay 0 until then, and
    // definition() leaves -1 for a code it cannot find.
    int m_gateIst = 0, m_countryDe = 0, m_invoiceType = 0, m_printingHouse = 0, m_agency = 0;
    QString m_cardRefundPayment;            // the demo's card refund still to pay
};

// A refused login is only logged. The empty token it then returns is what initTestCase checks for.
QString TestTaxfreeService::login(const QString &user, const QString &password)
{
    const TLoginInfo info = GetVelstorService()->login(user, password);
    if (!info.State)
        qWarning() << "login refused:" << user << info.StateMessage;
    return info.Token;
}

int TestTaxfreeService::definition(int kind, const QString &code)
{
    TListParams params;
    params.WhereItems = {item(QStringLiteral("RecordType"), QString::number(kind))};
    // Data set 7, filtered by RecordType, lists the definitions of one kind. The row whose Code
    // matches gives its DefinitionId, and -1 comes back when none matches. QList::value(0) yields
    // an empty table when the call returns no tables, so the loop then runs zero times.
    const TMemTableData data = TServerMethodsClient(&m_rest).GetDataSet(tokenOf(QStringLiteral("ADMIN")), 7, params).value(0);
    for (int row = 0; row < data.rows.size(); ++row) {
        if (data.value(row, QStringLiteral("Code")).toString() == code)
            return data.value(row, QStringLiteral("DefinitionId")).toInt();
    }
    return -1;
}

// Runs a REST data set of the given type with WhereItems conditions and returns every table it
// gives; the tests read the first one.
QList<TMemTableData> TestTaxfreeService::dataSet(const QString &token, int type, const QList<TWhereItem> &items)
{
    TListParams params;
    params.WhereItems = items;
    return TServerMethodsClient(&m_rest).GetDataSet(token, type, params);
}

// A refund (record type 1) paid from KASA01 at the IST gate. An unknown or empty shop code gives
// ShopId -1, the no-shop form that agency payments use, and an unknown company gives 0.
// OperationNo -1 and the missing OperationDate leave numbering and the date to the service.
TTaxfreePayment TestTaxfreeService::bookRefund(const QString &company, const QString &shop, const QString &serial, int number,
                                              double base20, double base10) const
{
    TTaxfreePayment p;
    p.OperationNo = -1;
    p.RecordType = 1;
    p.CustomerId = m_companies.value(company);
    p.ShopId = m_shops.value(shop, -1);
    p.InvoiceSerial = serial;
    p.InvoiceNo = QString::number(number);
    // The invoice is dated three days back and approved one day back, so the approval follows the
    // invoice; the "approval before the invoice" row reverses this to get code 3.
    p.InvoiceDate = QDate::currentDate().addDays(-3);
    p.ApproveDate = QDate::currentDate().addDays(-1);
    // The approval number is derived from the invoice number, e.g. IST100201 for 100201, so each
    // refund carries a distinct one.
    p.ApproveNo = QStringLiteral("IST%1").arg(number);
    p.TouristNameSurname = QStringLiteral("ANNA KOWALSKA");
    p.TouristPassportId = QStringLiteral("EK4471920");
    p.TouristNationalityId = m_countryDe;
    p.CustomId = m_gateIst;
    p.AccountsPayableId = m_safes.value(QStringLiteral("KASA01"));
    p.SubTotal20 = base20;
    p.SubTotal10 = base10;
    // H marks the payment as neither linked to a summary nor an e-invoice; the tests filter linked
    // payments and e-invoices by E.
    p.CompendiumConnected = QStringLiteral("H");
    p.eInvoice = QStringLiteral("H");
    return p;
}

// A fund transfer (record type 2) into a safe. The amount goes in ReturnTotal: positive to add
// cash, negative to correct it. -1 stands for no company, no shop and no currency, and the
// operation date is today.
TTaxfreePayment TestTaxfreeService::transfer(int safe, double amount, const QString &note) const
{
    TTaxfreePayment p;
    p.RecordType = 2;
    p.AccountsPayableId = safe;
    p.OperationDate = QDate::currentDate();
    p.ReturnTotal = amount;
    p.Note = note;
    p.CustomerId = -1;
    p.ShopId = -1;
    p.CurrencyId = -1;
    return p;
}

// Op S saves a new record, U changes one and D deletes one, as the tests use them. On a successful
// save, ResultMessage holds the new payment's id.
TVelstorResult TestTaxfreeService::save(const QString &user, const TTaxfreePayment &p, const QString &op)
{
    return GetVelstorService()->setTaxfreePayment(tokenOf(user), p, op);
}

// Lists payments as the given user, with the given WhereList conditions on top of wholeList(). An
// empty list asks for every payment the user may see.
TDatasetTaxfreePaymentList TestTaxfreeService::payments(const QString &user, const QList<TWhereRecord> &conditions)
{
    TListSearchParams params = wholeList();
    params.WhereList = conditions;
    return GetVelstorService()->listTaxfreePayment(tokenOf(user), params);
}

// A payment-agency user of the demo agency whose own safe is a new cash safe.
int TestTaxfreeService::createAgencyUser(const QString &email, const QString &password, const QString &safeCode)
{
    // Works in three steps, in this order: define the safe as a refund point at the IST gate, add
    // it to the PA01 agency's authorised safes, then create a user of group type 6 whose payment
    // safe it is. Any refused step returns -1, and callers check for an id above 0.
    const QString admin = tokenOf(QStringLiteral("ADMIN"));
    auto soap = GetVelstorService();
    TDefinition safe;
    safe.xCode = safeCode;
    safe.xName = safeCode + QStringLiteral(" ACENTE KASASI");
    safe.x1 = QStringLiteral("N");
    safe.x2 = QStringLiteral("TL");
    safe.x4 = QString::number(m_gateIst);
    // setDefinition answers 0 on success. The new safe's id is then looked up by its code.
    if (soap->setDefinition(admin, tdIadeNoktasi, safe, QStringLiteral("S")) != 0)
        return -1;
    const int safeId = definition(tdIadeNoktasi, safeCode);
    // Recorded so that later tests can find the new safe by code, e.g. paymentList's agency row
    // for ACN02.
    m_safes.insert(safeCode, safeId);
    // The agency's safes: what it had, and the new one.
    TListParams params;
    // The authorised list is sent whole. The safes the agency already holds are therefore read
    // first and sent back alongside the new one.
    params.WhereItems = {item(QStringLiteral("RecordType"), QString::number(tdOdemeAcentesiYetkiliKasa)),
                         item(QStringLiteral("SeniorOwner"), QString::number(m_agency))};
    const TMemTableData held = TServerMethodsClient(&m_rest).GetDataSet(admin, 7, params).value(0);
    QStringList keys, names;
    for (int row = 0; row < held.rows.size(); ++row) {
        keys << held.value(row, QStringLiteral("Code")).toString();
        // Keys and names go as bracketed comma lists, names in double quotes, e.g. [12,57] and
        // ["KASA","ACN02 ACENTE KASASI"].
        names << QStringLiteral("\"%1\"").arg(held.value(row, QStringLiteral("Name")).toString());
    }
    keys << QString::number(safeId);
    names << QStringLiteral("\"%1\"").arg(safe.xName);
    if (TServerMethodsClient(&m_rest).SetPaymentAgencyAuthorisedSafeList(admin, QLatin1Char('[') + keys.join(QLatin1Char(',')) + QLatin1Char(']'),
                                                                         QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']'),
                                                                         m_agency)
        != 0)
        return -1;
    // The last group of type 6 wins, and the group stays -1 when there is none.
    int group = -1;
    for (const TUsersGroupRecord &g : soap->listUsersGroup(admin, wholeList())) {
        if (g.GroupType == 6)
            group = g.GroupId;
    }
    TUserRecord user;
    user.EMail = email;
    user.UserName = QStringLiteral("SELİN");
    user.UserSurname = QStringLiteral("KAPLAN");
    user.Password = password;
    user.GroupId = group;
    user.CustomerId = -1;
    user.ShopId = -1;
    // PaymentSafeId ties the user to the new safe; no company or shop is set.
    user.PaymentSafeId = safeId;
    user.UserEnabled = 1;
    if (soap->setUser(admin, user, QStringLiteral("S")) != 0)
        return -1;
    // The token is stored under the email, which the tests then pass as the user name to tokenOf
    // and save.
    m_tokens.insert(email, login(email, password));
    return safeId;
}

void TestTaxfreeService::initTestCase()
{
    QString error;
    // The service starts first. The SOAP configuration's URL is set before any GetVelstorService
    // call, and the REST connection is made from the same base URL.
    QVERIFY2(m_service.start(&error), qPrintable(error));
    protocolConfig().serviceUrl = m_service.baseUrl();
    m_rest = restConnectionFor(m_service.baseUrl());
    const QList<std::pair<QString, QString>> users = {
        {QStringLiteral("ADMIN"), QStringLiteral("Admin#2024")},   {QStringLiteral("FIRMAYONETICI"), QStringLiteral("Firma#2024")},
        {QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024")}, {QStringLiteral("GUMRUK"), QStringLiteral("Gumruk#2024")},
        {QStringLiteral("KASA"), QStringLiteral("Kasa#20245")},    {QStringLiteral("ACENTE"), QStringLiteral("Acente#2024")}};
    // Every demo user is logged in once and its token is kept for the whole run; a missing token
    // stops the test case.
    for (const auto &[user, password] : users) {
        m_tokens.insert(user, login(user, password));
        QVERIFY2(!tokenOf(user).isEmpty(), qPrintable(user));
    }
    auto soap = GetVelstorService();
    const QString admin = tokenOf(QStringLiteral("ADMIN"));
    // Company, shop and safe ids are read by code, so the tests refer to demo records by code
    // only.
    for (const TCustomer &c : soap->listCustomer(admin, wholeList()))
        m_companies.insert(c.FirmaKodu, c.FirmaId);
    for (const TCustomerShopRecord &s : soap->listCustomerShop(admin, QString(), wholeList()))
        m_shops.insert(s.ShopCode, s.ShopId);
    for (const char *code : {"KASA01", "KASA02", "KK01", "BH01"})
        m_safes.insert(QString::fromLatin1(code), definition(tdIadeNoktasi, QString::fromLatin1(code)));
    m_gateIst = definition(tdGumruk, QStringLiteral("IST"));
    m_countryDe = definition(tdUlke, QStringLiteral("DE"));
    m_invoiceType = definition(tdFaturaTipi, QStringLiteral("TXF"));
    m_printingHouse = definition(tdMatbaa, QStringLiteral("MB01"));
    m_agency = definition(tdOdemeAcentesi, QStringLiteral("PA01"));
    // The demo must hold 3 companies and 6 shops, and every looked-up safe, the gate and the
    // agency must exist, before any test runs.
    QVERIFY(m_companies.size() == 3 && m_shops.size() == 6 && !m_safes.values().contains(-1) && m_gateIst > 0 && m_agency > 0);

    // The company administrators' group gets the refund, delivery and
    // e-invoice rights, so that their company scope can be shown on them.
    int companyGroup = -1;
    // The last group of type 2 is taken. Its rights are read, widened on three menus and written
    // back whole.
    for (const TUsersGroupRecord &g : soap->listUsersGroup(admin, wholeList())) {
        if (g.GroupType == 2)
            companyGroup = g.GroupId;
    }
    TDatasetUserGroupRights rights = soap->getUsersGroupRights(admin, QString::number(companyGroup));
    for (TUserGroupRight &r : rights) {
        // Every right flag is switched on for the refund entry, invoice delivery and safe status
        // menus; the other menus go back unchanged.
        if (r.MenuID == MenuId::TaxfreeRefundEntry || r.MenuID == MenuId::InvoiceDelivery || r.MenuID == MenuId::SafeStatus)
            r.Visible = r.Append = r.Update = r.Delete = r.Print = r.Lookup = true;
    }
    QCOMPARE(soap->setUsersGroupRights(admin, QString::number(companyGroup), rights), ResultCode::Ok);
    // A fresh token is taken for FIRMAYONETICI once its group's rights are written.
    m_tokens.insert(QStringLiteral("FIRMAYONETICI"), login(QStringLiteral("FIRMAYONETICI"), QStringLiteral("Firma#2024")));

    // The demo's card refund of BOĞAZİÇİ still waiting for the bank.
    for (const TTaxfreePayment &p : payments(QStringLiteral("ADMIN"), {where(QStringLiteral("TP.InvoiceNo"), QStringLiteral("200044"))}))
        m_cardRefundPayment = p.TaxfreePaymentId;
    // Invoice 200044 identifies the pending card refund; if several payments match, the last one's
    // id is kept. Every card row of cardRefunds works on it.
    QVERIFY(!m_cardRefundPayment.isEmpty());
}

void TestTaxfreeService::setTaxfreePaymentCodes_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<TTaxfreePayment>("payment");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // The rows run in this order against one service, and some rely on the ones before. The
    // duplicate invoice row needs 100201 stored by the first row, and the repeated transfer sends
    // the same record that the previous row saved.
    const QString kasa = QStringLiteral("KASA");
    // Each row gets its own invoice number, so only the duplicate row meets an earlier one. The
    // first row shows that A 100201 lies in a book delivered to ANK001's AKD shop.
    const auto refund = [this](int number) { return bookRefund(QStringLiteral("ANK001"), QStringLiteral("AKD"), QStringLiteral("A"), number, 1000); };
    // Takes the payment by value, applies one change and returns the copy, so each row's record is
    // independent of the others.
    const auto edited = [](TTaxfreePayment p, const Edit &edit) {
        edit(p);
        return p;
    };
    const QString S = QStringLiteral("S");
    QTest::newRow("a refund of a delivered book") << kasa << refund(100201) << S << 0 << QString();
    QTest::newRow("the same invoice again") << kasa << refund(100201) << S << 2
                                            << QStringLiteral("Kayıt daha önce oluşturulmuş! İşlem tamamlanamadı.");
    // 100999 lies in a book delivered to another ANK001 shop (deliveryStatusNamesShops names it),
    // and 101500 lies in no book; both give code 7.
    QTest::newRow("a number of another shop's book") << kasa << refund(100999) << S << 7 << QString();
    QTest::newRow("a number in no book")
        << kasa << refund(101500) << S << 7
        << QStringLiteral("Girilen seri ve fatura numarasının ilgili firma ve şubeye koçan teslimi yapılmamıştır! İşlem gerçekleştirilemez!");
    QTest::newRow("a serial never delivered") << kasa << edited(refund(100202), [](TTaxfreePayment &p) { p.InvoiceSerial = QStringLiteral("Z"); })
                                              << S << 7 << QString();
    QTest::newRow("approval before the invoice")
        << kasa << edited(refund(100203), [](TTaxfreePayment &p) { p.ApproveDate = p.InvoiceDate.addDays(-1); }) << S << 3
        << QStringLiteral("Fatura Tarihi Onay Tarihinden sonra olamaz!");
    QTest::newRow("no passport") << kasa << edited(refund(100204), [](TTaxfreePayment &p) { p.TouristPassportId = QStringLiteral("  "); })
                                 << S << 3 << QStringLiteral("Alan boş olamaz: Pasaport No");
    // The gate's definition id is a real id of the wrong kind, so the service has to check the
    // kind, not only that the id exists.
    QTest::newRow("a nationality that is no country")
        << kasa << edited(refund(100205), [this](TTaxfreePayment &p) { p.TouristNationalityId = m_gateIst; }) << S << 3
        << QStringLiteral("Alan boş olamaz: Turist Uyruğu");
    // A NaN base is reported like a missing one, with code 3 and the empty-field message.
    QTest::newRow("an amount that is no number")
        << kasa << edited(refund(100206), [](TTaxfreePayment &p) { p.SubTotal20 = qQNaN(); }) << S << 3
        << QStringLiteral("Alan boş olamaz: Matrah Bilgileri");
    QTest::newRow("a safe not the cashier's")
        << kasa << edited(refund(100207), [this](TTaxfreePayment &p) { p.AccountsPayableId = m_safes.value(QStringLiteral("KASA02")); })
        << S << 1 << QStringLiteral("Bu kasadan ödeme yetkiniz yok!");
    // KK01 is the safe that card refunds use (cardNumberNeverKept pays one by card from it), and a
    // cashier may book a refund against it.
    QTest::newRow("a cashier booking a card refund")
        << kasa << edited(refund(100211), [this](TTaxfreePayment &p) { p.AccountsPayableId = m_safes.value(QStringLiteral("KK01")); })
        << S << 0 << QString();
    QTest::newRow("a shop user without the refund right") << QStringLiteral("MAGAZA") << refund(100208) << S << 1 << QString();
    // FIRMAYONETICI's lists are limited to ANK001 (see paymentList), so a BGZ002 refund is refused
    // with code 1.
    QTest::newRow("a company's administrator for another company")
        << QStringLiteral("FIRMAYONETICI")
        << bookRefund(QStringLiteral("BGZ002"), QStringLiteral("BGK"), QStringLiteral("B"), 200201, 1000) << S << 1
        << QStringLiteral("Bu firmanın kayıtlarına erişim yetkiniz yok!");
    QTest::newRow("a word that is no operation") << kasa << refund(100209) << QStringLiteral("X") << 5 << QString();
    // Changing a key that is not stored answers -1 and stores nothing.
    QTest::newRow("a change of a key that does not exist")
        << kasa << edited(refund(100210), [](TTaxfreePayment &p) { p.TaxfreePaymentId = QStringLiteral("YOK"); }) << QStringLiteral("U") << -1
        << QStringLiteral("Kayıt bulunamadı.");
    // One transfer record is used twice: the first save stores it, and the second answers 100.
    const TTaxfreePayment cash = transfer(m_safes.value(QStringLiteral("KASA01")), 2500, QStringLiteral("TEST NAKİT İKMALİ"));
    QTest::newRow("a fund transfer") << kasa << cash << S << 0 << QString();
    QTest::newRow("the same transfer again") << kasa << cash << S << 100 << QStringLiteral("Kayıt daha önce tanımlanmış!");
    // A correction of -10,000,000.00 would take KASA01 below zero, and the service refuses it with
    // code 8.
    QTest::newRow("a correction beyond the safe's cash")
        << kasa << transfer(m_safes.value(QStringLiteral("KASA01")), -10000000, QStringLiteral("HATALI DÜZELTME")) << S << 8 << QString();
    // An agency user is refused a fund transfer with code 1.
    QTest::newRow("a transfer by an agency") << QStringLiteral("ACENTE")
                                             << transfer(m_safes.value(QStringLiteral("KASA01")), 100, QStringLiteral("ACENTE TRANSFERİ")) << S << 1
                                             << QString();
    // An agency refund carries no shop. This one points at KASA02, which ACENTE may not pay from,
    // and is refused with code 1.
    QTest::newRow("an agency paying out of a safe not its own")
        << QStringLiteral("ACENTE")
        << edited(bookRefund(QStringLiteral("BGZ002"), QString(), QStringLiteral("B"), 200402, 1000),
                  [this](TTaxfreePayment &p) { p.AccountsPayableId = m_safes.value(QStringLiteral("KASA02")); })
        << S << 1 << QStringLiteral("Bu kasadan ödeme yetkiniz yok!");
}

// Every answer of setTaxfreePayment, and that a refusal stores nothing.
void TestTaxfreeService::setTaxfreePaymentCodes()
{
    QFETCH(QString, user);
    QFETCH(TTaxfreePayment, payment);
    QFETCH(QString, operation);
    QFETCH(int, code);
    QFETCH(QString, message);
    // The ADMIN count before and after the call shows that only a code 0 stores a record; any
    // refusal must leave the count unchanged.
    const int before = payments(QStringLiteral("ADMIN"), {}).size();
    const TVelstorResult result = save(user, payment, operation);
    QCOMPARE(result.ResultCode, code);
    if (!message.isEmpty())
        QCOMPARE(result.ResultMessage, message);
    QCOMPARE(payments(QStringLiteral("ADMIN"), {}).size(), before + (code == 0 ? 1 : 0));
    if (code == 0) {
        // On success, ResultMessage carries the new payment's id. The stored record is read back
        // as the same user, and its operation date is today although bookRefund sent none.
        const TTaxfreePayment stored = GetVelstorService()->getTaxfreePayment(tokenOf(user), result.ResultMessage);
        QCOMPARE(stored.TaxfreePaymentId, result.ResultMessage);
        QCOMPARE(stored.RecordType, payment.RecordType);
        QCOMPARE(stored.OperationDate, QDate::currentDate());
    }
}

void TestTaxfreeService::changeAndDeleteRefund()
{
    auto soap = GetVelstorService();
    const QString kasa = tokenOf(QStringLiteral("KASA"));
    // Invoice 100220 is booked, changed, deleted and booked again within this test.
    TTaxfreePayment p = bookRefund(QStringLiteral("ANK001"), QStringLiteral("AKD"), QStringLiteral("A"), 100220, 1000);
    const TVelstorResult saved = save(QStringLiteral("KASA"), p);
    QCOMPARE(saved.ResultCode, TaxfreeResult::Ok);
    p = soap->getTaxfreePayment(kasa, saved.ResultMessage);
    // Doubling the base makes the service recompute: 20 % of 2000.00 is 400.00 VAT (40000 kuruş),
    // and the 70 % refund is 280.00 (28000).
    p.SubTotal20 = 2000;
    QCOMPARE(save(QStringLiteral("KASA"), p, QStringLiteral("U")).ResultCode, TaxfreeResult::Ok);
    p = soap->getTaxfreePayment(kasa, saved.ResultMessage);
    QCOMPARE(kurus(p.Vat20), 40000);
    QCOMPARE(kurus(p.ReturnTotal), 28000);
    p.RecordType = 2; // a refund cannot become a transfer
    QCOMPARE(save(QStringLiteral("KASA"), p, QStringLiteral("U")).ResultCode, TaxfreeResult::Invalid);
    p.RecordType = 1;
    // The record type is restored so the delete is judged on its own. Afterwards, reading the id
    // throws VelstorError.
    QCOMPARE(save(QStringLiteral("KASA"), p, QStringLiteral("D")).ResultCode, TaxfreeResult::Ok);
    QVERIFY_THROWS_EXCEPTION(VelstorError, soap->getTaxfreePayment(kasa, saved.ResultMessage));
    // A deleted refund leaves its invoice free to be paid again.
    QCOMPARE(save(QStringLiteral("KASA"), bookRefund(QStringLiteral("ANK001"), QStringLiteral("AKD"), QStringLiteral("A"), 100220, 1000)).ResultCode, TaxfreeResult::Ok);

    // The demo's summary holds three refunds: neither changed nor deleted.
    const TDatasetTaxfreePaymentList linked = payments(QStringLiteral("ADMIN"), {where(QStringLiteral("TP.CompendiumConnected"), QStringLiteral("E"))});
    QCOMPARE(linked.size(), 3);
    // The first of the three demo payments linked to a summary is given a base 10.00 higher. Both
    // the change and the delete are refused with InSummary and their own messages.
    TTaxfreePayment inSummary = linked.first();
    inSummary.SubTotal20 += 10;
    const TVelstorResult changed = save(QStringLiteral("ADMIN"), inSummary, QStringLiteral("U"));
    QCOMPARE(changed.ResultCode, TaxfreeResult::InSummary);
    QCOMPARE(changed.ResultMessage, QStringLiteral("Ödeme icmale bağlanmıştır! Güncellenemez!"));
    const TVelstorResult deleted = save(QStringLiteral("ADMIN"), inSummary, QStringLiteral("D"));
    QCOMPARE(deleted.ResultCode, TaxfreeResult::InSummary);
    QCOMPARE(deleted.ResultMessage, QStringLiteral("Ödeme icmale bağlanmıştır! Silinemez!"));
    // The stored base is compared with the listed one to show that the refused change left it
    // untouched.
    QCOMPARE(kurus(soap->getTaxfreePayment(kasa, inSummary.TaxfreePaymentId).SubTotal20), kurus(linked.first().SubTotal20));
}

void TestTaxfreeService::serverComputesAmounts_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("shop");
    QTest::addColumn<int>("number");
    QTest::addColumn<double>("base8");
    QTest::addColumn<double>("base10");
    QTest::addColumn<double>("base20");
    QTest::addColumn<qint64>("vatTotal");
    QTest::addColumn<qint64>("commission");
    QTest::addColumn<qint64>("refund"); // 0: refused, nothing to refund
    // ANKA DERİ refunds 60 % of the VAT of 8/10 % goods and 70 % of 18/20 %.
    QTest::newRow("percentage, 20 %") << "ANK001" << "AKD" << 100301 << 0.0 << 0.0 << 100.0 << qint64(2000) << qint64(600) << qint64(1400);
    // 12.34 at 8 % is 0.9872, stored as 0.99; with the 20.00 from the 20 % base, the VAT is 20.99.
    // Refund: 60 % of 0.99 is 0.594, kept as 0.59, plus 14.00 gives 14.59. Commission is the
    // remaining 6.40.
    QTest::newRow("percentage, VAT rounded up from 0.9872")
        << "ANK001" << "AKD" << 100302 << 12.34 << 0.0 << 100.0 << qint64(2099) << qint64(640) << qint64(1459);
    // The 12.345 base at 10 % is taken as 12.35, and its VAT of 1.235 becomes 1.24. 60 % of that
    // is 0.744, kept as 0.74, which leaves 0.50 commission.
    QTest::newRow("percentage, a half cent base rounds up") << "ANK001" << "AKD" << 100303 << 0.0 << 12.345 << 0.0 << qint64(124)
                                                            << qint64(50) << qint64(74);
    // EGE HALI refunds by the table's bands of the gross amount, never more than the VAT.
    QTest::newRow("table, upper band") << "EGE003" << "EGK" << 300101 << 0.0 << 0.0 << 10000.0 << qint64(200000) << qint64(100000)
                                       << qint64(100000);
    // 833.33 plus 166.67 VAT is a gross of exactly 1,000.00. The band gives a 60.00 refund and
    // 106.67 commission.
    QTest::newRow("table, gross 1000.00 in the first band")
        << "EGE003" << "EGK" << 300102 << 0.0 << 0.0 << 833.33 << qint64(16667) << qint64(10667) << qint64(6000);
    // 100.00 at 8 % and 500.00 at 20 % give 8.00 + 100.00 = 108.00 VAT, which splits into a 68.00
    // refund and 40.00 commission.
    QTest::newRow("table, a band above the VAT is cut to it")
        << "EGE003" << "EGK" << 300103 << 100.0 << 0.0 << 500.0 << qint64(10800) << qint64(4000) << qint64(6800);
    // Only 8.00 VAT: the save is refused (refund 0 in the row), and the commission quoted
    // beforehand is 0.
    QTest::newRow("table, all VAT to the tourist: no commission, no refund")
        << "EGE003" << "EGK" << 300104 << 100.0 << 0.0 << 0.0 << qint64(800) << qint64(0) << qint64(0);
}

// The service computes VAT, commission and refund from the bases and the
// company's settings, whatever the window sent; the commission the windows
// ask for beforehand is the same.
void TestTaxfreeService::serverComputesAmounts()
{
    QFETCH(QString, company);
    QFETCH(QString, shop);
    QFETCH(int, number);
    QFETCH(double, base8);
    QFETCH(double, base10);
    QFETCH(double, base20);
    QFETCH(qint64, vatTotal);
    QFETCH(qint64, commission);
    QFETCH(qint64, refund);
    // EGE003's refunds use serial E; the others use A.
    TTaxfreePayment p = bookRefund(company, shop, company == QLatin1String("EGE003") ? QStringLiteral("E") : QStringLiteral("A"), number, base20, base10);
    p.SubTotal8 = base8;
    p.Vat20 = 12345; // what a window computed is not taken
    p.VatTotal = 99999;
    p.CommissionTotal = 1;
    p.ReturnTotal = 99999;
    const TVelstorResult result = save(QStringLiteral("ADMIN"), p);
    const QString customer = QString::number(m_companies.value(company));
    // The gross per rate as a window would send it: the base rounded to two decimals plus its VAT
    // rounded to two. For example, 12.345 at 10 % gives 12.35 + 1.24 = 13.59.
    auto grossOf = [](double base, int rate) {
        const Decimal b = Decimal::fromWire(base, 6)->rounded(2);
        return (b + b.percent(rate).rounded(2)).toDouble();
    };
    // The quote takes the company id and the gross of each rate, with 0 in the slot no row uses.
    // It must equal the commission the save stores, and it is checked even for the refused row.
    const double asked = TServerMethodsClient(&m_rest).GetTaxfreeCommisionValue(tokenOf(QStringLiteral("ADMIN")), customer, grossOf(base8, 8),
                                                                                grossOf(base10, 10), 0, grossOf(base20, 20));
    QCOMPARE(kurus(asked), commission);
    if (refund == 0) {
        QCOMPARE(result.ResultCode, TaxfreeResult::Invalid);
        return;
    }
    QCOMPARE(result.ResultCode, TaxfreeResult::Ok);
    const TTaxfreePayment stored = GetVelstorService()->getTaxfreePayment(tokenOf(QStringLiteral("ADMIN")), result.ResultMessage);
    QCOMPARE(kurus(stored.VatTotal), vatTotal);
    QCOMPARE(kurus(stored.CommissionTotal), commission);
    QCOMPARE(kurus(stored.ReturnTotal), refund);
    // The stored record must hold together: VAT per rate adds up to the VAT total, bases to
    // SubTotal, line totals to GrandTotal; GrandTotal is SubTotal plus VAT, and refund plus
    // commission is the whole VAT.
    QCOMPARE(kurus(stored.Vat8) + kurus(stored.Vat10) + kurus(stored.Vat18) + kurus(stored.Vat20), vatTotal);
    QCOMPARE(kurus(stored.SubTotal8) + kurus(stored.SubTotal10) + kurus(stored.SubTotal18) + kurus(stored.SubTotal20), kurus(stored.SubTotal));
    QCOMPARE(kurus(stored.LineTotal8) + kurus(stored.LineTotal10) + kurus(stored.LineTotal18) + kurus(stored.LineTotal20),
             kurus(stored.GrandTotal));
    QCOMPARE(kurus(stored.GrandTotal), kurus(stored.SubTotal) + vatTotal);
    QCOMPARE(kurus(stored.ReturnTotal) + kurus(stored.CommissionTotal), vatTotal);
}

void TestTaxfreeService::paymentReadsAreScoped_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("company"); // whose payments the list may hold; empty: every company
    QTest::addColumn<bool>("mayList");
    QTest::newRow("system administrator") << "ADMIN" << QString() << true;
    QTest::newRow("company administrator") << "FIRMAYONETICI" << "ANK001" << true;
    QTest::newRow("customs officer without the refund rights") << "GUMRUK" << QString() << false;
    QTest::newRow("shop user without the refund rights") << "MAGAZA" << QString() << false;
}

// Lists and reads show a company's users their company's payments only;
// users without any refund window's right read nothing.
void TestTaxfreeService::paymentReadsAreScoped()
{
    QFETCH(QString, user);
    QFETCH(QString, company);
    QFETCH(bool, mayList);
    auto soap = GetVelstorService();
    // ADMIN's list of every refund is the reference. Each refund is read as the user, and the read
    // must succeed exactly when the refund belongs to the user's company, or always when no
    // company is given.
    const TDatasetTaxfreePaymentList all = payments(QStringLiteral("ADMIN"), {where(QStringLiteral("TP.RecType"), QStringLiteral("1"))});
    if (!mayList) {
        QVERIFY_THROWS_EXCEPTION(VelstorError, payments(user, {}));
        // all.first() needs at least one demo refund. A user without the rights must be refused
        // even a single read by id.
        QVERIFY_THROWS_EXCEPTION(VelstorError, soap->getTaxfreePayment(tokenOf(user), all.first().TaxfreePaymentId));
        return;
    }
    const TDatasetTaxfreePaymentList seen = payments(user, {where(QStringLiteral("TP.RecType"), QStringLiteral("1"))});
    int expected = 0;
    for (const TTaxfreePayment &p : all) {
        const bool inReach = company.isEmpty() || p.CustomerId == m_companies.value(company);
        expected += inReach;
        if (inReach)
            QCOMPARE(soap->getTaxfreePayment(tokenOf(user), p.TaxfreePaymentId).TaxfreePaymentId, p.TaxfreePaymentId);
        else
            QVERIFY_THROWS_EXCEPTION(VelstorError, soap->getTaxfreePayment(tokenOf(user), p.TaxfreePaymentId));
    }
    QCOMPARE(seen.size(), expected);
    // Guards against a pass with nothing compared.
    QVERIFY(expected > 0);
}

// An agency pays out of its own safe for a company (no shop), keeps its
// commission on the payment, and only the user who paid may change it.
void TestTaxfreeService::agencyPayments()
{
    // Creates ACENTE2 with its own new safe ACN02 and puts 1,500.00 into it; the safe stays in
    // m_safes for paymentList's agency row.
    const int safe = createAgencyUser(QStringLiteral("ACENTE2@QELT.EXAMPLE"), QStringLiteral("Acente2#2024"), QStringLiteral("ACN02"));
    QVERIFY(safe > 0);
    const QString agent2 = QStringLiteral("ACENTE2@QELT.EXAMPLE");
    QCOMPARE(save(QStringLiteral("ADMIN"), transfer(safe, 1500, QStringLiteral("ACENTE KASASI AÇILIŞ"))).ResultCode, TaxfreeResult::Ok);

    // A BGZ002 base of 1000.00 gives 200.00 VAT and a 70 % refund of 140.00 (14000), paid from
    // ACN02.
    TTaxfreePayment p = bookRefund(QStringLiteral("BGZ002"), QStringLiteral("BGK"), QStringLiteral("B"), 200401, 1000);
    p.AccountsPayableId = safe;
    p.CustomId = -1; // the gate comes from the safe
    p.OperationDate = QDate::currentDate().addDays(-30); // an agency pays today
    const TVelstorResult paid = save(agent2, p);
    QCOMPARE(paid.ResultCode, TaxfreeResult::Ok);
    const TTaxfreePayment stored = GetVelstorService()->getTaxfreePayment(tokenOf(agent2), paid.ResultMessage);
    // Although bookRefund set the BGK shop, the stored agency payment has no shop (-1), and it
    // carries the IST gate given to the safe in createAgencyUser.
    QCOMPARE(stored.ShopId, -1);
    QCOMPARE(stored.CustomId, m_gateIst);
    QCOMPARE(stored.OperationDate, QDate::currentDate());
    QCOMPARE(kurus(stored.ReturnTotal), 14000);
    // The balance falls by the refund: 1,500.00 - 140.00 = 1,360.00.
    QCOMPARE(kurus(TServerMethodsClient(&m_rest).GetTaxfreeSafeBalance(tokenOf(agent2), QString::number(safe))), 150000 - 14000);

    // The demo agency takes 2.5 % of the refund, but 10.00 when that is below 10.00.
    const QList<TWhereItem> month = {item(QStringLiteral("TP.AccountsPayableId"), QString::number(safe)),
                                     item(QStringLiteral("YEAR(TP.OperationDate)"), QString::number(QDate::currentDate().year())),
                                     item(QStringLiteral("MONTH(TP.OperationDate)"), QString::number(QDate::currentDate().month()))};
    // Data set 6, filtered by safe and the current year and month. This month's only ACN02 payment
    // has a 140.00 refund, whose 2.5 % is 3.50, so the 10.00 floor applies (1000 kuruş).
    TMemTableData report = dataSet(tokenOf(QStringLiteral("ADMIN")), 6, month).value(0);
    QCOMPARE(report.rows.size(), 1);
    QCOMPARE(kurus(report.value(0, QStringLiteral("Agency Commission")).toDouble()), 1000);
    // Without a shop code, this payment has ShopId -1 from the start; base 5000.00 gives 1,000.00
    // VAT.
    p = bookRefund(QStringLiteral("BGZ002"), QString(), QStringLiteral("B"), 200402, 5000);
    p.AccountsPayableId = safe;
    QCOMPARE(save(agent2, p).ResultCode, TaxfreeResult::Ok); // refund 700.00: commission 17.50
    report = dataSet(tokenOf(QStringLiteral("ADMIN")), 6, month).value(0);
    // Sums after the second payment: commissions of 10.00 + 17.50, and refunds of 140.00 + 700.00.
    QCOMPARE(columnSum(report, QStringLiteral("Agency Commission")), 1000 + 1750);
    QCOMPARE(columnSum(report, QStringLiteral("Refund Value")), 14000 + 70000);

    // The other agency user may read it, but neither change nor delete it.
    TTaxfreePayment theirs = stored;
    // ACENTE may read ACENTE2's payment by id. Moving it to KASA01 and deleting it are both
    // refused with NoRight, and the change's message begins with the only-creator text.
    QCOMPARE(GetVelstorService()->getTaxfreePayment(tokenOf(QStringLiteral("ACENTE")), theirs.TaxfreePaymentId).TaxfreePaymentId,
             theirs.TaxfreePaymentId);
    theirs.AccountsPayableId = m_safes.value(QStringLiteral("KASA01"));
    const TVelstorResult refused = save(QStringLiteral("ACENTE"), theirs, QStringLiteral("U"));
    QCOMPARE(refused.ResultCode, TaxfreeResult::NoRight);
    QVERIFY(refused.ResultMessage.startsWith(QStringLiteral("Yanlızca ödemeyi oluşturan kullanıcı kaydı günceleyebilir!")));
    QCOMPARE(save(QStringLiteral("ACENTE"), theirs, QStringLiteral("D")).ResultCode, TaxfreeResult::NoRight);
    // Nor see another safe's balance.
    QVERIFY_THROWS_EXCEPTION(VelstorError, TServerMethodsClient(&m_rest).GetTaxfreeSafeBalance(tokenOf(agent2), QString::number(m_safes.value(QStringLiteral("BH01")))));
}

void TestTaxfreeService::printDataAndUserInfo()
{
    // A base of 12,345.60 at 20 % at ANK001's AKN shop, paid by the cashier. The print data is
    // read next to the stored record of the same payment.
    TTaxfreePayment p = bookRefund(QStringLiteral("ANK001"), QStringLiteral("AKN"), QStringLiteral("A"), 100701, 12345.60);
    const TVelstorResult saved = save(QStringLiteral("KASA"), p);
    QCOMPARE(saved.ResultCode, TaxfreeResult::Ok);
    const TTaxfreeCheckPrint print = GetVelstorService()->getTaxfreePaymentPrintData(tokenOf(QStringLiteral("KASA")), saved.ResultMessage);
    const TTaxfreePayment stored = GetVelstorService()->getTaxfreePayment(tokenOf(QStringLiteral("KASA")), saved.ResultMessage);
    // The print's payment number is the operation number as text, and its invoice number is the
    // serial and number joined by a space.
    QCOMPARE(print.PaymentNo, QString::number(stored.OperationNo));
    QCOMPARE(print.InvoiceNo, QStringLiteral("A 100701"));
    // Amounts on the print use Turkish form: a dot as the thousands mark, a comma as the decimal
    // mark, and TL after; dates are dd.MM.yyyy.
    QCOMPARE(print.InvoiceTotal, QStringLiteral("14.814,72 TL")); // 12,345.60 + 2,469.12
    QCOMPARE(print.RefundTotal, QStringLiteral("1.728,38 TL"));   // 70 % of 2,469.12, rounded half up
    QCOMPARE(print.InvoiceDate, p.InvoiceDate.toString(QStringLiteral("dd.MM.yyyy")));
    // The paying point, operator and gate names come from the KASA user and from the KASA01 safe
    // that the refund used.
    QCOMPARE(print.PaymentPoint, QStringLiteral("İSTANBUL HAVALİMANI TL KASASI"));
    QCOMPARE(print.Operator, QStringLiteral("FATMA YILDIZ"));
    QCOMPARE(print.CustomName, QStringLiteral("İSTANBUL HAVALİMANI"));
    QCOMPARE(print.WebAdress, QStringLiteral("https://www.qelt.example/taxfree"));

    // As ADMIN, the user info names the saving user with their login in brackets and carries the
    // operation number; MAGAZA is refused.
    const QString info = TServerMethodsClient(&m_rest).GetTaxfreeInvoiceUserInfo(tokenOf(QStringLiteral("ADMIN")), saved.ResultMessage);
    QVERIFY2(info.contains(QStringLiteral("Kaydeden: FATMA YILDIZ (KASA)")), qPrintable(info));
    QVERIFY(info.contains(QStringLiteral("İşlem No: %1").arg(stored.OperationNo)));
    QVERIFY_THROWS_EXCEPTION(VelstorError, TServerMethodsClient(&m_rest).GetTaxfreeInvoiceUserInfo(tokenOf(QStringLiteral("MAGAZA")), saved.ResultMessage));
}

void TestTaxfreeService::cardRefunds_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("payment"); // "card": the demo's card refund still to pay; "cash": a cash refund
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("response"); // what the bank's history gained; empty: nothing
    // Three Luhn-valid numbers whose last digits decide the simulated bank's answer: 3, 7 and 9
    // serve the rows below as approved, declined and unanswered.
    const QString approved = cardNumber(QStringLiteral("45436000000011"), 3);
    const QString declined = cardNumber(QStringLiteral("54006100000021"), 7);
    const QString offline = cardNumber(QStringLiteral("97920400000005"), 9);
    // Adding one to the last digit (9 becomes 0) moves the Luhn sum by 1 or -9, so it can no
    // longer be a multiple of ten. The result is a well-formed number that fails the check.
    QString failsLuhn = approved;
    failsLuhn[15] = QChar(u'0' + (approved.at(15).digitValue() + 1) % 10);
    // Rows run in this order on the same payment: its refund is 350.00.
    QTest::newRow("user without the card refund right") << "GUMRUK" << "card" << approved << "5.2030" << "100.00" << 1 << QString();
    // Refusals made before the bank is asked (codes 1 and 3) add no history row. Declined and
    // unanswered attempts do add one, with codes -1 and 2.
    QTest::newRow("text that is no base64") << "KASA" << "card" << "*" << "5.2030" << "100.00" << 3 << QString();
    QTest::newRow("a card number failing the Luhn check") << "KASA" << "card" << failsLuhn << "5.2030" << "100.00" << 3 << QString();
    QTest::newRow("month 13") << "KASA" << "card" << approved << "13.2030" << "100.00" << 3 << QString();
    QTest::newRow("a cash refund") << "KASA" << "cash" << approved << "5.2030" << "100.00" << 3 << QString();
    // 350.01 is one kuruş above the 350.00 refund.
    QTest::newRow("more than the refund") << "KASA" << "card" << approved << "5.2030" << "350.01" << 3 << QString();
    QTest::newRow("the bank declines") << "KASA" << "card" << declined << "5.2030" << "100.00" << -1 << "Declined";
    // An expiry in the past reaches the bank, which declines it, instead of being refused by the
    // service.
    QTest::newRow("an expired card is declined") << "KASA" << "card" << approved << "1.2020" << "100.00" << -1 << "Declined";
    QTest::newRow("the bank does not answer") << "KASA" << "card" << offline << "5.2030" << "100.00" << 2 << "Error";
    // After 100.00 is approved, 250.00 is still owed: 250.01 is refused, 250.00 is approved, and
    // then even 0.01 is refused.
    QTest::newRow("a part approved") << "KASA" << "card" << approved << "5.2030" << "100.00" << 0 << "Approved";
    QTest::newRow("more than what is still owed") << "KASA" << "card" << approved << "3.2030" << "250.01" << 3 << QString();
    QTest::newRow("the rest approved") << "KASA" << "card" << approved << "3.2030" << "250.00" << 0 << "Approved";
    QTest::newRow("paid already") << "KASA" << "card" << approved << "3.2030" << "0.01" << 3 << QString();
}

// Card refunds: the bank's answers, the service's refusals, and a history
// whose approved amounts never pass the refund.
void TestTaxfreeService::cardRefunds()
{
    QFETCH(QString, user);
    QFETCH(QString, payment);
    QFETCH(QString, card);
    QFETCH(QString, expiry);
    QFETCH(QString, amount);
    QFETCH(int, code);
    QFETCH(QString, response);
    // Every row works on the pending card refund, except the cash row, which takes the first
    // refund paid from KASA01 and must be refused.
    QString id = m_cardRefundPayment;
    // The KASA01 lookup asks only for refunds (record type 1), so the transfers into that safe
    // cannot be picked.
    if (payment == QLatin1String("cash"))
        id = payments(QStringLiteral("ADMIN"), {where(QStringLiteral("TP.AccountsPayableId"), QString::number(m_safes.value(QStringLiteral("KASA01")))),
                                                 where(QStringLiteral("TP.RecType"), QStringLiteral("1"))})
                 .first()
                 .TaxfreePaymentId;
    const QList<TWhereItem> ofPayment = {item(QStringLiteral("TaxfreePaymentId"), id)};
    // Data set 5 is the payment's card history; its row count before the call tells whether the
    // call added a row.
    const int before = dataSet(tokenOf(QStringLiteral("ADMIN")), 5, ofPayment).value(0).rows.size();
    // "*" stands for a card text that is not base64. Every other field is sent base64-encoded, the
    // card holder included.
    const QString encodedCard = card == QLatin1String("*") ? QStringLiteral("**not base64**") : base64(card);
    const TVelstorResult result = GetVelstorService()->setTaxfreeStatus(tokenOf(user), id, base64(expiry), encodedCard, base64(amount),
                                                                        base64(QStringLiteral("JOHN DOE")));
    QCOMPARE(result.ResultCode, code);
    const TMemTableData history = dataSet(tokenOf(QStringLiteral("ADMIN")), 5, ofPayment).value(0);
    // Only rows naming a bank response add a history entry, exactly one. Its amount must be the
    // amount sent, converted the same way, and its card number must show only the last four
    // digits.
    QCOMPARE(history.rows.size(), before + (response.isEmpty() ? 0 : 1));
    if (!response.isEmpty()) {
        const int last = history.rows.size() - 1;
        QCOMPARE(history.value(last, QStringLiteral("Response")).toString(), response);
        QCOMPARE(kurus(history.value(last, QStringLiteral("Ödeme Tutarı")).toDouble()), Decimal::fromText(amount)->minorUnits());
        QCOMPARE(history.value(last, QStringLiteral("Kart Numarası")).toString(), QStringLiteral("**** **** **** ") + card.right(4));
    }
    // Whatever the row, the approved amounts in the pending refund's history never exceed its
    // refund. After "paid already" they equal it: 100.00 + 250.00 = 350.00.
    const TTaxfreePayment refund = GetVelstorService()->getTaxfreePayment(tokenOf(QStringLiteral("ADMIN")), m_cardRefundPayment);
    const TMemTableData cardHistory = dataSet(tokenOf(QStringLiteral("ADMIN")), 5, {item(QStringLiteral("TaxfreePaymentId"), m_cardRefundPayment)}).value(0);
    const qint64 approvedSum = columnSum(cardHistory, QStringLiteral("Ödeme Tutarı"), [&](int row) {
        return cardHistory.value(row, QStringLiteral("Response")).toString() == QLatin1String("Approved");
    });
    QVERIFY(approvedSum <= kurus(refund.ReturnTotal));
    if (QTest::currentDataTag() == QLatin1String("paid already"))
        QCOMPARE(approvedSum, kurus(refund.ReturnTotal));
}

// After card refunds neither the card number nor its base64 form is in the
// database files or the request log.
void TestTaxfreeService::cardNumberNeverKept()
{
    const QString card = cardNumber(QStringLiteral("45436000000099"), 1);
    // A BGZ002 base of 500.00 gives a 70.00 refund, booked to KK01; 50.00 of it is then paid by
    // card.
    TTaxfreePayment p = bookRefund(QStringLiteral("BGZ002"), QStringLiteral("BGK"), QStringLiteral("B"), 200101, 500);
    p.AccountsPayableId = m_safes.value(QStringLiteral("KK01"));
    const TVelstorResult saved = save(QStringLiteral("ADMIN"), p);
    QCOMPARE(saved.ResultCode, TaxfreeResult::Ok);
    QCOMPARE(GetVelstorService()->setTaxfreeStatus(tokenOf(QStringLiteral("KASA")), saved.ResultMessage, base64(QStringLiteral("12.2031")),
                                                   base64(card), base64(QStringLiteral("50.00")), base64(QStringLiteral("ANNA KOWALSKA")))
                 .ResultCode,
             0);
    // The request log and whichever database files exist are searched together as raw bytes; files
    // that do not open are skipped.
    QByteArray stored = m_service.log();
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        QFile file(m_service.databasePath() + QString::fromLatin1(suffix));
        if (file.open(QIODevice::ReadOnly))
            stored += file.readAll();
    }
    // The size check shows that files were actually read. Finding the last four digits shows the
    // masked number is stored where the search looks, which gives the absence checks below their
    // meaning.
    QVERIFY(stored.size() > 10000);
    QVERIFY(stored.contains(card.right(4).toLatin1()));
    // Neither the full number nor its base64 text may appear, nor its first eight digits, nor the
    // eight digits from the fifth on.
    for (const QByteArray &form : {card.toLatin1(), card.toUtf8().toBase64(), card.left(8).toLatin1(), card.mid(4, 8).toLatin1()})
        QVERIFY2(!stored.contains(form), form.constData());
}

void TestTaxfreeService::invoiceDeliveries_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("code");
    // Rows run in order on one service. The first delivers ANK001's C 500-599. The next two
    // overlap it (code 4), one from another ANK001 shop and one with the serial " c ", which is
    // trimmed and upper-cased. 600-610 follows without overlap, and the same numbers are free for
    // another company.
    QTest::newRow("a new book") << "KASA" << "ANK001" << "AKN" << "C" << 500 << 599 << 0;
    QTest::newRow("a book overlapping its last number") << "KASA" << "ANK001" << "AKD" << "C" << 599 << 650 << 4;
    QTest::newRow("a book inside another, lower case serial") << "KASA" << "ANK001" << "AKN" << " c " << 520 << 530 << 4;
    QTest::newRow("the next book") << "KASA" << "ANK001" << "AKD" << "C" << 600 << 610 << 0;
    QTest::newRow("the same numbers for another company") << "KASA" << "BGZ002" << "BGS" << "C" << 500 << 599 << 0;
    // Code 3 covers a first number above the last, a shop outside the company, a blank serial, and
    // a company administrator delivering for another company. MAGAZA lacks the right and gets code
    // 1.
    QTest::newRow("first above last") << "KASA" << "ANK001" << "AKD" << "D" << 10 << 9 << 3;
    QTest::newRow("a shop of another company") << "KASA" << "ANK001" << "BGS" << "D" << 1 << 50 << 3;
    QTest::newRow("no serial") << "KASA" << "ANK001" << "AKD" << " " << 1 << 50 << 3;
    QTest::newRow("company administrator, own company") << "FIRMAYONETICI" << "ANK001" << "AKD" << "F" << 1 << 50 << 0;
    QTest::newRow("company administrator, another company") << "FIRMAYONETICI" << "EGE003" << "EGK" << "F" << 100 << 150 << 3;
    QTest::newRow("shop user without the delivery right") << "MAGAZA" << "ANK001" << "AKD" << "G" << 1 << 50 << 1;
}

void TestTaxfreeService::invoiceDeliveries()
{
    QFETCH(QString, user);
    QFETCH(QString, company);
    QFETCH(QString, shop);
    QFETCH(QString, serial);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, code);
    auto soap = GetVelstorService();
    TInvoiceDelivery d;
    d.OperationDate = QDate::currentDate();
    d.CustomerId = m_companies.value(company);
    d.ShopId = m_shops.value(shop);
    d.InvoiceSerial = serial;
    d.InvoiceFirst = first;
    d.InvoiceLast = last;
    d.PrintYear = QDate::currentDate().year();
    d.InvoiceTypeId = m_invoiceType;
    d.PrintingHouseId = m_printingHouse;
    // Counted as ADMIN before and after: a refused delivery stores nothing, and an accepted one
    // adds one book.
    const int before = soap->listInvoiceDelivery(tokenOf(QStringLiteral("ADMIN")), wholeList()).size();
    QCOMPARE(soap->setInvoiceDelivery(tokenOf(user), d, QStringLiteral("S")), code);
    QCOMPARE(soap->listInvoiceDelivery(tokenOf(QStringLiteral("ADMIN")), wholeList()).size(), before + (code == 0 ? 1 : 0));
    if (code != 0)
        return;
    // A refund of a number of the new book is accepted for its shop only.
    TTaxfreePayment refund = bookRefund(company, shop, serial.trimmed().toUpper(), last, 1000);
    // The refund uses the serial as the service stored it, trimmed and upper-cased, and the book's
    // last number, e.g. C 599 for the first row.
    QCOMPARE(save(QStringLiteral("ADMIN"), refund).ResultCode, TaxfreeResult::Ok);
}

// The shops a book of that serial and number went to; a delivery taken back
// is no longer one.
void TestTaxfreeService::deliveryStatusNamesShops()
{
    auto soap = GetVelstorService();
    TServerMethodsClient rest(&m_rest);
    const QString ank = QString::number(m_companies.value(QStringLiteral("ANK001")));
    // The status names the company and shop that a book of that serial and number went to. 100999
    // is in another ANK001 shop's book; 101500 is in none, which gives an empty text.
    QCOMPARE(rest.GetTaxfreeInvoiceDeliveryStatus(tokenOf(QStringLiteral("KASA")), ank, QStringLiteral("A"), QStringLiteral("100999")),
             QStringLiteral("ANKA DERİ KONFEKSİYON A.Ş. - NİŞANTAŞI MAĞAZASI"));
    QCOMPARE(rest.GetTaxfreeInvoiceDeliveryStatus(tokenOf(QStringLiteral("KASA")), ank, QStringLiteral("A"), QStringLiteral("101500")), QString());
    // Both companies that hold a "C" book of number 550, the one asked about first.
    const QString both = rest.GetTaxfreeInvoiceDeliveryStatus(tokenOf(QStringLiteral("KASA")), QString::number(m_companies.value(QStringLiteral("BGZ002"))),
                                                              QStringLiteral("c"), QStringLiteral("550"));
    // C 500-599 went to both BGZ002 and ANK001 in invoiceDeliveries. The serial is matched
    // regardless of case, and the company asked about comes first in the comma-separated list.
    QCOMPARE(both, QStringLiteral("BOĞAZİÇİ KUYUMCULUK LTD. ŞTİ. - SULTANAHMET ŞUBESİ, ANKA DERİ KONFEKSİYON A.Ş. - NİŞANTAŞI MAĞAZASI"));

    // Finds the C book starting at 600, which invoiceDeliveries delivered to ANK001's AKD shop,
    // and deletes it. Afterwards it cannot be read, a refund of C 605 gets NotDelivered, and the
    // status for C 605 is empty.
    TListSearchParams params = wholeList();
    params.WhereList = {where(QStringLiteral("D.InvoiceSerial"), QStringLiteral("C")), where(QStringLiteral("D.InvoiceFirst"), QStringLiteral("600"))};
    const TDatasetInvoiceDeliveryList found = soap->listInvoiceDelivery(tokenOf(QStringLiteral("ADMIN")), params);
    QCOMPARE(found.size(), 1);
    const TInvoiceDelivery book = soap->getInvoiceDelivery(tokenOf(QStringLiteral("ADMIN")), found.first().InvoiceDeliveryId);
    QCOMPARE(book.ShopName, QStringLiteral("KAPALIÇARŞI MAĞAZASI"));
    QCOMPARE(book.InvoiceTypeName, QStringLiteral("TAXFREE FATURASI"));
    QCOMPARE(soap->setInvoiceDelivery(tokenOf(QStringLiteral("ADMIN")), book, QStringLiteral("D")), ResultCode::Ok);
    QVERIFY_THROWS_EXCEPTION(VelstorError, soap->getInvoiceDelivery(tokenOf(QStringLiteral("ADMIN")), book.InvoiceDeliveryId));
    QCOMPARE(save(QStringLiteral("ADMIN"), bookRefund(QStringLiteral("ANK001"), QStringLiteral("AKD"), QStringLiteral("C"), 605, 1000)).ResultCode, TaxfreeResult::NotDelivered);
    QCOMPARE(rest.GetTaxfreeInvoiceDeliveryStatus(tokenOf(QStringLiteral("KASA")), ank, QStringLiteral("C"), QStringLiteral("605")), QString());
}

void TestTaxfreeService::paymentList_data()
{
    QTest::addColumn<TListSearchParams>("params");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("rows");      // -1: any number above 0
    QTest::addColumn<QString>("check"); // a rule every row keeps
    QTest::addColumn<bool>("refused");
    // Filters by the RecordType column, whose number is looked up by name, with the wanted type as
    // the condition text, and orders by column 2.
    TListSearchParams refunds = wholeList(2);
    refunds.WhereColumnID = listColumnNumber(lkTaxfreePayments, QStringLiteral("RecordType"));
    refunds.WhereCondition = QStringLiteral("1");
    TListSearchParams transfers = refunds;
    transfers.WhereCondition = QStringLiteral("2");
    // Column 14 both orders the list and, with LikeType 1, is matched against 1000. The "like"
    // check expects invoice numbers that start with it, in ascending order.
    TListSearchParams like = wholeList(14);
    like.LikeColumnID = 14;
    like.LikeCondition = QStringLiteral("1000");
    like.LikeType = 1;
    TListSearchParams filtered = wholeList();
    // Two conditions combine: e-invoice payments from 30 days back on, with the date passed as
    // text.
    filtered.WhereList = {where(QStringLiteral("TP.eInvoice"), QStringLiteral("E")),
                          where(QStringLiteral("tp.OperationDate"), QDate::currentDate().addDays(-30).toString(QStringLiteral("yyyy-MM-dd 00:00:00.000")),
                                QStringLiteral(">="))};
    // A quote inside a STRING value must be taken as part of the value: the list comes back empty
    // instead of being refused.
    TListSearchParams injectedText = wholeList();
    injectedText.WhereList = {where(QStringLiteral("TP.eInvoice"), QStringLiteral("E' OR '1'='1"))};
    // Text such as "1 OR 1=1" under INTEGER, a field outside the allowed ones, and a field name
    // holding SQL must all make the list call throw.
    TListSearchParams injectedNumber = wholeList();
    injectedNumber.WhereList = {where(QStringLiteral("TP.RecType"), QStringLiteral("1 OR 1=1"), QStringLiteral("="), QStringLiteral("INTEGER"))};
    TListSearchParams unknownField = wholeList();
    unknownField.WhereList = {where(QStringLiteral("TP.PaymentUser"), QStringLiteral("KASA"))};
    TListSearchParams fieldAsSql = wholeList();
    fieldAsSql.WhereList = {where(QStringLiteral("1=1 OR TP.RecType"), QStringLiteral("1"))};
    // Rows 3 to 4, ordered by column 1, the operation number.
    TListSearchParams page = wholeList(1);
    page.RecordFrom = 3;
    page.RecordTo = 4;
    QTest::newRow("refunds only") << refunds << "ADMIN" << -1 << "refund" << false;
    QTest::newRow("transfers only") << transfers << "ADMIN" << -1 << "transfer" << false;
    QTest::newRow("invoice numbers starting 1000, ordered") << like << "ADMIN" << -1 << "like" << false;
    QTest::newRow("e-invoice refunds of the last 30 days") << filtered << "ADMIN" << -1 << "einvoice" << false;
    QTest::newRow("a quote in a value finds nothing") << injectedText << "ADMIN" << 0 << QString() << false;
    QTest::newRow("SQL in a number value") << injectedNumber << "ADMIN" << 0 << QString() << true;
    QTest::newRow("a field not allowed") << unknownField << "ADMIN" << 0 << QString() << true;
    QTest::newRow("SQL in a field name") << fieldAsSql << "ADMIN" << 0 << QString() << true;
    QTest::newRow("rows 3 and 4 by operation number") << page << "ADMIN" << 2 << "ordered" << false;
    QTest::newRow("a company administrator's company") << wholeList() << "FIRMAYONETICI" << -1 << "ANK001" << false;
    // ACENTE's list may hold only payments of KASA01, KASA02 and ACN02, a safe that exists because
    // agencyPayments ran earlier.
    QTest::newRow("an agency's safes") << wholeList() << "ACENTE" << -1 << "agency safes" << false;
}

void TestTaxfreeService::paymentList()
{
    QFETCH(TListSearchParams, params);
    QFETCH(QString, user);
    QFETCH(int, rows);
    QFETCH(QString, check);
    QFETCH(bool, refused);
    auto soap = GetVelstorService();
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(VelstorError, soap->listTaxfreePayment(tokenOf(user), params));
        return;
    }
    const TDatasetTaxfreePaymentList list = soap->listTaxfreePayment(tokenOf(user), params);
    if (rows >= 0)
        QCOMPARE(list.size(), rows);
    else
        QVERIFY(!list.isEmpty());
    const QList<int> agencySafes = {m_safes.value(QStringLiteral("KASA01")), m_safes.value(QStringLiteral("KASA02")), m_safes.value(QStringLiteral("ACN02"))};
    // Each row is checked against the rule named by the data row; an empty check only counts rows.
    for (int i = 0; i < list.size(); ++i) {
        const TTaxfreePayment &p = list.at(i);
        if (check == QLatin1String("refund"))
            QVERIFY(p.RecordType == 1 && !p.InvoiceNo.isEmpty());
        else if (check == QLatin1String("transfer"))
            QVERIFY(p.RecordType == 2 && p.CustomerName.isEmpty());
        else if (check == QLatin1String("like"))
            QVERIFY(p.InvoiceNo.startsWith(QStringLiteral("1000")) && (i == 0 || list.at(i - 1).InvoiceNo <= p.InvoiceNo));
        else if (check == QLatin1String("einvoice"))
            QVERIFY(p.eInvoice == QLatin1String("E") && !p.TaxfreeInvoiceId.isEmpty() && p.OperationDate >= QDate::currentDate().addDays(-30));
        else if (check == QLatin1String("ordered"))
            QCOMPARE(p.OperationNo, i + 3); // numbers run from 1 without gaps
        else if (check == QLatin1String("ANK001"))
            QCOMPARE(p.CustomerId, m_companies.value(check));
        else if (check == QLatin1String("agency safes"))
            QVERIFY(agencySafes.contains(p.AccountsPayableId));
    }
}

void TestTaxfreeService::deliveryList_data()
{
    QTest::addColumn<TListSearchParams>("params");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("refused");
    // Orders by column 5, which deliveryList checks through InvoiceFirst.
    TListSearchParams byFirst = wholeList(5);
    // Column 4 orders the list. Column 3 is matched with LikeType 0, so exactly one book has a
    // shop name containing KEMERALTI.
    TListSearchParams like = wholeList(4);
    like.LikeColumnID = 3; // "Mağaza"
    like.LikeCondition = QStringLiteral("KEMERALTI");
    like.LikeType = 0;
    TListSearchParams company = wholeList();
    // EGE003 holds two books.
    company.WhereList = {where(QStringLiteral("D.CustomerId"), QString::number(m_companies.value(QStringLiteral("EGE003"))))};
    TListSearchParams injected = wholeList();
    // A value holding a quote and a delete statement must match nothing and delete nothing;
    // deliveryList counts every book again at the end.
    injected.WhereList = {where(QStringLiteral("D.InvoiceSerial"), QStringLiteral("A'; DELETE FROM INVOICE_DELIVERY; --"))};
    TListSearchParams unknown = wholeList();
    unknown.WhereList = {where(QStringLiteral("D.CreatedBy"), QStringLiteral("ADMIN"))};
    // Ordering by column 16, which the list lacks, must be refused.
    TListSearchParams badColumn = wholeList(16);
    QTest::newRow("ordered by first number") << byFirst << "ADMIN" << -1 << false;
    QTest::newRow("a shop's name contains") << like << "ADMIN" << 1 << false;
    QTest::newRow("one company's books") << company << "ADMIN" << 2 << false;
    QTest::newRow("SQL in a value") << injected << "ADMIN" << 0 << false;
    QTest::newRow("a field not allowed") << unknown << "ADMIN" << 0 << true;
    QTest::newRow("a column the list lacks") << badColumn << "ADMIN" << 0 << true;
    QTest::newRow("a company administrator's books") << wholeList() << "FIRMAYONETICI" << -1 << false;
    QTest::newRow("a shop user has no delivery right") << wholeList() << "MAGAZA" << 0 << true;
}

void TestTaxfreeService::deliveryList()
{
    QFETCH(TListSearchParams, params);
    QFETCH(QString, user);
    QFETCH(int, rows);
    QFETCH(bool, refused);
    auto soap = GetVelstorService();
    // All books are counted as ADMIN first, so the end of the test can show that no request
    // removed a row.
    const int all = soap->listInvoiceDelivery(tokenOf(QStringLiteral("ADMIN")), wholeList()).size();
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(VelstorError, soap->listInvoiceDelivery(tokenOf(user), params));
        return;
    }
    const TDatasetInvoiceDeliveryList list = soap->listInvoiceDelivery(tokenOf(user), params);
    if (rows >= 0)
        QCOMPARE(list.size(), rows);
    else
        QVERIFY(!list.isEmpty());
    // The order is checked only for the row ordered by column 5.
    for (int i = 1; i < list.size() && params.OrderByColumnID == 5; ++i)
        QVERIFY(list.at(i - 1).InvoiceFirst <= list.at(i).InvoiceFirst);
    if (user == QLatin1String("FIRMAYONETICI")) {
        for (const TInvoiceDelivery &d : list)
            QCOMPARE(d.CustomerId, m_companies.value(QStringLiteral("ANK001")));
    }
    QCOMPARE(soap->listInvoiceDelivery(tokenOf(QStringLiteral("ADMIN")), wholeList()).size(), all);
}

// The statement of a safe: its "Kasadan Çıkan" add up to the balance, which is
// the transfers in less the refunds and costs paid out.
void TestTaxfreeService::safeMovementsAddUpToBalance()
{
    const QString admin = tokenOf(QStringLiteral("ADMIN"));
    for (const char *code : {"KASA01", "KASA02", "KK01"}) {
        const QString safe = QString::number(m_safes.value(QString::fromLatin1(code)));
        // Data set 1 for one safe must have 13 columns, with "Kasadan Çıkan" at index 10. That
        // column summed must equal the balance the REST call reports.
        const TMemTableData movements = dataSet(admin, 1, {item(QStringLiteral("TP.AccountsPayableId"), safe)}).value(0);
        QCOMPARE(movements.columns.size(), 13);
        QCOMPARE(movements.columns.at(10).name, QStringLiteral("Kasadan Çıkan"));
        const qint64 balance = kurus(TServerMethodsClient(&m_rest).GetTaxfreeSafeBalance(admin, safe));
        QCOMPARE(columnSum(movements, QStringLiteral("Kasadan Çıkan")), balance);

        qint64 in = 0, out = 0;
        const TDatasetTaxfreePaymentList rows = payments(QStringLiteral("ADMIN"), {where(QStringLiteral("TP.AccountsPayableId"), safe)});
        // Recomputed from the payments themselves: transfers (record type 2) add their
        // ReturnTotal, and anything else counts as a refund and takes away its ReturnTotal plus
        // PaymentCost. The same condition picks both the accumulator and the amount.
        for (const TTaxfreePayment &p : rows)
            (p.RecordType == 2 ? in : out) += p.RecordType == 2 ? kurus(p.ReturnTotal) : kurus(p.ReturnTotal) + kurus(p.PaymentCost);
        // There is one statement row per payment, the balance is transfers in less payments out,
        // and the İade and Masraf columns together equal what went out.
        QCOMPARE(movements.rows.size(), rows.size());
        QCOMPARE(balance, in - out);
        QCOMPARE(columnSum(movements, QStringLiteral("İade")) + columnSum(movements, QStringLiteral("Masraf")), out);

        // One day's rows are a part of the whole.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00.000"));
        // Today's date as text, in the same form the other filters use. Every row it selects shows
        // today's day in "Gün", and there can be no more such rows than in the whole statement.
        const TMemTableData todays = dataSet(admin, 1, {item(QStringLiteral("TP.AccountsPayableId"), safe),
                                                        item(QStringLiteral("TP.OperationDate"), today)})
                                         .value(0);
        for (int row = 0; row < todays.rows.size(); ++row)
            QCOMPARE(todays.value(row, QStringLiteral("Gün")).toInt(), QDate::currentDate().day());
        QVERIFY(todays.rows.size() <= movements.rows.size());
    }
}

void TestTaxfreeService::summariesDataSet()
{
    // Data set 3, filtered to summaries of type 2 in the year of the date 15 days back. There must
    // be one, with "Muhasebeleştirildi" still H.
    const TMemTableData summaries =
        dataSet(tokenOf(QStringLiteral("ADMIN")), 3, {item(QStringLiteral("COM.CompendiumType"), QStringLiteral("2")),
                                                       item(QStringLiteral("YEAR(COM.CompendiumDate)"),
                                                            QString::number(QDate::currentDate().addDays(-15).year()))})
            .value(0);
    QCOMPARE(summaries.rows.size(), 1);
    QCOMPARE(summaries.value(0, QStringLiteral("Firma Ünvanı")).toString(), QStringLiteral("ANKA DERİ KONFEKSİYON A.Ş."));
    QCOMPARE(summaries.value(0, QStringLiteral("Muhasebeleştirildi")).toString(), QStringLiteral("H"));
    const QString number = summaries.value(0, QStringLiteral("İcmal No")).toString();
    qint64 commission = 0;
    int documents = 0;
    // The listed payments are read in full to get their summary number. Those under this summary
    // are counted and their commissions summed, to match the summary's document count and
    // commission total.
    for (const TTaxfreePayment &p : payments(QStringLiteral("ADMIN"), {where(QStringLiteral("TP.CompendiumConnected"), QStringLiteral("E"))})) {
        const TTaxfreePayment full = GetVelstorService()->getTaxfreePayment(tokenOf(QStringLiteral("ADMIN")), p.TaxfreePaymentId);
        if (full.CompendiumNo == number) {
            commission += kurus(full.CommissionTotal);
            ++documents;
        }
    }
    QCOMPARE(summaries.value(0, QStringLiteral("Belge Sayısı")).toInt(), documents);
    QCOMPARE(kurus(summaries.value(0, QStringLiteral("Komisyon Toplamı")).toDouble()), commission);
    // The summary must cover three payments with some commission.
    QVERIFY(documents == 3 && commission > 0);
}

void TestTaxfreeService::electronicInvoicesDataSet_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QList<TWhereItem>>("items");
    QTest::addColumn<int>("rows");
    // Record status 0 with invoice type 1 selects live tax-free e-invoices; type 2 is the VAT-off
    // kind used in the next row.
    const TWhereItem live = item(QStringLiteral("eINV.RecordStatus"), QStringLiteral("0"));
    const TWhereItem taxfree = item(QStringLiteral("eINV.InvoiceType"), QStringLiteral("1"));
    QTest::newRow("tax-free e-invoices") << "ADMIN" << QList<TWhereItem>{live, taxfree} << 9;
    QTest::newRow("VAT-off e-invoices") << "ADMIN" << QList<TWhereItem>{live, item(QStringLiteral("eINV.InvoiceType"), QStringLiteral("2"))} << 2;
    // The LIKE operator is passed with spaces around it, and the % wildcards sit in the value.
    QTest::newRow("a company name contains")
        << "ADMIN" << QList<TWhereItem>{live, taxfree, item(QStringLiteral("eINV.CustomerName"), QStringLiteral("%KUYUMCULUK%"), QStringLiteral(" LIKE "))}
        << 3;
    QTest::newRow("one passport") << "ADMIN" << QList<TWhereItem>{live, taxfree, item(QStringLiteral("eINV.PassportNo"), QStringLiteral("C01X00T47"))} << 1;
    // From five days back through today, both ends given as date text.
    QTest::newRow("invoices of today and the days before")
        << "ADMIN"
        << QList<TWhereItem>{live, taxfree,
                             item(QStringLiteral("eINV.InvoiceDate"), QDate::currentDate().addDays(-5).toString(QStringLiteral("yyyy-MM-dd 00:00:00.000")),
                                  QStringLiteral(">=")),
                             item(QStringLiteral("eINV.InvoiceDate"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00.000")),
                                  QStringLiteral("<="))}
        << 4;
    // FIRMAYONETICI sees only ANK001's three.
    QTest::newRow("a company administrator's own") << "FIRMAYONETICI" << QList<TWhereItem>{live, taxfree} << 3;
}

void TestTaxfreeService::electronicInvoicesDataSet()
{
    QFETCH(QString, user);
    QFETCH(QList<TWhereItem>, items);
    QFETCH(int, rows);
    const TMemTableData list = dataSet(tokenOf(user), 4, items).value(0);
    QCOMPARE(list.rows.size(), rows);
    const QStringList shown = {QStringLiteral("Fatura No"),   QStringLiteral("Fatura Tarihi"), QStringLiteral("Turist Adı"),
                               QStringLiteral("Turist Soyadı"), QStringLiteral("Pasaport No"),  QStringLiteral("Onay Tarihi"),
                               QStringLiteral("Onay No"),     QStringLiteral("Firma VKN"),     QStringLiteral("Firma Ünvanı"),
                               QStringLiteral("ETTN")};
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(list.columns.at(5 + i).name, shown.at(i)); // the list window shows columns 5 to 14
    // Row rules: each invoice number has 16 characters, and a row with a known company also has a
    // shop id above 0.
    for (int row = 0; row < list.rows.size(); ++row) {
        const QString vkn = list.value(row, QStringLiteral("Firma VKN")).toString();
        const int company = list.value(row, QStringLiteral("CustomerId")).toInt();
        QCOMPARE(company == -1, vkn == QLatin1String("6210457733")); // the one company the system does not know
        QCOMPARE(list.value(row, QStringLiteral("Fatura No")).toString().size(), 16);
        if (company != -1)
            QVERIFY(list.value(row, QStringLiteral("ShopId")).toInt() > 0);
    }
}

void TestTaxfreeService::agencyCommissionDataSet()
{
    // The agency's demo payments, month by month, add up to all of its payments.
    const QString safe = QString::number(m_safes.value(QStringLiteral("KASA01")));
    qint64 refunds = 0, commissions = 0;
    int rows = 0;
    // KASA01's payments, read as ACENTE for this month and the two before. Every row's payment
    // date must fall in the month asked for.
    for (int back = 0; back < 3; ++back) {
        const QDate month = QDate::currentDate().addMonths(-back);
        const TMemTableData data = dataSet(tokenOf(QStringLiteral("ACENTE")), 6,
                                           {item(QStringLiteral("TP.AccountsPayableId"), safe),
                                            item(QStringLiteral("YEAR(TP.OperationDate)"), QString::number(month.year())),
                                            item(QStringLiteral("MONTH(TP.OperationDate)"), QString::number(month.month()))})
                                       .value(0);
        for (int row = 0; row < data.rows.size(); ++row)
            QCOMPARE(data.value(row, QStringLiteral("Payment Date")).toDate().month(), month.month());
        rows += data.rows.size();
        refunds += columnSum(data, QStringLiteral("Refund Value"));
        commissions += columnSum(data, QStringLiteral("Agency Commission"));
    }
    qint64 expectedRefunds = 0, expectedCommissions = 0;
    int expectedRows = 0;
    for (const TTaxfreePayment &p : payments(QStringLiteral("ADMIN"), {where(QStringLiteral("TP.AccountsPayableId"), safe),
                                                                       where(QStringLiteral("TP.RecType"), QStringLiteral("1"))})) {
        if (p.ShopId != -1)
            continue; // paid by a cashier, not by the agency
        ++expectedRows;
        expectedRefunds += kurus(p.ReturnTotal);
        // 2.5 % of the refund, at least 10.00.
        const qint64 share = Decimal::fromMinorUnits(kurus(p.ReturnTotal) * 25, 5).minorUnits();
        // Worked: a 140.00 refund is 14000 kuruş, and 14000 × 25 = 350000 read at five decimals is
        // 3.50000 lira, i.e. 350 kuruş, which the floor raises to 1000. A 700.00 refund gives
        // 70000 × 25 = 1750000, i.e. 17.50.
        expectedCommissions += qMax<qint64>(share, 1000);
    }
    // The expected side covers every shopless refund of the safe, so the three months read above
    // must hold them all. rows >= 2 keeps the sums from comparing nothing.
    QCOMPARE(rows, expectedRows);
    QVERIFY(rows >= 2);
    QCOMPARE(refunds, expectedRefunds);
    QCOMPARE(commissions, expectedCommissions);
}

void TestTaxfreeService::dataSetRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<TWhereItem>>("items");
    // Four users lacking the right to a data set type, then ADMIN with a field that is not
    // allowed, SQL in a field name, "1 OR 1=1" in a numeric MONTH condition, and SQL in the
    // condition operator. Each call must throw.
    QTest::newRow("safe movements for a shop user") << "MAGAZA" << 1 << QList<TWhereItem>{};
    QTest::newRow("summaries for an agency") << "ACENTE" << 3 << QList<TWhereItem>{};
    QTest::newRow("card refunds for a customs officer") << "GUMRUK" << 5 << QList<TWhereItem>{};
    QTest::newRow("commission report for a shop user") << "MAGAZA" << 6 << QList<TWhereItem>{};
    QTest::newRow("a field not allowed") << "ADMIN" << 1 << QList<TWhereItem>{item(QStringLiteral("TP.PaymentUser"), QStringLiteral("KASA"))};
    QTest::newRow("SQL in a field name") << "ADMIN" << 4 << QList<TWhereItem>{item(QStringLiteral("eINV.InvoiceNo = '' OR 1"), QStringLiteral("1"))};
    QTest::newRow("SQL in a number") << "ADMIN" << 6 << QList<TWhereItem>{item(QStringLiteral("MONTH(TP.OperationDate)"), QStringLiteral("1 OR 1=1"))};
    QTest::newRow("an operator of our own")
        << "ADMIN" << 3 << QList<TWhereItem>{item(QStringLiteral("COM.CustomerId"), QStringLiteral("1"), QStringLiteral("= 1 OR COM.CustomerId ="))};
}

void TestTaxfreeService::dataSetRefusals()
{
    QFETCH(QString, user);
    QFETCH(int, type);
    QFETCH(QList<TWhereItem>, items);
    QVERIFY_THROWS_EXCEPTION(VelstorError, dataSet(tokenOf(user), type, items));
}

void TestTaxfreeService::eInvoiceDocument_data()
{
    QTest::addColumn<QString>("passport");
    QTest::addColumn<bool>("stylesheet");
    QTest::addColumn<QString>("currency");
    // Each passport picks one tax-free e-invoice. The flag says whether the company's XSLT is
    // embedded, and the currency is the document currency.
    QTest::newRow("two rates, own stylesheet") << "C01X00T47" << true << "TRY";
    QTest::newRow("in euro, no stylesheet") << "533401372" << false << "EUR";
    QTest::newRow("two lines at 20 %, own stylesheet") << "S04817265" << true << "TRY";
    QTest::newRow("one line, no stylesheet") << "P12849375" << false << "TRY";
}

// The archive of an e-invoice: its first entry a UBL-TR invoice whose sums
// add up, with the company's stylesheet embedded or none.
void TestTaxfreeService::eInvoiceDocument()
{
    QFETCH(QString, passport);
    QFETCH(bool, stylesheet);
    QFETCH(QString, currency);
    // Data set 4 finds the invoice by passport, and its InvoiceId fetches the document. The
    // document comes base64-encoded as a zip whose first entry is the invoice, named "<Fatura
    // No>.xml".
    const TMemTableData list = dataSet(tokenOf(QStringLiteral("ADMIN")), 4,
                                       {item(QStringLiteral("eINV.PassportNo"), passport), item(QStringLiteral("eINV.InvoiceType"), QStringLiteral("1"))})
                                   .value(0);
    QCOMPARE(list.rows.size(), 1);
    const QString id = list.value(0, QStringLiteral("InvoiceId")).toString();
    const QString packed = TServerMethodsClient(&m_rest).GetTaxfreeInvoice(tokenOf(QStringLiteral("ADMIN")), id);
    QString entry;
    const QByteArray xml = ReadFirstZipEntry(QByteArray::fromBase64(packed.toLatin1()), {}, &entry);
    QCOMPARE(entry, list.value(0, QStringLiteral("Fatura No")).toString() + QStringLiteral(".xml"));

    pugi::xml_document doc;
    QVERIFY(doc.load_buffer(xml.constData(), size_t(xml.size())));
    // The root is compared by its full name, so it must be an unprefixed Invoice; children are
    // found by local name, whatever their prefix.
    const pugi::xml_node invoice = doc.document_element();
    QCOMPARE(QString::fromUtf8(invoice.name()), QStringLiteral("Invoice"));
    QCOMPARE(QString::fromUtf8(xmlChild(invoice, "UUID").child_value()), list.value(0, QStringLiteral("ETTN")).toString());
    QCOMPARE(QString::fromUtf8(xmlChild(invoice, "DocumentCurrencyCode").child_value()), currency);
    // An exchange rate element appears exactly when the currency is not TRY.
    QCOMPARE(bool(xmlChild(invoice, "PricingExchangeRate")), currency != QLatin1String("TRY"));

    // Lines: quantity × price, VAT of each rounded half up; subtotals add the
    // lines of their rate, the totals add the subtotals.
    QHash<int, Decimal> taxableByRate, taxByRate;
    Decimal lines;
    const QList<pugi::xml_node> invoiceLines = xmlChildren(invoice, "InvoiceLine");
    QCOMPARE(QString::fromUtf8(xmlChild(invoice, "LineCountNumeric").child_value()).toInt(), invoiceLines.size());
    // Worked: a line of quantity 3 at 1,450.00 must state 4,350.00 and, at 10 %, a tax of 435.00.
    // The line's TaxableAmount must carry the document currency.
    for (const pugi::xml_node &line : invoiceLines) {
        const Decimal amount = amountOf(xmlChild(line, "LineExtensionAmount"));
        const Decimal price = amountOf(xmlChild(xmlChild(line, "Price"), "PriceAmount"));
        const int quantity = QString::fromUtf8(xmlChild(line, "InvoicedQuantity").child_value()).toInt();
        QCOMPARE(amount, (price * Decimal::fromInt(quantity)).rounded(2));
        const pugi::xml_node subtotal = xmlChild(xmlChild(line, "TaxTotal"), "TaxSubtotal");
        // The rate is read from the line's subtotal and the tax from the line's TaxTotal. Both
        // feed the per-rate sums that the invoice-level subtotals are checked against.
        const int percent = QString::fromUtf8(xmlChild(subtotal, "Percent").child_value()).toInt();
        const Decimal tax = amountOf(xmlChild(xmlChild(line, "TaxTotal"), "TaxAmount"));
        QCOMPARE(tax, amount.percent(percent).rounded(2));
        QCOMPARE(QString::fromUtf8(xmlChild(subtotal, "TaxableAmount").attribute("currencyID").value()), currency);
        taxableByRate[percent] += amount;
        taxByRate[percent] += tax;
        lines += amount;
    }
    // There must be one invoice-level subtotal per rate used by the lines, each matching that
    // rate's taxable and tax sums. The invoice TaxAmount is the sum of the subtotals.
    const pugi::xml_node taxTotal = xmlChild(invoice, "TaxTotal");
    Decimal taxes;
    const QList<pugi::xml_node> subtotals = xmlChildren(taxTotal, "TaxSubtotal");
    QCOMPARE(subtotals.size(), taxableByRate.size());
    for (const pugi::xml_node &s : subtotals) {
        const int percent = QString::fromUtf8(xmlChild(s, "Percent").child_value()).toInt();
        QCOMPARE(amountOf(xmlChild(s, "TaxableAmount")), taxableByRate.value(percent));
        QCOMPARE(amountOf(xmlChild(s, "TaxAmount")), taxByRate.value(percent));
        taxes += amountOf(xmlChild(s, "TaxAmount"));
    }
    QCOMPARE(amountOf(xmlChild(taxTotal, "TaxAmount")), taxes);
    // The line extension and tax-exclusive totals equal the line sum; the tax-inclusive and
    // payable totals equal the lines plus taxes.
    const pugi::xml_node totals = xmlChild(invoice, "LegalMonetaryTotal");
    QCOMPARE(amountOf(xmlChild(totals, "LineExtensionAmount")), lines);
    QCOMPARE(amountOf(xmlChild(totals, "TaxExclusiveAmount")), lines);
    QCOMPARE(amountOf(xmlChild(totals, "TaxInclusiveAmount")), lines + taxes);
    QCOMPARE(amountOf(xmlChild(totals, "PayableAmount")), lines + taxes);

    // The stylesheet, where there is one, is an XSLT document under a ".xslt" name.
    QByteArray xslt;
    // Only references whose filename ends in .xslt, in any case, count, and if several do, the
    // last one wins. A found stylesheet must parse and have xsl:stylesheet, prefix included, as
    // its root.
    for (const pugi::xml_node &reference : xmlChildren(invoice, "AdditionalDocumentReference")) {
        const pugi::xml_node object = xmlChild(xmlChild(reference, "Attachment"), "EmbeddedDocumentBinaryObject");
        if (QString::fromUtf8(object.attribute("filename").value()).endsWith(QStringLiteral(".xslt"), Qt::CaseInsensitive))
            xslt = QByteArray::fromBase64(object.child_value());
    }
    QCOMPARE(!xslt.isEmpty(), stylesheet);
    if (stylesheet) {
        pugi::xml_document sheet;
        QVERIFY(sheet.load_buffer(xslt.constData(), size_t(xslt.size())));
        QCOMPARE(QString::fromUtf8(sheet.document_element().name()), QStringLiteral("xsl:stylesheet"));
    }
}

// An approved e-invoice paid once, with its bases; none is served for an
// unknown key, nor another company's to a company's administrator.
void TestTaxfreeService::eInvoiceRefund()
{
    // The e-invoice of this passport is paid as a refund. The first three characters of its number
    // become the serial, and the rest, read as a number, becomes the invoice number, so leading
    // zeros drop: XYZ0000000000042 becomes serial XYZ, number 42.
    const TMemTableData list = dataSet(tokenOf(QStringLiteral("ADMIN")), 4, {item(QStringLiteral("eINV.PassportNo"), QStringLiteral("C7T5K9L23"))}).value(0);
    QCOMPARE(list.rows.size(), 1);
    const QString number = list.value(0, QStringLiteral("Fatura No")).toString();
    TTaxfreePayment p = bookRefund(QStringLiteral("ANK001"), QStringLiteral("AKD"), number.left(3), 0, 0, 4350); // 3 × 1,450.00 at 10 %
    p.InvoiceNo = QString::number(number.mid(3).toLongLong());
    // The invoice and approval dates come from the e-invoice row, and TaxfreeInvoiceId links the
    // payment to it.
    p.TaxfreeInvoiceId = list.value(0, QStringLiteral("InvoiceId")).toString();
    p.InvoiceDate = list.value(0, QStringLiteral("Fatura Tarihi")).toDate();
    p.ApproveDate = list.value(0, QStringLiteral("Onay Tarihi")).toDate();
    const TVelstorResult paid = save(QStringLiteral("KASA"), p);
    QCOMPARE(paid.ResultCode, TaxfreeResult::Ok);
    const TTaxfreePayment stored = GetVelstorService()->getTaxfreePayment(tokenOf(QStringLiteral("KASA")), paid.ResultMessage);
    QCOMPARE(stored.eInvoice, QStringLiteral("E"));
    QCOMPARE(kurus(stored.ReturnTotal), 26100); // 60 % of 435.00
    p.InvoiceSerial = QStringLiteral("AKN"); // the same e-invoice under another number is still the same invoice
    QCOMPARE(save(QStringLiteral("KASA"), p).ResultCode, TaxfreeResult::AlreadyPaid);
    p.TaxfreeInvoiceId = list.value(0, QStringLiteral("ETTN")).toString(); // no such e-invoice
    QCOMPARE(save(QStringLiteral("KASA"), p).ResultCode, TaxfreeResult::Invalid);

    TServerMethodsClient rest(&m_rest);
    // An unknown invoice id gives an empty document rather than an error. Another company's
    // invoice, asked for by FIRMAYONETICI, throws.
    QCOMPARE(rest.GetTaxfreeInvoice(tokenOf(QStringLiteral("ADMIN")), QStringLiteral("YOKBOYLEBIRFATURA")), QString());
    const TMemTableData foreign = dataSet(tokenOf(QStringLiteral("ADMIN")), 4, {item(QStringLiteral("eINV.PassportNo"), QStringLiteral("S04817265"))}).value(0);
    QVERIFY_THROWS_EXCEPTION(VelstorError, rest.GetTaxfreeInvoice(tokenOf(QStringLiteral("FIRMAYONETICI")), foreign.value(0, QStringLiteral("InvoiceId")).toString()));
}

// Two cashiers paying the same invoice at the same moment: one is paid, the
// other told it was paid already.
void TestTaxfreeService::twoCashiersPayOneInvoice()
{
    // The SOAP endpoint under the service's base URL; each racer builds its own proxy from it
    // inside its lambda.
    const QString url = m_service.baseUrl() + QStringLiteral("/velstor.dll/soap/IVelstor");
    const QString kasa = tokenOf(QStringLiteral("KASA"));
    const QString admin = tokenOf(QStringLiteral("ADMIN"));
    // Five rounds, each on a new invoice from 100801 to 100805, so no round meets an earlier
    // round's payment.
    for (int round = 0; round < 5; ++round) {
        const TTaxfreePayment p = bookRefund(QStringLiteral("ANK001"), QStringLiteral("AKN"), QStringLiteral("A"), 100801 + round, 800);
        // -99 stays if a racer never wrote its code, and -100 marks a thrown error; either one
        // makes the compares below fail.
        int codes[2] = {-99, -99};
        // raceTogether gets the racer count and a factory that, given a racer's index, returns the
        // call that racer runs. Racer 0 saves the refund as the cashier, racer 1 as ADMIN, both
        // with the same record.
        raceTogether(2, [&](int c) {
            return [&, c, soap = GetVelstorService(false, url)] {
                try {
                    codes[c] = soap->setTaxfreePayment(c == 0 ? kasa : admin, p, QStringLiteral("S")).ResultCode;
                } catch (const VelstorError &) {
                    codes[c] = -100;
                }
            };
        });
        // One racer must get 0 and the other 2, the already-recorded answer, and only one payment
        // may exist for the invoice.
        QCOMPARE(std::min(codes[0], codes[1]), 0);
        QCOMPARE(std::max(codes[0], codes[1]), 2);
        QCOMPARE(payments(QStringLiteral("ADMIN"), {where(QStringLiteral("TP.InvoiceNo"), QString::number(100801 + round))}).size(), 1);
    }
}

// Two agency payments that together take more than the safe holds: one goes
// through, the other is refused and the safe never goes below zero.
void TestTaxfreeService::twoAgencyPaymentsEmptyOneSafe()
{
    // ACENTE3, with its own new safe ACN03, so the race starts from a safe no other test pays
    // from.
    const int safe = createAgencyUser(QStringLiteral("ACENTE3@QELT.EXAMPLE"), QStringLiteral("Acente3#2024"), QStringLiteral("ACN03"));
    QVERIFY(safe > 0);
    const QString url = m_service.baseUrl() + QStringLiteral("/velstor.dll/soap/IVelstor");
    const QString agent = tokenOf(QStringLiteral("ACENTE3@QELT.EXAMPLE"));
    for (int round = 0; round < 3; ++round) {
        // Each refund is 140.00 (70 % of the VAT of 1,000.00); the safe holds 200.00.
        const qint64 balance = kurus(TServerMethodsClient(&m_rest).GetTaxfreeSafeBalance(agent, QString::number(safe)));
        // Tops the safe up to exactly 200.00: the transfer is 200.00 less the current balance.
        // That is 200.00 when the safe is empty, and 140.00 once a round has left 60.00.
        QCOMPARE(save(QStringLiteral("ADMIN"), transfer(safe, Decimal::fromMinorUnits(20000 - balance, 2).toDouble(),
                                                        QStringLiteral("TUR %1").arg(round)))
                     .ResultCode,
                 0);
        TTaxfreePayment refunds[2];
        for (int c = 0; c < 2; ++c) {
            // No shop code, so ShopId is -1 as for agency payments. The invoices 100901 + 2 ×
            // round + racer are distinct across all rounds.
            refunds[c] = bookRefund(QStringLiteral("ANK001"), QString(), QStringLiteral("A"), 100901 + round * 2 + c, 1000);
            refunds[c].AccountsPayableId = safe;
        }
        int codes[2] = {-99, -99};
        raceTogether(2, [&](int c) {
            return [&, c, soap = GetVelstorService(false, url)] {
                try {
                    codes[c] = soap->setTaxfreePayment(agent, refunds[c], QStringLiteral("S")).ResultCode;
                } catch (const VelstorError &) {
                    codes[c] = -100;
                }
            };
        });
        // One payment goes through and the other gets 8. The balance ends at 200.00 - 140.00 =
        // 60.00, never after a second 140.00 taken below zero.
        QCOMPARE(std::min(codes[0], codes[1]), 0);
        QCOMPARE(std::max(codes[0], codes[1]), 8);
        QCOMPARE(kurus(TServerMethodsClient(&m_rest).GetTaxfreeSafeBalance(agent, QString::number(safe))), 20000 - 14000);
    }
}

// Runs the test object's slots without a GUI application; the moc file included below supplies the
// meta-object for its slots.
QTEST_GUILESS_MAIN(TestTaxfreeService)
#include "tst_taxfree_service.moc"
