// Cash and agency refund windows against a real local service: amounts,
// e-invoice take-over, save with every result code, reopen, correction,
// deletion, the receipt as PDF with its QR code, and the agency's safe.

#include "CustomerReceipt.h"
#include "EInvoiceTaxBases.h"
#include "EInvoiceXml.h"
#include "IVelstor.h"
#include "NumberFormat.h"
#include "LoggedInService.h"
#include "RecordFormBinder.h"
#include "RefundAmounts.h"
#include "RefundDocument.h"
#include "TCustomerReceiptForm.h"
#include "TForm_ElectronicInvoiceList.h"
#include "TTaxfreeInvoiceAgencyPaymentForm.h"
#include "TTaxfreeInvoicePaymentForm.h"
#include "TaxfreeWindows.h"
#include "WindowRegistry.h"
#include "XsltSandbox.h"
#include "widgets/AmountEdit.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <zbar.h>

namespace {

// Gives null when there is no child of that name, so cases can assert that a control is absent, as
// the agency window case does.
template <typename W> W *child(QWidget *parent, const char *name)
{
    return parent->findChild<W *>(QLatin1String(name));
}

AmountEdit *amount(QWidget *window, const char *name)
{
    return child<AmountEdit>(window, name);
}

// Reads the edit's value, rounds it to two places and writes it with a decimal point, so 4350
// reads as 4350.00 whatever the locale.
QString amountText(QWidget *window, const char *name)
{
    return Decimal::fromDouble(amount(window, name)->value(), 2).toText();
}

// Chooses the first entry of a list whose record passes the test.
template <typename R> bool choose(QWidget *window, const char *name, const std::function<bool(const R &)> &test)
{
    // activated is emitted by hand after setCurrentIndex, so whatever the window does on a user's
    // choice runs; false when no entry passes the test, which callers check.
    auto *list = child<RecordComboBox>(window, name);
    for (int i = 0; i < list->count(); ++i) {
        if (test(list->record(i).value<R>())) {
            list->setCurrentIndex(i);
            emit list->activated(i);
            return true;
        }
    }
    return false;
}

bool chooseDefinition(QWidget *window, const char *name, const QString &code)
{
    return choose<TDefinition>(window, name, [&](const TDefinition &d) { return d.xCode == code; });
}

bool chooseCustomer(QWidget *window, const QString &code)
{
    return choose<TCustomer>(window, "CustomerId", [&](const TCustomer &c) { return c.FirmaKodu == code; });
}

bool chooseShop(QWidget *window, const QString &code)
{
    return choose<TCustomerShopRecord>(window, "ShopId", [&](const TCustomerShopRecord &s) { return s.ShopCode == code; });
}

void setAmount(QWidget *window, const char *name, const QString &value)
{
    AmountEdit *edit = amount(window, name);
    // Emitting editingFinished triggers whatever the window does when a field is left, such as
    // recalculating VAT and refund; 2500.00 is typed as 2500,00.
    edit->setText(QString(value).replace(QLatin1Char('.'), QLatin1Char(','))); // typed the Turkish way
    emit edit->editingFinished();
}

QStringList shownTexts()
{
    QStringList texts;
    for (const Dialogs::Shown &shown : Dialogs::shown())
        texts.append(shown.text);
    return texts;
}

// Every QR code zbar finds in an image.
QStringList decodeQrCodes(const QImage &image)
{
    using namespace zbar; // its C interface, as C++ sees it
    // On white paper: a PDF page renders transparent where nothing is drawn.
    QImage paper(image.size(), QImage::Format_RGB32);
    // Painting the page over white gives the scanner dark modules on a light ground, even where
    // the page is transparent.
    paper.fill(Qt::white);
    QPainter(&paper).drawImage(0, 0, image);
    const QImage gray = paper.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    // Rows are copied one by one, width bytes each, because QImage scanlines may be padded; the
    // result is the tightly packed 8-bit gray buffer that Y800 describes.
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    // Every symbology is turned off, then QR codes alone are turned back on.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *zimage = zbar_image_create();
    zbar_image_set_format(zimage, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimage, unsigned(gray.width()), unsigned(gray.height()));
    // No cleanup handler is given: the bytes still belong to pixels, which outlives zimage until
    // it is destroyed below.
    zbar_image_set_data(zimage, pixels.constData(), unsigned(pixels.size()), nullptr);
    QStringList found;
    // The scan returns the number of symbols found; zero or an error leaves the list empty.
    if (zbar_scan_image(scanner, zimage) > 0) {
        for (const zbar_symbol_t *symbol = zbar_image_first_symbol(zimage); symbol; symbol = zbar_symbol_next(symbol))
            found.append(QString::fromUtf8(zbar_symbol_get_data(symbol)));
    }
    zbar_image_destroy(zimage);
    zbar_image_scanner_destroy(scanner);
    return found;
}

// A tax subtotal of a small UBL invoice.
QByteArray ublInvoice(const QString &pricing, const QStringList &subtotals)
{
    // The pricing fragment, an exchange rate or nothing, goes before TaxTotal, with one
    // TaxSubtotal per entry, all in the namespaces EInvoiceXml declares.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                 "<Invoice xmlns=\"%1\" xmlns:cac=\"%2\" xmlns:cbc=\"%3\">")
                      .arg(EInvoiceXml::InvoiceNs, EInvoiceXml::AggregateNs, EInvoiceXml::BasicNs)
        + pricing + QStringLiteral("<cac:TaxTotal>");
    for (const QString &subtotal : subtotals)
        xml += QStringLiteral("<cac:TaxSubtotal>%1</cac:TaxSubtotal>").arg(subtotal);
    xml += QStringLiteral("</cac:TaxTotal></Invoice>");
    return xml.toUtf8();
}

// The amount carries its currency as an attribute, and the percent picks the VAT rate it belongs
// to.
QString subtotal(const QString &currency, const QString &taxable, const QString &percent)
{
    return QStringLiteral("<cbc:TaxableAmount currencyID=\"%1\">%2</cbc:TaxableAmount><cbc:Percent>%3</cbc:Percent>")
        .arg(currency, taxable, percent);
}

} // namespace

