// The VAT-off invoice window against the local service: an invoice typed
// through the widgets and read back, the service's refusals, exact totals,
// rights and printing.

#include "DocumentWindows.h"
#include "GridTyping.h"
#include "IVelstor.h"
#include "LoggedInService.h"
#include "PrintOutput.h"
#include "RecordFormBinder.h"
#include "CurrencyRates.h"
#include "TCurrencyCalculator.h"
#include "TForm_Main.h"
#include "TVatoffInvoiceForm.h"
#include "WindowRegistry.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <cmath>
#include <memory>

namespace {

using Form = TVatoffInvoiceForm;

// Screenshots only when asked (QELT_TEST_SCREENSHOTS=1), beside the test in
// the build tree.
QString shotsDir()
{
    // QDir::current() is the working directory at call time, so the folder lies under wherever the
    // test was started.
    return QDir::current().filePath(QStringLiteral("screenshots/vatoff"));
}

// Finds a descendant by object name. A miss gives a warning naming the wanted class and object,
// then returns null.
template <typename W = QWidget> W *child(QObject *parent, const char *name)
{
    W *widget = parent->findChild<W *>(QLatin1String(name));
    if (!widget)
        qWarning("no %s named %s", W::staticMetaObject.className(), name);
    return widget;
}

// Types as a clerk would. It focuses the edit, selects all, deletes, then sends one key event per
// character, so the edit's validators and text signals run as in use.
void typeInto(QWidget *form, const char *name, const QString &text)
{
    // Only a top-level widget, such as a dialog, is activated, because key events go to the active
    // window.
    if (form->isWindow())
        form->activateWindow();
    auto *edit = child<QLineEdit>(form, name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Chooses the first entry of a combo whose text contains `text` (the first entry for none).
bool choose(QWidget *form, const char *name, const QString &text = {})
{
    // Returns false when nothing matches, which includes an empty combo. activated is emitted by
    // hand because setCurrentIndex does not emit it, so handlers for a user's choice run too.
    auto *combo = child<QComboBox>(form, name);
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).contains(text)) {
            combo->setCurrentIndex(i);
            emit combo->activated(i);
            return true;
        }
    }
    return false;
}

// A key of the window, pressed in the line grid.
void press(QWidget *form, Qt::Key key)
{
    activate(form);
    // The key goes to the line grid, so the window's keys are tested with focus in the lines,
    // where a clerk would be typing.
    QTest::keyClick(static_cast<Form *>(form)->lineGrid(), key);
}

// Types into a cell of the line grid as the clerk does: the first key opens
// the cell's editor, Enter commits it.
bool typeCell(Form *form, int row, int column, const QString &text)
{
    // Returns false when the grid does not take the text into that cell.
    return typeGridCell(form, form->lineGrid(), row, column, text);
}

void shoot(QWidget *widget, const QString &name)
{
    // Without the variable nothing is written, so normal runs leave no files.
    if (qEnvironmentVariableIsEmpty("QELT_TEST_SCREENSHOTS"))
        return;
    QDir().mkpath(shotsDir());
    widget->grab().save(shotsDir() + QLatin1Char('/') + name);
}

// The texts of the message boxes shown since the last clearShown, in order. Tests compare them and
// print them when an assertion fails.
QStringList shownTexts()
{
    QStringList texts;
    for (const Dialogs::Shown &shown : Dialogs::shown())
        texts.append(shown.text);
    return texts;
}

// The kuruş text of an amount made the naive way: binary doubles, rounded per box.
QString naiveText(double amount)
{
    // Rounds half up on the binary double, then formats with Turkish separators. For example
    // 3232.418675 becomes 323242 kuruş, shown as "3.232,42".
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(std::floor(amount * 100 + 0.5) / 100, 'f', 2);
}

// One grid row as the clerk types it, with decimal commas.
struct TypedLine
{
    QString code;
    QString quantity;
    QString price;
};

// Splits texts such as "DC001;2,5;1234,5678" into code, quantity and price. Each text must hold at
// least two semicolons.
QList<TypedLine> linesOf(const QStringList &texts)
{
    QList<TypedLine> lines;
    for (const QString &text : texts) {
        const QStringList parts = text.split(QLatin1Char(';'));
        lines.append({parts.at(0), parts.at(1), parts.at(2)});
    }
    return lines;
}

} // namespace

class TestVatoffInvoice : public QObject
{
    Q_OBJECT

private:
    LoggedInService m_service;
    // The next invoice number; every typed header takes a fresh one.
    int m_nextNumber = 810001;
    // Tracks the logged-in user, so init() logs back in as the shop clerk after a test that
    // switched users.
    QString m_user = QStringLiteral("MAGAZA");

    bool loginAs(const QString &user, const QString &password)
    {
        // The old session is destroyed before the new one is made, so only one session exists at a
        // time.
        m_service.session.reset();
        m_service.session = std::make_unique<TUserSession>();
        m_user = user;
        return m_service.session->Login(user, password);
    }

    // The window as the menu opens it, shown and active.
    QPointer<Form> openWindow(const WindowRequest &extra = {})
    {
        // The caller's fields are kept; only the menu id is forced to the VAT-off entry.
        WindowRequest request = extra;
        request.menuId = MenuId::VatoffInvoiceEntry;
        auto *form = qobject_cast<Form *>(createWindow(request, nullptr));
        // Null when the registry gives no window, or one of another class.
        if (!form)
            return nullptr;
        form->show();
        form->activateWindow();
        // Key presses go to the active window. A timeout here only warns.
        if (!QTest::qWaitForWindowActive(form))
            qWarning("window not active");
        return form;
    }

