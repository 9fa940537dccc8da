// Safe statements, fund transfers and refund tables against a real local
// service, and the direct database connection on the service's own file.

#include "AppSettings.h"
#include "IVelstor.h"
#include "ChoiceLists.h"
#include "NumberFormat.h"
#include "LoggedInService.h"
#include "ReturnTableData.h"
#include "RestClient.h"
#include "SafeStatementPanel.h"
#include "ServiceDatabase.h"
#include "TTaxfreeReturnTableForm.h"
#include "TTaxfreeSafeStatusAgencyForm.h"
#include "TTaxfreeSafeStatusForm.h"
#include "TTaxfreeTransferForm.h"
#include "TaxfreeWindows.h"
#include "TUserSession.h"
#include "WindowRegistry.h"
#include "WorkbookReader.h"
#include "widgets/AmountEdit.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/IndexComboBox.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Looks a widget up by object name anywhere below the parent and aborts the whole run with qFatal
// when it is missing. A renamed widget then stops the tests at once with its name, instead of
// crashing later on a null pointer, so callers may use the result without checking it.
template <typename T> T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Pictures of the windows for people reading the results (QELT_SCREENSHOT_DIR).
void screenshot(QWidget *window, const char *name)
{
    // Screenshots are optional: when the variable is unset or empty, nothing is resized or
    // written.
    const QString dir = qEnvironmentVariable("QELT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Grows the window to at least 1000x560 but never shrinks it, so an 800x600 window becomes
    // 1000x600 before it is grabbed.
    window->resize(window->size().expandedTo(QSize(1000, 560)));
    // The picture goes to <dir>/<name>.png; the result of save is not checked, so a failed write
    // does not fail a test.
    window->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Reduces the dialogs recorded since init() cleared them to their texts, so a test can compare
// them with a string list or print them all in a failure message.
QStringList shownTexts()
{
    QStringList texts;
    for (const Dialogs::Shown &shown : Dialogs::shown())
        texts << shown.text;
    return texts;
}

// User name and password as plain C strings. The pointers are not owned, so the text must outlive
// the Login; windowsFollowTheMenuRights keeps QByteArrays alive for that reason.
struct Login
{
    const char *user;
    const char *password;
};
// The accounts the tests log in with. windowsFollowTheMenuRights_data expects the cash and admin
// accounts to open all three windows, the agency account only the safe status, and the shop
// account none.
const Login kAdmin{"ADMIN", "Admin#2024"};
const Login kCash{"KASA", "Kasa#20245"};
const Login kAgency{"ACENTE", "Acente#2024"};
const Login kShop{"MAGAZA", "Magaza#2024"};

} // namespace

// Drives the real windows and the REST client against one local service for the whole run. Each
// test that needs a user calls loginAs first, because the session is replaced per test, not per
// run.
class TestSafes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before every test function and every data row, so each Dialogs::shown() check sees only
    // the messages of its own row.
    void init() { Dialogs::clearShown(); }

    void databaseOpensTheServiceFile();
    void databaseRefusesWhatItCannotOpen_data();
    void databaseRefusesWhatItCannotOpen();
    void odbcConnectionText_data();
    void odbcConnectionText();

    void statementWhereList_data();
    void statementWhereList();
    void statementPeriod_data();
    void statementPeriod();
    void statementCountTotalAndBalance();
    void statementNeedsASafe();
    void statementExport();
    void agencyStatementFixedToItsSafe();

    void transferStoredWithItsSign_data();
    void transferStoredWithItsSign();
    void transferChecks_data();
    void transferChecks();
    void deleteOfANewTransferDoesNothing();

    void returnBandsEditedAndReadBack();
    void returnTableChoiceClearsRateAndRows();
    void failedBandSaveKeepsStoredBandsAndRows();

    void windowsFollowTheMenuRights_data();
    void windowsFollowTheMenuRights();

private:
    void loginAs(const Login &login);
    template <typename W> std::unique_ptr<W> open(int menuId);
    int definitionId(int kind, const QString &code);
    double balanceOf(int safeId);
    QString transferIdByNote(const QString &note);

    // Owns the running service and the current user session. It is shared by all tests, so records
    // saved by one test (transfers, bands, the trigger) are still in the database for the tests
    // after it.
    std::unique_ptr<LoggedInService> m_service;
};