// One service runs for the whole class. init logs back in as KASA when a case switched user, and
// cleanup fails a case that left a queued modal action unused, so one case's dialog handler can
// never act in the next.
class TestRefund : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void amounts_data();
    void amounts();
    void grossBackCalculation_data();
    void grossBackCalculation();
    void eInvoiceTaxBases_data();
    void eInvoiceTaxBases();
    void windowShowsServerCommission_data();
    void windowShowsServerCommission();
    void cashRefundFromEInvoiceWithReceipt();
    void checksBeforeSending_data();
    void checksBeforeSending();
    void resultCodes_data();
    void resultCodes();
    void reopenCorrectAndDelete();
    void multiEntryKeepsTheTourist();
    void agencyRefundAgainstSafeBalance_data();
    void agencyRefundAgainstSafeBalance();
    void agencyWindowRefusesOtherUsers();
    void agencyUserKeepsToOwnPayments();
    void refundDocumentWithoutWindow();
    void unreadableInvoiceNumberIsNotSent();
    void everyPaymentFieldIsBoundOrListed();
    void windowNeedsMenuRight();

private:
    // Logs out and in again on the same service and records the user, so that init knows whether
    // to switch back.
    void loginAs(const QString &user, const QString &password);
    std::unique_ptr<TTaxfreeInvoicePaymentForm> cashWindow();
    // A printed-invoice refund typed by hand as the cash supervisor of KASA01.
    void fillByHand(TTaxfreeInvoicePaymentForm *window, const QString &shop, const QString &serial, const QString &number,
                    const QString &base20);
    QString paymentIdOf(const QString &invoiceNo);

    LoggedInService m_service;
    // Holds the receipt PDF that cashRefundFromEInvoiceWithReceipt saves.
    QTemporaryDir m_dir;
    QString m_user;
    // Where pictures of the windows go when asked for (QELT_SHOTS_DIR).
    QString m_shots = qEnvironmentVariable("QELT_SHOTS_DIR");
};

void TestRefund::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(m_service.start(&error, QStringLiteral("KASA"), QStringLiteral("Kasa#20245")), qPrintable(error));
    m_user = QStringLiteral("KASA");
    Dialogs::setTestMode(true);
    registerTaxfreeWindows();
}

void TestRefund::init()
{
    Dialogs::clearShown();
    if (m_user != QLatin1String("KASA"))
        loginAs(QStringLiteral("KASA"), QStringLiteral("Kasa#20245"));
}

void TestRefund::cleanup()
{
    QCOMPARE(Dialogs::pendingModalActions(), 0);
}

void TestRefund::loginAs(const QString &user, const QString &password)
{
    m_service.session->Logout();
    QVERIFY2(m_service.session->Login(user, password), qPrintable(m_service.session->LoginInfo.StateMessage));
    m_user = user;
}

// Constructs the cash window directly, without going through createWindow, and shows it.
std::unique_ptr<TTaxfreeInvoicePaymentForm> TestRefund::cashWindow()
{
    WindowRequest request;
    request.menuId = MenuId::TaxfreeRefundEntry;
    auto window = std::make_unique<TTaxfreeInvoicePaymentForm>(request);
    window->show();
    return window;
}

// The invoice is dated three days ago and approved one day ago, so approval comes after the
// invoice; the approval row of checksBeforeSending moves approval back to four days ago, before
// the invoice.
void TestRefund::fillByHand(TTaxfreeInvoicePaymentForm *window, const QString &shop, const QString &serial, const QString &number,
                            const QString &base20)
{
    QVERIFY(chooseCustomer(window, QStringLiteral("ANK001")));
    QVERIFY(chooseShop(window, shop));
    // Any nationality will do, so the first entry is chosen.
    child<RecordComboBox>(window, "TouristNationalityId")->setCurrentIndex(0);
    QVERIFY(chooseDefinition(window, "AccountsPayableId", QStringLiteral("KASA01")));
    QVERIFY(chooseDefinition(window, "CustomId", QStringLiteral("IST")));
    child<DateEditEx>(window, "InvoiceDate")->setDate(QDate::currentDate().addDays(-3));
    child<DateEditEx>(window, "ApproveDate")->setDate(QDate::currentDate().addDays(-1));
    child<QLineEdit>(window, "InvoiceSerial")->setText(serial);
    child<QLineEdit>(window, "InvoiceNo")->setText(number);
    child<QLineEdit>(window, "TouristNameSurname")->setText(QStringLiteral("HANS MÜLLER"));
    child<QLineEdit>(window, "TouristPassportId")->setText(QStringLiteral("C01X00T47"));
    child<QLineEdit>(window, "ApproveNo")->setText(QStringLiteral("GMK-2024-0815"));
    // Only the 20 % base is filled in; the other three rates stay at zero.
    setAmount(window, "SubTotal20", base20);
}

// Same search as the other test file, over records 1 to 50, with the where record built field by
// field; anything but one match gives an empty id.
QString TestRefund::paymentIdOf(const QString &invoiceNo)
{
    TListSearchParams params;
    params.RecordFrom = 1;
    params.RecordTo = 50;
    TWhereRecord where;
    where.WhereFieldName = QStringLiteral("TP.InvoiceNo");
    where.WhereCondition = QStringLiteral("=");
    where.WhereFieldDataType = QStringLiteral("STRING");
    where.WhereFieldValue = invoiceNo;
    params.WhereList.append(where);
    const TDatasetTaxfreePaymentList found = GetVelstorService()->listTaxfreePayment(SessionToken(), params);
    return found.size() == 1 ? found.first().TaxfreePaymentId : QString();
}

// VAT per rate is the base's VAT rounded half up to kuruş; the sums are the
// sums of the rounded parts, exact whatever their number.
void TestRefund::amounts_data()
{
    QTest::addColumn<QStringList>("bases"); // 8, 10, 18, 20
    QTest::addColumn<QStringList>("vats");
    QTest::addColumn<QString>("vatTotal");
    QTest::addColumn<QString>("grandTotal");
    QTest::newRow("18 % of 100") << QStringList{"0", "0", "100", "0"} << QStringList{"0.00", "0.00", "18.00", "0.00"} << "18.00"
                                 << "118.00";
    QTest::newRow("half up: 12.34 at 8 %") << QStringList{"12.34", "0", "0", "0"} << QStringList{"0.99", "0.00", "0.00", "0.00"}
                                           << "0.99" << "13.33";
    QTest::newRow("down: 12.31 at 8 %") << QStringList{"12.31", "0", "0", "0"} << QStringList{"0.98", "0.00", "0.00", "0.00"}
                                        << "0.98" << "13.29";
    QTest::newRow("exact half: 0.25 at 10 %") << QStringList{"0", "0.25", "0", "0"} << QStringList{"0.00", "0.03", "0.00", "0.00"}
                                              << "0.03" << "0.28";
    // At 8 %, 0.10 gives 0.008, rounded to 0.01; at 10 %, 0.20 gives 0.02; at 18 %, 0.30 gives
    // 0.054, rounded to 0.05; at 20 %, 0.70 gives 0.14. The bases add up to 1.30, the VAT to 0.22,
    // the total to 1.52.
    QTest::newRow("tenths that drift in binary") << QStringList{"0.10", "0.20", "0.30", "0.70"}
                                                 << QStringList{"0.01", "0.02", "0.05", "0.14"} << "0.22" << "1.52";
    // 123456.78 at 8 % gives 9876.5424, rounded to 9876.54; 1000000.05 at 18 % gives 180000.009,
    // rounded to 180000.01; 0.03 at 20 % gives 0.006, rounded to 0.01. The bases add up to
    // 11000000.07, and the VAT of 1177530.88 brings the total to 12177530.95.
    QTest::newRow("all four rates, large") << QStringList{"123456.78", "9876543.21", "1000000.05", "0.03"}
                                           << QStringList{"9876.54", "987654.32", "180000.01", "0.01"} << "1177530.88"
                                           << "12177530.95";
}

