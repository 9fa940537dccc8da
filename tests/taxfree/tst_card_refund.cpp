// The card refund window against a real local service whose simulated bank
// approves, declines or does not answer (--card-bank).

#include "AppSettings.h"
#include "IVelstor.h"
#include "LoggedInService.h"
#include "ProtocolConfig.h"
#include "RestClient.h"
#include "TTaxfreeCreditCardPaymentForm.h"
#include "TaxfreeWindows.h"
#include "TUserSession.h"
#include "WhereLists.h"
#include "WindowRegistry.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordGrid.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString kCard = QStringLiteral("4111111111111111"); // passes Luhn; the bank's normal answer
const QString kMaskedCard = QStringLiteral("**** **** **** 1111");
const QString kOwedInvoice = QStringLiteral("200044");     // a card refund nothing was paid of
const QString kPartPaidInvoice = QStringLiteral("100612"); // declined once, then paid in part
const QString kPaidInvoice = QStringLiteral("300355");     // paid to a card in full

// Finds a named child of the given type and stops the whole run with qFatal when there is none, so
// a renamed control fails at once with its name instead of through a null pointer later in a case.
template <typename T> T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Collects the text of each dialog Dialogs recorded since the last clearShown, in the order
// Dialogs::shown() lists them; cases that check a title read Dialogs::shown() itself.
QStringList shownTexts()
{
    QStringList texts;
    for (const Dialogs::Shown &shown : Dialogs::shown())
        texts << shown.text;
    return texts;
}

// Undoes the encoding of the status arguments: the Latin-1 bytes of the base64 text are decoded
// and read as UTF-8, so a holder such as ŞÜKRÜ ÖZ comes back unchanged.
QString decoded(const QString &base64)
{
    return QString::fromUtf8(QByteArray::fromBase64(base64.toLatin1()));
}

} // namespace

// QTEST_MAIN runs these slots in the order declared. initTestCase starts one service, and each
// case that needs another bank mode or user replaces it through startService. A case that never
// calls startService, such as checksBeforePaying or cardPaidRefundStaysAsPaid, works against
// whatever service the case before it left.
class TestCardRefund : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Each case and each data row counts only the dialogs it caused itself.
    void init() { Dialogs::clearShown(); }
    void cleanup();

    void checksBeforePaying_data();
    void checksBeforePaying();
    void statusArgumentsAreEncoded_data();
    void statusArgumentsAreEncoded();
    void listOffersTheCardRefundPoint();
    void bankAnswers_data();
    void bankAnswers();
    void partPaidRefundPaysTheRest();
    void serviceRefundsNoMoreThanOwed();
    void secondSaveWhilePayingPaysOnce();
    void cardPaidRefundStaysAsPaid();
    void windowNeedsTheMenuRight();

private:
    // A fresh service with this bank, logged in as the cash supervisor.
    void startService(const QString &bankMode, const QString &user = QStringLiteral("KASA"),
                      const QString &password = QStringLiteral("Kasa#20245"));
    std::unique_ptr<TTaxfreeCreditCardPaymentForm> openWindow();
    QString paymentIdOf(const QString &invoiceNo);
    TMemTableData history(const QString &paymentId);
    void typeCard(TTaxfreeCreditCardPaymentForm *window, const QString &holder, const QStringList &groups,
                  const QString &month, const QString &year);
    int statusCallsInLog() const;

    // Owned here so that startService can destroy one service and build the next.
    std::unique_ptr<LoggedInService> m_service;
};

void TestCardRefund::initTestCase()
{
    // With this default locale, amounts are written with a decimal comma; refundText and expected
    // texts such as 350,00 or 0,00 TL depend on it.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // Puts Dialogs into the mode whose recorded texts, queued answers and modal actions every case
    // below relies on.
    Dialogs::setTestMode(true);
    // Lets createWindow build the card refund window from MenuId::CardRefund in openWindow.
    registerTaxfreeWindows();
    startService(QStringLiteral("online"));
}

void TestCardRefund::cleanup()
{
    // A modal action whose dialog never came must not act in a later test.
    Dialogs::clearShown();
}