void TestSafes::initTestCase()
{
    // Set before any window formats a date or an amount, so the expected texts built with
    // FormatNumberMask and the Turkish messages match what the windows produce.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // In test mode messages are recorded for Dialogs::shown() and file names come from
    // Dialogs::queueFileName, so no test waits on a real dialog.
    Dialogs::setTestMode(true);
    // Registration must come before any createWindow call in open() and
    // windowsFollowTheMenuRights.
    registerTaxfreeWindows();
    m_service = std::make_unique<LoggedInService>();
    QString error;
    // A failed start aborts the whole run with the service's own error text, since every later
    // test needs the service.
    QVERIFY2(m_service->start(&error, QLatin1String(kCash.user), QLatin1String(kCash.password)), qPrintable(error));
    // The arguments have command-line form, the first being the program name. The database name is
    // the service's own file, so ServiceDatabase reads exactly what the service writes.
    appSettings().load({QStringLiteral("tst_safes"), QStringLiteral("--db-driver"), QStringLiteral("QSQLITE"),
                        QStringLiteral("--db-name"), m_service->service.databasePath()});
}

void TestSafes::loginAs(const Login &login)
{
    // The old session is dropped before the new one is made, so at most one session is alive at
    // any time.
    m_service->session.reset();
    m_service->session = std::make_unique<TUserSession>();
    // A refused login fails the test with the session's state message.
    QVERIFY2(m_service->session->Login(QLatin1String(login.user), QLatin1String(login.password)),
             qPrintable(m_service->session->LoginInfo.StateMessage));
}

// Opens a window through the same path as the menu. When rights refuse it, or the widget is not a
// W, qobject_cast gives null and the returned pointer is empty; every caller checks it with
// QVERIFY.
template <typename W> std::unique_ptr<W> TestSafes::open(int menuId)
{
    WindowRequest request;
    request.menuId = menuId;
    std::unique_ptr<W> window(qobject_cast<W *>(createWindow(request, nullptr)));
    if (window) {
        // The unique_ptr owns the window. With delete-on-close still set, closing it would delete
        // it a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
    }
    return window;
}

// Finds an active (RecStat = 1) definition by record type and code, with both values bound. No
// match gives an invalid value and so 0. In this file, kind 20 is used with safe codes and kind 21
// with return table codes.
int TestSafes::definitionId(int kind, const QString &code)
{
    ServiceDatabase db;
    return db.scalar(QStringLiteral("SELECT DefinitionId FROM dbo.DEFINITIONS WHERE RecordType = ? AND Code = ? AND RecStat = 1"),
                     {kind, code})
        .toInt();
}

double TestSafes::balanceOf(int safeId)
{
    // Asks the service rather than the database, with the current session's token, so the balance
    // is the one the service computes; the safe id is sent as text.
    return TServerMethodsClient(SessionRestConnection()).GetTaxfreeSafeBalance(SessionToken(), QString::number(safeId));
}

QString TestSafes::transferIdByNote(const QString &note)
{
    // Finds a live RecType 2 payment by its note. The tests use a separate note per data row, and
    // an empty string means no such record was saved.
    ServiceDatabase db;
    return db.scalar(QStringLiteral("SELECT TaxfreePaymentId FROM dbo.INVOICE_TAXFREE_PAYMENT WHERE RecType = 2 AND RecStat = 1 AND Note = ?"),
                     {note})
        .toString();
}

void TestSafes::databaseOpensTheServiceFile()
{
    // Opens with the settings loaded in initTestCase, that is, the service's SQLite file.
    ServiceDatabase db;
    QCOMPARE(db.dialect(), ServiceDatabase::Dialect::SQLite);
    // dbo-qualified and unqualified names both reach the service's tables.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.COMPENDIUM")).toInt(), 16);
    // These counts are those of the data the service starts with; a test that adds or removes rows
    // in these tables changes them.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM INVOICE_TAXFREE_RETURN_TABLE")).toInt(), 12);
    // A bound value is data: a quote in it neither breaks nor widens the statement.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.PARAMETERS WHERE Parameter = ?"),
                       {QStringLiteral("LOGOUSER' OR '1'='1")})
                 .toInt(),
             0);
    // The genuine parameter name, bound the same way, does find its row, so the query is not
    // simply failing.
    QCOMPARE(db.scalar(QStringLiteral("SELECT Value FROM dbo.PARAMETERS WHERE Parameter = ?"), {QStringLiteral("LOGOUSER")}).toString(),
             QStringLiteral("LOGO"));
}

void TestSafes::databaseRefusesWhatItCannotOpen_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Each row names a driver and a database name that must not open, and the text the
    // DatabaseError message must start with.
    QTest::newRow("missing file") << "QSQLITE" << "/nonexistent/velstor.db" << "Veritabanı dosyası bulunamadı";
    // An empty name is refused the same way as a path to a missing file.
    QTest::newRow("no file named") << "QSQLITE" << "" << "Veritabanı dosyası bulunamadı";
    QTest::newRow("unknown driver") << "QMYSQL" << "x" << "Desteklenmeyen veritabanı sürücüsü";
}

