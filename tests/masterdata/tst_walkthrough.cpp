// An operator sets up a new company through the main window as a new user
// would: the company, its shop, a VAT-off product, a group with its rights
// and a shop user of it; then that user logs in and sees the menus the group
// allows. With QELT_SCREENSHOT_DIR set it leaves a picture of every window.

#include "MasterDataWindows.h"
#include "ShellFixture.h"
#include "TForm_UserGroupRights.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

using namespace shelltest;

namespace {

// Saves a PNG of the widget as name.png under QELT_SCREENSHOT_DIR, creating the directory, and
// does nothing when the variable is unset or empty; events are processed first so pending layout
// and painting appear in the grab.
void picture(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("QELT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Picks the item showing text and returns false for a missing combo or text; activated is emitted
// by hand because setCurrentIndex emits only the index-change signals, so slots tied to a user's
// choice would not run.
bool choose(QWidget *window, const char *name, const QString &text)
{
    auto *combo = child<QComboBox>(window, name);
    const int index = combo ? combo->findText(text) : -1;
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    return true;
}

// The company-and-shop choice the main window asks first: this company.
void chooseCompanyWhenAsked(const QString &company)
{
    // Registered before the window is opened so the modal company choice is answered; company is
    // captured by value because the action runs later.
    Dialogs::onNextModal([company](QDialog *dialog) {
        QVERIFY(choose(dialog, "CustomerId", company));
        press(dialog, "Button_OK");
    });
}

QWidget *activeWindow(TForm_Main &main)
{
    // Null when no MDI sub-window is active.
    QMdiSubWindow *sub = main.mdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

} // namespace

class TestWalkthrough : public ShellTestBase
{
    Q_OBJECT

private slots:
    void newCompanyAndItsShopUser()
    {
        // Registers the windows so openWindowForMenu can create them.
        registerMasterDataWindows();
        auto main = loggedInMain(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
        QVERIFY(main);
        // A fixed size gives every picture the same frame.
        main->resize(1280, 800);
        const QString company = QStringLiteral("KARTAL OPTİK LTD");

        main->openWindowForMenu(MenuId::Customers);
        QWidget *customer = activeWindow(*main);
        // The object name proves the menu opened the customer form and not another.
        QCOMPARE(customer->objectName(), QStringLiteral("TCustomerDefForm"));
        typeInto(customer, "edtFirmaKodu", QStringLiteral("KRT010"));
        typeInto(customer, "edtFirmaAdi", QStringLiteral("KARTAL OPTiK LTD"));
        typeInto(customer, "edtFirmaVergiDairesi", QStringLiteral("KADIKOY"));
        typeInto(customer, "edtFirmaVergiDairesiNo", QStringLiteral("5550001112"));
        typeInto(customer, "edtFirmaAdres", QStringLiteral("BAHARIYE CAD. NO:3 KADIKOY"));
        QVERIFY(choose(customer, "cmbxFirmaUlke", QStringLiteral("TÜRKİYE")));
        QVERIFY(choose(customer, "cmbxFirmaSehir", QStringLiteral("İSTANBUL")));
        QVERIFY(choose(customer, "cmbxFirmaMusteriTemsilcisi", QStringLiteral("SELİN AYDIN")));
        QVERIFY(choose(customer, "cmbxTaxfreeIadeTablosu", QStringLiteral("STANDART İADE TABLOSU")));
        // The commission is typed with a comma as decimal separator.
        typeInto(customer, "edtFirmaVatoffKomisyon", QStringLiteral("1,5"));
        child<QCheckBox>(customer, "MusteriVatoff")->setChecked(true);
        picture(customer, QStringLiteral("company"));
        press(customer, "Button_Save");
        // No dialog at all means the save went through without a message.
        QCOMPARE(Dialogs::shown().size(), 0);

        // Must come before openWindowForMenu, which raises the company-and-shop choice.
        chooseCompanyWhenAsked(company);
        main->openWindowForMenu(MenuId::CustomerShops);
        QWidget *shop = activeWindow(*main);
        QCOMPARE(shop->objectName(), QStringLiteral("TForm_CustomerShopDef"));
        typeInto(shop, "EditName", QStringLiteral("MODA MAGAZASI"));
        typeInto(shop, "EditCode", QStringLiteral("KMO"));
        picture(shop, QStringLiteral("shop"));
        press(shop, "Button_Save");
        QCOMPARE(Dialogs::shown().size(), 0);

        chooseCompanyWhenAsked(company);
        main->openWindowForMenu(MenuId::VatoffProducts);
        QWidget *product = activeWindow(*main);
        QCOMPARE(product->objectName(), QStringLiteral("TForm_VatoffProductDef"));
        typeInto(product, "ProductCode", QStringLiteral("GZL01"));
        typeInto(product, "ProductName", QStringLiteral("GUNES GOZLUGU"));
        typeInto(product, "ProductGtip", QStringLiteral("9004.10"));
        QVERIFY(choose(product, "ProductUnitId", QStringLiteral("ADET")));
        typeInto(product, "ProductVatRate", QStringLiteral("20"));
        QVERIFY(choose(product, "ProductGroupId", QStringLiteral("MÜCEVHER VE SAAT")));
        picture(product, QStringLiteral("vatoff-product"));
        press(product, "Button_Save");
        QCOMPARE(Dialogs::shown().size(), 0);

        main->openWindowForMenu(MenuId::UserGroups);
        QWidget *group = activeWindow(*main);
        typeInto(group, "edtUsersGroupName", QStringLiteral("KARTAL MAGAZA"));
        QVERIFY(choose(group, "cmbUsersGroupType", QStringLiteral("Kullanıcı")));
        picture(group, QStringLiteral("group"));
        press(group, "Button_Save");
        QCOMPARE(Dialogs::shown().size(), 0);

        // The group may enter and list VAT-off invoices, and change its password.
        main->openWindowForMenu(MenuId::UserGroupRights);
        // qobject_cast yields null when the active window is not the rights form, which the
        // QVERIFY then reports.
        auto *rights = qobject_cast<TForm_UserGroupRights *>(activeWindow(*main));
        QVERIFY(rights);
        QVERIFY(choose(rights, "ComboBox_UserGroup", QStringLiteral("KARTAL MAGAZA")));
        auto *grid = child<RecordGrid>(rights, "Table");
        // A click on column 0 ticks every right of a row; each listed menu ID, 39 among them, is
        // matched against all rows, and its row is scrolled into view before the click.
        for (int menu : {MenuId::Program, MenuId::ChangePassword, 39, MenuId::VatoffInvoiceEntry, MenuId::VatoffInvoiceList}) {
            for (int row = 0; row < rights->rights().size(); ++row) {
                if (rights->rights().at(row).MenuID == menu) {
                    grid->scrollTo(grid->model()->index(row, 0));
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                      grid->visualRect(grid->model()->index(row, 0)).center());
                }
            }
        }
        picture(rights, QStringLiteral("group-rights"));
        press(rights, "Button_Save");
        QCOMPARE(Dialogs::shown().size(), 0);

        main->openWindowForMenu(MenuId::Users);
        QWidget *user = activeWindow(*main);
        typeInto(user, "edtUserEMail", QStringLiteral("ayse@kartal.example"));
        typeInto(user, "edtUserName", QStringLiteral("AYSE"));
        typeInto(user, "edtUserSurname", QStringLiteral("KARTAL"));
        typeInto(user, "edtUserPassword", QStringLiteral("Kartal#2024"));
        typeInto(user, "edtUserPasswordConfirm", QStringLiteral("Kartal#2024"));
        QVERIFY(choose(user, "cmbxUsersGroupName", QStringLiteral("KARTAL MAGAZA")));
        QVERIFY(choose(user, "cmbxCustomerName", company));
        QVERIFY(choose(user, "cmbxCustomerShopName", QStringLiteral("MODA MAGAZASI")));
        picture(user, QStringLiteral("user"));
        press(user, "Button_Save");
        QCOMPARE(Dialogs::shown().size(), 0);

        // Menus 30 and 64 are opened here only to picture them.
        main->openWindowForMenu(30);
        QWidget *city = activeWindow(*main);
        // A country is chosen before Button_List, whose list the queued action pictures and
        // closes.
        QVERIFY(choose(city, "xChoose", QStringLiteral("TÜRKİYE")));
        Dialogs::onNextModal([](QDialog *list) { picture(list, QStringLiteral("definition-list")); press(list, "Button_Close"); });
        press(city, "Button_List");
        picture(city, QStringLiteral("definition-city"));
        main->openWindowForMenu(64);
        picture(activeWindow(*main), QStringLiteral("definition-refund-point"));
        main->openWindowForMenu(MenuId::AgencySafeRights);
        QWidget *safes = activeWindow(*main);
        QVERIFY(choose(safes, "PaymentAgencyId", QStringLiteral("GLOBAL İADE ÖDEME HİZMETLERİ")));
        picture(safes, QStringLiteral("agency-safes"));
        main->openWindowForMenu(MenuId::OFTProducts);
        picture(activeWindow(*main), QStringLiteral("oft-product"));
        picture(main.get(), QStringLiteral("admin-main"));

        // The new user logs in and has the invoice menu only.
        loginWhenAsked(QStringLiteral("ayse@kartal.example"), QStringLiteral("Kartal#2024"));
        // changeUser brings up the password form, which the credentials queued above answer.
        main->changeUser();
        // Login completes through the event loop, so both waits poll for up to 20 seconds: first
        // for a user name, then for the password form to close.
        QTRY_COMPARE_WITH_TIMEOUT(m_session->LoginInfo.UserName.isEmpty(), false, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!main->passwordForm()->isVisible(), 20000);
        QCOMPARE(m_session->LoginInfo.UserCompanySubsidiaryName, QStringLiteral("MODA MAGAZASI"));
        // Only the VAT-off invoice menu with its entry and list items shows;
        // M_VatoffHizliOnayGirisi, M_Tanimlamalar and M_OzelFatura stay hidden.
        QVERIFY(main->menuAction(QStringLiteral("M_VatoffFaturasi"))->isVisible());
        QVERIFY(main->menuAction(QStringLiteral("M_VatoffFaturasiGirisi"))->isVisible());
        QVERIFY(main->menuAction(QStringLiteral("M_VatoffFaturaListesi"))->isVisible());
        QVERIFY(!main->menuAction(QStringLiteral("M_VatoffHizliOnayGirisi"))->isVisible());
        QVERIFY(!main->menuAction(QStringLiteral("M_Tanimlamalar"))->isVisible());
        QVERIFY(!main->menuAction(QStringLiteral("M_OzelFatura"))->isVisible());
        picture(main.get(), QStringLiteral("new-user-main"));
        QMenu *invoices = main->menuAction(QStringLiteral("M_VatoffFaturasi"))->menu();
        // Popped up so the menu is on screen for its picture, then hidden again.
        invoices->popup(QPoint(200, 40));
        picture(invoices, QStringLiteral("new-user-menu"));
        invoices->hide();
        // Closing the main window ends the walkthrough.
        main->close();
    }
};

// Generates main(); the .moc include serves the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestWalkthrough)
#include "tst_walkthrough.moc"