void TestCardRefund::startService(const QString &bankMode, const QString &user, const QString &password)
{
    // The running service is destroyed before the next one is constructed, so two services never
    // exist at the same time.
    m_service.reset();
    // The bank mode reaches the service as its --card-bank command-line argument; the cases use
    // online, decline and offline.
    m_service = std::make_unique<LoggedInService>(QStringList{QStringLiteral("--card-bank"), bankMode});
    QString error;
    // QVERIFY2 returns only from this helper and records error as the failure message; the calling
    // case then goes on with the next line.
    QVERIFY2(m_service->start(&error, user, password), qPrintable(error));
}

// Builds the window through the registry, as the menu would, so a user without the right gets a
// null pointer, as windowNeedsTheMenuRight expects; qobject_cast also gives null for any other
// window type.
std::unique_ptr<TTaxfreeCreditCardPaymentForm> TestCardRefund::openWindow()
{
    WindowRequest request;
    request.menuId = MenuId::CardRefund;
    std::unique_ptr<TTaxfreeCreditCardPaymentForm> window(
        qobject_cast<TTaxfreeCreditCardPaymentForm *>(createWindow(request, nullptr)));
    if (window) {
        // Delete-on-close is turned off, so closing the window can never free the object the
        // returned unique_ptr still owns.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
    }
    return window;
}

// Searches the payment list by invoice number over records 1 to 50; no match or more than one
// match gives an empty id, which callers check with QVERIFY.
QString TestCardRefund::paymentIdOf(const QString &invoiceNo)
{
    TListSearchParams params;
    params.RecordFrom = 1;
    params.RecordTo = 50;
    AddWhereRecord(params.WhereList, QStringLiteral("TP.InvoiceNo"), QStringLiteral("="), QStringLiteral("STRING"), invoiceNo);
    const auto payments = GetVelstorService()->listTaxfreePayment(SessionToken(), params);
    return payments.size() == 1 ? payments.first().TaxfreePaymentId : QString();
}

// Reads the first dataset GetDataSet returns for this payment id. The cases treat its rows as the
// card attempts, with Response, amount, masked number and holder. An empty answer gives an empty
// table with no rows.
TMemTableData TestCardRefund::history(const QString &paymentId)
{
    TListParams params;
    AddWhereItem(params.WhereItems, QStringLiteral("TaxfreePaymentId"), QStringLiteral("="), QStringLiteral("STRING"), paymentId);
    const auto sets = TServerMethodsClient(SessionRestConnection()).GetDataSet(SessionToken(), 5, params);
    return sets.isEmpty() ? TMemTableData() : sets.first();
}

// The holder and the dates are set directly, but each group is cleared, focused and then typed key
// by key, so whatever the window does on key input runs as it would for a clerk; a groups list
// shorter than four types nothing into the missing groups.
void TestCardRefund::typeCard(TTaxfreeCreditCardPaymentForm *window, const QString &holder, const QStringList &groups,
                              const QString &month, const QString &year)
{
    child<QLineEdit>(window, "CardHolder")->setText(holder);
    for (int i = 0; i < 4; ++i) {
        auto *group = child<QLineEdit>(window, qPrintable(QStringLiteral("CreditCardOctet%1").arg(i + 1)));
        group->clear();
        group->setFocus();
        // QStringList::value gives an empty string past the end instead of failing.
        QTest::keyClicks(group, groups.value(i));
    }
    child<QLineEdit>(window, "CreditCardMonth")->setText(month);
    child<QLineEdit>(window, "CreditCardYear")->setText(year);
}

// The number of setTaxfreeStatus entries in the service log is taken as the number of status calls
// sent; cases compare it before and after a Save to prove that nothing reached the service.
int TestCardRefund::statusCallsInLog() const
{
    return int(m_service->service.log().count("setTaxfreeStatus"));
}