// The constructor must throw: QFAIL catches a database that opens. Any exception other than
// DatabaseError escapes the catch and fails the test as well.
void TestSafes::databaseRefusesWhatItCannotOpen()
{
    QFETCH(QString, driver);
    QFETCH(QString, name);
    QFETCH(QString, message);
    DatabaseSettings settings;
    settings.driver = driver;
    settings.name = name;
    try {
        ServiceDatabase db(settings);
        QFAIL("opened");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
    }
    // Refusing a missing SQLite file must not create it, as opening an SQLite path would otherwise
    // do.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/nonexistent/velstor.db")));
}

void TestSafes::odbcConnectionText_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Each row gives host, port and database name, and the exact connection text expected.
    QTest::newRow("plain") << "db.example" << 1433 << "VELSTOR"
                           << "DRIVER={FreeTDS};SERVER=db.example;DATABASE=VELSTOR;TDS_Version=7.4;ClientCharset=UTF-8;PORT=1433";
    // Port 0 leaves the PORT attribute out entirely, rather than writing PORT=0.
    QTest::newRow("default port") << "10.0.0.5" << 0 << "VELSTOR"
                                  << "DRIVER={FreeTDS};SERVER=10.0.0.5;DATABASE=VELSTOR;TDS_Version=7.4;ClientCharset=UTF-8";
    // A separator in a value stays inside its braces and cannot add attributes.
    QTest::newRow("separator") << "db;UID=sa" << 0 << "V}X"
                               << "DRIVER={FreeTDS};SERVER={db;UID=sa};DATABASE={V}}X};TDS_Version=7.4;ClientCharset=UTF-8";
}

// A password is set so that an exact comparison proves it never appears in the connection text.
void TestSafes::odbcConnectionText()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, name);
    QFETCH(QString, text);
    DatabaseSettings settings;
    settings.host = host;
    settings.port = port;
    settings.name = name;
    settings.password = QStringLiteral("secret-not-in-text");
    QCOMPARE(settings.odbcConnectionText(), text);
}

// Conditions are written as "field condition value", and the safe id (7) is always first. Start
// date only means the whole of that one day; both dates give a closed range; an end date without a
// start adds no date condition at all.
void TestSafes::statementWhereList_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("conditions");
    const QDate d(2026, 3, 5);
    QTest::newRow("start only") << d << QDate() << QStringList{"TP.AccountsPayableId = 7", "TP.OperationDate = 2026-03-05 00:00:00.000"};
    QTest::newRow("both") << d << d.addDays(10)
                          << QStringList{"TP.AccountsPayableId = 7", "TP.OperationDate >= 2026-03-05 00:00:00.000",
                                         "TP.OperationDate <= 2026-03-15 00:00:00.000"};
    QTest::newRow("end only") << QDate() << d << QStringList{"TP.AccountsPayableId = 7"};
    QTest::newRow("none") << QDate() << QDate() << QStringList{"TP.AccountsPayableId = 7"};
}

void TestSafes::statementWhereList()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, conditions);
    QStringList got;
    // Every item, dates included, must be typed STRING, with dates given as text such as
    // 2026-03-05 00:00:00.000.
    for (const TWhereItem &item : SafeStatementPanel::whereItems(7, from, to)) {
        QCOMPARE(item.WhereFieldDataType, QStringLiteral("STRING"));
        got << item.WhereFieldName + QLatin1Char(' ') + item.WhereCondition + QLatin1Char(' ') + item.WhereFieldValue;
    }
    QCOMPARE(got, conditions);
}

// The limit is 365 days in either direction. From 2026-01-10, +365 (2027-01-10) is accepted, +366
// is refused, and -366 is refused just as +366 is.
void TestSafes::statementPeriod_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("refused");
    QTest::newRow("365") << 365 << false;
    QTest::newRow("366") << 366 << true;
    QTest::newRow("366 backwards") << -366 << true;
    QTest::newRow("365 backwards") << -365 << false;
}

void TestSafes::statementPeriod()
{
    QFETCH(int, days);
    QFETCH(bool, refused);
    const QDate from(2026, 1, 10);
    // An empty failure text means the period is accepted; a refused period must carry exactly the
    // refusal message.
    QCOMPARE(SafeStatementPanel::periodFailure(from, from.addDays(days)).isEmpty(), !refused);
    if (refused)
        QCOMPARE(SafeStatementPanel::periodFailure(from, from.addDays(days)), QStringLiteral("Tarih aralığı maksimum 365 gün olmalıdır!"));
}