void TestRefund::amounts()
{
    QFETCH(QStringList, bases);
    QFETCH(QStringList, vats);
    QFETCH(QString, vatTotal);
    QFETCH(QString, grandTotal);
    // Every base in the rows is a valid number, so the optional from fromText is dereferenced
    // without a check.
    std::array<Decimal, 4> input;
    for (size_t i = 0; i < 4; ++i)
        input[i] = *Decimal::fromText(bases.at(qsizetype(i)));
    const RefundTotals t = refundTotals(input);
    for (size_t i = 0; i < 4; ++i) {
        QCOMPARE(t.vats[i].toText(), vats.at(qsizetype(i)));
        // Per rate, the gross must be exactly the base plus its rounded VAT.
        QCOMPARE(t.gross[i], t.bases[i] + t.vats[i]);
    }
    QCOMPARE(t.vatTotal.toText(), vatTotal);
    QCOMPARE(t.grandTotal.toText(), grandTotal);
    QCOMPARE(t.grandTotal, t.subTotal + t.vatTotal);
}

// A typed gross amount gives back the kuruş base whose gross it is.
void TestRefund::grossBackCalculation_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("gross");
    QTest::addColumn<QString>("base");
    QTest::newRow("108 at 8 %") << 8 << "108.00" << "100.00";
    QTest::newRow("118 at 18 %") << 18 << "118.00" << "100.00";
    QTest::newRow("1.10 at 10 %") << 10 << "1.10" << "1.00";
    // 1234.57 divided by 1.2 is 1028.8083, rounded to 1028.81; its VAT, 205.762, rounds to 205.76,
    // and the two add back up to 1234.57.
    QTest::newRow("1234.57 at 20 %") << 20 << "1234.57" << "1028.81";
    QTest::newRow("nothing for zero") << 20 << "0.00" << "0.00";
}

void TestRefund::grossBackCalculation()
{
    QFETCH(int, rate);
    QFETCH(QString, gross);
    QFETCH(QString, base);
    const Decimal found = baseOfGross(*Decimal::fromText(gross), rate);
    QCOMPARE(found.toText(), base);
    // The found base is placed alone at its rate and run forward through refundTotals, which must
    // give back the gross that was typed; zero skips this step.
    if (!found.isZero()) {
        const RefundTotals t = refundTotals({rate == 8 ? found : Decimal{}, rate == 10 ? found : Decimal{},
                                             rate == 18 ? found : Decimal{}, rate == 20 ? found : Decimal{}});
        QCOMPARE(t.grandTotal.toText(), gross);
    }
}

void TestRefund::eInvoiceTaxBases_data()
{
    const QString eurRate = QStringLiteral(
        "<cac:PricingExchangeRate><cbc:SourceCurrencyCode>EUR</cbc:SourceCurrencyCode><cbc:TargetCurrencyCode>TRY</cbc:TargetCurrencyCode>"
        "<cbc:CalculationRate>35.5</cbc:CalculationRate></cac:PricingExchangeRate>");
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("bases"); // "-" where none
    QTest::addColumn<bool>("error");
    // Bases are listed in the order 8, 10, 18, 20 %, so the 10 % subtotal is second and the 20 %
    // subtotal last.
    QTest::newRow("lira, two rates") << ublInvoice({}, {subtotal("TRY", "8750.00", "20"), subtotal("TRY", "2636.36", "10")})
                                     << QStringList{"-", "2636.36", "-", "8750.00"} << false;
    // 100 EUR at an exchange rate of 35.5 gives 3550.00 TRY as the 18 % base.
    QTest::newRow("euro at 35.5") << ublInvoice(eurRate, {subtotal("EUR", "100", "18")}) << QStringList{"-", "-", "3550.00", "-"}
                                  << false;
    // A foreign amount with no exchange rate is left out, without raising an error.
    QTest::newRow("euro without a rate") << ublInvoice({}, {subtotal("EUR", "100", "18")}) << QStringList{"-", "-", "-", "-"} << false;
    // Only the four known rates are read, so the 1 % subtotal is dropped.
    QTest::newRow("percent 1 ignored") << ublInvoice({}, {subtotal("TRY", "50", "1"), subtotal("TRY", "40", "8")})
                                       << QStringList{"40.00", "-", "-", "-"} << false;
    // The unreadable amount sets an error, but the 8 % base read before it is kept.
    QTest::newRow("a broken number stops") << ublInvoice({}, {subtotal("TRY", "40", "8"), subtotal("TRY", "1,5e3", "20")})
                                           << QStringList{"40.00", "-", "-", "-"} << true;
}

void TestRefund::eInvoiceTaxBases()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, bases);
    QFETCH(bool, error);
    QString parseError;
    const UntrustedXml document = UntrustedXml::parse(xml, QStringLiteral("fatura"), "invoice.xml", &parseError);
    QVERIFY2(document.isValid(), qPrintable(parseError));
    const EInvoiceTaxBases read = readEInvoiceTaxBases(document);
    for (size_t i = 0; i < 4; ++i)
        QCOMPARE(read.bases[i] ? read.bases[i]->toText() : QStringLiteral("-"), bases.at(qsizetype(i)));
    QCOMPARE(!read.error.isEmpty(), error);
}