// Each row breaks one input and names the text validationFailure must return; an empty failure
// means the input passes every check.
void TestCardRefund::checksBeforePaying_data()
{
    QTest::addColumn<QString>("invoice"); // empty: no payment chosen
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("failure");

    const QStringList card{"4111", "1111", "1111", "1111"};
    QTest::newRow("no payment") << QString() << "JOHN SMITH" << card << "05" << "27" << "İadesi yapılacak faturayı seçiniz!";
    QTest::newRow("no holder") << kOwedInvoice << "  " << card << "05" << "27" << "Kredi kartı sahibi girilmelidir!";
    // Twelve digits: an empty second group leaves the number too short.
    QTest::newRow("blank group") << kOwedInvoice << "JOHN SMITH" << QStringList{"4111", "", "1111", "1111"} << "05" << "27"
                                 << "Kredi kartı numarası geçerli formatta değil!";
    // A three-digit group gives fifteen digits in all.
    QTest::newRow("short group") << kOwedInvoice << "JOHN SMITH" << QStringList{"4111", "111", "1111", "1111"} << "05" << "27"
                                 << "Kredi kartı numarası geçerli formatta değil!";
    // The last digit is the check digit and is not doubled, so raising it from 1 to 2 raises the
    // Luhn sum of the valid card by one, and the sum no longer ends in 0.
    QTest::newRow("luhn fails") << kOwedInvoice << "JOHN SMITH" << QStringList{"4111", "1111", "1111", "1112"} << "05" << "27"
                                << "Kredi kartı numarası geçerli formatta değil!";
    // Sixteen zeros give a Luhn sum of 0, which divides by 10, so the format check accepts them.
    QTest::newRow("sixteen zeros pass") << kOwedInvoice << "JOHN SMITH" << QStringList{"0000", "0000", "0000", "0000"} << "05"
                                        << "27" << "";
    QTest::newRow("month 13") << kOwedInvoice << "JOHN SMITH" << card << "13" << "27" << "Geçerlilik Ay değeri hatalı!";
    QTest::newRow("month 00") << kOwedInvoice << "JOHN SMITH" << card << "00" << "27" << "Geçerlilik Ay değeri hatalı!";
    QTest::newRow("month empty") << kOwedInvoice << "JOHN SMITH" << card << "" << "27" << "Geçerlilik Ay değeri hatalı!";
    QTest::newRow("year 00") << kOwedInvoice << "JOHN SMITH" << card << "12" << "00" << "Geçerlilik Yıl değeri hatalı!";
    QTest::newRow("already paid") << kPaidInvoice << "JOHN SMITH" << card << "05" << "27" << "İade daha önce gerçekleştirilmiştir!";
    QTest::newRow("part paid is owed") << kPartPaidInvoice << "JOHN SMITH" << card << "05" << "27" << "";
}

// Rows with an empty failure only check validationFailure; the others also press Save and prove
// that the refusal happens in the window.
void TestCardRefund::checksBeforePaying()
{
    QFETCH(QString, invoice);
    QFETCH(QString, holder);
    QFETCH(QStringList, groups);
    QFETCH(QString, month);
    QFETCH(QString, year);
    QFETCH(QString, failure);

    auto window = openWindow();
    QVERIFY(window);
    // A row with an empty invoice leaves the window with no payment loaded.
    if (!invoice.isEmpty()) {
        const QString id = paymentIdOf(invoice);
        QVERIFY(!id.isEmpty());
        window->loadPayment(id);
    }
    typeCard(window.get(), holder, groups, month, year);
    QCOMPARE(window->validationFailure(), failure);

    // An input that passes stops here, because pressing Save would send a real status call to the
    // bank.
    if (failure.isEmpty())
        return;
    // Refused before anything is sent, with what was typed kept.
    const int calls = statusCallsInLog();
    // Save must show exactly the failure text under the error title, send no status call, and
    // leave the holder and the last group as they were typed.
    window->runKey(WindowKey::Save);
    QCOMPARE(shownTexts(), QStringList{failure});
    QCOMPARE(Dialogs::shown().first().title, QStringLiteral("Hata!!!"));
    QCOMPARE(statusCallsInLog(), calls);
    QCOMPARE(child<QLineEdit>(window.get(), "CardHolder")->text(), holder);
    QCOMPARE(child<QLineEdit>(window.get(), "CreditCardOctet4")->text(), groups.value(3));
}