void TestSafes::statementCountTotalAndBalance()
{
    // Logs in as the cash user, opens safe status, picks KASA01, clears the start date so the
    // whole history is listed, and refreshes.
    loginAs(kCash);
    auto window = open<TTaxfreeSafeStatusForm>(MenuId::SafeStatus);
    QVERIFY(window);
    SafeStatementPanel *s = window->statement();
    const int safe = definitionId(20, QStringLiteral("KASA01"));
    QCOMPARE(SelectDefinitionById(s->AccountsPayableId, safe), 0);
    s->edtOnayTarihi->setDate(QDate()); // the whole history: its movements add up to the balance
    QTest::mouseClick(s->btnRefreshPage, Qt::LeftButton);
    // Any dialog here means the query was refused or failed; its texts are printed with the
    // failure.
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join('\n')));
    const TMemTable &table = s->table();
    QVERIFY(table.rowCount() > 5);
    QCOMPARE(table.columnCount(), 13);

    // Sums in Decimal, from each cell converted once, so adding many doubles cannot drift from the
    // service's balance. out collects the size of each negative movement, all the signed sum:
    // movements +100, -30 and -20 give out 50 and all 50.
    Decimal out, all;
    for (int row = 0; row < table.rowCount(); ++row) {
        const Decimal value = Decimal::fromDouble(table.value(row, QStringLiteral("Kasadan Çıkan")).toDouble());
        all += value;
        if (value.isNegative())
            out -= value;
    }
    QVERIFY(out > Decimal());
    // The signed sum over the whole history must equal the balance the service reports for the
    // same safe.
    QCOMPARE(Decimal::fromDouble(balanceOf(safe)), all);
    // The three status panels show the row count, the total paid out, and the balance, both
    // amounts formatted with the same mask.
    QCOMPARE(s->Panel[0]->text(), QStringLiteral("İşlem Sayısı: %1").arg(table.rowCount()));
    QCOMPARE(s->Panel[1]->text(), QStringLiteral("Toplam Kasadan Çıkan: ") + FormatNumberMask(out.toDouble(), QStringLiteral("#,###.##")));
    QCOMPARE(s->Panel[2]->text(), QStringLiteral("Kasa Bakiyesi: ") + FormatNumberMask(all.toDouble(), QStringLiteral("#,###.##")));
    // Column 0 stays hidden, and column 10 is shown formatted, with a comma in its text.
    QVERIFY(s->grid()->isColumnHidden(0));
    QCOMPARE(s->grid()->cellText(0, 10).contains(QLatin1Char(',')), true);
    screenshot(window.get(), "kasa-durumu");
}

void TestSafes::statementNeedsASafe()
{
    loginAs(kCash);
    auto window = open<TTaxfreeSafeStatusForm>(MenuId::SafeStatus);
    QVERIFY(window);
    QTest::mouseClick(window->statement()->btnRefreshPage, Qt::LeftButton);
    // Refreshing without a safe gives exactly this one message and leaves the statement closed.
    QCOMPARE(shownTexts(), QStringList{QStringLiteral("Ödeme Kasası seçiniz!")});
    QVERIFY(!window->statement()->isOpen());
}

void TestSafes::statementExport()
{
    loginAs(kCash);
    auto window = open<TTaxfreeSafeStatusForm>(MenuId::SafeStatus);
    QVERIFY(window);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kasa"));
    // Before the first query there is nothing to write and nothing is asked.
    Dialogs::queueFileName(file);
    QTest::mouseClick(child<QPushButton>(window.get(), "btnDataToXLS"), Qt::LeftButton);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".xlsx")));
    QVERIFY(Dialogs::shown().isEmpty());

    SafeStatementPanel *s = window->statement();
    SelectDefinitionById(s->AccountsPayableId, definitionId(20, QStringLiteral("KASA01")));
    s->edtOnayTarihi->setDate(QDate());
    QTest::mouseClick(s->btnRefreshPage, Qt::LeftButton);
    QVERIFY(s->isOpen());
    QTest::mouseClick(child<QPushButton>(window.get(), "btnDataToXLS"), Qt::LeftButton); // takes the queued name
    // The export appends .xlsx to the chosen name and reports the row count and the full file
    // name.
    QVERIFY(QFileInfo::exists(file + QStringLiteral(".xlsx")));
    QCOMPARE(shownTexts().value(0),
             QStringLiteral("%1 Adet kayıt %2 dosyasına aktarıldı.").arg(s->table().rowCount()).arg(file + QStringLiteral(".xlsx")));

    // The workbook is read back as JSON. Row 0 is the header and table row i is workbook row i +
    // 1; column 9 holds the paid-out amount and column 3 the operation number.
    const QJsonObject book = readWorkbook(file + QStringLiteral(".xlsx"));
    QCOMPARE(book.value(QStringLiteral("sheets")).toArray().first().toString(), QStringLiteral("Sayfa1"));
    const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), s->table().rowCount() + 1);
    QCOMPARE(rowOf(book, 0).first().toString(), QStringLiteral("Gün"));
    QCOMPARE(rowOf(book, 0).at(11).toString(), QStringLiteral("Ödeme Zamanı"));
    const int last = s->table().rowCount() - 1;
    QCOMPARE(rowOf(book, last + 1).at(9).toDouble(), s->table().value(last, QStringLiteral("Kasadan Çıkan")).toDouble());
    QCOMPARE(rowOf(book, last + 1).at(3).toInt(), s->table().value(last, QStringLiteral("İşlem No")).toInt());
    // The data rows carry a number format on the amount column, checked here on workbook row 1.
    QCOMPARE(book.value(QStringLiteral("formats")).toArray().at(1).toArray().at(9).toString(), QStringLiteral("#,##0.00"));
}