// The window's VAT is its own, the commission the server's as it answers,
// the refund the VAT less that commission; a typed refund makes the rest commission.
void TestRefund::windowShowsServerCommission_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("base18");
    QTest::addColumn<QString>("base20");
    QTest::newRow("percent company") << "ANK001" << "0" << "8750.00";
    QTest::newRow("two rates") << "ANK001" << "1234.56" << "0.10";
    QTest::newRow("refund-table company") << "EGE003" << "0" << "64000.00";
}

void TestRefund::windowShowsServerCommission()
{
    QFETCH(QString, company);
    QFETCH(QString, base18);
    QFETCH(QString, base20);
    auto window = cashWindow();
    // No company chosen: nothing moves.
    setAmount(window.get(), "SubTotal20", QStringLiteral("100"));
    QCOMPARE(amountText(window.get(), "Vat20"), QStringLiteral("0.00"));

    QVERIFY(chooseCustomer(window.get(), company));
    setAmount(window.get(), "SubTotal18", base18);
    setAmount(window.get(), "SubTotal20", base20);
    // The expected figures come from refundTotals itself; in the two-rate row, 1234.56 at 18 %
    // gives 222.22 and 0.10 at 20 % gives 0.02, a VAT total of 222.24.
    const RefundTotals t = refundTotals({Decimal{}, Decimal{}, *Decimal::fromText(base18), *Decimal::fromText(base20)});
    QCOMPARE(amountText(window.get(), "VatTotal"), t.vatTotal.toText());
    QCOMPARE(amountText(window.get(), "GrandTotal"), t.grandTotal.toText());

    const int customerId = child<RecordComboBox>(window.get(), "CustomerId")->currentKey().toInt();
    TServerMethodsClient client(SessionRestConnection());
    // The service is asked for the commission directly, with zero gross at 8 and 10 % and the
    // window's gross at 18 and 20 %; the window must show that same value.
    const Decimal commission = Decimal::fromDouble(client.GetTaxfreeCommisionValue(SessionToken(), QString::number(customerId), 0, 0,
                                                                                   t.gross[2].toDouble(), t.gross[3].toDouble()));
    QCOMPARE(amountText(window.get(), "CommissionTotal"), commission.toText());
    QCOMPARE(amountText(window.get(), "ReturnTotal"), refundAfterCommission(t.vatTotal, commission).toText());

    // A typed refund of 0.05 turns the rest of the VAT into commission, VAT total minus 0.05,
    // without any dialog.
    setAmount(window.get(), "ReturnTotal", QStringLiteral("0.05"));
    QCOMPARE(amountText(window.get(), "CommissionTotal"), (t.vatTotal - Decimal::fromMinorUnits(5, 2)).toText());
    QVERIFY(Dialogs::shown().isEmpty());
}

// The main path: an approved e-invoice taken over, paid in cash, the
// receipt saved as PDF with its payment number in a readable QR code.
void TestRefund::cashRefundFromEInvoiceWithReceipt()
{
    auto window = cashWindow();
    bool listShown = false;
    // This action runs when the e-invoice list opens and selects a row whose invoice number starts
    // with AKD and ends with 103, the last such row if there are several; a selected row must
    // exist before Button_Save takes it over.
    Dialogs::onNextModal([&](QDialog *dialog) {
        listShown = true;
        auto *list = qobject_cast<TForm_ElectronicInvoiceList *>(dialog);
        QVERIFY(list);
        const TMemTable &table = list->table();
        for (int row = 0; row < table.rowCount(); ++row) {
            if (table.value(row, QStringLiteral("Fatura No")).toString().startsWith(QLatin1String("AKD"))
                && table.value(row, QStringLiteral("Fatura No")).toString().endsWith(QLatin1String("103")))
                child<RecordGrid>(list, "Grid")->selectRow(row);
        }
        QVERIFY(list->currentRow() >= 0);
        child<QAbstractButton>(list, "Button_Save")->click();
    });
    window->eTaxfreeAction()->trigger();
    QVERIFY(listShown);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join('\n')));

    // The invoice's identity is locked; its bases came from the e-invoice.
    QVERIFY(window->isEInvoice);
    QVERIFY(!window->TaxfreePayment.TaxfreeInvoiceId.isEmpty());
    QCOMPARE(child<QLineEdit>(window.get(), "InvoiceSerial")->text(), QStringLiteral("AKD"));
    QVERIFY(!child<QWidget>(window.get(), "InvoiceNo")->isEnabled());
    QVERIFY(!child<QWidget>(window.get(), "CustomerId")->isEnabled());
    QVERIFY(child<QWidget>(window.get(), "TouristPassportId")->isEnabled());
    QCOMPARE(child<QLabel>(window.get(), "StatusEInvoice")->text(), QStringLiteral("e-Fatura: E"));
    QCOMPARE(amountText(window.get(), "SubTotal10"), QStringLiteral("4350.00")); // 3 × 1450.00
    QCOMPARE(amountText(window.get(), "Vat10"), QStringLiteral("435.00"));
    const QString refund = amountText(window.get(), "ReturnTotal");
    if (!m_shots.isEmpty())
        window->grab().save(m_shots + QStringLiteral("/refund_window_einvoice.png"));
    QVERIFY(Decimal::fromText(refund) > Decimal{});

    // A nationality is chosen only if the taken-over invoice left none; the shop must already have
    // come from the e-invoice.
    if (child<RecordComboBox>(window.get(), "TouristNationalityId")->currentIndex() < 0)
        child<RecordComboBox>(window.get(), "TouristNationalityId")->setCurrentIndex(0);
    QVERIFY(chooseDefinition(window.get(), "AccountsPayableId", QStringLiteral("KASA01")));
    QVERIFY(chooseDefinition(window.get(), "CustomId", QStringLiteral("IST")));
    QVERIFY(child<RecordComboBox>(window.get(), "ShopId")->currentIndex() >= 0);

    // "Yazdır - F12" on a new entry saves first, then shows the receipt.
    const QString pdf = m_dir.filePath(QStringLiteral("fis.pdf"));
    TTaxfreeCheckPrint printed;
    QImage onScreen;
    // This action runs when the receipt opens. It keeps the on-screen image and the printed
    // payment number and refund, queues the PDF path for the file dialog, saves, then closes.
    Dialogs::onNextModal([&](QDialog *dialog) {
        auto *receipt = qobject_cast<TCustomerReceiptForm *>(dialog);
        QVERIFY(receipt);
        onScreen = child<QLabel>(receipt, "ReceiptImage")->pixmap().toImage();
        if (!m_shots.isEmpty())
            receipt->grab().save(m_shots + QStringLiteral("/receipt_preview.png"));
        printed.PaymentNo = receipt->receipt().field(QStringLiteral("PaymentNo"));
        printed.RefundTotal = receipt->receipt().field(QStringLiteral("RefundTotal"));
        Dialogs::queueFileName(pdf);
        child<QAbstractButton>(receipt, "btnSavePdf")->click();
        child<QAbstractButton>(receipt, "Button_Close")->click();
    });
    window->runKey(WindowKey::Print);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join('\n')));
    QVERIFY(!printed.PaymentNo.isEmpty());
    // The server's figure is printed, and it is the window's.
    QCOMPARE(printed.RefundTotal, FormatTurkishNumber(Decimal::fromText(refund)->toDouble(), 2) + QStringLiteral(" TL"));
    // Saved: the window is empty for the next refund.
    QVERIFY(!window->isEInvoice);
    QCOMPARE(amountText(window.get(), "ReturnTotal"), QStringLiteral("0.00"));

    QPdfDocument document;
    QCOMPARE(document.load(pdf), QPdfDocument::Error::None);
    QCOMPARE(document.pageCount(), 1);
    const QSizeF points = document.pagePointSize(0);
    // The page's width converted from points to millimetres, 72 points per 25.4 mm; 80 mm is about
    // 226.8 points.
    QCOMPARE(qRound(points.width() * 25.4 / 72), 80); // the roll's width
    // Rendered at 300 dpi: points times 300 over 72, so 226.8 points wide becomes about 945
    // pixels.
    const QImage page = document.render(0, (points * 300.0 / 72.0).toSize());
    // Both the PDF page and the on-screen image must hold exactly one QR code, encoding the
    // payment number.
    QCOMPARE(decodeQrCodes(page), QStringList{printed.PaymentNo});
    QCOMPARE(decodeQrCodes(onScreen), QStringList{printed.PaymentNo});
    if (!m_shots.isEmpty())
        page.save(m_shots + QStringLiteral("/receipt_pdf_page.png"));
}