// Expiry is encoded as the month without a leading zero, a dot, and 2000 plus the year, so 12 and
// 9 give 12.2009; the Turkish amount 1.250,25 loses its grouping dot and takes a decimal point,
// giving 1250.25.
void TestCardRefund::statusArgumentsAreEncoded_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<QString>("value");

    QTest::newRow("05/27, 150,25") << 5 << 27 << "150,25" << "5.2027" << "150.25";
    QTest::newRow("03/30, whole lira") << 3 << 30 << "80,00" << "3.2030" << "80.00";
    QTest::newRow("12/09, grouped thousands") << 12 << 9 << "1.250,25" << "12.2009" << "1250.25";
}

void TestCardRefund::statusArgumentsAreEncoded()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QString, amount);
    QFETCH(QString, expiry);
    QFETCH(QString, value);

    // Static, so no window or service is needed: the expiry goes in StatusCode, the amount in
    // StatusValue, the full card number in StatusMessage and the holder in Owner, each as base64
    // of its UTF-8 text.
    const auto a = TTaxfreeCreditCardPaymentForm::encodeStatusArguments(kCard, month, year, amount, QStringLiteral("ŞÜKRÜ ÖZ"));
    QCOMPARE(decoded(a.StatusCode), expiry);
    QCOMPARE(decoded(a.StatusValue), value);
    QCOMPARE(decoded(a.StatusMessage), kCard);
    QCOMPARE(decoded(a.Owner), QStringLiteral("ŞÜKRÜ ÖZ"));
    // Standard alphabet, padded.
    QCOMPARE(a.StatusCode, QString::fromLatin1(expiry.toUtf8().toBase64()));
}

// The card refund point setting must hold the value the demo data is built for; otherwise the list
// would offer other points and the counts below would not hold.
void TestCardRefund::listOffersTheCardRefundPoint()
{
    QCOMPARE(appSettings().cardRefundPoint(), QStringLiteral("33709"));
    auto window = openWindow();
    QVERIFY(window);
    QStringList invoices;
    QStringList points;
    // This action runs when the list dialog opens. It reads column 9 as the point and column 14 as
    // the invoice of every row, selects the owed invoice if it is present, and confirms with
    // Button_Save.
    Dialogs::onNextModal([&](QDialog *list) {
        auto *grid = child<RecordGrid>(list, "nxgridLookUp");
        for (int row = 0; row < grid->rowCount(); ++row) {
            points << grid->cellText(row, 9);
            invoices << grid->cellText(row, 14);
        }
        const int row = int(invoices.indexOf(kOwedInvoice));
        if (row >= 0)
            grid->selectRow(row);
        child<QPushButton>(list, "Button_Save")->click();
    });
    child<QPushButton>(window.get(), "Button_List")->click();
    // No action left pending proves that the list dialog really opened and ran the action.
    QCOMPARE(Dialogs::pendingModalActions(), 0);
    // The demo's three card refunds, all of the card refund point and none of the cash safes.
    invoices.sort();
    QCOMPARE(invoices, (QStringList{kPartPaidInvoice, kOwedInvoice, kPaidInvoice}));
    // A single entry remains only if every listed row has the same point.
    points.removeDuplicates();
    QCOMPARE(points, QStringList{QStringLiteral("KREDİ KARTI İADE HESABI")});

    // Confirming the list loads the chosen payment: its invoice, its total and a history count of
    // 0, since nothing was paid to a card.
    QVERIFY(window->isRecordLoaded);
    QCOMPARE(child<QLineEdit>(window.get(), "InvoiceNo")->text(), kOwedInvoice);
    QCOMPARE(child<QLineEdit>(window.get(), "CurrencyTotal")->text(), QStringLiteral("350,00"));
    QCOMPARE(child<QLabel>(window.get(), "CountPanel")->text(), QStringLiteral("Bulunan İşlem Sayısı: 0"));
}