    // The header a save needs, typed; the invoice number is returned.
    QString typeHeader(Form *form, const QDate &date = QDate::currentDate())
    {
        const QString number = QString::number(m_nextNumber++);
        // The date is set directly, while the text fields are typed key by key.
        child<DateEditEx>(form, "InvoiceDate")->setDate(date);
        typeInto(form, "InvoiceSerial", QStringLiteral("VT"));
        typeInto(form, "InvoiceNo", number);
        typeInto(form, "TouristNameSurname", QStringLiteral("JOHN SMITH"));
        typeInto(form, "TouristPassportId", QStringLiteral("P1234567"));
        // The first entry of each combo satisfies the required-field checks.
        choose(form, "TouristNationalityId");
        choose(form, "CustomId");
        return number;
    }

    bool typeLines(Form *form, const QList<TypedLine> &lines)
    {
        for (int row = 0; row < lines.size(); ++row) {
            // F5 adds the next row, since a new window already holds the first one.
            if (row > 0)
                press(form, Qt::Key_F5);
            // Stops at the first cell the grid does not take, and returns false.
            if (!typeCell(form, row, Form::ColCode, lines.at(row).code)
                || !typeCell(form, row, Form::ColQuantity, lines.at(row).quantity)
                || !typeCell(form, row, Form::ColUnitPrice, lines.at(row).price))
                return false;
        }
        return true;
    }

    // Loads the invoice of this number through the list window (F8).
    bool loadByNumber(Form *form, const QString &number)
    {
        bool found = false;
        // The handler is registered before F8 opens the modal list, since the list runs its own
        // loop until it closes.
        Dialogs::onNextModal([&](QDialog *list) {
            // The list searches its search column, the invoice number.
            typeInto(list, "EditSearch", number);
            QTest::keyClick(child<QLineEdit>(list, "EditSearch"), Qt::Key_Return);
            auto *grid = child<RecordGrid>(list, "nxgridLookUp");
            // Scans every cell for the exact number text and stops at the first match.
            for (int row = 0; row < grid->rowCount() && !found; ++row) {
                for (int column = 0; column < grid->columnCount() && !found; ++column) {
                    if (grid->cellText(row, column) == number) {
                        grid->selectRow(row);
                        found = true;
                    }
                }
            }
            // Save takes the selected row, while Close leaves the window as it was.
            child<QPushButton>(list, found ? "Button_Save" : "Button_Close")->click();
        });
        press(form, Qt::Key_F8);
        // Needs both a matching row and the window switching to update mode.
        return found && form->isUpdate;
    }