// What the window refuses before anything is sent, with its message and focus.
void TestRefund::checksBeforeSending_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no passport") << "passport" << "Alan boş olamaz: Pasaport No" << "TouristPassportId";
    QTest::newRow("approval before invoice") << "approval" << "Fatura Tarihi Onay Tarihinden sonra olamaz!" << "InvoiceDate";
    // A typed refund of 0.09 is refused with the same text as an empty refund.
    QTest::newRow("refund 0.09") << "refund" << "Alan boş olamaz: İade Tutarı" << "ReturnTotal";
    QTest::newRow("no gate") << "gate" << "Alan boş olamaz: Çıkış Kapısı" << "CustomId";
}

void TestRefund::checksBeforeSending()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    auto window = cashWindow();
    // Every row starts from the same valid hand entry and breaks one thing before Save.
    fillByHand(window.get(), QStringLiteral("AKD"), QStringLiteral("A"), QStringLiteral("100450"), QStringLiteral("100"));
    if (change == QLatin1String("passport"))
        child<QLineEdit>(window.get(), "TouristPassportId")->clear();
    else if (change == QLatin1String("approval"))
        child<DateEditEx>(window.get(), "ApproveDate")->setDate(QDate::currentDate().addDays(-4));
    else if (change == QLatin1String("refund"))
        setAmount(window.get(), "ReturnTotal", QStringLiteral("0.09"));
    else if (change == QLatin1String("gate"))
        child<RecordComboBox>(window.get(), "CustomId")->setCurrentIndex(-1);
    window->runKey(WindowKey::Save);
    QCOMPARE(shownTexts(), QStringList{message});
    QCOMPARE(window->focusWidget() ? window->focusWidget()->objectName() : QString(), focus);
    // Refused in the window, so no payment with that number exists.
    QVERIFY(paymentIdOf(QStringLiteral("100450")).isEmpty());
}

// Each refusal of setTaxfreePayment says its own text; after 7 the shops the
// serial and number may belong to follow; the form keeps what was typed.
void TestRefund::resultCodes_data()
{
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("base20");
    QTest::addColumn<bool>("loadInSummary");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("2 already paid") << "AKD" << "100099" << "100" << false
                                    << QStringList{"Kayıt daha önce oluşturulmuş! İşlem tamamlanamadı."};
    QTest::newRow("7 book not delivered to the shop")
        << "AKD" << "100700" << "100" << false
        << QStringList{"Girilen seri ve fatura numarasının ilgili firma ve şubeye koçan teslimi yapılmamıştır! İşlem gerçekleştirilemez!",
                       "Seri/Fatura No ile alakalı olabilecek şubeler: *"};
    // The only row that loads a saved payment, 100017, which is bound to a summary, and changes
    // its note instead of typing a new entry.
    QTest::newRow("9 in a summary") << "" << "" << "" << true << QStringList{"Ödeme icmale bağlanmıştır! Güncellenemez!"};
    // 90 million at 20 % leaves a refund no safe in the demo covers.
    QTest::newRow("8 safe short: the server's text") << "AKD" << "100451" << "90000000" << false
                                                     << QStringList{"Kasa bakiyesi yetersiz! Kasa bakiyesi: *"};
}

void TestRefund::resultCodes()
{
    QFETCH(QString, shop);
    QFETCH(QString, number);
    QFETCH(QString, base20);
    QFETCH(bool, loadInSummary);
    QFETCH(QStringList, texts);
    auto window = cashWindow();
    if (loadInSummary) {
        window->LoadPayment(paymentIdOf(QStringLiteral("100017")));
        QCOMPARE(child<QLabel>(window.get(), "StatusCompendium")->text(), QStringLiteral("İcmale Bağlandı: E"));
        child<QLineEdit>(window.get(), "Note")->setText(QStringLiteral("DÜZELTME"));
    } else {
        fillByHand(window.get(), shop, QStringLiteral("A"), number, base20);
    }
    window->runKey(WindowKey::Save);
    const QStringList shown = shownTexts();
    QCOMPARE(shown.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString &expected = texts.at(i);
        // An expected text ending in * only has to begin the shown text, and something must follow
        // it.
        if (expected.endsWith(QLatin1Char('*')))
            QVERIFY2(shown.at(i).startsWith(expected.chopped(1)) && shown.at(i).size() > expected.size(), qPrintable(shown.at(i)));
        else
            QCOMPARE(shown.at(i), expected);
    }
    // The second text of the delivery row must name the shop the book went to, by code or by name.
    if (texts.size() == 2) // the delivery hint names the shop the book went to
        QVERIFY2(shown.at(1).contains(QStringLiteral("AKN")) || shown.at(1).contains(QStringLiteral("NİŞANTAŞI")), qPrintable(shown.at(1)));
    // Nothing typed is lost.
    if (!loadInSummary) {
        // The number field may show grouping dots, so they are dropped before comparing with the
        // typed number.
        QCOMPARE(child<QLineEdit>(window.get(), "InvoiceNo")->text().remove(QLatin1Char('.')), number);
        // The base as typed, such as 100, is compared in two-decimal form, 100.00.
        QCOMPARE(amountText(window.get(), "SubTotal20"), Decimal::fromText(base20)->toText());
    } else {
        QCOMPARE(child<QLineEdit>(window.get(), "Note")->text(), QStringLiteral("DÜZELTME"));
    }
}