// Per row: the bank mode, the second dialog's text, the Response the service stores and the start
// of each memo line. Each memo line only has to begin with its entry, so a value that follows a
// prefix, such as the bank's transaction number, may vary.
void TestCardRefund::bankAnswers_data()
{
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("response");
    QTest::addColumn<QStringList>("memo");

    QTest::newRow("approved") << "online" << "İşlem başarı ile tamamlandı!" << "Approved"
                              << QStringList{"İşlem Sonucu: Onaylandı", "Banka İşlem No: VP", "Otorizasyon Kodu: ",
                                             "Kart Markası: VISA", "Veren Kurum: SANAL POS DEMO BANKASI"};
    QTest::newRow("declined") << "decline" << "Sebebi bilinmeyen hata\nBanka işlemi reddetti." << "Declined"
                              << QStringList{"İşlem Sonucu: Reddedildi", "Banka İşlem No: VP", "Hata Mesajı: İŞLEM ONAYLANMADI",
                                             "Sistem Mesajı: 05 - RED, KART SAHİBİ BANKASINI ARAMALI", "Kart Markası: VISA",
                                             "Veren Kurum: SANAL POS DEMO BANKASI"};
    QTest::newRow("no answer") << "offline" << "Banka ile haberleşme hatası!" << "Error"
                               << QStringList{"İşlem Sonucu: Hata Alındı", "Banka İşlem No: ",
                                              "Hata Mesajı: BANKA SUNUCUSUNA ULAŞILAMADI (ZAMAN AŞIMI)"};
}

void TestCardRefund::bankAnswers()
{
    QFETCH(QString, bank);
    QFETCH(QString, message);
    QFETCH(QString, response);
    QFETCH(QStringList, memo);

    // A new service for each row, so the history holds this row's attempt alone, as the count of 1
    // below requires.
    startService(bank);
    const QString id = paymentIdOf(kOwedInvoice);
    auto window = openWindow();
    QVERIFY(window);
    window->loadPayment(id);
    const double refund = window->TaxfreePayment.ReturnTotal;
    // Two decimals in the Turkish locale, so a refund of 350 would read 350,00 in the confirmation
    // and the panels.
    const QString refundText = QLocale().toString(refund, 'f', 2);
    typeCard(window.get(), QStringLiteral("JOHN SMITH"), {"4111", "1111", "1111", "1111"}, QStringLiteral("05"),
             QStringLiteral("27"));
    // The Yes answers the confirmation question that Save asks before anything reaches the bank.
    Dialogs::queueAnswer(QMessageBox::Yes);
    window->runKey(WindowKey::Save);

    const QStringList shown = shownTexts();
    // Exactly two dialogs: the confirmation naming the amount, then the outcome; only an approval
    // is shown under the information title.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0), refundText + QStringLiteral(" TL ilgili kredi kartına ödeme yapılacaktır, işlem birdaha geri alınamaz eminmisiniz?"));
    QCOMPARE(shown.at(1), message);
    QCOMPARE(Dialogs::shown().at(1).title, response == QLatin1String("Approved") ? QStringLiteral("Bilgi") : QStringLiteral("Hata!!!"));

    // The card number has left the window whatever the bank said.
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(child<QLineEdit>(window.get(), qPrintable(QStringLiteral("CreditCardOctet%1").arg(i)))->text(), QStringLiteral("0000"));

    // One attempt row whatever the answer, holding the full refund, the masked number and the
    // holder as typed.
    const TMemTableData stored = history(id);
    QCOMPARE(stored.rows.size(), 1);
    QCOMPARE(stored.value(0, QStringLiteral("Response")).toString(), response);
    QCOMPARE(stored.value(0, QStringLiteral("Ödeme Tutarı")).toDouble(), refund);
    QCOMPARE(stored.value(0, QStringLiteral("Kart Numarası")).toString(), kMaskedCard);
    QCOMPARE(stored.value(0, QStringLiteral("CardHolder")).toString(), QStringLiteral("JOHN SMITH"));

    // An approval closes the record and resets the count; loading it again shows the refund as
    // paid out of the safe and one attempt in the history.
    if (response == QLatin1String("Approved")) {
        // Paid in full: the window is ready for the next refund.
        QVERIFY(!window->isRecordLoaded);
        QCOMPARE(child<QLabel>(window.get(), "CountPanel")->text(), QStringLiteral("Bulunan İşlem Sayısı: 0"));
        window->loadPayment(id); // as the operator would look it up again
        QCOMPARE(child<QLabel>(window.get(), "TotalPanel")->text(), QStringLiteral("Toplam Kasadan Çıkan: ") + refundText + QStringLiteral(" TL"));
    } else {
        // Nothing was paid: the payment stays chosen with the refreshed history.
        QVERIFY(window->isRecordLoaded);
        QCOMPARE(child<QLabel>(window.get(), "TotalPanel")->text(), QStringLiteral("Toplam Kasadan Çıkan: 0,00 TL"));
    }
    QCOMPARE(child<QLabel>(window.get(), "CountPanel")->text(), QStringLiteral("Bulunan İşlem Sayısı: 1"));
    // The memo must have as many lines as the expected prefixes, and each line must begin with its
    // prefix.
    const QStringList lines = child<QPlainTextEdit>(window.get(), "MemoInfo")->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), memo.size());
    for (int i = 0; i < memo.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(memo.at(i)), qPrintable(lines.at(i)));
    auto *grid = child<RecordGrid>(window.get(), "nxgridLookUp");
    // The grid is read at the dataset's column indexes, which assumes it shows the columns in the
    // dataset's order; the masked number must be visible and the holder hidden.
    const int cardColumn = stored.columnIndex(QStringLiteral("Kart Numarası"));
    QCOMPARE(grid->cellText(0, cardColumn), kMaskedCard);
    QCOMPARE(grid->cellText(0, stored.columnIndex(QStringLiteral("Ödeme Tutarı"))), refundText);
    QVERIFY(!grid->isColumnHidden(cardColumn));
    QVERIFY(grid->isColumnHidden(stored.columnIndex(QStringLiteral("CardHolder"))));

    // Nowhere in the window, the service's database or its log is the number in full.
    for (const QLineEdit *edit : window->findChildren<QLineEdit *>())
        QVERIFY(!edit->text().contains(QStringLiteral("1111111111")));
    // The memo is checked for the whole number; the edits are checked for ten ones, which no
    // single four-digit group can hold.
    QVERIFY(!child<QPlainTextEdit>(window.get(), "MemoInfo")->toPlainText().contains(kCard));
    const QString db = m_service->service.databasePath();
    // The database file, the -wal file beside it and the service log are searched for the number
    // both as plain text and in its base64 form, as it was sent; a file that does not open is
    // skipped.
    for (const QString &file : {db, db + QStringLiteral("-wal"), m_service->service.logPath()}) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            QVERIFY2(!bytes.contains(kCard.toLatin1()), qPrintable(file));
            QVERIFY2(!bytes.contains(kCard.toLatin1().toBase64()), qPrintable(file));
        }
    }
}