void TestSafes::agencyStatementFixedToItsSafe()
{
    loginAs(kAgency);
    // The agency's own safe comes from its login. KASA02 must exist and differ from it for the
    // ignore check below to mean anything.
    const int own = m_service->session->LoginInfo.UserPaymentSafeId;
    const int other = definitionId(20, QStringLiteral("KASA02"));
    QVERIFY(own > 0 && other != own);
    TTaxfreeSafeStatusAgencyForm picker;
    // Choosing a safe that is not the agency's is ignored: the statement stays on the agency's
    // safe, and its safe selector is disabled.
    picker.selectSafe(other); // not the agency's: ignored
    SafeStatementPanel *s = picker.statement();
    QCOMPARE(s->selectedSafeId(), own);
    QVERIFY(!s->AccountsPayableId->isEnabled());
    s->edtOnayTarihi->setDate(QDate());
    picker.show();
    QTest::mouseClick(s->btnRefreshPage, Qt::LeftButton);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join('\n')));
    QVERIFY(s->table().rowCount() > 0);
    // The agency view hides columns 7 to 9 and labels the total as paid out, not as taken from the
    // safe.
    QVERIFY(s->grid()->isColumnHidden(7) && s->grid()->isColumnHidden(8) && s->grid()->isColumnHidden(9));
    QVERIFY(s->Panel[1]->text().startsWith(QStringLiteral("Toplam Kasadan Ödenen: ")));

    // Nothing chosen: "Seç - F2" does not close.
    QVERIFY(!picker.hasSelection());
    // With no row selected, Save leaves the picker open.
    QTest::mouseClick(child<QPushButton>(&picker, "Button_Save"), Qt::LeftButton);
    QVERIFY(picker.isVisible());
    // Selecting a row exposes its payment id and the user who paid, taken from that table row.
    s->grid()->selectRow(0);
    QCOMPARE(picker.selectedPaymentId(), s->table().value(0, QStringLiteral("TaxfreePaymentId")).toString());
    QCOMPARE(picker.selectedPaymentUser(), s->table().value(0, QStringLiteral("Ödemeyi Yapan")).toString());
    screenshot(&picker, "acente-kasa-secimi");
    // With a row selected, the same button accepts the dialog.
    QTest::mouseClick(child<QPushButton>(&picker, "Button_Save"), Qt::LeftButton);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
}

void TestSafes::transferStoredWithItsSign_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("stored");
    // Each row gives the transfer kind, the amount typed, and the amount stored. A transfer into
    // the safe is stored as typed; a correction of 50 is stored as -50, so the balance drops by
    // 50.
    QTest::newRow("into the safe") << int(TTaxfreeTransferForm::TransferIntoSafe) << 1250.40 << 1250.40;
    QTest::newRow("correction") << int(TTaxfreeTransferForm::SafeCorrection) << 50.0 << -50.0;
}

