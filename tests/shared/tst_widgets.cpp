/*
 * Qt Test cases for the program's shared widgets and helpers, run under the program's own
 * application object so its Turkish locale and Qt translations are in force. initTestCase puts the
 * Dialogs seam into test mode, so message boxes and file dialogs are recorded in Dialogs::shown()
 * and answered from what a test queues. init empties that record before every test, so each test
 * counts only its own dialogs. Data-driven tests pair a _data slot that fills columns with a slot
 * that fetches them. Typing goes through QTest key clicks, or through typeText for letters beyond
 * Latin-1, and tests that turn data capitals on turn them off again with a scope guard.
 */
#include "widgets/AmountEdit.h"
#include "BusyWindow.h"
#include "ChoiceLists.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/ErrorReport.h"
#include "FdbsTable.h"
#include "Keyboard.h"
#include "platform/KeyboardState.h"
#include "widgets/PasswordEdit.h"
#include "widgets/RecordComboBox.h"
#include "Base64Image.h"
#include "StyleLookupButton.h"
#include "widgets/UpperCaseEdit.h"
#include "VelstorError.h"
#include "VelstorRecords.h"

#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// keyClicks() knows only Latin-1; Turkish letters go in as key events with text.
void typeText(QWidget *widget, const QString &text)
{
    // Each character goes as its own click event with Key_unknown and the character as its text,
    // so the widget sees only the text; "ılık" becomes four events, each carrying one letter.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

// Qt Test runs initTestCase once, then init before each private slot in declaration order; a slot
// named X_data supplies the rows that slot X runs once per row.
class TestSharedWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The program's application object sets the Turkish locale itself.
        Dialogs::setTestMode(true);
    }
    // Tests that count Dialogs::shown() entries depend on this; dialogsSeam, for example, expects
    // exactly four.
    void init() { Dialogs::clearShown(); }

    // Each row pairs what is typed with what must be shown; the first two rows check Turkish case
    // rules, where i becomes İ and ı becomes I.
    void upperCaseEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("dotted i") << QStringLiteral("istanbul") << QStringLiteral("İSTANBUL");
        QTest::newRow("dotless ı") << QStringLiteral("ılık") << QStringLiteral("ILIK");
        QTest::newRow("Turkish letters") << QStringLiteral("çiğdem öğüş") << QStringLiteral("ÇİĞDEM ÖĞÜŞ");
        QTest::newRow("digits kept") << QStringLiteral("a1-b2") << QStringLiteral("A1-B2");
    }
    // Both ways into the edit are checked: typing, where the cursor must end after the last
    // character (8 for İSTANBUL), and setText from code, which must uppercase as well.
    void upperCaseEdit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        UpperCaseEdit edit;
        typeText(&edit, typed);
        QCOMPARE(edit.text(), shown);
        QCOMPARE(edit.cursorPosition(), int(shown.size()));

        UpperCaseEdit byProgram;
        byProgram.setText(typed);
        QCOMPARE(byProgram.text(), shown);
    }

    // Inserting at position 2 of ANKARA must put İ there and leave the cursor just past it at 3,
    // even though the text is rewritten in capitals.
    void upperCaseEditKeepsCursorInMiddle()
    {
        UpperCaseEdit edit;
        edit.setText(QStringLiteral("ANKARA"));
        edit.setCursorPosition(2);
        QTest::keyClicks(&edit, QStringLiteral("i"));
        QCOMPARE(edit.text(), QStringLiteral("ANİKARA"));
        QCOMPARE(edit.cursorPosition(), 3);
    }

    // Columns are the text set, the value it parses to, whether it counts as valid, and the text
    // left once focus moves away. A dot groups thousands and a comma marks decimals, so "12.34" is
    // no number; empty text is valid with value 0, and a negative is refused unless allowed.
    void amountEditParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("grouped") << "1.234,56" << 1234.56 << true << "1.234,56";
        QTest::newRow("plain") << "1234,5" << 1234.5 << true << "1.234,50";
        QTest::newRow("integer") << "1234567" << 1234567.0 << true << "1.234.567,00";
        QTest::newRow("dot as decimal is no number") << "12.34" << 0.0 << false << "12.34";
        QTest::newRow("two commas") << "1,2,3" << 0.0 << false << "1,2,3";
        QTest::newRow("empty") << "" << 0.0 << true << "";
        QTest::newRow("negative refused") << "-5,00" << 0.0 << false << "-5,00";
    }
    // The edit needs a shown window and a second focusable widget so that focus can really leave
    // it; QTRY_COMPARE keeps processing events until the formatted text appears or it times out.
    void amountEditParse()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(bool, valid);
        QFETCH(QString, formatted);
        QWidget window;
        auto *edit = new AmountEdit(&window);
        auto *other = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
        edit->setText(text);
        QCOMPARE(edit->value(), value);
        QCOMPARE(edit->hasValidValue(), valid);
        other->setFocus(); // leaving the edit formats it; text that is no number stays
        QTRY_COMPARE(edit->text(), formatted);
    }

    // With four decimals both text and value are rounded: 36.12345 becomes 36,1235. With negatives
    // allowed, -1234.5 keeps its sign and gets grouping and two decimals, while NumberEdit shows
    // 12345 without grouping.
    void amountEditFormats()
    {
        AmountEdit rate;
        rate.setDecimals(4);
        rate.setValue(36.12345);
        QCOMPARE(rate.text(), QStringLiteral("36,1235"));
        QCOMPARE(rate.value(), 36.1235);

        AmountEdit credit;
        credit.setAllowNegative(true);
        credit.setValue(-1234.5);
        QCOMPARE(credit.text(), QStringLiteral("-1.234,50"));
        QCOMPARE(credit.value(), -1234.5);

        NumberEdit count;
        count.setValue(12345);
        QCOMPARE(count.text(), QStringLiteral("12345"));
        QCOMPARE(count.value(), 12345.0);
    }

    // An unset edit must read as empty through date(), the date property and its text alike;
    // setting 1899-12-30 empties it again, as clear() does.
    void dateEditCanBeEmpty()
    {
        DateEditEx edit;
        QVERIFY(edit.isEmpty());
        QCOMPARE(edit.date(), QDate());
        QCOMPARE(edit.property("date").toDate(), QDate()); // what the by-name mapping reads
        QVERIFY(edit.text().trimmed().isEmpty());

        edit.setDate(QDate(2024, 3, 5));
        QCOMPARE(edit.date(), QDate(2024, 3, 5));
        QCOMPARE(edit.text(), QStringLiteral("05.03.2024"));

        edit.setDate(QDate(1899, 12, 30)); // the zero date is no date
        QVERIFY(edit.isEmpty());
        edit.setProperty("date", QDate(2023, 1, 2));
        QCOMPARE(edit.date(), QDate(2023, 1, 2));
        edit.clear();
        QVERIFY(edit.isEmpty());
    }

    // Rows cover eight digits without separators (day, month, year), dots, single-digit day or
    // month, and slashes; each must give the date in its second column.
    void dateEditTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("mid-month") << "15062024" << QDate(2024, 6, 15);
        QTest::newRow("31st") << "31012024" << QDate(2024, 1, 31);
        QTest::newRow("leap day") << "29022024" << QDate(2024, 2, 29);
        QTest::newRow("with dots") << "15.06.2024" << QDate(2024, 6, 15);
        QTest::newRow("single digits with dots") << "5.6.2024" << QDate(2024, 6, 5);
        QTest::newRow("day and month of one digit, slashes") << "1/2/2024" << QDate(2024, 2, 1);
        QTest::newRow("31st with dots") << "31.12.2025" << QDate(2025, 12, 31);
    }
    // Keys go to the focused edit in a shown window; afterwards selecting all and pressing Delete
    // must leave it empty with a null date.
    void dateEditTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QWidget window;
        auto *edit = new DateEditEx(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->date(), date);

        // Emptied again with the whole text selected and Delete.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QVERIFY(edit->isEmpty());
        QCOMPARE(edit->date(), QDate());
    }

    // A real date shows nothing; 31.02.2024 does not exist, so exactly one critical message is
    // recorded with that text. The clearShown call repeats what init already does.
    void isValidDateText()
    {
        Dialogs::clearShown();
        QVERIFY(IsValidDateText(QStringLiteral("05.03.2024")));
        QVERIFY(Dialogs::shown().isEmpty());
        QVERIFY(!IsValidDateText(QStringLiteral("31.02.2024")));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Geçersiz Tarih!"));
        QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Critical);
    }


    // LookupGlyph must give a 25×23 image; both text that decodes to no image and text that is not
    // Base64 at all must give a null bitmap.
    void base64ToBitmap()
    {
        QCOMPARE(LookupGlyph().size(), QSize(25, 23));
        QVERIFY(Base64ToBitmap(QStringLiteral("bm90IGEgYml0bWFw")).isNull());
        QVERIFY(Base64ToBitmap(QStringLiteral("***")).isNull());
    }

    // Queued answers are used once each, in order: the first question takes Yes and the second
    // finds the queue empty and gets No. All four calls are recorded, questions included, so index
    // 2 is the warning and 3 the information. File dialogs also take the one queued name and then
    // return empty, while every caption is kept in order.
    void dialogsSeam()
    {
        Dialogs::queueAnswer(QMessageBox::Yes);
        QCOMPARE(Dialogs::question(nullptr, QStringLiteral("Dikkat!!!"), QStringLiteral("Kayıt silinsin mi?")),
                 QMessageBox::Yes);
        // Nothing queued: the safe answer.
        QCOMPARE(Dialogs::question(nullptr, QStringLiteral("Dikkat!!!"), QStringLiteral("Kayıt silinsin mi?")),
                 QMessageBox::No);
        Dialogs::warning(nullptr, QStringLiteral("Dikkat!!!"), QStringLiteral("Alan boş olamaz: Firma Adı"));
        Dialogs::information(nullptr, QStringLiteral("Bilgi"), QStringLiteral("Kayıt edildi"));
        const QList<Dialogs::Shown> shown = Dialogs::shown();
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.at(0).icon, QMessageBox::Question);
        QCOMPARE(shown.at(2).icon, QMessageBox::Warning);
        QCOMPARE(shown.at(2).text, QStringLiteral("Alan boş olamaz: Firma Adı"));
        QCOMPARE(shown.at(3).title, QStringLiteral("Bilgi"));

        Dialogs::queueFileName(QStringLiteral("/tmp/liste.xlsx"));
        QCOMPARE(Dialogs::getSaveFileName(nullptr, QStringLiteral("Kaydet")), QStringLiteral("/tmp/liste.xlsx"));
        QCOMPARE(Dialogs::getOpenFileName(nullptr, QStringLiteral("Aç")), QString()); // cancelled
        QCOMPARE(Dialogs::fileDialogCaptions(), QStringList({QStringLiteral("Kaydet"), QStringLiteral("Aç")}));
    }

    // Keyboard-only entry: Tab and Shift+Tab leave a date edit, empty or not.
    void tabLeavesTheDateEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("back");
        QTest::newRow("empty, Tab") << QString() << false;
        QTest::newRow("empty, Shift+Tab") << QString() << true;
        QTest::newRow("typed, Tab") << QStringLiteral("17062026") << false;
    }
    // The date edit sits between two line edits so that focus has a real next and previous widget;
    // the window is activated and focus awaited before Tab is sent. Shift+Tab arrives as
    // Key_Backtab with Shift held, and a typed 17062026 must still read as 17 June 2026 after
    // leaving.
    void tabLeavesTheDateEdit()
    {
        QFETCH(QString, typed);
        QFETCH(bool, back);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        auto *date = new DateEditEx(&window);
        auto *after = new QLineEdit(&window);
        for (QWidget *w : std::initializer_list<QWidget *>{before, date, after})
            layout->addWidget(w);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        date->setFocus();
        QTRY_VERIFY(date->hasFocus());
        QTest::keyClicks(date, typed);
        QTest::keyClick(date, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        QTRY_VERIFY((back ? before : after)->hasFocus());
        QCOMPARE(date->date(), typed.isEmpty() ? QDate() : QDate(2026, 6, 17));
    }

    void programLocaleIsTurkish()
    {
        // Whatever LANG says (the test command also runs under C.UTF-8).
        QCOMPARE(QLocale().language(), QLocale::Turkish);
        // These are the same day-first date and dot-grouped, comma-decimal number texts that the
        // widget tests above expect.
        QCOMPARE(QLocale().toString(QDate(2026, 6, 17), QLocale::ShortFormat), QStringLiteral("17.06.2026"));
        QCOMPARE(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
    }

    void qtOwnTextsAreTurkish()
    {
        // Message box buttons come from Qt itself; an English "OK" in a
        // Turkish program means its translation was not loaded.
        const auto *app = qobject_cast<QeltApplication *>(QCoreApplication::instance());
        // Fails when the tests run under any other application class, since the check below needs
        // its method.
        QVERIFY(app);
        QVERIFY2(app->hasTurkishQtTexts(), "qt6-translations-l10n missing");
        // Buttons of four standard kinds are compared with the ampersands removed, because a
        // translated text may mark its shortcut letter anywhere.
        QMessageBox box(QMessageBox::Question, QStringLiteral("Soru"), QStringLiteral("?"),
                        QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')), QStringLiteral("Tamam"));
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Evet"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Hayır"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("İptal"));
    }

    // A slot that throws must be handled by the application: one critical "Hata!!!" dialog with
    // the error's text, the window still shown, the typed text kept and the wait cursor taken
    // away.
    void uncaughtErrorKeepsWindowAndData()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new QLineEdit(&window);
        auto *button = new QPushButton(QStringLiteral("Kaydet - F2"), &window);
        layout->addWidget(edit);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, &window, [] {
            throw VelstorError(VelstorError::Kind::Transport, QStringLiteral("Sunucuya bağlanılamadı."));
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClicks(edit, QStringLiteral("YAZILAN"));
        // Set before the click so the test can prove that handling the error removes the override
        // cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);

        QTest::mouseClick(button, Qt::LeftButton);

        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().title, QStringLiteral("Hata!!!"));
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Sunucuya bağlanılamadı."));
        QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Critical);
        QVERIFY(window.isVisible());
        QCOMPARE(edit->text(), QStringLiteral("YAZILAN"));
        QVERIFY(!QApplication::overrideCursor());

        // The window still works after the failure.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(Dialogs::shown().size(), 2);
    }

    // An entry added by addItem has no record and is passed over. Each Select helper returns 0 and
    // selects the match, or returns -1 and leaves the current index alone. A code matches only
    // when it is a number equal to the key, so 840 finds USD at index 1 and 0 does not match EUR.
    void choiceListSelection()
    {
        RecordComboBox combo;
        combo.addItem(QStringLiteral("(seçiniz)")); // no record: skipped
        TDefinition usd;
        usd.xID = 12;
        usd.xCode = QStringLiteral("840");
        usd.xName = QStringLiteral("USD");
        TDefinition eur;
        eur.xID = 13;
        eur.xCode = QStringLiteral("EUR"); // not a number: never matches by code
        eur.xName = QStringLiteral("EUR");
        combo.addRecord(usd.xName, usd);
        combo.addRecord(eur.xName, eur);

        QCOMPARE(SelectDefinitionById(&combo, 13), 0);
        QCOMPARE(combo.currentIndex(), 2);
        QCOMPARE(SelectDefinitionByCode(&combo, 840), 0);
        QCOMPARE(combo.currentIndex(), 1);
        QCOMPARE(SelectDefinitionById(&combo, 99), -1);
        QCOMPARE(combo.currentIndex(), 1); // unchanged
        QCOMPARE(SelectDefinitionByCode(&combo, 0), -1);
        QCOMPARE(combo.currentRecordAs<TDefinition>().xID, 12);
        QVERIFY(combo.selectByKey(13));
        QCOMPARE(combo.currentIndex(), 2);

        // The list helpers read records stored under Qt::UserRole: key 7 finds the shop's ShopId
        // at row 0 and group type 2 finds row 1.
        QListWidget checkList;
        TCustomerShopRecord shop;
        shop.ShopId = 7;
        shop.ShopName = QStringLiteral("MERKEZ");
        auto *item = new QListWidgetItem(shop.ShopName, &checkList);
        item->setData(Qt::UserRole, QVariant::fromValue(shop));
        TUserGroupType type;
        type.GroupName = QStringLiteral("Firma Yöneticisi");
        type.GroupType = 2;
        auto *typeItem = new QListWidgetItem(type.GroupName, &checkList);
        typeItem->setData(Qt::UserRole, QVariant::fromValue(type));
        QCOMPARE(SelectItemByKey(&checkList, 7), 0);
        QCOMPARE(checkList.currentRow(), 0);
        QCOMPARE(SelectGroupType(&checkList, 2), 0);
        QCOMPARE(checkList.currentRow(), 1);
        QCOMPARE(SelectGroupType(&checkList, 5), -1);

        // One call clears both a combo box and a list widget, with their stored records.
        ClearListWithObjects(&combo);
        ClearListWithObjects(&checkList);
        QCOMPARE(combo.count(), 0);
        QCOMPARE(checkList.count(), 0);
    }

    // Showing creates or reuses the single loading form with its default text at 421×64;
    // SetBusyText changes the text while it is up, and hiding keeps the same object, which
    // instance() still returns.
    void busyWindow()
    {
        ShowBusyWindow(true);
        TLoadingForm *form = TLoadingForm::existing();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QCOMPARE(form->text(), QStringLiteral("İşlem gerçekleştiriliyor..."));
        QCOMPARE(form->size(), QSize(421, 64));
        SetBusyText(QStringLiteral("Sayfa 2 aktarılıyor..."));
        QCOMPARE(form->text(), QStringLiteral("Sayfa 2 aktarılıyor..."));
        ShowBusyWindow(false);
        QVERIFY(!form->isVisible());
        QCOMPARE(TLoadingForm::instance(), form); // one for the run
    }

    // The styled lookup button must come out 31×22 with a pointing-hand cursor and a non-null
    // icon.
    void lookupButton()
    {
        QPushButton button;
        StyleLookupButton(&button);
        QCOMPARE(button.size(), QSize(31, 22));
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!button.icon().isNull());
    }

    // After login the data fields take capitals by Turkish rules, whatever
    // the keyboard sends; password fields, file dialogs and the time before
    // login keep what was typed.
    void dataFieldsTypeInCapitals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("capitals"); // data capitals on (after login)
        QTest::addColumn<QString>("expected");
        // Every row types ipek ışık 12-a; rows differ only in the kind of field and whether
        // capitals are on.
        QTest::newRow("data field") << QStringLiteral("line") << true << QStringLiteral("İPEK IŞIK 12-A");
        QTest::newRow("memo") << QStringLiteral("memo") << true << QStringLiteral("İPEK IŞIK 12-A");
        QTest::newRow("password") << QStringLiteral("password") << true << QStringLiteral("ipek ışık 12-a");
        QTest::newRow("file dialog") << QStringLiteral("filedialog") << true << QStringLiteral("ipek ışık 12-a");
        QTest::newRow("before login") << QStringLiteral("line") << false << QStringLiteral("ipek ışık 12-a");
    }
    void dataFieldsTypeInCapitals()
    {
        QFETCH(QString, field);
        QFETCH(bool, capitals);
        QFETCH(QString, expected);
        // The guard turns capitals off even when a check fails, so later tests start with them
        // off.
        const auto off = qScopeGuard([] { SetDataCapitals(false); });
        SetDataCapitals(capitals);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QWidget *target = nullptr;
        std::unique_ptr<QFileDialog> dialog;
        if (field == QLatin1String("memo")) {
            target = new QPlainTextEdit(&window);
        } else if (field == QLatin1String("password")) {
            target = new PasswordEdit(&window);
        } else if (field == QLatin1String("filedialog")) {
            // A non-native dialog builds its own widgets, so its file name edit can be found by
            // the object name fileNameEdit.
            dialog = std::make_unique<QFileDialog>(&window);
            dialog->setOption(QFileDialog::DontUseNativeDialog);
            target = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        } else {
            target = new QLineEdit(&window);
        }
        QVERIFY(target);
        // The file name edit belongs to the dialog's window, so only widgets made for this window
        // go into the layout; the window is never shown, because typeText sends events straight to
        // the target.
        if (target->window() == &window)
            layout->addWidget(target);
        typeText(target, QStringLiteral("ipek ışık 12-a"));
        // A target is either a QLineEdit or a QPlainTextEdit, so its text is read from whichever
        // kind the cast finds.
        const QString text = qobject_cast<QLineEdit *>(target) ? qobject_cast<QLineEdit *>(target)->text()
                                                              : qobject_cast<QPlainTextEdit *>(target)->toPlainText();
        QCOMPARE(text, expected);
    }

    // Runs only on X11 (QT_QPA_PLATFORM=xcb under Xvfb): the data capitals
    // never reach the system's keyboard, which other programs share.
    void keyboardStateIsLeftAlone()
    {
        // Caps Lock must be off before, while data capitals are on, when focus comes back to the
        // data field and after they are switched off again; meanwhile the data edit still shows
        // İPEK and the password keeps the mixed case typed.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the keyboard state is readable only on X11");
        const auto off = qScopeGuard([] { SetDataCapitals(false); });
        QCOMPARE(KeyboardState::capsLock(), std::optional<bool>(false));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *data = new QLineEdit(&window);
        auto *password = new PasswordEdit(&window);
        // The warning label is made by PasswordEdit and attached to it; it must stay hidden
        // because Caps Lock is never turned on.
        auto *warning = PasswordEdit::makeCapsLockWarning(&window);
        password->setCapsLockWarning(warning);
        for (QWidget *w : std::initializer_list<QWidget *>{data, password, warning})
            layout->addWidget(w);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        SetDataCapitals(true); // as after login
        data->setFocus();
        QTRY_VERIFY(data->hasFocus());
        QTest::keyClicks(data, QStringLiteral("ipek"));
        QCOMPARE(data->text(), QStringLiteral("İPEK"));
        password->setFocus();
        QTest::keyClicks(password, QStringLiteral("Admin#2024"));
        QCOMPARE(password->text(), QStringLiteral("Admin#2024"));
        QVERIFY(warning->isHidden());
        data->setFocus();
        QCOMPARE(KeyboardState::capsLock(), std::optional<bool>(false));
        SetDataCapitals(false);
        QCOMPARE(KeyboardState::capsLock(), std::optional<bool>(false));
    }
};

int main(int argc, char **argv)
{
    // The application object is made before the test object and before qExec, so its locale and Qt
    // translations are in force for every slot; qExec also reads the command line for test
    // selection and output options.
    QeltApplication app(argc, argv);
    TestSharedWidgets test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_widgets.moc"