// The part-paid demo invoice must already hold a payment greater than zero and smaller than its
// refund, so that only the remainder is left to pay.
void TestCardRefund::partPaidRefundPaysTheRest()
{
    startService(QStringLiteral("online"));
    const QString id = paymentIdOf(kPartPaidInvoice);
    auto window = openWindow();
    QVERIFY(window);
    window->loadPayment(id);
    // Decimal keeps the sums exact, so the approved amounts can be compared with the refund as
    // text below.
    const Decimal refund = Decimal::fromDouble(window->TaxfreePayment.ReturnTotal);
    const Decimal paidBefore = window->xTotalPayment;
    QVERIFY(paidBefore > Decimal() && paidBefore < refund);
    // The declined and failed attempts of the demo do not count.
    QCOMPARE(child<QLabel>(window.get(), "CountPanel")->text(), QStringLiteral("Bulunan İşlem Sayısı: 3"));

    typeCard(window.get(), QStringLiteral("JAMES WILSON"), {"5555", "5555", "5555", "4444"}, QStringLiteral("11"),
             QStringLiteral("29"));
    Dialogs::queueAnswer(QMessageBox::Yes);
    window->runKey(WindowKey::Save);
    // Only the remainder, refund minus paidBefore, is offered in the confirmation; the text must
    // begin with that amount followed by " TL ".
    const QString rest = QLocale().toString((refund - paidBefore).toDouble(), 'f', 2);
    QVERIFY2(shownTexts().value(0).startsWith(rest + QStringLiteral(" TL ")), qPrintable(shownTexts().value(0)));
    QCOMPARE(shownTexts().value(1), QStringLiteral("İşlem başarı ile tamamlandı!"));
    QVERIFY(!window->isRecordLoaded); // now covered

    // The Approved rows of the history must add up to the full refund.
    Decimal approved;
    const TMemTableData stored = history(id);
    for (int row = 0; row < stored.rows.size(); ++row) {
        if (stored.value(row, QStringLiteral("Response")).toString() == QLatin1String("Approved"))
            approved += Decimal::fromDouble(stored.value(row, QStringLiteral("Ödeme Tutarı")).toDouble());
    }
    QCOMPARE(approved.toText(), refund.toText());

    // Looked up again, the history shows every attempt with the newest chosen.
    window->loadPayment(id);
    // Looked up again, the history shows four attempts, the three from the demo plus this one, and
    // the safe total is the whole refund.
    QCOMPARE(child<QLabel>(window.get(), "CountPanel")->text(), QStringLiteral("Bulunan İşlem Sayısı: 4"));
    QCOMPARE(child<QLabel>(window.get(), "TotalPanel")->text(),
             QStringLiteral("Toplam Kasadan Çıkan: ") + QLocale().toString(refund.toDouble(), 'f', 2) + QStringLiteral(" TL"));
    QVERIFY(child<QPlainTextEdit>(window.get(), "MemoInfo")->toPlainText().startsWith(QStringLiteral("İşlem Sonucu: Onaylandı")));
    // A picture of the window is saved only when QELT_SCREENSHOT_DIR is set, and the save must
    // succeed.
    if (const QString dir = qEnvironmentVariable("QELT_SCREENSHOT_DIR"); !dir.isEmpty())
        QVERIFY(window->grab().save(dir + QStringLiteral("/card-refund-history.png")));
}