    void setState(const QString &number, const QString &assignment)
    {
        const QString name = QStringLiteral("vatoff-state");
        {
            // A connection of its own for each call. The inner block destroys db and q before
            // removeDatabase, which Qt requires to drop a connection cleanly.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_service.service.databasePath());
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Waits up to 5000 ms for a lock held by the running service instead of failing at
            // once.
            q.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
            // The assignment is pasted into the SQL as a SET list; only the number is bound.
            QVERIFY(q.prepare(QStringLiteral("UPDATE INVOICE_VATOFF_MASTER SET %1 WHERE InvoiceNo = ? AND RecStat = 1").arg(assignment)));
            q.addBindValue(number);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            // Exactly one active invoice must carry the number.
            QCOMPARE(q.numRowsAffected(), 1);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private slots:
    void initTestCase()
    {
        // In test mode, shown boxes are recorded for shown() and answered from queues such as
        // queueAnswer, so no dialog waits for a person.
        Dialogs::setTestMode(true);
        // The document windows must be registered before createWindow can make one.
        registerDocumentWindows();
        QString error;
        QVERIFY2(m_service.start(&error, QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024")), qPrintable(error));
    }

    void init()
    {
        // Each test then sees only the boxes it caused.
        Dialogs::clearShown();
        if (m_user != QStringLiteral("MAGAZA"))
            QVERIFY(loginAs(QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024")));
    }

    void cleanup()
    {
        // Closes every VAT-off window left open, including one left by a failed test, so the next
        // test starts with none.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<Form *>(widget))
                widget->close();
        }
        // Lets the pending close events run before the next test.
        QCoreApplication::processEvents();
    }

    // The shop clerk types a whole invoice: a product by its code, one from
    // the product list (F7) priced with the currency calculator (F10), a
    // third by code; saves it (F2) and reads it back through the list (F8).
    void newInvoiceTypedThroughTheWidgetsReadsBackEqual()
    {
        QPointer<Form> form = openWindow();
        QVERIFY(form);
        QCOMPARE(child<QLabel>(form, "ShopPanel")->text(), QStringLiteral("Şube: KAPALIÇARŞI MAĞAZASI"));
        const QString number = typeHeader(form);
        // Two days after today keeps the leaving date after the invoice date.
        child<DateEditEx>(form, "LeavingDate")->setDate(QDate::currentDate().addDays(2));
        child<QTimeEdit>(form, "LeavingTime")->setTime(QTime(14, 30));
        QVERIFY(choose(form, "TransportTypeId", QStringLiteral("HAVAYOLU")));
        QVERIFY(choose(form, "TransportCompanyId"));
        // The carrier's key is kept to compare with the stored invoice after the read-back.
        const int carrier = child<RecordComboBox>(form, "TransportCompanyId")->currentKey().toInt();
        typeInto(form, "TransportCompanyJourneyNo", QStringLiteral("TK1980"));

        // Typing the code fills the rest of the line from the product lookup, which the name check
        // shows.
        QVERIFY(typeCell(form, 0, Form::ColCode, QStringLiteral("DC001")));
        QCOMPARE(form->TableData().at(0).ProductName, QStringLiteral("KADIN DERİ CEKET"));
        // Decimal commas, as in the Turkish locale: 2,5 and 1234,5678.
        QVERIFY(typeCell(form, 0, Form::ColQuantity, QStringLiteral("2,5")));
        QVERIFY(typeCell(form, 0, Form::ColUnitPrice, QStringLiteral("1234,5678")));

        press(form, Qt::Key_F5);
        QCOMPARE(form->TableData().size(), 2);
        // Handler for the product list opened by F7. It selects the TK001 row, whether the code
        // sits in column 1 or 2, and accepts it.
        Dialogs::onNextModal([](QDialog *list) {
            auto *grid = child<RecordGrid>(list, "nxgridLookUp");
            for (int row = 0; row < grid->rowCount(); ++row) {
                if (grid->cellText(row, 1) == QStringLiteral("TK001") || grid->cellText(row, 2) == QStringLiteral("TK001"))
                    grid->selectRow(row);
            }
            child<QPushButton>(list, "Button_Save")->click();
        });
        press(form, Qt::Key_F7);
        QCOMPARE(form->TableData().at(1).ProductCode, QStringLiteral("TK001"));
        // The product list brings the product's own VAT rate, 10 % for TK001.
        QCOMPARE(form->TableData().at(1).ProductVatRate, 10);
        QVERIFY(typeCell(form, 1, Form::ColQuantity, QStringLiteral("3")));
        double usdRate = 0;
        Dialogs::onNextModal([&](QDialog *calculator) {
            // The currency is found by its code or its Turkish name. Its rate is read from the
            // calculator to rebuild the expected price.
            QVERIFY(choose(calculator, "CurrencyId", QStringLiteral("USD")) || choose(calculator, "CurrencyId", QStringLiteral("DOLAR")));
            usdRate = qobject_cast<TCurrencyCalculator *>(calculator)->xCurrencyRate;
            typeInto(calculator, "PaymentAmount", QStringLiteral("25,5"));
            child<QPushButton>(calculator, "Button_Save")->click();
        });
        press(form, Qt::Key_F10);
        QVERIFY(usdRate > 0);
        // The expected price is rebuilt in Decimal from 255 and the rate read at four places. It
        // is then rounded to four places, the precision of the price column.
        const Decimal price = (Decimal::fromInt(255) * *Decimal::fromWire(usdRate, 4)).percent(10).rounded(4);
        QCOMPARE(form->TableData().at(1).ProductUnitPrice, price.toDouble());

        press(form, Qt::Key_F5);
        QVERIFY(typeCell(form, 2, Form::ColCode, QStringLiteral("DC002")));
        QVERIFY(typeCell(form, 2, Form::ColQuantity, QStringLiteral("1")));
        QVERIFY(typeCell(form, 2, Form::ColUnitPrice, QStringLiteral("999,99")));
        // A cell edit ends the calculation: the boxes already show the invoice's totals.
        const QString subTotal = child<QLineEdit>(form, "Edit_SubTotal")->text();
        const QString vatTotal = child<QLineEdit>(form, "Edit_VATTotal")->text();
        const QString grandTotal = child<QLineEdit>(form, "Edit_GrandTotal")->text();
        QVERIFY(subTotal != QStringLiteral("0,00"));
        shoot(form, QStringLiteral("01-yeni-fatura.png"));
        // The typed lines are kept, field by field, to compare after the read-back.
        const QList<R_Data> typed = form->TableData();

        // F2 saves; a clean save shows no box at all.
        press(form, Qt::Key_F2);
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join(u'|')));
        QCOMPARE(form->TableData().size(), 1); // cleared for the next invoice
        QVERIFY(child<QLineEdit>(form, "InvoiceSerial")->text().isEmpty());

        // Reads the saved invoice back through the list, as a clerk would.
        QVERIFY(loadByNumber(form, number));
        shoot(form, QStringLiteral("02-okunan-fatura.png"));
        const TVatoffInvoice &stored = form->VatoffInvoice;
        QCOMPARE(stored.InvoiceSerial, QStringLiteral("VT"));
        QCOMPARE(stored.InvoiceNo, number);
        QCOMPARE(stored.TouristNameSurname, QStringLiteral("JOHN SMITH"));
        // The leaving time comes back as hh:mm text.
        QCOMPARE(stored.LeavingTime, QStringLiteral("14:30"));
        // The HAVAYOLU entry chosen above is stored as key 0.
        QCOMPARE(stored.TransportTypeId, 0);
        QCOMPARE(stored.TransportCompanyId, carrier);
        QCOMPARE(child<RecordComboBox>(form, "TransportCompanyId")->currentKey().toInt(), carrier);
        QCOMPARE(stored.TransportCompanyJourneyNo, QStringLiteral("TK1980"));
        QCOMPARE(child<QLineEdit>(form, "InvoiceApproved")->text(), QStringLiteral("Onay Bekliyor"));
        QCOMPARE(form->TableData().size(), 3);
        // Each of the three rows must come back with the same code, product id, quantity and
        // price.
        for (int row = 0; row < 3; ++row) {
            const R_Data &back = form->TableData().at(row);
            QCOMPARE(back.ProductCode, typed.at(row).ProductCode);
            QCOMPARE(back.ProductId, typed.at(row).ProductId);
            QCOMPARE(back.ProductQuantity, typed.at(row).ProductQuantity);
            QCOMPARE(back.ProductUnitPrice, typed.at(row).ProductUnitPrice);
        }
        // The service's own totals are what the boxes showed.
        const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
        // The service's totals, formatted in Turkish, must equal the box texts captured before the
        // save.
        QCOMPARE(turkish.toString(stored.InvoiceTotal, 'f', 2), subTotal);
        QCOMPARE(turkish.toString(stored.InvoiceVatTotal, 'f', 2), vatTotal);
        QCOMPARE(turkish.toString(stored.InvoiceGrandTotal, 'f', 2), grandTotal);
        QCOMPARE(child<QLineEdit>(form, "Edit_GrandTotal")->text(), grandTotal);
    }

    // Each refusal of the service in its words; the window keeps what was typed.
    void refusalsKeepTheWindowsData_data()
    {
        QTest::addColumn<QString>("state");  // how the stored invoice is changed; empty: a new invoice
        QTest::addColumn<int>("ageDays");    // of the invoice date
        QTest::addColumn<bool>("duplicate"); // a number the company has already used
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("text");
        // Each row name starts with the service's result code, and the text is what the window
        // shows for it.
        QTest::newRow("2 number taken") << QString() << 0 << true << false
                                        << QStringLiteral("Fatura numarası sistemde mevcut. Kayıt yapamazsınız!");
        QTest::newRow("12 too old") << QString() << 100 << false << false
                                    << QStringLiteral("Fatura tarihi bugunden max 90 gün önce olarak belirlenebilir!");
        // Each state is a SET list pasted into setState, and each locks the stored invoice in its
        // own way.
        const QString summary = QStringLiteral("CompendiumId = 'TESTICMAL', CompendiumConnected = 'E'");
        const QString approved = QStringLiteral("InvoiceApproved = 'E'");
        const QString printed = QStringLiteral("InvoicePrinted = 'E', InvoicePrintedCount = 1");
        QTest::newRow("9 save") << summary << 0 << false << false
                                << QStringLiteral("Fatura icmale bağlandığından üzerinde değişiklik yapılamaz!");
        QTest::newRow("10 save") << approved << 0 << false << false << QStringLiteral("Fatura onaylanmıştır! Güncellenemez!");
        QTest::newRow("11 save") << printed << 0 << false << false << QStringLiteral("Fatura yazdırılmıştır! Güncellenemez!");
        QTest::newRow("9 delete") << summary << 0 << false << true << QStringLiteral("Fatura icmale bağlandığından silinemez!");
        QTest::newRow("10 delete") << approved << 0 << false << true << QStringLiteral("Fatura onaylanmıştır! Silinemez!");
        QTest::newRow("11 delete") << printed << 0 << false << true << QStringLiteral("Fatura yazdırılmıştır! Silinemez!");
    }

    void refusalsKeepTheWindowsData()
    {
        QFETCH(QString, state);
        QFETCH(int, ageDays);
        QFETCH(bool, duplicate);
        QFETCH(bool, deleting);
        QFETCH(QString, text);
        QPointer<Form> form = openWindow();
        QVERIFY(form);
        const QList<TypedLine> lines{{QStringLiteral("DC001"), QStringLiteral("1"), QStringLiteral("100")}};
        QString number;
        // The collision rows and the lock rows both need a stored invoice first, and its number is
        // kept.
        if (duplicate || !state.isEmpty()) {
            // A stored invoice to collide with or to lock.
            number = typeHeader(form);
            QVERIFY(typeLines(form, lines));
            press(form, Qt::Key_F2);
            QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join(u'|')));
        }
        if (!state.isEmpty()) {
            setState(number, state);
            QVERIFY(loadByNumber(form, number));
            // A change to send, so the save reaches the service's lock check.
            typeInto(form, "TouristNameSurname", QStringLiteral("JANE DOE"));
        } else {
            // A new invoice. The too-old row dates it 100 days back; the duplicate row types the
            // stored number over the fresh one.
            typeHeader(form, QDate::currentDate().addDays(-ageDays));
            if (duplicate)
                typeInto(form, "InvoiceNo", number);
            QVERIFY(typeLines(form, lines));
        }
        // The screen state is recorded before the refused action, so it can be compared
        // afterwards.
        const bool wasUpdate = form->isUpdate;
        const QString serial = child<QLineEdit>(form, "InvoiceSerial")->text();
        const QString invoiceNo = child<QLineEdit>(form, "InvoiceNo")->text();
        const QString tourist = child<QLineEdit>(form, "TouristNameSurname")->text();
        const QList<R_Data> typed = form->TableData();

        if (deleting) {
            // Yes answers the confirmation that F3 asks before deleting.
            Dialogs::queueAnswer(QMessageBox::Yes);
            press(form, Qt::Key_F3);
        } else {
            press(form, Qt::Key_F2);
        }
        const QList<Dialogs::Shown> shown = Dialogs::shown();
        QVERIFY(!shown.isEmpty());
        // The last box must be the service's refusal, as a critical box with the error title.
        QCOMPARE(shown.last().text, text);
        QCOMPARE(shown.last().title, QStringLiteral("Hata!!!"));
        QCOMPARE(shown.last().icon, QMessageBox::Critical);
        // The window must survive the refusal.
        QVERIFY(form);
        QCOMPARE(form->isUpdate, wasUpdate);
        QCOMPARE(child<QLineEdit>(form, "InvoiceSerial")->text(), serial);
        QCOMPARE(child<QLineEdit>(form, "InvoiceNo")->text(), invoiceNo);
        QCOMPARE(child<QLineEdit>(form, "TouristNameSurname")->text(), tourist);
        QCOMPARE(form->TableData().size(), typed.size());
        QCOMPARE(form->TableData().first().ProductCode, typed.first().ProductCode);
        QCOMPARE(form->TableData().first().ProductQuantity, typed.first().ProductQuantity);
    }

    // Quantities with 2 places, prices with 4 and VAT rates of 20 and 10 %:
    // the boxes show what the service stores, to the kuruş, where binary
    // doubles rounded box by box would not.
    void totalsEqualTheServices_data()
    {
        QTest::addColumn<QStringList>("lines"); // code;quantity;price
        QTest::addColumn<QString>("subTotal");
        QTest::addColumn<QString>("vatTotal");
        QTest::addColumn<QString>("grandTotal");
        QTest::addColumn<bool>("naiveDiffers");
        // Subtotal 10.0049 gives 10,00, and VAT at TK001's 10 % is 1.00049, so 1,00. The grand
        // total 11.00539 gives 11,01, while the naive boxes add up to 11,00.
        QTest::newRow("grand total from the unrounded sum") << QStringList{QStringLiteral("TK001;1;10,0049")} << QStringLiteral("10,00")
                                                            << QStringLiteral("1,00") << QStringLiteral("11,01") << true;
        // Exact 1,005 gives 1,01 and the grand total 1.1055 gives 1,11. The binary 1.005 lies just
        // under, so the naive subtotal shows 1,00.
        QTest::newRow("half a kuruş") << QStringList{QStringLiteral("TK001;1;1,005")} << QStringLiteral("1,01")
                                      << QStringLiteral("0,10") << QStringLiteral("1,11") << true;
        // Subtotal: 3086.4195 + 0.9999 + 144.999275 = 3232.418675, shown as 3.232,42.
        QTest::newRow("three lines, two rates")
            << QStringList{QStringLiteral("DC001;2,5;1234,5678"), QStringLiteral("TK001;3;0,3333"), QStringLiteral("DC002;7,25;19,9999")}
            << QStringLiteral("3.232,42") << QStringLiteral("646,38") << QStringLiteral("3.878,80") << false;
        // Subtotal: 0.07 + 0.14 + 0.03 = 0.24.
        QTest::newRow("tenths") << QStringList{QStringLiteral("TK001;0,1;0,7"), QStringLiteral("TK001;0,2;0,7"),
                                               QStringLiteral("DC001;0,3;0,1")}
                                << QStringLiteral("0,24") << QStringLiteral("0,03") << QStringLiteral("0,27") << false;
        QTest::newRow("large") << QStringList{QStringLiteral("DC001;999999,99;9999,9999")} << QStringLiteral("9.999.999.800,00")
                               << QStringLiteral("1.999.999.960,00") << QStringLiteral("11.999.999.760,00") << false;
    }

    void totalsEqualTheServices()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, subTotal);
        QFETCH(QString, vatTotal);
        QFETCH(QString, grandTotal);
        QFETCH(bool, naiveDiffers);
        QPointer<Form> form = openWindow();
        QVERIFY(form);
        const QString number = typeHeader(form);
        QVERIFY(typeLines(form, linesOf(lines)));
        // The boxes update from typing alone, before any save.
        QCOMPARE(child<QLineEdit>(form, "Edit_SubTotal")->text(), subTotal);
        QCOMPARE(child<QLineEdit>(form, "Edit_VATTotal")->text(), vatTotal);
        QCOMPARE(child<QLineEdit>(form, "Edit_GrandTotal")->text(), grandTotal);