// A saved refund reopens for correction ("U") and deletion ("D"); one in a
// summary is not deleted and the service is not asked.
void TestRefund::reopenCorrectAndDelete()
{
    auto window = cashWindow();
    fillByHand(window.get(), QStringLiteral("AKD"), QStringLiteral("A"), QStringLiteral("100460"), QStringLiteral("2500.00"));
    // A new payment is saved first; its id is then found by invoice number.
    window->runKey(WindowKey::Save);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join('\n')));
    const QString id = paymentIdOf(QStringLiteral("100460"));
    QVERIFY(!id.isEmpty());

    window->LoadPayment(id);
    QVERIFY(window->isUpdate);
    // A loaded payment is a correction, and e-invoice take-over is turned off for it.
    QVERIFY(!window->eTaxfreeAction()->isEnabled());
    QCOMPARE(child<RecordComboBox>(window.get(), "ShopId")->currentText().isEmpty(), false);
    // 2500.00 at 20 % gives 500.00 of VAT; the refund shown is the one the service stored.
    QCOMPARE(amountText(window.get(), "Vat20"), QStringLiteral("500.00"));
    const QString serverRefund = Decimal::fromDouble(window->TaxfreePayment.ReturnTotal).toText();
    QCOMPARE(amountText(window.get(), "ReturnTotal"), serverRefund);
    child<QLineEdit>(window.get(), "Note")->setText(QStringLiteral("PASAPORT DÜZELTİLDİ"));
    window->runKey(WindowKey::Save);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join('\n')));
    QCOMPARE(GetVelstorService()->getTaxfreePayment(SessionToken(), id).Note, QStringLiteral("PASAPORT DÜZELTİLDİ"));
    // The same id is found again and only once, so the save changed the record and did not add
    // another.
    QCOMPARE(paymentIdOf(QStringLiteral("100460")), id); // corrected, not doubled

    // "No" keeps it, "Yes" deletes it.
    window->LoadPayment(id);
    // The No answer leaves the record in place and the Yes answer deletes it; both times the same
    // question is asked, so it appears twice.
    Dialogs::queueAnswer(QMessageBox::No);
    window->runKey(WindowKey::Delete);
    QCOMPARE(paymentIdOf(QStringLiteral("100460")), id);
    Dialogs::queueAnswer(QMessageBox::Yes);
    window->runKey(WindowKey::Delete);
    QVERIFY(paymentIdOf(QStringLiteral("100460")).isEmpty());
    QVERIFY(!window->isUpdate);
    QCOMPARE(shownTexts(), (QStringList{"Kayıt silinsin mi?", "Kayıt silinsin mi?"}));

    // In a summary: refused in the window, not asked.
    Dialogs::clearShown();
    const QString inSummary = paymentIdOf(QStringLiteral("100017"));
    window->LoadPayment(inSummary);
    // A payment in a summary is refused before any question is asked, and it stays stored.
    window->runKey(WindowKey::Delete);
    QCOMPARE(shownTexts(), QStringList{"Ödeme icmale bağlanmıştır! Silinemez!"});
    QCOMPARE(paymentIdOf(QStringLiteral("100017")), inSummary);
}

// With "Çoklu Giriş" the next invoice of the same tourist starts from the
// tourist and the header; the invoice's own fields start empty.
void TestRefund::multiEntryKeepsTheTourist()
{
    auto window = cashWindow();
    fillByHand(window.get(), QStringLiteral("AKD"), QStringLiteral("A"), QStringLiteral("100470"), QStringLiteral("800"));
    child<QLineEdit>(window.get(), "Note")->setText(QStringLiteral("İLK FATURA"));
    // Multi-entry is set after the fields are filled, so the save below keeps the tourist, the
    // company, the safe, the gate and the approval date, and empties the rest.
    child<QCheckBox>(window.get(), "MultiEntry")->setChecked(true);
    const QString customer = child<RecordComboBox>(window.get(), "CustomerId")->currentText();
    const QString safe = child<RecordComboBox>(window.get(), "AccountsPayableId")->currentText();
    const QDate approved = child<DateEditEx>(window.get(), "ApproveDate")->date();
    window->runKey(WindowKey::Save);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join('\n')));
    QVERIFY(!paymentIdOf(QStringLiteral("100470")).isEmpty());

    QCOMPARE(child<QLineEdit>(window.get(), "TouristNameSurname")->text(), QStringLiteral("HANS MÜLLER"));
    QCOMPARE(child<QLineEdit>(window.get(), "TouristPassportId")->text(), QStringLiteral("C01X00T47"));
    QCOMPARE(child<RecordComboBox>(window.get(), "CustomerId")->currentText(), customer);
    QCOMPARE(child<RecordComboBox>(window.get(), "AccountsPayableId")->currentText(), safe);
    QVERIFY(child<RecordComboBox>(window.get(), "TouristNationalityId")->currentIndex() >= 0);
    QVERIFY(child<RecordComboBox>(window.get(), "CustomId")->currentIndex() >= 0);
    QCOMPARE(child<DateEditEx>(window.get(), "ApproveDate")->date(), approved);
    QCOMPARE(child<RecordComboBox>(window.get(), "ShopId")->currentIndex(), -1);
    QVERIFY(child<DateEditEx>(window.get(), "InvoiceDate")->isEmpty());
    for (const char *name : {"InvoiceSerial", "InvoiceNo", "ApproveNo", "Note"})
        QVERIFY2(child<QLineEdit>(window.get(), name)->text().isEmpty(), name);
    QCOMPARE(amountText(window.get(), "SubTotal20"), QStringLiteral("0.00"));
    QCOMPARE(amountText(window.get(), "ReturnTotal"), QStringLiteral("0.00"));
}