// The status call goes straight to the service, with no window in between, so the service's own
// limit is what gets tested.
void TestCardRefund::serviceRefundsNoMoreThanOwed()
{
    startService(QStringLiteral("online"));
    // Sends one status call for the given payment, with the test card, expiry 05/27 and the amount
    // as Turkish text.
    auto send = [](const QString &id, const QString &amount) {
        const auto a = TTaxfreeCreditCardPaymentForm::encodeStatusArguments(kCard, 5, 27, amount, QStringLiteral("JOHN SMITH"));
        return GetVelstorService()->setTaxfreeStatus(SessionToken(), id, a.StatusCode, a.StatusMessage, a.StatusValue, a.Owner);
    };
    const QString owed = paymentIdOf(kOwedInvoice);
    const QString paid = paymentIdOf(kPaidInvoice);
    const Decimal refund = Decimal::fromDouble(GetVelstorService()->getTaxfreePayment(SessionToken(), owed).ReturnTotal);
    // One kuruş is 1 minor unit at two decimals, 0.01; the first part is 10010 minor units,
    // 100.10.
    const Decimal kurus = Decimal::fromMinorUnits(1, 2);
    const Decimal firstPart = Decimal::fromMinorUnits(10010, 2);
    // A refund larger than the first part leaves a remainder above zero; with a refund of 350.00,
    // the parts would be 100,10 and 249,90.
    QVERIFY(refund > firstPart);
    // Writes amounts as the window would, with a decimal comma, so 100.10 becomes 100,10.
    auto text = [](Decimal amount) { return QLocale().toString(amount.toDouble(), 'f', 2); };

    // A client that asks for more than is owed, or for a refund already paid, is refused and nothing is recorded.
    TVelstorResult result = send(owed, text(refund + kurus));
    // One kuruş over the refund gives result code 3, and the message names the amount that is
    // owed.
    QCOMPARE(result.ResultCode, 3);
    QVERIFY2(result.ResultMessage.contains(text(refund)), qPrintable(result.ResultMessage));
    QCOMPARE(send(paid, QStringLiteral("1,00")).ResultMessage, QStringLiteral("İade daha önce gerçekleştirilmiştir!"));
    // Neither refusal leaves an attempt row behind.
    QCOMPARE(history(owed).rows.size(), 0);

    // Two parts that add up to the refund are paid; a further kuruş is not.
    QCOMPARE(send(owed, text(firstPart)).ResultCode, 0);
    QCOMPARE(send(owed, text(refund - firstPart)).ResultCode, 0);
    QCOMPARE(send(owed, text(kurus)).ResultCode, 3);
    QCOMPARE(history(owed).rows.size(), 2);
}

