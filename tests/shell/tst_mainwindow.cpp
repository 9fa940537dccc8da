// The main window: rights on the menu, session expiry, change of user,
// closing, and the company choice before a window opens.

#include "ShellFixture.h"
#include "TCustomerSelectForm.h"
#include "TForm_Password.h"
#include "TForm_Splash.h"
#include "VelstorCodes.h"
#include "MdiChildWindow.h"
#include "SavedNotice.h"
#include "widgets/RecordComboBox.h"

#include <QAction>
#include <QCloseEvent>
#include <QScrollBar>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QPointer>
#include <QProcess>
#include <QTimer>

using namespace shelltest;

namespace {

// Chooses an entry of a record combo as a user would: the list opens, the
// entry is picked (activated), the choice moves on.
void chooseEntry(QWidget *dialog, const char *name, int index)
{
    // setCurrentIndex does not emit activated(), which Qt emits only on user interaction. It is
    // emitted here so that handlers reacting to a user's pick, such as refilling the shop list,
    // run.
    auto *combo = child<RecordComboBox>(dialog, name);
    combo->setFocus();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// A record window as the document windows are: its save says what it saved,
// its close can be refused (unsaved data, "no").
class SampleWindow : public MdiChildWindow
{
public:
    using MdiChildWindow::MdiChildWindow;
    // When true, closeEvent ignores the close, as a window with unsaved data would after the user
    // says "no".
    bool refuseClose = false;

protected:
    // Save passes this label to AnnounceSaved. savedNoticeInTheStatusBar expects it in the main
    // window's notice text.
    void onSave() override { AnnounceSaved(QStringLiteral("Fatura A 000123")); }
    void closeEvent(QCloseEvent *event) override { event->setAccepted(!refuseClose); }
};

} // namespace

// loggedInMain returns a main window already logged in as the given user. ScopedWindow registers a
// factory for one menu id, which openWindowForMenu calls with a WindowRequest. Factories returning
// nullptr only count or record the request.
class TestMainWindow : public ShellTestBase
{
    Q_OBJECT

private slots:
    void rightsHideMenuItems();
    void sessionExpiryClosesWindowsAndShowsLogin();
    void sessionExpiryDropsOpenCompanyChoice();
    void changeUserReplacesCheckThread();
    void closingMainWindowLogsOut();
    void companyChoiceComesFirst_data();
    void companyChoiceComesFirst();
    void companyChoiceNeedsCompanyAndShop();
    void menuCaptionsFollowTheUser_data();
    void menuCaptionsFollowTheUser();
    void missingWindowIsSaid();
    void largeWindowOpensInSight();
    void savedNoticeInTheStatusBar();
    void closingKeepsAWindowThatStays();
    void homepageWithoutABrowser_data();
    void homepageWithoutABrowser();
    void screenshots();
};

void TestMainWindow::rightsHideMenuItems()
{
    auto main = loggedInMain(QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024"));
    QVERIFY(main);
    // The shop user has no visible right for menu id 0, and M_OzelFatura is hidden with it.
    QVERIFY(!m_session->right(0).Visible);
    QVERIFY(!main->menuAction(QStringLiteral("M_OzelFatura"))->isVisible());
    const QList<QAction *> all = main->findChildren<QAction *>();
    int separators = 0;
    for (QAction *action : all) {
        if (action->isSeparator()) {
            ++separators;
            QVERIFY2(!action->isVisible(), qPrintable(action->objectName()));
        }
    }
    // This guards the loop above: without any separator it would pass without checking anything.
    QVERIFY(separators > 0);
    // These window, help and about items stay visible for a user whose rights hide the invoice
    // menus.
    for (const char *name : {"M_Window", "M_CascadeWindows", "M_TileWindowsHorizonally", "M_TileWindowsVertically",
                             "M_MinimizeAllWindows", "M_RestoreAllWindows", "M_CloseAllWindows", "M_Help",
                             "M_Homepage", "M_About"})
        QVERIFY2(main->menuAction(QString::fromLatin1(name))->isVisible(), name);
    // The shop user's own items follow its rights.
    QVERIFY(main->menuAction(QStringLiteral("M_VatoffFaturasiGirisi"))->isVisible());
    QVERIFY(!main->menuAction(QStringLiteral("M_TaxfreeFaturasi"))->isVisible());
    QVERIFY(!main->menuAction(QStringLiteral("M_TanimlamalarKullaniciTanimlama"))->isVisible());
    // The company label shows the company name from the login answer, and that name is not empty.
    QCOMPARE(main->companyText(), m_session->LoginInfo.UserCompanyName);
    QVERIFY(!main->companyText().isEmpty());
}

void TestMainWindow::sessionExpiryClosesWindowsAndShowsLogin()
{
    // The factory for menu id 1 makes plain widgets. Triggering the menu action twice opens two
    // subwindows, each holding 1 in its "tag" property.
    const ScopedWindow window(1, [](const WindowRequest &, QWidget *) { return new QWidget; });
    auto main = loggedInMain(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    QVERIFY(main);
    main->menuAction(QStringLiteral("M_OzelFaturaGirisi"))->trigger();
    main->menuAction(QStringLiteral("M_OzelFaturaGirisi"))->trigger();
    QCOMPARE(main->mdiArea()->subWindowList().size(), 2);
    QCOMPARE(main->mdiArea()->subWindowList().first()->widget()->property("tag").toInt(), 1);

    int windowsAtLogin = -1;
    QString statusAtLogin;
    // The snapshot is taken when the login dialog appears. By then the expiry must already have
    // closed every subwindow and cleared both status panels.
    Dialogs::onNextModal([&](QDialog *dialog) {
        windowsAtLogin = int(main->mdiArea()->subWindowList().size());
        statusAtLogin = main->statusText(0) + QLatin1Char('|') + main->statusText(1);
        typeLogin(dialog, QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024"));
    });
    // Another client ends this session on the server; the next check sees it.
    GetVelstorService()->logout(m_session->LoginInfo.Token);
    // The session check thread only notices the logout on its next interval, so the dialog is
    // waited for.
    QTRY_VERIFY_WITH_TIMEOUT(windowsAtLogin >= 0, 20000);
    // The new login is done when the state is set and the user is the shop user.
    QTRY_VERIFY_WITH_TIMEOUT(m_session->LoginInfo.State && m_session->UserType_CompanyUser, 20000);
    QCOMPARE(windowsAtLogin, 0);
    QCOMPARE(statusAtLogin, QStringLiteral("Sistemdeki Kullanıcı: |Oturum Başlangıç: "));
    QVERIFY(Dialogs::shown().isEmpty()); // no extra message
    // The menu now follows the new user's rights.
    QVERIFY(!main->menuAction(QStringLiteral("M_OzelFatura"))->isVisible());
}

void TestMainWindow::sessionExpiryDropsOpenCompanyChoice()
{
    // The session ends while an administrator is choosing a company; a shop
    // user logs in next. The choice must be gone, and nothing may open with the
    // administrator's company choice for the new user.
    auto main = loggedInMain(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    QVERIFY(main);
    int opened = 0;
    // The factory for menu id 40 only counts. Any window opened for the new user with the
    // administrator's company choice would raise the count.
    const ScopedWindow window(40, [&](const WindowRequest &, QWidget *) -> QWidget * {
        ++opened;
        return nullptr;
    });
    QPointer<TCustomerSelectForm> choice;
    bool choiceOpenAtLogin = true;
    // The first modal is the company choice; it is kept and the session is ended while it is open.
    // The second modal is the login that follows the expiry.
    Dialogs::onNextModal([&](QDialog *dialog) {
        choice = qobject_cast<TCustomerSelectForm *>(dialog);
        GetVelstorService()->logout(m_session->LoginInfo.Token);
    });
    Dialogs::onNextModal([&](QDialog *dialog) {
        // The choice must already be gone when the login dialog appears.
        choiceOpenAtLogin = choice && choice->isVisible();
        typeLogin(dialog, QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024"));
        // Should the choice still be there, a user would go on with it.
        QTimer::singleShot(300, main.get(), [&] {
            if (choice && choice->isVisible() && choice->CustomerId->count() > 0) {
                chooseEntry(choice, "CustomerId", 0);
                chooseEntry(choice, "ShopId", 0);
                press(choice, "Button_OK");
            }
        });
    });
    // openWindowForMenu returns only after both modal answers have run, so the checks below see
    // the outcome.
    main->openWindowForMenu(40);
    // The QPointer is null if the choice form was deleted, and a form merely hidden also passes.
    QVERIFY(choice.isNull() || !choice->isVisible());
    QVERIFY(!choiceOpenAtLogin);
    QCOMPARE(opened, 0);
    QVERIFY(m_session->UserType_CompanyUser);
    QVERIFY(Dialogs::shown().isEmpty()); // no server error on the way
    main->close();
}

void TestMainWindow::changeUserReplacesCheckThread()
{
    auto main = loggedInMain(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    QVERIFY(main);
    // The QPointer becomes null when the old thread deletes itself. That is how its end is
    // observed below.
    QPointer<TSessionCheckThread> oldThread = m_session->SessionCheckThread.data();
    const QString oldToken = m_session->LoginInfo.Token;
    QVERIFY(oldThread);
    // At least one check must have run, so the old thread is known to be running before the
    // change.
    QTRY_VERIFY_WITH_TIMEOUT(oldThread->checks() >= 1, 10000);

    // Counts expiry messages for the old session that reach the main window.
    struct Counter : QObject
    {
        QString token;
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == SessionExpiredEvent::Type
                && static_cast<SessionExpiredEvent *>(event)->token() == token)
                ++count;
            return false;
        }
    } counter;
    counter.token = oldToken;
    main->installEventFilter(&counter);
    // counter is declared before the guard, so the guard runs first at scope exit. The filter is
    // removed before counter is destroyed.
    const auto removeFilter = qScopeGuard([&] { main->removeEventFilter(&counter); });

    // The cash user's login answers the dialog that M_ChangeUser raises.
    loginWhenAsked(QStringLiteral("KASA"), QStringLiteral("Kasa#20245"));
    main->menuAction(QStringLiteral("M_ChangeUser"))->trigger();
    QVERIFY(m_session->UserType_CashSupervisor);
    QVERIFY(m_session->LoginInfo.Token != oldToken);
    QVERIFY(m_session->SessionCheckThread);
    QVERIFY(m_session->SessionCheckThread.data() != oldThread.data());
    // The new thread checks the new session's token.
    QCOMPARE(m_session->SessionCheckThread->token(), m_session->LoginInfo.Token);
    // The old token is dead on the server: a thread still running would have
    // reported it within one interval. Wait for several of the new thread's.
    QTRY_VERIFY_WITH_TIMEOUT(m_session->SessionCheckThread->checks() >= 3, 20000);
    QTRY_VERIFY(oldThread.isNull()); // ended and deleted itself
    QCOMPARE(counter.count, 0);
    // CheckSession answers -1 for a token with no session.
    QCOMPARE(GetVelstorService()->CheckSession(oldToken), -1);
}

void TestMainWindow::closingMainWindowLogsOut()
{
    auto main = loggedInMain(QStringLiteral("ACENTE"), QStringLiteral("Acente#2024"));
    QVERIFY(main);
    const QString token = m_session->LoginInfo.Token;
    // A live session answers 0 or more; after close() the same token answers -1.
    QVERIFY(GetVelstorService()->CheckSession(token) >= 0);
    QVERIFY(main->close());
    QCOMPARE(GetVelstorService()->CheckSession(token), -1);
    QVERIFY(!m_session->LoginInfo.State);
    // Logout resets the login info: group type -1, no state, and one permission per menu id with
    // neither Visible nor Lookup set.
    QCOMPARE(m_session->LoginInfo.UserGroupType, -1);
    QCOMPARE(m_session->LoginInfo.Permissions.size(), kMenuIdCount); // same length, no rights
    for (const TUserGroupRight &right : m_session->LoginInfo.Permissions)
        QVERIFY(!right.Visible && !right.Lookup);
    QVERIFY(m_session->SessionCheckThread.isNull());
}

void TestMainWindow::companyChoiceComesFirst_data()
{
    // choice says whether the company choice dialog comes before the window, and shopAsked whether
    // its shop fields are enabled. For menu id 40, administrator, customs and cash users choose a
    // company and a shop, and the shop user chooses nothing. For menu id 14, the administrator
    // chooses a company only. Menu id 25 asks even the shop user for a company, without a shop.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("menuId");
    QTest::addColumn<bool>("choice");
    QTest::addColumn<bool>("shopAsked");
    QTest::newRow("invoice, admin") << QStringLiteral("ADMIN") << QStringLiteral("Admin#2024") << 40 << true << true;
    QTest::newRow("invoice, customs") << QStringLiteral("GUMRUK") << QStringLiteral("Gumruk#2024") << 40 << true << true;
    QTest::newRow("invoice, cash") << QStringLiteral("KASA") << QStringLiteral("Kasa#20245") << 40 << true << true;
    QTest::newRow("invoice, shop user") << QStringLiteral("MAGAZA") << QStringLiteral("Magaza#2024") << 40 << false << false;
    QTest::newRow("products, admin") << QStringLiteral("ADMIN") << QStringLiteral("Admin#2024") << 14 << true << false;
    QTest::newRow("products, company admin") << QStringLiteral("FIRMAYONETICI") << QStringLiteral("Firma#2024") << 14 << false << false;
    QTest::newRow("shops, shop user") << QStringLiteral("MAGAZA") << QStringLiteral("Magaza#2024") << 25 << true << false;
}

void TestMainWindow::companyChoiceComesFirst()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, menuId);
    QFETCH(bool, choice);
    QFETCH(bool, shopAsked);

    auto main = loggedInMain(user, password);
    QVERIFY(main);

    QList<WindowRequest> requests;
    // The factory records each request and opens nothing, so the request fields can be compared
    // after the choice.
    const ScopedWindow window(menuId, [&](const WindowRequest &request, QWidget *) -> QWidget * {
        requests << request;
        return nullptr;
    });
    bool dialogSeen = false;
    bool shopEnabled = false;
    TCustomer chosen;
    TCustomerShopRecord chosenShop;
    if (choice) {
        Dialogs::onNextModal([&](QDialog *shown) {
            auto *dialog = qobject_cast<TCustomerSelectForm *>(shown);
            QVERIFY(dialog);
            dialogSeen = true;
            auto *customers = child<RecordComboBox>(dialog, "CustomerId");
            auto *shops = child<RecordComboBox>(dialog, "ShopId");
            // The shop counts as asked only when both its combo and its label are enabled.
            shopEnabled = shops->isEnabled() && child<QLabel>(dialog, "lblShopId")->isEnabled();
            QVERIFY(customers->count() > 0);
            // The last company is picked and, when asked, the first shop. chosenCustomer and
            // chosenShop read back what the dialog took.
            chooseEntry(dialog, "CustomerId", customers->count() - 1);
            chosen = dialog->chosenCustomer();
            if (shopEnabled) {
                QVERIFY(shops->count() > 0);
                chooseEntry(dialog, "ShopId", 0);
                chosenShop = dialog->chosenShop();
            }
            press(dialog, "Button_OK");
        });
    }
    main->openWindowForMenu(menuId);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(dialogSeen, choice);
    QCOMPARE(shopEnabled, shopAsked);
    const WindowRequest &request = requests.first();
    QCOMPARE(request.menuId, menuId);
    // IsEmulated is true exactly when a choice was made. Ids travel as decimal strings, and the
    // shop fields stay empty when no shop was asked.
    QCOMPARE(request.IsEmulated, choice);
    if (choice) {
        QCOMPARE(request.EmulatedCustomerId, QString::number(chosen.FirmaId));
        QCOMPARE(request.EmulatedCustomerName, chosen.FirmaAdi);
        QCOMPARE(request.EmulatedShopId, shopAsked ? QString::number(chosenShop.ShopId) : QString());
        QCOMPARE(request.EmulatedShopName, shopAsked ? chosenShop.ShopName : QString());
    }
    main->close();
}

void TestMainWindow::companyChoiceNeedsCompanyAndShop()
{
    auto main = loggedInMain(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    QVERIFY(main);
    int opened = 0;
    // One counting factory serves both cases below. Any window actually requested would raise
    // opened.
    const auto count = [&](const WindowRequest &, QWidget *) -> QWidget * {
        ++opened;
        return nullptr;
    };
    {
        // The company choice dialog runs through three steps: OK with no company, OK with a
        // company and no shop, then another company before cancelling. Each of the first two OKs
        // must leave one warning.
        const ScopedWindow window(40, count);
        QStringList warnings;
        Dialogs::onNextModal([&](QDialog *shown) {
            auto *dialog = qobject_cast<TCustomerSelectForm *>(shown);
            QVERIFY(dialog);
            auto *shops = child<RecordComboBox>(dialog, "ShopId");
            press(dialog, "Button_OK"); // no company
            // value() yields an empty entry when the box is missing. A lost warning then fails the
            // comparison below instead of the index.
            warnings << Dialogs::shown().value(0).text;
            chooseEntry(dialog, "CustomerId", 0);
            QVERIFY(shops->count() > 0);
            // Choosing a company fills the shop list, but no shop is picked yet. The current
            // record's CustomerId is 0.
            QCOMPARE(shops->currentRecordAs<TCustomerShopRecord>().CustomerId, 0); // none chosen yet
            press(dialog, "Button_OK"); // no shop
            warnings << Dialogs::shown().value(1).text;
            QVERIFY(dialog->isVisible());
            // Another company refills the shop list.
            chooseEntry(dialog, "CustomerId", 1);
            QVERIFY(shops->count() > 0);
            for (int i = 0; i < shops->count(); ++i)
                QCOMPARE(shops->record(i).value<TCustomerShopRecord>().CustomerId, dialog->chosenCustomer().FirmaId);
            QTest::keyClick(shops, Qt::Key_Escape); // Esc is "İptal"
        });
        main->openWindowForMenu(40);
        QCOMPARE(warnings,
                 (QStringList{QStringLiteral("Alan boş olamaz: Firma"), QStringLiteral("Alan boş olamaz: Şube")}));
        QCOMPARE(opened, 0); // cancelled: nothing opens
    }

    // Lookup right missing for the list: refused before anything opens.
    m_session->LoginInfo.Permissions[54].Lookup = false;
    const ScopedWindow list(54, count);
    Dialogs::clearShown();
    main->openWindowForMenu(54);
    QCOMPARE(opened, 0);
    QCOMPARE(Dialogs::shown().value(0).text, QStringLiteral("Kayıtları görme yetkiniz yok!"));
    QCOMPARE(Dialogs::shown().value(0).title, QStringLiteral("Dikkat!!!"));
    main->close();
}

void TestMainWindow::screenshots()
{
    // The test only runs when QELT_SCREENSHOT_DIR names a directory. The splash, the login dialog,
    // the main window with one subwindow and a popped-up menu are saved there.
    const QString dir = qEnvironmentVariable("QELT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("QELT_SCREENSHOT_DIR not set");
    QDir().mkpath(dir);
    {
        TForm_Splash splash;
        splash.show();
        splash.playAnimation(true);
        QVERIFY(splash.grab().save(QDir(dir).filePath(QStringLiteral("splash.png"))));
    }
    TForm_Main main(m_session.get());
    main.resize(1280, 800);
    Dialogs::onNextModal([&](QDialog *dialog) {
        typeInto(dialog, "EditLoginUser", QStringLiteral("ADMIN"));
        typeInto(dialog, "EditPassword", QStringLiteral("Admin#2024"));
        // The login dialog is grabbed filled in, before Save logs in.
        dialog->grab().save(QDir(dir).filePath(QStringLiteral("login.png")));
        press(dialog, "Button_Save");
    });
    main.show();
    QTRY_VERIFY_WITH_TIMEOUT(m_session->LoginInfo.State, 20000);
    {
        // The subwindow opened inside this block stays open after it, so the main window
        // screenshot shows it.
        const ScopedWindow window(1, [](const WindowRequest &, QWidget *) {
            auto *sample = new QWidget;
            sample->setWindowTitle(QStringLiteral("Özel Fatura Girişi"));
            sample->resize(420, 260);
            return sample;
        });
        main.openWindowForMenu(1);
    }
    // processEvents lets the new subwindow lay out and paint before the grab.
    QCoreApplication::processEvents();
    QVERIFY(main.grab().save(QDir(dir).filePath(QStringLiteral("main.png"))));
    main.menuAction(QStringLiteral("M_Tanimlamalar"))->menu()->popup(QPoint(300, 40));
    QVERIFY(main.menuAction(QStringLiteral("M_Tanimlamalar"))->menu()->grab().save(
        QDir(dir).filePath(QStringLiteral("menu.png"))));
    main.close();
}

void TestMainWindow::menuCaptionsFollowTheUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("menuBar");
    QTest::addColumn<QStringList>("program");
    // Both users see the same three program menu items. Only the menu bar differs: the shop user
    // lacks two invoice menus.
    const QStringList programItems{QStringLiteral("&Kullanıcı Değiştir"), QStringLiteral("Şifre &Değiştir"),
                                   QStringLiteral("&Çıkış")};
    QTest::newRow("system administrator")
        << QStringLiteral("ADMIN") << QStringLiteral("Admin#2024")
        << QStringList{QStringLiteral("&Uygulama"), QStringLiteral("Özel Fatura"), QStringLiteral("Vatoff Faturası"),
                       QStringLiteral("Taxfree Faturası"), QStringLiteral("Tanımlamalar"), QStringLiteral("&Pencere"),
                       QStringLiteral("&Yardım")}
        << programItems;
    QTest::newRow("shop user") << QStringLiteral("MAGAZA") << QStringLiteral("Magaza#2024")
                               << QStringList{QStringLiteral("&Uygulama"), QStringLiteral("Vatoff Faturası"),
                                              QStringLiteral("Tanımlamalar"), QStringLiteral("&Pencere"),
                                              QStringLiteral("&Yardım")}
                               << programItems;
}

void TestMainWindow::menuCaptionsFollowTheUser()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QStringList, menuBar);
    QFETCH(QStringList, program);
    auto main = loggedInMain(user, password);
    QVERIFY(main);
    // Only visible, non-separator actions count, so rights-hidden menus drop out of the captions.
    const auto visibleCaptions = [](const QList<QAction *> &actions) {
        QStringList captions;
        for (QAction *action : actions) {
            if (action->isVisible() && !action->isSeparator())
                captions << action->text();
        }
        return captions;
    };
    QCOMPARE(visibleCaptions(main->menuBar()->actions()), menuBar);
    QCOMPARE(visibleCaptions(main->menuAction(QStringLiteral("M_Program"))->menu()->actions()), program);
    // Each mnemonic of the program menu is used once.
    QSet<QChar> mnemonics;
    for (const QString &caption : program) {
        // The mnemonic is the character after '&', lowercased. For example "Şifre &Değiştir" gives
        // 'd'. Each caption listed has one '&'.
        const QChar key = caption.at(caption.indexOf(QLatin1Char('&')) + 1).toLower();
        QVERIFY2(!mnemonics.contains(key), qPrintable(caption));
        mnemonics.insert(key);
    }
    main->close();
}

void TestMainWindow::missingWindowIsSaid()
{
    auto main = loggedInMain(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    QVERIFY(main);
    // With no factory for menu id 40, the message must come before the company choice. A choice
    // shown anyway is cancelled so the test can go on.
    unregisterWindow(40);
    // Said before any company choice: the choice would take this action.
    bool choiceShown = false;
    Dialogs::onNextModal([&](QDialog *choice) {
        choiceShown = true;
        press(choice, "Button_Cancel");
    });
    main->menuAction(QStringLiteral("M_VatoffFaturasiGirisi"))->trigger();
    QVERIFY(!choiceShown);
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().title, QStringLiteral("Bilgi"));
    QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Bu menü öğesinin penceresi bu sürümde henüz yok."));
    QVERIFY(main->mdiArea()->subWindowList().isEmpty());
    main->close();
}

void TestMainWindow::largeWindowOpensInSight()
{
    auto main = loggedInMain(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    QVERIFY(main);
    // showNormal first, so the resize applies to a normal, unmaximized window.
    main->showNormal();
    main->resize(1366, 768); // the smallest screen the clerks have
    QCoreApplication::processEvents();
    // A fixed-size window as large as the VAT-off invoice window.
    const ScopedWindow window(1, [](const WindowRequest &request, QWidget *) {
        auto *large = new SampleWindow(request);
        large->setFixedSize(1275, 748);
        return large;
    });
    // Open it twice: the second one is placed below and to the right of the first.
    main->openWindowForMenu(1);
    main->openWindowForMenu(1);
    QMdiArea *area = main->mdiArea();
    QCOMPARE(area->subWindowList().size(), 2);
    for (QMdiSubWindow *sub : area->subWindowList()) {
        // Neither subwindow may start above or left of the area, where part of it would be out of
        // reach.
        QVERIFY2(sub->x() >= 0 && sub->y() >= 0, qPrintable(QStringLiteral("%1,%2").arg(sub->x()).arg(sub->y())));
        QVERIFY(sub->widget()->isVisible());
    }
    // What does not fit is reached by scrolling.
    QVERIFY(area->verticalScrollBar()->maximum() > 0);
    main->close();
}

void TestMainWindow::savedNoticeInTheStatusBar()
{
    auto main = loggedInMain(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    QVERIFY(main);
    QPointer<SampleWindow> opened;
    const ScopedWindow window(1, [&](const WindowRequest &request, QWidget *) {
        opened = new SampleWindow(request);
        return opened.data();
    });
    main->openWindowForMenu(1);
    QVERIFY(opened);
    QVERIFY(main->noticeText().isEmpty());
    // runKey(Save) reaches onSave, which announces the label. The main window shows it as a notice
    // after a fixed prefix.
    opened->runKey(WindowKey::Save);
    QCOMPARE(main->noticeText(), QStringLiteral("Kaydedildi: Fatura A 000123"));
    QVERIFY(Dialogs::shown().isEmpty()); // no box to click away
    QVERIFY(opened->isVisible());
    main->close();
}

void TestMainWindow::closingKeepsAWindowThatStays()
{
    auto main = loggedInMain(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    QVERIFY(main);
    QPointer<SampleWindow> opened;
    const ScopedWindow window(1, [&](const WindowRequest &request, QWidget *) {
        opened = new SampleWindow(request);
        opened->refuseClose = true;
        return opened.data();
    });
    main->openWindowForMenu(1);
    QVERIFY(opened);
    const QString token = m_session->LoginInfo.Token;
    // The first close is refused by the subwindow. Main stays open and the session stays alive on
    // the server.
    QVERIFY(!main->close()); // Alt+F4 / "Çıkış": the window's "no" keeps the program
    QVERIFY(opened && opened->isVisible());
    QVERIFY(m_session->LoginInfo.State);
    QVERIFY(GetVelstorService()->CheckSession(token) >= 0);
    opened->refuseClose = false;
    // Once the subwindow accepts, closing main logs out, and the token answers -1.
    QVERIFY(main->close());
    QCOMPARE(GetVelstorService()->CheckSession(token), -1);
}

void TestMainWindow::homepageWithoutABrowser_data()
{
    // The opener program receives the address. "true" exits with success, "false" with failure,
    // and a path that does not exist fails to start. said tells whether a message box must report
    // the address.
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("said");
    QTest::newRow("a browser took it") << QStringLiteral("true") << false;
    QTest::newRow("no browser") << QStringLiteral("false") << true;
    QTest::newRow("no opener at all") << QStringLiteral("/nonexistent/xdg-open") << true;
}

void TestMainWindow::homepageWithoutABrowser()
{
    QFETCH(QString, opener);
    QFETCH(bool, said);
    // The guard puts the default opener back even when a check fails, so later tests are
    // unaffected.
    const auto restore = qScopeGuard([] { TForm_Main::setUrlOpenerProgram(QStringLiteral("xdg-open")); });
    TForm_Main::setUrlOpenerProgram(opener);
    auto main = loggedInMain(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    QVERIFY(main);
    main->menuAction(QStringLiteral("M_Homepage"))->trigger();
    // The expected address is the configured web site URL as QUrl::fromUserInput normalizes it.
    const QString address = QUrl::fromUserInput(appSettings().webSiteUrl()).toString();
    if (said) {
        QTRY_COMPARE(Dialogs::shown().size(), 1);
        QVERIFY2(Dialogs::shown().first().text.endsWith(address), qPrintable(Dialogs::shown().first().text));
    } else {
        // After a successful launch, the opener's QProcess child is gone once the program ends,
        // and no box was shown.
        QTRY_VERIFY(main->findChildren<QProcess *>().isEmpty()); // the opener has ended
        QVERIFY(Dialogs::shown().isEmpty());
    }
    main->close();
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