// The agency pays out of its own safe: a refund within the balance is
// saved, one beyond it refused with the balance, and nothing of it kept.
void TestRefund::agencyRefundAgainstSafeBalance_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("base20");
    QTest::addColumn<bool>("saved");
    QTest::newRow("enough") << "200270" << "1500.00" << true;
    QTest::newRow("not enough") << "200271" << "90000000.00" << false;
}

void TestRefund::agencyRefundAgainstSafeBalance()
{
    QFETCH(QString, number);
    QFETCH(QString, base20);
    QFETCH(bool, saved);
    loginAs(QStringLiteral("ACENTE"), QStringLiteral("Acente#2024"));
    WindowRequest request;
    request.menuId = MenuId::AgencyRefundEntry;
    TTaxfreeInvoiceAgencyPaymentForm window(request);
    window.show();
    // The agency window takes its safe from the logged-in agency user, so the id is set before
    // anything is typed.
    QVERIFY(window.xAccountsPayableId > 0);
    QVERIFY(child<QGroupBox>(&window, "GroupPayment")->title().startsWith(QStringLiteral("3. Ödeme Bilgileri -- Kasa: ")));
    // The agency window has no shop or safe control, and Delete is turned off.
    QVERIFY(!child<QWidget>(&window, "ShopId") && !child<QWidget>(&window, "AccountsPayableId"));
    QVERIFY(!window.keyAction(WindowKey::Delete)->isEnabled());

    TServerMethodsClient client(SessionRestConnection());
    const Decimal before = Decimal::fromDouble(client.GetTaxfreeSafeBalance(SessionToken(), QString::number(window.xAccountsPayableId)));

    QVERIFY(chooseCustomer(&window, QStringLiteral("BGZ002")));
    child<RecordComboBox>(&window, "TouristNationalityId")->setCurrentIndex(0);
    child<DateEditEx>(&window, "InvoiceDate")->setDate(QDate::currentDate().addDays(-2));
    child<DateEditEx>(&window, "ApproveDate")->setDate(QDate::currentDate());
    child<QLineEdit>(&window, "InvoiceSerial")->setText(QStringLiteral("B"));
    child<QLineEdit>(&window, "InvoiceNo")->setText(number);
    child<QLineEdit>(&window, "TouristNameSurname")->setText(QStringLiteral("OLGA PETROVA"));
    child<QLineEdit>(&window, "TouristPassportId")->setText(QStringLiteral("753159846"));
    child<QLineEdit>(&window, "ApproveNo")->setText(QStringLiteral("GMK-2024-1201"));
    setAmount(&window, "SubTotal20", base20);
    // The label shows the same refund in Turkish number format.
    const Decimal refund = Decimal::fromDouble(amount(&window, "ReturnTotal")->value());
    QCOMPARE(window.returnLabelText(), FormatTurkishNumber(refund.toDouble(), 2));
    window.runKey(WindowKey::Save);

    const Decimal after = Decimal::fromDouble(client.GetTaxfreeSafeBalance(SessionToken(), QString::number(window.xAccountsPayableId)));
    const QString id = paymentIdOf(number);
    if (saved) {
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join('\n')));
        QVERIFY(!id.isEmpty());
        const TTaxfreePayment payment = GetVelstorService()->getTaxfreePayment(SessionToken(), id);
        QCOMPARE(payment.AccountsPayableId, window.xAccountsPayableId);
        QCOMPARE(payment.OperationDate, QDate::currentDate());
        // A saved refund is dated today, paid from the agency's safe, and takes exactly its refund
        // out of the balance.
        QCOMPARE(after, before - Decimal::fromDouble(payment.ReturnTotal));
    } else {
        // A refusal shows one text naming the balance, leaves the balance as it was, stores
        // nothing, and keeps what was typed.
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY2(Dialogs::shown().first().text.startsWith(QStringLiteral("Kasa bakiyesi yetersiz! Kasa bakiyesi: ")),
                 qPrintable(Dialogs::shown().first().text));
        QVERIFY(id.isEmpty());
        QCOMPARE(after, before);
        QCOMPARE(child<QLineEdit>(&window, "TouristNameSurname")->text(), QStringLiteral("OLGA PETROVA"));
    }
}

// The agency window opens for a cash supervisor, who may look but never save.
void TestRefund::agencyWindowRefusesOtherUsers()
{
    WindowRequest request;
    request.menuId = MenuId::AgencyRefundEntry;
    TTaxfreeInvoiceAgencyPaymentForm window(request);
    window.show();
    // -1 means no agency safe was found for this user.
    QCOMPARE(window.xAccountsPayableId, -1);
    QVERIFY(chooseCustomer(&window, QStringLiteral("BGZ002")));
    // A missing field first, then the agency-only warning.
    QVERIFY(window.CheckValues() == false);
    QCOMPARE(shownTexts(),
             (QStringList{"Alan boş olamaz: Turist Uyruğu", "Yanlızca Ödeme Acentesi kullanıcıları kayıt işlemi gerçekleştirebilir!"}));
}

// A payment the cash supervisor made from the agency's safe: the agency user
// may read it, but the window refuses to change or delete it and names who
// made it; the agency's own payment raises no such warning.
void TestRefund::agencyUserKeepsToOwnPayments()
{
    auto cash = cashWindow();
    fillByHand(cash.get(), QStringLiteral("AKD"), QStringLiteral("A"), QStringLiteral("100480"), QStringLiteral("100.00"));
    cash->runKey(WindowKey::Save);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join('\n')));
    const QString id = paymentIdOf(QStringLiteral("100480"));
    QVERIFY(!id.isEmpty());
    const QString owner = m_service.session->LoginInfo.UserName;
    // The cash window is destroyed before switching to the agency user.
    cash.reset();

    loginAs(QStringLiteral("ACENTE"), QStringLiteral("Acente#2024"));
    WindowRequest request;
    request.menuId = MenuId::AgencyRefundEntry;
    TTaxfreeInvoiceAgencyPaymentForm window(request);
    window.show();
    QVERIFY(window.LoadPayment(id));
    // The window reads the payment's owner, the cash supervisor who saved it.
    QCOMPARE(window.xRecordOwner, owner);
    QVERIFY(!window.CheckValues());
    // Update and delete are both refused with their own text naming the owner, and the payment
    // stays.
    QCOMPARE(shownTexts(), QStringList{"Yanlızca ödemeyi oluşturan kullanıcı kaydı günceleyebilir!\nOluşturan: " + owner});
    Dialogs::clearShown();
    window.runKey(WindowKey::Delete);
    QCOMPARE(shownTexts(), QStringList{"Yanlızca ödemeyi oluşturan kullanıcı kaydı silebilir!\nOluşturan: " + owner});
    QCOMPARE(paymentIdOf(QStringLiteral("100480")), id);

    Dialogs::clearShown();
    // For a payment the agency itself made, the owner is the logged-in user, and no owner warning
    // appears.
    QVERIFY(window.LoadPayment(paymentIdOf(QStringLiteral("200260")))); // paid by the agency
    QCOMPARE(window.xRecordOwner, m_service.session->LoginInfo.UserName);
    window.CheckValues();
    for (const QString &text : shownTexts())
        QVERIFY2(!text.startsWith(QStringLiteral("Yanlızca ödemeyi oluşturan")), qPrintable(text));
}