void TestCardRefund::secondSaveWhilePayingPaysOnce()
{
    startService(QStringLiteral("online"));
    const QString id = paymentIdOf(kOwedInvoice);
    auto window = openWindow();
    QVERIFY(window);
    window->loadPayment(id);
    typeCard(window.get(), QStringLiteral("JOHN SMITH"), {"4111", "1111", "1111", "1111"}, QStringLiteral("05"),
             QStringLiteral("27"));
    // Two Yes answers are queued, so a second confirmation, if one were asked, would also go ahead
    // and could send a second payment.
    Dialogs::queueAnswer(QMessageBox::Yes);
    Dialogs::queueAnswer(QMessageBox::Yes);

    // The second press arrives while the first waits for the bank.
    auto *button = child<QPushButton>(window.get(), "Button_Save");
    bool secondWhileInFlight = false;
    bool buttonEnabledInFlight = true;
    // A zero timer runs only from the event loop. Because nothing after click() runs the loop
    // before the checks, secondWhileInFlight can be true only if the first Save let the loop run
    // while it waited for the bank. There the key and the action are both tried once.
    QTimer::singleShot(0, window.get(), [&] {
        secondWhileInFlight = statusCallsInLog() == 0;
        buttonEnabledInFlight = button->isEnabled();
        window->runKey(WindowKey::Save);
        window->keyAction(WindowKey::Save)->trigger();
    });
    button->click();

    QVERIFY(secondWhileInFlight);
    QVERIFY(!buttonEnabledInFlight);
    // One status call, one history row and one success message, however many Save requests
    // arrived; the button is usable again once the payment is done.
    QCOMPARE(statusCallsInLog(), 1);
    QCOMPARE(history(id).rows.size(), 1);
    QCOMPARE(shownTexts().count(QStringLiteral("İşlem başarı ile tamamlandı!")), 1);
    QVERIFY(button->isEnabled());
}

// The demo invoice that is already paid to a card is sent back with its four bases halved, first
// as an update and then as a deletion; the service must refuse both with their own texts and keep
// the stored refund.
void TestCardRefund::cardPaidRefundStaysAsPaid()
{
    const QString id = paymentIdOf(kPaidInvoice);
    TTaxfreePayment p = GetVelstorService()->getTaxfreePayment(SessionToken(), id);
    const double refund = p.ReturnTotal;
    QVERIFY(refund > 0);
    for (double *base : {&p.SubTotal8, &p.SubTotal10, &p.SubTotal18, &p.SubTotal20})
        *base /= 2;
    TVelstorResult result = GetVelstorService()->setTaxfreePayment(SessionToken(), p, QStringLiteral("U"));
    QCOMPARE(result.ResultMessage, QStringLiteral("Kredi kartına iadesi yapılmış ödeme güncellenemez!"));
    QCOMPARE(result.ResultCode, -1);
    result = GetVelstorService()->setTaxfreePayment(SessionToken(), p, QStringLiteral("D"));
    QCOMPARE(result.ResultMessage, QStringLiteral("Kredi kartına iadesi yapılmış ödeme silinemez!"));
    QCOMPARE(GetVelstorService()->getTaxfreePayment(SessionToken(), id).ReturnTotal, refund);
}

// The store user is logged in through a new service; without the Visible right for the card refund
// menu, openWindow gets no window.
void TestCardRefund::windowNeedsTheMenuRight()
{
    startService(QStringLiteral("online"), QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024"));
    QVERIFY(!UserSession()->hasRight(MenuId::CardRefund, RightKind::Visible));
    QVERIFY(!openWindow());
    // The service refuses such a caller too.
    const auto a = TTaxfreeCreditCardPaymentForm::encodeStatusArguments(kCard, 5, 27, QStringLiteral("1,00"), QStringLiteral("X"));
    QCOMPARE(GetVelstorService()->setTaxfreeStatus(SessionToken(), QStringLiteral("X"), a.StatusCode, a.StatusMessage, a.StatusValue, a.Owner)
                 .ResultCode,
             1);
}

// Builds the test application and runs the slots of TestCardRefund in the order they are declared.
QTEST_MAIN(TestCardRefund)
#include "tst_card_refund.moc"
