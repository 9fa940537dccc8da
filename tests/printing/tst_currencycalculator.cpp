// "Döviz Hesap Makinesi" against the local service's rates.

#include "IVelstor.h"
#include "LoggedInService.h"
#include "TCurrencyCalculator.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestCurrencyCalculator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { Dialogs::clearShown(); }
    void convertsAtTheRateOfTheDay();
    void closingTakesNothing();
    void withoutACurrencyNothingIsConverted();

private:
    // Runs the dialog as an opener does; `act` works in it while it is shown.
    void runCalculator(TCurrencyCalculator &calculator, const std::function<void(QDialog *)> &act)
    {
        // The action is queued before exec, which blocks in the dialog's event loop. The action
        // runs while the dialog is up and must close it, or exec never returns; each caller ends
        // with F2, Escape or a Save click.
        Dialogs::onNextModal(act);
        calculator.exec();
        // No action may remain queued, so a run in which the dialog never showed fails here
        // instead of spilling into the next test.
        QCOMPARE(Dialogs::pendingModalActions(), 0);
    }
    static void typeAmount(QDialog *dialog, const QString &text)
    {
        auto *amount = dialog->findChild<QLineEdit *>(QStringLiteral("PaymentAmount"));
        // Focus goes to the field first, and keyClicks sends real key events, so the dialog reacts
        // as it does to typing.
        amount->setFocus();
        QTest::keyClicks(amount, text);
    }
    static void chooseFirstCurrency(QDialog *dialog)
    {
        auto *combo = dialog->findChild<RecordComboBox *>(QStringLiteral("CurrencyId"));
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
        // signal is emitted by hand to run the dialog's handler.
        combo->setCurrentIndex(0);
        emit combo->activated(0);
    }

    LoggedInService m_service;
    TDefinition m_usd;
    const QDate m_day{2024, 1, 15};
};

void TestCurrencyCalculator::initTestCase()
{
    // The expected strings below follow Turkish formatting, with a comma for decimals and dots for
    // grouping: 3050 shows as 3.050,0000.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    Dialogs::setTestMode(true);
    QString error;
    QVERIFY2(m_service.start(&error), qPrintable(error));
    // The currency's id comes from the running service and must be positive. The rate for m_day is
    // then stored there so the dialog can look it up for that day.
    m_usd.xID = GetVelstorService()->getCurrencyId(SessionToken(), QStringLiteral("USD"));
    QVERIFY(m_usd.xID > 0);
    m_usd.xCode = QStringLiteral("USD");
    m_usd.xName = QStringLiteral("AMERİKAN DOLARI");
    TCurrencyRate rate;
    rate.CurrencyId = m_usd.xID;
    rate.CurrencyRateDate = m_day;
    rate.CurrencyRate = 30.5;
    QCOMPARE(GetVelstorService()->setCurrencyRate(SessionToken(), rate, QStringLiteral("S")), 0);
}

void TestCurrencyCalculator::convertsAtTheRateOfTheDay()
{
    TCurrencyCalculator calculator;
    calculator.xCurrencyDate = m_day;
    calculator.addCurrency(m_usd.xName, m_usd);
    QString status, shown;
    // Values are read inside the action, while the dialog's widgets are shown and hold what the
    // dialog computed.
    runCalculator(calculator, [&](QDialog *dialog) {
        chooseFirstCurrency(dialog);
        typeAmount(dialog, QStringLiteral("100"));
        status = dialog->findChild<QLabel *>(QStringLiteral("StatusPanel"))->text();
        shown = dialog->findChild<QLineEdit *>(QStringLiteral("CurrencyRate"))->text();
        // F2 accepts the dialog and leaves the results in the calculator's public fields.
        QTest::keyClick(dialog, Qt::Key_F2);
    });
    QCOMPARE(calculator.result(), int(QDialog::Accepted));
    // 100 typed at the stored rate of 30.5 gives 100 × 30.5 = 3050.
    QCOMPARE(calculator.xCurrencyValue, 3050.0);
    QCOMPARE(calculator.xCurrencyRate, 30.5);
    QCOMPARE(calculator.xCurrencyCode, QStringLiteral("USD"));
    QCOMPARE(shown, QStringLiteral("3.050,0000"));
    QCOMPARE(status, QStringLiteral("1 USD = 30,5000 TL"));
    // Only when the variable is set does a second dialog run, to save its picture; Escape closes
    // it, so its result is not checked.
    if (const QString dir = qEnvironmentVariable("QELT_SCREENSHOT_DIR"); !dir.isEmpty()) {
        Dialogs::onNextModal([dir](QDialog *dialog) {
            chooseFirstCurrency(dialog);
            typeAmount(dialog, QStringLiteral("100"));
            dialog->grab().save(dir + QStringLiteral("/currency-calculator.png"));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        TCurrencyCalculator again;
        again.xCurrencyDate = m_day;
        again.addCurrency(m_usd.xName, m_usd);
        again.exec();
    }
}

void TestCurrencyCalculator::closingTakesNothing()
{
    TCurrencyCalculator calculator;
    calculator.xCurrencyDate = m_day;
    calculator.addCurrency(m_usd.xName, m_usd);
    runCalculator(calculator, [](QDialog *dialog) {
        chooseFirstCurrency(dialog);
        typeAmount(dialog, QStringLiteral("100"));
        QTest::keyClick(dialog, Qt::Key_Escape); // "Kapat - ESC"
    });
    // After Escape every output holds its empty value, including xCurrencyDate, which was set
    // before exec.
    QCOMPARE(calculator.xCurrencyValue, 0.0);
    QCOMPARE(calculator.xCurrencyRate, 0.0);
    QCOMPARE(calculator.xCurrencyId, -1);
    QVERIFY(calculator.xCurrencyCode.isEmpty());
    QCOMPARE(calculator.xCurrencyDate, QDate(1899, 12, 30));
}

void TestCurrencyCalculator::withoutACurrencyNothingIsConverted()
{
    TCurrencyCalculator calculator;
    calculator.xCurrencyDate = m_day;
    calculator.addCurrency(m_usd.xName, m_usd);
    QString shown;
    runCalculator(calculator, [&](QDialog *dialog) {
        // No currency is chosen, so typing 250 converts nothing, and saving leaves the value at
        // zero.
        typeAmount(dialog, QStringLiteral("250"));
        shown = dialog->findChild<QLineEdit *>(QStringLiteral("CurrencyRate"))->text();
        dialog->findChild<QPushButton *>(QStringLiteral("Button_Save"))->click();
    });
    QCOMPARE(calculator.xCurrencyValue, 0.0);
    QCOMPARE(shown, QStringLiteral("0,0000"));
}

QTEST_MAIN(TestCurrencyCalculator)
#include "tst_currencycalculator.moc"