void TestSafes::transferStoredWithItsSign()
{
    QFETCH(int, kind);
    QFETCH(double, amount);
    QFETCH(double, stored);
    loginAs(kCash);
    auto window = open<TTaxfreeTransferForm>(MenuId::FundTransfer);
    QVERIFY(window);
    const int safe = definitionId(20, QStringLiteral("KASA01"));
    const double before = balanceOf(safe);
    // The data tag makes the note different for each row, so transferIdByNote finds only this
    // row's record.
    const QString note = QStringLiteral("TEST TRANSFERİ %1").arg(QTest::currentDataTag()).toUpper();

    // Kept as a lambda so the duplicate attempt below fills the form with exactly the same values.
    auto fill = [&] {
        child<IndexComboBox>(window.get(), "OperationType")->setCurrentIndex(kind);
        SelectDefinitionById(child<RecordComboBox>(window.get(), "AccountsPayableId"), safe);
        child<DateEditEx>(window.get(), "InvoiceDate")->setDate(QDate::currentDate());
        child<AmountEdit>(window.get(), "ReturnTotal")->setValue(amount);
        child<QLineEdit>(window.get(), "Commentary")->setText(note);
    };
    fill();
    // A successful save shows no dialog and clears the form for the next entry.
    window->runKey(WindowKey::Save);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join('\n')));
    QCOMPARE(child<QLineEdit>(window.get(), "Commentary")->text(), QString()); // cleared for the next one

    const QString id = transferIdByNote(note);
    QVERIFY(!id.isEmpty());
    // Read back through the service: the record type is 2 and the amount carries the sign of its
    // kind.
    const TTaxfreePayment p = GetVelstorService()->getTaxfreePayment(SessionToken(), id);
    QCOMPARE(p.RecordType, 2);
    QCOMPARE(p.ReturnTotal, stored);
    // Compared in Decimal so that, for example, a balance plus 1250.40 is not judged unequal by
    // double rounding.
    QCOMPARE(Decimal::fromDouble(balanceOf(safe)), Decimal::fromDouble(before) + Decimal::fromDouble(stored));

    // The same transfer again is refused as a duplicate and the window keeps it.
    fill();
    // The identical record is refused with the duplicate message, and the form keeps what was
    // typed.
    window->runKey(WindowKey::Save);
    QCOMPARE(shownTexts(), QStringList{QStringLiteral("Kayıt daha önce tanımlanmış!")});
    QCOMPARE(child<QLineEdit>(window.get(), "Commentary")->text(), note);

    // Loaded, it shows the amount unsigned with its kind.
    window->Clear();
    // Loading switches the form to update state and shows the amount without its sign, together
    // with its kind, so -50 comes back as 50 under SafeCorrection.
    window->loadTransfer(id);
    QVERIFY(window->RecordStateIsUpdate);
    QCOMPARE(child<IndexComboBox>(window.get(), "OperationType")->currentIndex(), kind);
    QCOMPARE(child<AmountEdit>(window.get(), "ReturnTotal")->value(), amount);
    QCOMPARE(child<RecordComboBox>(window.get(), "AccountsPayableId")->currentKey().toInt(), safe);
    screenshot(window.get(), kind == TTaxfreeTransferForm::SafeCorrection ? "fon-transferi-duzeltme" : "fon-transferi");
}

void TestSafes::transferChecks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("safe");
    QTest::addColumn<bool>("date");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Each row spoils one input and keeps the others valid. message is the only dialog expected;
    // focus names the widget that must hold focus afterwards, and empty means focus is not
    // checked. Kind -1 is no selection. The 0.10 in the last row gets past the amount check, so
    // the note check is reached, and a note of spaces counts as empty.
    QTest::newRow("no kind") << -1 << true << true << 10.0 << "X" << "Lütfen operasyon tipi seçiniz!" << "";
    QTest::newRow("no safe") << 0 << false << true << 10.0 << "X" << "Lütfen işlem hesabı seçiniz!" << "";
    QTest::newRow("no date") << 0 << true << false << 10.0 << "X" << "Alan boş olamaz: İşlem Tarihi" << "InvoiceDate";
    QTest::newRow("0.09") << 0 << true << true << 0.09 << "X" << "Alan boş olamaz: Transfer Tutarı" << "ReturnTotal";
    QTest::newRow("blank note") << 1 << true << true << 0.10 << "   " << "Alan boş olamaz: Açıklama" << "Commentary";
}

void TestSafes::transferChecks()
{
    QFETCH(int, kind);
    QFETCH(bool, safe);
    QFETCH(bool, date);
    QFETCH(double, amount);
    QFETCH(QString, note);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    loginAs(kCash);
    auto window = open<TTaxfreeTransferForm>(MenuId::FundTransfer);
    QVERIFY(window);
    // Made the active window so focus moves made by the form take effect and focusWidget can be
    // checked.
    QApplication::setActiveWindow(window.get());
    child<IndexComboBox>(window.get(), "OperationType")->setCurrentIndex(kind);
    if (safe)
        SelectDefinitionById(child<RecordComboBox>(window.get(), "AccountsPayableId"), definitionId(20, QStringLiteral("KASA01")));
    if (date)
        child<DateEditEx>(window.get(), "InvoiceDate")->setDate(QDate::currentDate());
    child<AmountEdit>(window.get(), "ReturnTotal")->setValue(amount);
    child<QLineEdit>(window.get(), "Commentary")->setText(note);
    // A snapshot of the service log before saving. The number of setTaxfreePayment calls must not
    // change, showing that validation stops before any call.
    const QString log = QString::fromUtf8(m_service->service.log());
    window->runKey(WindowKey::Save);
    QCOMPARE(shownTexts(), QStringList{message});
    if (!focus.isEmpty())
        QCOMPARE(window->focusWidget() ? window->focusWidget()->objectName() : QString(), focus);
    // Nothing reached the service.
    QCOMPARE(QString::fromUtf8(m_service->service.log()).count(QStringLiteral("setTaxfreePayment")),
             log.count(QStringLiteral("setTaxfreePayment")));
}