        // The same lines in binary doubles, each box rounded on its own.
        double naiveSub = 0;
        double naiveVat = 0;
        // TableData holds the quantity, price and VAT rate the window has for each row.
        for (const R_Data &line : form->TableData()) {
            naiveSub += line.ProductQuantity * line.ProductUnitPrice;
            naiveVat += line.ProductQuantity * line.ProductUnitPrice * line.ProductVatRate / 100;
        }
        // The subtotal and VAT are rounded apart before adding, as separate boxes would be.
        const QString naiveGrand = naiveText(std::floor(naiveSub * 100 + 0.5) / 100 + std::floor(naiveVat * 100 + 0.5) / 100);
        // naiveDiffers says whether the naive subtotal or the naive grand total misses the
        // expected text.
        QCOMPARE(naiveText(naiveSub) != subTotal || naiveGrand != grandTotal, naiveDiffers);

        press(form, Qt::Key_F2);
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join(u'|')));
        // Reading back shows that the service stored the same totals the boxes showed.
        QVERIFY(loadByNumber(form, number));
        const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
        QCOMPARE(turkish.toString(form->VatoffInvoice.InvoiceTotal, 'f', 2), subTotal);
        QCOMPARE(turkish.toString(form->VatoffInvoice.InvoiceVatTotal, 'f', 2), vatTotal);
        QCOMPARE(turkish.toString(form->VatoffInvoice.InvoiceGrandTotal, 'f', 2), grandTotal);
        QCOMPARE(child<QLineEdit>(form, "Edit_GrandTotal")->text(), grandTotal);
    }

    // The checks before a save stop at the first missing field; nothing is sent.
    void checksBeforeSave()
    {
        QPointer<Form> form = openWindow();
        QVERIFY(form);
        // In an empty window, the first broken rule is the missing lines.
        press(form, Qt::Key_F2);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Alan boş olamaz: Fatura satırları")});
        Dialogs::clearShown();
        typeHeader(form);
        QVERIFY(typeCell(form, 0, Form::ColCode, QStringLiteral("DC001")));
        press(form, Qt::Key_F2);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Alan boş olamaz: Miktar")});
        // After the refusal, the grid's current column is the quantity column named by the check.
        QCOMPARE(form->lineGrid()->currentColumn(), int(Form::ColQuantity));
        Dialogs::clearShown();
        // A leaving date before today's invoice date. It is reported only once the line has
        // quantity and price.
        child<DateEditEx>(form, "LeavingDate")->setDate(QDate::currentDate().addDays(-1));
        QVERIFY(typeCell(form, 0, Form::ColQuantity, QStringLiteral("1")));
        QVERIFY(typeCell(form, 0, Form::ColUnitPrice, QStringLiteral("5")));
        press(form, Qt::Key_F2);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Fatura Tarihi Çıkış Tarihinden sonra olamaz!")});
        // The refused save keeps the typed line.
        QCOMPARE(form->TableData().first().ProductCode, QStringLiteral("DC001"));
    }

    // A number that does not read as one is never sent as 0: the save is
    // refused naming the field, and the typed text stays.
    void unreadableNumberRefusesTheSave()
    {
        QPointer<Form> form = openWindow();
        QVERIFY(form);
        const QString number = typeHeader(form);
        QVERIFY(typeLines(form, linesOf({QStringLiteral("DC001;1;100")})));
        // The test expects this text to be refused as a number instead of read as some value.
        typeInto(form, "InvoiceNo", QStringLiteral("81,00,1"));
        press(form, Qt::Key_F2);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Geçersiz sayı: Fatura No")});
        QCOMPARE(child<QLineEdit>(form, "InvoiceNo")->text(), QStringLiteral("81,00,1"));
        QCOMPARE(form->TableData().first().ProductCode, QStringLiteral("DC001"));
        // Still a new invoice, since nothing reached the service.
        QVERIFY(!form->isUpdate);
        // Corrected, it is stored under the number typed.
        Dialogs::clearShown();
        typeInto(form, "InvoiceNo", number);
        press(form, Qt::Key_F2);
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join(u'|')));
        QVERIFY(loadByNumber(form, number));
    }

    // Every field of the invoice and of its line is either moved by a
    // control (or the line grid) or listed as left to others on purpose: a
    // renamed control cannot silently stop a field being saved.
    void everyFieldIsBoundOrListed()
    {
        QPointer<Form> form = openWindow();
        QVERIFY(form);
        const QMetaObject &invoice = TVatoffInvoice::staticMetaObject;
        // The invoice fields that some control of this window carries.
        const QStringList bound = RecordForm::boundFields(&invoice, form);
        const QStringList unbound = Form::unboundInvoiceFields();
        // Starting at propertyOffset counts only TVatoffInvoice's own properties, not those of any
        // base.
        for (int i = invoice.propertyOffset(); i < invoice.propertyCount(); ++i) {
            const QString field = QLatin1String(invoice.property(i).name());
            // != on the two bools: a field passes only when it is in exactly one of the two lists.
            QVERIFY2(bound.contains(field) != unbound.contains(field), qPrintable(field + QStringLiteral(" bound and listed, or neither")));
        }
        // The line: every wire field comes from the window's line by name.
        const QMetaObject &product = TVatoffInvoiceProduct::staticMetaObject;
        for (int i = product.propertyOffset(); i < product.propertyCount(); ++i) {
            const char *field = product.property(i).name();
            // CustomerId is the only line field allowed without a property of the same name in
            // R_Data.
            QVERIFY2(R_Data::staticMetaObject.indexOfProperty(field) >= 0 || QByteArrayView(field) == "CustomerId", field);
        }
    }

    // The exit group reads row by row, and Tab follows it; each control has
    // its label as buddy and a name of its own.
    void exitGroupTabsRowByRow()
    {
        QPointer<Form> form = openWindow();
        QVERIFY(form);
        const QStringList order{"CustomId", "DestinationCountryId", "DestinationCityName", "LeavingDate", "LeavingTime", "TransportTypeId",
                                "TransportCompanyId", "TransportCompanyJourneyNo", "TouristAgencyId", "TouristGuideName"};
        QStringList visited;
        QWidget *widget = child<QWidget>(form, "CustomId");
        // Walks the focus chain from CustomId. It stops once all ten controls are seen, or after
        // 200 steps in case the chain never reaches them all.
        for (int steps = 0; widget && steps < 200 && visited.size() < order.size(); ++steps) {
            // Only the first visit of a listed control counts, so visited records the Tab order of
            // the group.
            if (order.contains(widget->objectName()) && !visited.contains(widget->objectName()))
                visited.append(widget->objectName());
            widget = widget->nextInFocusChain();
        }
        QCOMPARE(visited, order);
        QHash<QWidget *, QString> buddies;
        // Maps each control to its label's text through buddy().
        for (QLabel *label : form->findChildren<QLabel *>()) {
            if (label->buddy())
                buddies.insert(label->buddy(), label->text());
        }
        QCOMPARE(buddies.value(child<QWidget>(form, "InvoiceSerial")), QStringLiteral("Seri / No:"));
        QCOMPARE(buddies.value(child<QWidget>(form, "TransportCompanyId")), QStringLiteral("Firma / Sefer No:"));
        QCOMPARE(child<QWidget>(form, "InvoiceNo")->accessibleName(), QStringLiteral("Fatura No"));
        QCOMPARE(child<QWidget>(form, "TransportCompanyJourneyNo")->accessibleName(), QStringLiteral("Sefer No"));
        // Every control of the group needs an accessible name.
        for (const QString &name : order)
            QVERIFY2(!child<QWidget>(form, qPrintable(name))->accessibleName().isEmpty(), qPrintable(name));
    }

    // The menu item is only there for users with the right, and the window
    // comes from it.
    void menuRightGivesTheWindow_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("gets");
        QTest::newRow("shop user") << QStringLiteral("MAGAZA") << QStringLiteral("Magaza#2024") << true;
        QTest::newRow("payment agency") << QStringLiteral("ACENTE") << QStringLiteral("Acente#2024") << false;
    }

    void menuRightGivesTheWindow()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, gets);
        QVERIFY(loginAs(user, password));
        TForm_Main main(m_service.session.get());
        // Menu rights are applied as after a login, then the entry's visibility is read.
        main.applyMenuRights();
        QAction *entry = main.menuAction(QStringLiteral("M_VatoffFaturasiGirisi"));
        QVERIFY(entry);
        QCOMPARE(entry->isVisible(), gets);
        // The session's right and the menu's visibility must agree for both users.
        QCOMPARE(m_service.session->hasRight(MenuId::VatoffInvoiceEntry, RightKind::Visible), gets);
        if (!gets)
            return;
        main.openWindowForMenu(MenuId::VatoffInvoiceEntry);
        // The window opens as the first MDI subwindow of the main window.
        QMdiSubWindow *sub = main.mdiArea()->subWindowList().value(0);
        QVERIFY(sub);
        QVERIFY(qobject_cast<Form *>(sub->widget()));
        QCOMPARE(sub->widget()->windowTitle(), QStringLiteral("Qelt Vatoff Faturası"));
    }

    // A clerk prints a new invoice through the demo VAT-off form to PDF.
    void printsThroughTheDemoForm()
    {
        QPointer<Form> form = openWindow();
        QVERIFY(form);
        typeHeader(form);
        QVERIFY(typeLines(form, linesOf({QStringLiteral("DC001;1;2500"), QStringLiteral("TK001;2;150,5"),
                                         QStringLiteral("DC002;1;4200")})));
        // The temporary directory and its PDF are removed when the test ends.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("03-fatura.pdf"));
        child<DateEditEx>(form, "LeavingDate")->setDate(QDate::currentDate().addDays(1));
        QString formName;
        // The outer handler takes the print-form list. The inner handler, registered from inside
        // it, takes the preview that accepting the list opens.
        Dialogs::onNextModal([&](QDialog *list) {
            auto *grid = child<RecordGrid>(list, "nxgridLookUp");
            QVERIFY(grid->rowCount() >= 1);
            grid->selectRow(0);
            formName = grid->cellText(0, 1);
            shoot(list, QStringLiteral("03-form-listesi.png"));
            Dialogs::onNextModal([&](QDialog *preview) {
                shoot(preview, QStringLiteral("04-onizleme.png"));
                // The file name is queued before Save PDF, so the save dialog receives it without
                // waiting for a person.
                Dialogs::queueFileName(pdf);
                child<QPushButton>(preview, "Button_SavePdf")->click();
                child<QPushButton>(preview, "Button_Cancel")->click();
            });
            child<QPushButton>(list, "Button_Save")->click();
        });
        press(form, Qt::Key_F12);
        QVERIFY2(shownTexts().value(0).startsWith(QStringLiteral("PDF dosyası kaydedildi")), qPrintable(shownTexts().join(u'|')));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Every PDF file begins with the %PDF- header.
        QVERIFY(file.readAll().startsWith("%PDF-"));
        // The preview was closed without printing: the invoice stays on screen, unsaved.
        QCOMPARE(form->TableData().size(), 3);
        // Printing fills the amount in words and the names of the chosen entries.
        QVERIFY(form->VatoffInvoice.InvoiceGrandTotalLetters.endsWith(QStringLiteral(" Kr.")));
        // The names of the chosen entries go on the paper.
        QCOMPARE(form->VatoffInvoice.NationCountry, child<QComboBox>(form, "TouristNationalityId")->currentText());
        QCOMPARE(form->VatoffInvoice.CustomName, child<QComboBox>(form, "CustomId")->currentText());
    }

    // Opened from the approval list by the invoice's id: New, List and Print
    // are off, Save and Delete only while the invoice awaits approval, and a
    // save closes the window.
    void openedForApproval_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("waiting");
        QTest::newRow("awaiting approval") << QString() << true;
        QTest::newRow("approved") << QStringLiteral("InvoiceApproved = 'E'") << false;
    }

    void openedForApproval()
    {
        QFETCH(QString, state);
        QFETCH(bool, waiting);
        QPointer<Form> form = openWindow();
        QVERIFY(form);
        const QString number = typeHeader(form);
        QVERIFY(typeLines(form, linesOf({QStringLiteral("DC001;1;100")})));
        press(form, Qt::Key_F2);
        QVERIFY(loadByNumber(form, number));
        // The request carries the record's id and the customer and shop being acted for.
        WindowRequest request;
        request.RecordId = form->VatoffInvoice.InvoiceId;
        request.IsEmulated = true;
        request.EmulatedCustomerId = QString::number(form->VatoffInvoice.CustomerId);
        request.EmulatedShopId = QString::number(form->VatoffInvoice.ShopId);
        // The first window is closed before the state change, so only the approval window sees the
        // new state.
        form->close();
        if (!state.isEmpty())
            setState(number, state);

        QPointer<Form> approval = openWindow(request);
        QVERIFY(approval);
        QVERIFY(approval->isUpdate);
        QVERIFY(approval->CloseAfterSave);
        QCOMPARE(child<QLineEdit>(approval, "InvoiceNo")->text(), number);
        for (const char *off : {"Button_New", "Button_List", "Button_Print"})
            QVERIFY2(!child<QPushButton>(approval, off)->isEnabled(), off);
        // Save and Delete follow the approval state, while New, List and Print are off in both
        // rows.
        QCOMPARE(child<QPushButton>(approval, "Button_Save")->isEnabled(), waiting);
        QCOMPARE(child<QPushButton>(approval, "Button_Delete")->isEnabled(), waiting);
        if (!waiting)
            return;
        typeInto(approval, "TouristNameSurname", QStringLiteral("JANE DOE"));
        press(approval, Qt::Key_F2);
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join(u'|')));
        // QTRY_VERIFY polls until the window is destroyed, which nulls the QPointer.
        QTRY_VERIFY(approval.isNull());
    }

    // A print that went to the printer: a customs officer's print of a
    // loaded invoice stores the changes first and then counts the print (a
    // printed invoice takes no more changes); a clerk's new invoice is
    // stored after its print, uncounted.
    void printedInvoiceIsSavedThenCounted_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("tourist");   // as stored afterwards
        QTest::addColumn<QStringList>("shown"); // what the window said
        const QString typed = QStringLiteral("JOHN SMITH");
        const QString changed = QStringLiteral("JANE DOE");
        // Each row gives the stored print state, print count and tourist after the print, and the
        // boxes the window showed.
        QTest::newRow("clerk, new invoice") << QStringLiteral("MAGAZA") << QStringLiteral("Magaza#2024") << false
                                            << QStringLiteral("H") << 0 << typed << QStringList();
        QTest::newRow("administrator, changed invoice") << QStringLiteral("ADMIN") << QStringLiteral("Admin#2024") << true
                                                        << QStringLiteral("E") << 1 << changed << QStringList();
        // A customs officer may print but not change: the print counts, the change stays unsaved.
        QTest::newRow("customs officer, changed invoice")
            << QStringLiteral("GUMRUK") << QStringLiteral("Gumruk#2024") << true << QStringLiteral("E") << 1 << typed
            << QStringList{QStringLiteral("Güncelleme Yetkiniz yok!")};
    }

    void printedInvoiceIsSavedThenCounted()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, loaded);
        QFETCH(QString, printed);
        QFETCH(int, count);
        QFETCH(QString, tourist);
        QFETCH(QStringList, shown);
        QPointer<Form> form = openWindow();
        QVERIFY(form);
        const QString number = typeHeader(form);
        QVERIFY(typeLines(form, linesOf({QStringLiteral("DC001;1;100")})));
        // Stays default for the clerk's row. Loaded rows fill it, so the second user acts for the
        // invoice's customer and shop.
        WindowRequest emulated;
        // Stores the invoice as the clerk, switches user, opens a window acting for the same
        // customer and shop, loads the invoice and changes the tourist's name.
        if (loaded) {
            press(form, Qt::Key_F2);
            QVERIFY(loadByNumber(form, number));
            emulated.IsEmulated = true;
            emulated.EmulatedCustomerId = QString::number(form->VatoffInvoice.CustomerId);
            emulated.EmulatedCustomerName = form->VatoffInvoice.CustomerName;
            emulated.EmulatedShopId = QString::number(form->VatoffInvoice.ShopId);
            emulated.EmulatedShopName = form->VatoffInvoice.ShopName;
            form->close();
            QVERIFY(loginAs(user, password));
            form = openWindow(emulated);
            QVERIFY(form);
            QVERIFY(loadByNumber(form, number));
            typeInto(form, "TouristNameSurname", QStringLiteral("JANE DOE"));
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("printed.pdf"));
        // The printer dialog is answered as accepted, with the file as output.
        queuePrinterAnswer(true, file);
        Dialogs::onNextModal([&](QDialog *list) {
            child<RecordGrid>(list, "nxgridLookUp")->selectRow(0);
            // Print in the preview sends the invoice to the printer, unlike the Save PDF path of
            // the demo-form test.
            Dialogs::onNextModal([&](QDialog *preview) { child<QPushButton>(preview, "Button_Print")->click(); });
            child<QPushButton>(list, "Button_Save")->click();
        });
        press(form, Qt::Key_F12);
        // The clerk and the administrator see no box, while the customs officer sees the refused
        // update.
        QCOMPARE(shownTexts(), shown);
        QFile pdf(file);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF-"));
        QCOMPARE(form->isUpdate, loaded); // a new invoice was stored and the window cleared
        // Reads the invoice back through the list to see what the service stored.
        QVERIFY(loadByNumber(form, number));
        QCOMPARE(form->VatoffInvoice.InvoicePrinted, printed);
        QCOMPARE(form->VatoffInvoice.InvoicePrintedCount, count);
        QCOMPARE(form->VatoffInvoice.TouristNameSurname, tourist);
    }
};

QTEST_MAIN(TestVatoffInvoice)
#include "tst_vatoff_invoice.moc"