// The refund document alone: read, stored again as new (a duplicate), and
// changed or deleted inside a summary, each answer in its text.
void TestRefund::refundDocumentWithoutWindow()
{
    const QString id = paymentIdOf(QStringLiteral("100017")); // in a summary
    QVERIFY(!id.isEmpty());
    RefundDocument stored;
    QVERIFY(!stored.isUpdate());
    // A new document holds the blank payment and is not an update until load succeeds.
    QCOMPARE(stored.record(), RefundDocument::blankPayment());
    QVERIFY(stored.load(id));
    QVERIFY(stored.isUpdate());
    QCOMPARE(stored.record().TaxfreePaymentId, id);
    QVERIFY(!stored.changedSinceLoad());

    RefundDocument copy;
    // A copy of a loaded payment with its id cleared is saved as new, and the service answers code
    // 2 as a duplicate.
    copy.record() = stored.record();
    copy.record().TaxfreePaymentId.clear();
    const DocumentResult duplicate = copy.save();
    QCOMPARE(duplicate.code, 2);
    QCOMPARE(duplicate.text, QStringLiteral("Kayıt daha önce oluşturulmuş! İşlem tamamlanamadı."));

    stored.record().Note = QStringLiteral("DEĞİŞTİ");
    const DocumentResult changed = stored.save();
    // Code 9: the payment is in a summary; the changed note stays in the record, and remove is
    // refused with its own text.
    QCOMPARE(changed.code, 9);
    QCOMPARE(changed.text, QStringLiteral("Ödeme icmale bağlanmıştır! Güncellenemez!"));
    QCOMPARE(stored.record().Note, QStringLiteral("DEĞİŞTİ")); // kept for the clerk
    const DocumentResult deleted = stored.remove();
    QVERIFY(!deleted.ok());
    QCOMPARE(deleted.text, QStringLiteral("Ödeme icmale bağlanmıştır! Silinemez!"));
    QCOMPARE(paymentIdOf(QStringLiteral("100017")), id);
}

// An invoice number that does not read as a number is not sent as 0.
void TestRefund::unreadableInvoiceNumberIsNotSent()
{
    auto window = cashWindow();
    fillByHand(window.get(), QStringLiteral("AKD"), QStringLiteral("A"), QStringLiteral("10,04,90"), QStringLiteral("100.00"));
    window->runKey(WindowKey::Save);
    // The refusal comes from the window, and the typed text is kept for the clerk to correct.
    QCOMPARE(shownTexts(), QStringList{"Geçersiz sayı: Fatura No"});
    QCOMPARE(child<QLineEdit>(window.get(), "InvoiceNo")->text(), QStringLiteral("10,04,90"));
    QVERIFY(paymentIdOf(QStringLiteral("0")).isEmpty());
    QVERIFY(!window->isUpdate);
}

// Every field of the payment is either moved by a control of the window or
// listed as set otherwise on purpose, in the cash and the agency window.
void TestRefund::everyPaymentFieldIsBoundOrListed()
{
    // The agency window is built as the agency user, then the cash window as the cash supervisor;
    // the agency window is never shown.
    loginAs(QStringLiteral("ACENTE"), QStringLiteral("Acente#2024"));
    WindowRequest agencyRequest;
    agencyRequest.menuId = MenuId::AgencyRefundEntry;
    TTaxfreeInvoiceAgencyPaymentForm agency(agencyRequest);
    loginAs(QStringLiteral("KASA"), QStringLiteral("Kasa#20245"));
    auto cash = cashWindow();
    const QMetaObject &payment = TTaxfreePayment::staticMetaObject;
    // The agency form is used through its cash-form base, so both windows answer the same two
    // questions.
    for (TTaxfreeInvoicePaymentForm *window : {cash.get(), static_cast<TTaxfreeInvoicePaymentForm *>(&agency)}) {
        const QStringList bound = RecordForm::boundFields(&payment, window);
        const QStringList unbound = window->unboundPaymentFields();
        // Starting at propertyOffset covers only the properties TTaxfreePayment declares itself,
        // not inherited ones.
        for (int i = payment.propertyOffset(); i < payment.propertyCount(); ++i) {
            const QString field = QLatin1String(payment.property(i).name());
            // Bound and listed must differ, so each field is exactly one of the two: never both,
            // and never neither.
            QVERIFY2(bound.contains(field) != unbound.contains(field),
                     qPrintable(window->objectName() + QStringLiteral(": ") + field + QStringLiteral(" bound and listed, or neither")));
        }
    }
}

// A user without the menu's right gets no window, by the menu or otherwise.
void TestRefund::windowNeedsMenuRight()
{
    loginAs(QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024"));
    // Both refund menus are refused for the store user: no window, and exactly the standard
    // refusal text for the Visible right.
    for (int menu : {int(MenuId::TaxfreeRefundEntry), int(MenuId::AgencyRefundEntry)}) {
        QVERIFY(!m_service.session->hasRight(menu, RightKind::Visible));
        WindowRequest request;
        request.menuId = menu;
        Dialogs::clearShown();
        QVERIFY(!createWindow(request, nullptr));
        QCOMPARE(shownTexts(), QStringList{RightRefusalText(RightKind::Visible)});
    }
    // The cash supervisor has the right, and the same request gives back a cash refund window.
    loginAs(QStringLiteral("KASA"), QStringLiteral("Kasa#20245"));
    WindowRequest request;
    request.menuId = MenuId::TaxfreeRefundEntry;
    std::unique_ptr<QWidget> window(createWindow(request, nullptr));
    QVERIFY(qobject_cast<TTaxfreeInvoicePaymentForm *>(window.get()));
}

// Builds the test application and runs the slots of TestRefund in the order they are declared.
QTEST_MAIN(TestRefund)
#include "tst_refund.moc"