void TestSafes::deleteOfANewTransferDoesNothing()
{
    loginAs(kCash);
    auto window = open<TTaxfreeTransferForm>(MenuId::FundTransfer);
    QVERIFY(window);
    child<IndexComboBox>(window.get(), "OperationType")->setCurrentIndex(0);
    SelectDefinitionById(child<RecordComboBox>(window.get(), "AccountsPayableId"), definitionId(20, QStringLiteral("KASA01")));
    child<DateEditEx>(window.get(), "InvoiceDate")->setDate(QDate::currentDate());
    child<AmountEdit>(window.get(), "ReturnTotal")->setValue(75);
    child<QLineEdit>(window.get(), "Commentary")->setText(QStringLiteral("SİLİNMEYECEK"));
    // Delete on a transfer that was never saved shows nothing and leaves every field as typed.
    window->runKey(WindowKey::Delete);
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(child<QLineEdit>(window.get(), "Commentary")->text(), QStringLiteral("SİLİNMEYECEK"));
}

void TestSafes::returnBandsEditedAndReadBack()
{
    loginAs(kCash);
    auto window = open<TTaxfreeReturnTableForm>(MenuId::ReturnTables);
    QVERIFY(window);
    auto *tables = child<RecordComboBox>(window.get(), "ComboBox_ReturnTable");
    auto *rates = child<QComboBox>(window.get(), "ComboBox_VATRate");
    auto *grid = child<QTableWidget>(window.get(), "Table");
    const int standard = definitionId(21, QStringLiteral("STD"));
    // activated is emitted by hand because setting the index in code does not emit it, and the
    // form loads bands only on activation. The grid then shows three bands and one empty input
    // row.
    QVERIFY(tables->selectByKey(standard));
    emit tables->activated(tables->currentIndex());
    rates->setCurrentIndex(rates->findText(QStringLiteral("18")));
    emit rates->activated(rates->currentIndex());
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join('\n')));
    QCOMPARE(window->gridBands().size(), 3);
    QCOMPARE(grid->rowCount(), 4); // and the input row
    QCOMPARE(window->gridBands().at(1).ReturnValue, Decimal::fromInt(315));

    // Change a band, type a new one into the input row, drop the first.
    grid->item(1, 3)->setData(Qt::EditRole, 320.0);
    grid->item(3, 1)->setData(Qt::EditRole, 1000000.01);
    grid->item(3, 2)->setData(Qt::EditRole, 5000000.0);
    grid->item(3, 3)->setData(Qt::EditRole, 1500.0);
    QCOMPARE(grid->rowCount(), 5);
    grid->setCurrentCell(0, 1);
    window->deleteSelectedRow();
    const QList<ReturnBand> edited = window->gridBands();
    QCOMPARE(edited.size(), 3);
    screenshot(window.get(), "iade-tablosu");
    // A successful save clears the table choice and leaves only the input row.
    window->runKey(WindowKey::Save);
    QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(shownTexts().join('\n')));
    QCOMPARE(tables->currentIndex(), -1); // saved and cleared
    QCOMPARE(grid->rowCount(), 1);

    ServiceDatabase db;
    // What the database now holds for table and rate 18 equals the grid's bands exactly, order
    // included.
    QCOMPARE(ReturnTableData(db).bands(standard, QStringLiteral("18")), edited);
    QCOMPARE(edited.at(0).ReturnValue, Decimal::fromInt(320));
    QCOMPARE(edited.at(2).PriceFirst, *Decimal::fromText(QStringLiteral("1000000.01")));
    // Other rates of the table are not touched.
    QCOMPARE(ReturnTableData(db).bands(standard, QStringLiteral("8")).size(), 3);

    // Saving without rows removes the bands of that table and rate.
    QVERIFY(tables->selectByKey(standard));
    emit tables->activated(tables->currentIndex());
    rates->setCurrentIndex(rates->findText(QStringLiteral("18")));
    emit rates->activated(rates->currentIndex());
    // Deletes from the top until only the input row is left; saving then leaves no bands for this
    // table and rate.
    while (grid->rowCount() > 1) {
        grid->setCurrentCell(0, 1);
        window->deleteSelectedRow();
    }
    window->runKey(WindowKey::Save);
    QVERIFY(ReturnTableData(db).bands(standard, QStringLiteral("18")).isEmpty());
}

// Loads rate 8 of the standard table, then activates the same table again.
void TestSafes::returnTableChoiceClearsRateAndRows()
{
    loginAs(kCash);
    auto window = open<TTaxfreeReturnTableForm>(MenuId::ReturnTables);
    QVERIFY(window);
    auto *tables = child<RecordComboBox>(window.get(), "ComboBox_ReturnTable");
    auto *rates = child<QComboBox>(window.get(), "ComboBox_VATRate");
    const int standard = definitionId(21, QStringLiteral("STD"));
    QVERIFY(tables->selectByKey(standard));
    emit tables->activated(tables->currentIndex());
    rates->setCurrentIndex(rates->findText(QStringLiteral("8")));
    emit rates->activated(rates->currentIndex());
    QCOMPARE(window->gridBands().size(), 3);
    // Choosing a table, even the same one again, starts its rates afresh.
    emit tables->activated(tables->currentIndex());
    // Re-activation clears the rate choice and the bands, even though the table did not change.
    QCOMPARE(rates->currentIndex(), -1);
    QVERIFY(window->gridBands().isEmpty());
}

void TestSafes::failedBandSaveKeepsStoredBandsAndRows()
{
    loginAs(kCash);
    const int standard = definitionId(21, QStringLiteral("STD"));
    {
        // A band the database refuses half-way through the save.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("trigger"));
        raw.setDatabaseName(m_service->service.databasePath());
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse_band BEFORE INSERT ON INVOICE_TAXFREE_RETURN_TABLE "
                                      "WHEN NEW.ReturnValue = 999 BEGIN SELECT RAISE(ABORT, 'band refused'); END")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("trigger"));

    ServiceDatabase db;
    // The bands stored before the save, used to show that the failed save changed nothing.
    const QList<ReturnBand> stored = ReturnTableData(db).bands(standard, QStringLiteral("8"));
    QCOMPARE(stored.size(), 3);

    auto window = open<TTaxfreeReturnTableForm>(MenuId::ReturnTables);
    QVERIFY(window);
    auto *tables = child<RecordComboBox>(window.get(), "ComboBox_ReturnTable");
    auto *rates = child<QComboBox>(window.get(), "ComboBox_VATRate");
    QVERIFY(tables->selectByKey(standard));
    emit tables->activated(tables->currentIndex());
    rates->setCurrentIndex(rates->findText(QStringLiteral("8")));
    emit rates->activated(rates->currentIndex());
    QList<ReturnBand> edited = window->gridBands();
    edited[0].ReturnValue = Decimal::fromInt(30);
    // Band 0 is changed to 30 and band 2 to the refused 999, so the save fails after earlier rows
    // have already been written.
    edited[2].ReturnValue = Decimal::fromInt(999);
    window->setGridBands(edited);
    window->runKey(WindowKey::Save);
    // Exactly one dialog, carrying the trigger's message.
    QCOMPARE(Dialogs::shown().size(), 1);
    QVERIFY2(Dialogs::shown().first().text.contains(QStringLiteral("band refused")), qPrintable(shownTexts().join('\n')));
    // The stored bands are back as they were, so the rows removed and written by the save were all
    // undone, while the grid still holds the edits.
    QCOMPARE(ReturnTableData(db).bands(standard, QStringLiteral("8")), stored); // the delete went back too
    QCOMPARE(window->gridBands(), edited);                                // what was typed is still there
    // Dropped through ServiceDatabase, whose dbo-qualified names reach the same unqualified
    // tables.
    db.exec(QStringLiteral("DROP TRIGGER dbo.refuse_band"));
}

void TestSafes::windowsFollowTheMenuRights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("menuId");
    QTest::addColumn<bool>("opens");
    // Four logins times three windows give twelve rows, named by user and menu id; opens[i]
    // belongs to ids[i].
    const int ids[] = {MenuId::SafeStatus, MenuId::FundTransfer, MenuId::ReturnTables};
    const struct
    {
        Login login;
        bool opens[3];
    } cases[] = {{kCash, {true, true, true}}, {kAgency, {true, false, false}}, {kShop, {false, false, false}},
                 {kAdmin, {true, true, true}}};
    for (const auto &c : cases) {
        for (int i = 0; i < 3; ++i) {
            QTest::addRow("%s %d", c.login.user, ids[i])
                << QString::fromLatin1(c.login.user) << QString::fromLatin1(c.login.password) << ids[i] << c.opens[i];
        }
    }
}

void TestSafes::windowsFollowTheMenuRights()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, menuId);
    QFETCH(bool, opens);
    // The QByteArrays keep the text alive for the Login's char pointers during loginAs.
    const QByteArray u = user.toLatin1(), p = password.toLatin1();
    loginAs({u.constData(), p.constData()});
    WindowRequest request;
    request.menuId = menuId;
    // createWindow returns null when the user's rights refuse the window, and exactly one message
    // is then recorded.
    std::unique_ptr<QWidget> window(createWindow(request, nullptr));
    QCOMPARE(window != nullptr, opens);
    if (!opens)
        QCOMPARE(Dialogs::shown().size(), 1);
}

// QTEST_MAIN, not the GUI-less variant, because the tests create and click real widgets.
QTEST_MAIN(TestSafes)
#include "tst_safes.moc"
