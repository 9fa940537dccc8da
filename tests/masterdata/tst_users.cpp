/*
 * Checks the user, user-group and group-rights windows through their screens and through the
 * service. A group made in one window is given rights in the rights grid and a user of it is made
 * in a third; logging in as that user then proves which menus the session allows. Other tests pin
 * which fields a group's type enables, the messages that guard a save, how an unchanged loaded
 * user keeps its stored password, how whole rows and columns of rights toggle, and how a company
 * administrator is confined to his company. The helpers treat TForm_UserGroupRights::rights() as
 * row-for-row with its grid.
 */
#include "MasterDataFixture.h"
#include "TForm_UserGroupRights.h"
#include "TextChecks.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"

#include <QCheckBox>
#include <QHeaderView>

using namespace mdtest;

namespace {

// The grid row of a menu ID.
int rowOfMenu(const TForm_UserGroupRights &window, int menuId)
{
    // Linear search of the window's rights list; the index found is used as the grid row, and -1
    // comes back when no right has that menu ID.
    const QList<TUserGroupRight> &rights = window.rights();
    for (int row = 0; row < rights.size(); ++row) {
        if (rights.at(row).MenuID == menuId)
            return row;
    }
    return -1;
}

void clickCell(RecordGrid *grid, int row, int column)
{
    // Scrolled into view first, because the visualRect of a cell outside the viewport gives a
    // point the click would miss; item-view clicks go to the viewport, not the view itself.
    const QModelIndex cell = grid->model()->index(row, column);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

// Ticks a check-box cell from the keyboard, as a user does with the space bar.
void tickCell(RecordGrid *grid, int row, int column)
{
    // Focus and the current index are set first so the space key reaches this cell and not
    // another.
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, column));
    QTest::keyClick(grid, Qt::Key_Space);
}

// Every item text of a combo box in its order, empty when it has no items.
QStringList comboTexts(QWidget *window, const char *name)
{
    auto *combo = child<QComboBox>(window, name);
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

// Fills the user window with a valid new user (ASCII, as the keyboard types it).
void typeUser(QWidget *window, const QString &email, const QString &password)
{
    typeInto(window, "edtUserEMail", email);
    typeInto(window, "edtUserName", QStringLiteral("deniz"));
    typeInto(window, "edtUserSurname", QStringLiteral("kaya"));
    typeInto(window, "edtUserPassword", password);
    typeInto(window, "edtUserPasswordConfirm", password);
}

} // namespace

// The user, group and group-rights windows.
class TestUsers : public MasterDataTestBase
{
    Q_OBJECT

private slots:
    // A group made here, given one right here, and a user of it made here:
    // the user logs in with exactly that menu.
    void newGroupsUserGetsExactlyItsMenu()
    {
        // The group is typed in lower case here; the rights and user windows then find it under
        // the upper-case name VİTRİN.
        auto groups = open(MenuId::UserGroups);
        typeInto(groups.get(), "edtUsersGroupName", QStringLiteral("vitrin"));
        QVERIFY(choose(groups.get(), "cmbUsersGroupType", QStringLiteral("Kullanıcı")));
        // For the user type the agency choice stays disabled.
        QVERIFY(!child<QWidget>(groups.get(), "PaymentAgencyId")->isEnabled());
        press(groups.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList());

        // Opened with the form type so rights() can be read directly.
        auto rights = open<TForm_UserGroupRights>(MenuId::UserGroupRights);
        QVERIFY(choose(rights.get(), "ComboBox_UserGroup", QStringLiteral("VİTRİN")));
        auto *grid = child<RecordGrid>(rights.get(), "Table");
        // Column 1 gives a menu its visible right and column 2 its append right; Program is also
        // ticked visible so the login below shows it.
        tickCell(grid, rowOfMenu(*rights, MenuId::VatoffInvoiceEntry), 1); // "Göster"
        tickCell(grid, rowOfMenu(*rights, MenuId::VatoffInvoiceEntry), 2); // "Kaydet"
        tickCell(grid, rowOfMenu(*rights, MenuId::Program), 1);
        // Proves the key press reached the rights list, not just the screen.
        QCOMPARE(rights->rights().at(rowOfMenu(*rights, MenuId::Program)).Visible, true);
        press(rights.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList());
        // After a save the group choice is reset to no selection.
        QCOMPARE(child<QComboBox>(rights.get(), "ComboBox_UserGroup")->currentIndex(), -1);

        auto users = open(MenuId::Users);
        typeUser(users.get(), QStringLiteral("deniz@ornek.com"), QStringLiteral("Vitrin#2024"));
        QVERIFY(choose(users.get(), "cmbxUsersGroupName", QStringLiteral("VİTRİN")));
        QVERIFY(choose(users.get(), "cmbxCustomerName", QStringLiteral("ANKA DERİ KONFEKSİYON A.Ş.")));
        QVERIFY(choose(users.get(), "cmbxCustomerShopName", QStringLiteral("NİŞANTAŞI MAĞAZASI")));
        press(users.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList());
        // The emptied e-mail field shows the form was cleared once the user was stored.
        QVERIFY(child<QLineEdit>(users.get(), "edtUserEMail")->text().isEmpty());

        loginAs(QStringLiteral("deniz@ornek.com"), QStringLiteral("Vitrin#2024"));
        QVERIFY(m_session->isLoggedIn());
        QCOMPARE(m_session->LoginInfo.UserCompanySubsidiaryName, QStringLiteral("NİŞANTAŞI MAĞAZASI"));
        QList<int> visible;
        // Scans every menu ID from 0 upward, so the list comes out in ascending order and must
        // hold exactly Program and VatoffInvoiceEntry.
        for (int menu = 0; menu < kMenuIdCount; ++menu) {
            if (m_session->hasRight(menu, RightKind::Visible))
                visible.append(menu);
        }
        QCOMPARE(visible, (QList<int>{MenuId::Program, MenuId::VatoffInvoiceEntry}));
        // Append came from the "Kaydet" tick; Delete was never ticked.
        QVERIFY(m_session->hasRight(MenuId::VatoffInvoiceEntry, RightKind::Append));
        QVERIFY(!m_session->hasRight(MenuId::VatoffInvoiceEntry, RightKind::Delete));
    }

    // Per group name: whether the company, shop and agency-safe choices are enabled once that
    // group is chosen.
    void groupTypeDecidesCompanyShopAndSafe_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("company");
        QTest::addColumn<bool>("shop");
        QTest::addColumn<bool>("safe");
        QTest::newRow("administrators") << "SİSTEM YÖNETİCİLERİ" << false << false << false;
        QTest::newRow("company administrators") << "FİRMA YÖNETİCİLERİ" << true << false << false;
        QTest::newRow("shop users") << "MAĞAZA KULLANICILARI" << true << true << false;
        QTest::newRow("customs") << "GÜMRÜK PERSONELİ" << false << false << false;
        QTest::newRow("agency staff") << "ACENTE PERSONELİ" << false << false << true;
    }
    void groupTypeDecidesCompanyShopAndSafe()
    {
        QFETCH(QString, group);
        QFETCH(bool, company);
        QFETCH(bool, shop);
        QFETCH(bool, safe);
        auto users = open(MenuId::Users);
        QVERIFY(choose(users.get(), "cmbxUsersGroupName", group));
        QCOMPARE(child<QWidget>(users.get(), "cmbxCustomerName")->isEnabled(), company);
        QCOMPARE(child<QWidget>(users.get(), "cmbxCustomerShopName")->isEnabled(), shop);
        QCOMPARE(child<QWidget>(users.get(), "cmbxAgencyPaymentSafe")->isEnabled(), safe);
        // The agency's staff choose among the safes their agency may use.
        QCOMPARE(comboTexts(users.get(), "cmbxAgencyPaymentSafe").isEmpty(), !safe);
    }

    // Rows of entered e-mail and passwords, the single message expected and the field that must
    // then hold focus.
    void userChecks_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no address") << "ali@" << "Vitrin#2024" << "Vitrin#2024"
                                    << "Girilen E-Mail adresi geçerli değildir!" << "edtUserEMail";
        // The weak-password row takes its expected text from CheckPasswordRules itself, so it
        // follows whatever rule that check reports for "abcdefgh".
        QString rule;
        CheckPasswordRules(QStringLiteral("abcdefgh"), &rule);
        QTest::newRow("weak password") << "ali@ornek.com" << "abcdefgh" << "abcdefgh" << rule << "edtUserPassword";
        // The confirmation differs only by a trailing space, and the expected message shows it is
        // not trimmed before comparing.
        QTest::newRow("trailing blank") << "ali@ornek.com" << "Vitrin#2024" << "Vitrin#2024 "
                                        << "Şifreler birbiri ile uyuşmuyor!" << "edtUserPassword";
    }
    void userChecks()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        auto users = open(MenuId::Users);
        typeUser(users.get(), email, password);
        // Overrides the confirmation typeUser filled from the password.
        typeInto(users.get(), "edtUserPasswordConfirm", confirmation);
        // A group that enables no company, shop or safe, so only the fields under test decide the
        // save.
        QVERIFY(choose(users.get(), "cmbxUsersGroupName", QStringLiteral("GÜMRÜK PERSONELİ")));
        press(users.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList{message});
        // Focus goes to the field the message is about.
        QCOMPARE(users->focusWidget()->objectName(), focus);
        QCOMPARE(child<QLineEdit>(users.get(), "edtUserPasswordConfirm")->text(), confirmation); // nothing lost
    }

    // The service never sends a password: a loaded user saved unchanged keeps
    // the one stored, and a ticked "Hesap Devredışı" closes the account.
    void loadedUserIsSavedWithoutItsPassword()
    {
        // Column 0 of the list is searched for the user code KASA; its name field then loads as
        // FATMA.
        auto users = open(MenuId::Users);
        Dialogs::onNextModal([](QDialog *list) {
            QVERIFY(selectRowWith(list, 0, QStringLiteral("KASA")));
            press(list, "Button_Save");
        });
        press(users.get(), "Button_List");
        QCOMPARE(child<QLineEdit>(users.get(), "edtUserName")->text(), QStringLiteral("FATMA"));
        // This user's group leaves the company choice disabled.
        QVERIFY(child<QWidget>(users.get(), "cmbxCustomerName")->isEnabled() == false);
        child<QCheckBox>(users.get(), "UserEnabled")->setChecked(true);
        press(users.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList());

        // Tries the account's login and returns the result's State.
        const auto canLogIn = [] {
            return GetVelstorService()->login(QStringLiteral("KASA"), QStringLiteral("Kasa#20245")).State;
        };
        QVERIFY(!canLogIn()); // closed, not forgotten
        // The stored flag reads 0 after the window's save with the box ticked.
        TUserRecord kasa = GetVelstorService()->getUser(SessionToken(), QStringLiteral("KASA"));
        QCOMPARE(kasa.UserEnabled, 0);
        kasa.UserEnabled = 1;
        // Saved back through the service with "U" it returns 0, and login then works again with
        // the old password, so the window's save did not replace it.
        QCOMPARE(GetVelstorService()->setUser(SessionToken(), kasa, QStringLiteral("U")), 0);
        QVERIFY(canLogIn());
    }

    void rightsGridTicksWholeRowsAndColumns()
    {
        auto rights = open<TForm_UserGroupRights>(MenuId::UserGroupRights);
        QVERIFY(choose(rights.get(), "ComboBox_UserGroup", QStringLiteral("GÜMRÜK PERSONELİ")));
        auto *grid = child<RecordGrid>(rights.get(), "Table");
        QVERIFY(grid->isEnabled());
        QCOMPARE(rights->rights().size(), kMenuIdCount);

        // Clicking the header of column 4, the Delete right, ticks it for every menu; a second
        // click clears it for every menu.
        const int deleteColumn = 4;
        QHeaderView *header = grid->horizontalHeader();
        // Five pixels right of the section's start lands inside the section, clear of the divider
        // at its edge; half the header height is its middle.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(deleteColumn) + 5, header->height() / 2));
        for (const TUserGroupRight &right : rights->rights())
            QVERIFY(right.Delete);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(deleteColumn) + 5, header->height() / 2));
        for (const TUserGroupRight &right : rights->rights())
            QVERIFY(!right.Delete);

        // Clicking column 0 of a row sets all six rights of that menu, and clicking again clears
        // all six.
        const int row = rowOfMenu(*rights, 20);
        clickCell(grid, row, 0);
        const TUserGroupRight all = rights->rights().at(row);
        QVERIFY(all.Visible && all.Append && all.Update && all.Delete && all.Lookup && all.Print);
        clickCell(grid, row, 0);
        const TUserGroupRight none = rights->rights().at(row);
        QVERIFY(!none.Visible && !none.Append && !none.Update && !none.Delete && !none.Lookup && !none.Print);
    }

    void administratorsHoldEveryRightAndSendNothing()
    {
        auto rights = open<TForm_UserGroupRights>(MenuId::UserGroupRights);
        QVERIFY(choose(rights.get(), "ComboBox_UserGroup", QStringLiteral("SİSTEM YÖNETİCİLERİ")));
        // For administrators the grid is disabled and every right shows as held.
        QVERIFY(!child<QWidget>(rights.get(), "Table")->isEnabled());
        for (const TUserGroupRight &right : rights->rights())
            QVERIFY(right.Visible && right.Append && right.Update && right.Delete && right.Lookup && right.Print);
        // Saving raises one box with the Information icon rather than an error.
        press(rights.get(), "Button_Save");
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Information);
    }

    void groupInUseIsNotDeleted()
    {
        auto groups = open(MenuId::UserGroups);
        // Button_Save takes the list's current row, the first group.
        Dialogs::onNextModal([](QDialog *list) { press(list, "Button_Save"); }); // the first group: administrators
        press(groups.get(), "Button_List");
        QCOMPARE(child<QLineEdit>(groups.get(), "edtUsersGroupName")->text(), QStringLiteral("SİSTEM YÖNETİCİLERİ"));
        Dialogs::queueAnswer(QMessageBox::Yes);
        press(groups.get(), "Button_Delete");
        // The confirmation is answered Yes, then the refusal follows because the group is in use,
        // and the record stays loaded.
        QCOMPARE(shownTexts(), (QStringList{QStringLiteral("Kayıt silinsin mi?"),
                                            QStringLiteral("Kayıt kullanımda olduğu için silinemez!")}));
        QCOMPARE(child<QLineEdit>(groups.get(), "edtUsersGroupName")->text(), QStringLiteral("SİSTEM YÖNETİCİLERİ"));
    }

    // A company administrator sees and hands out only his company and its kinds of account.
    void companyAdministratorKeepsToHisCompany()
    {
        loginAs(QStringLiteral("FIRMAYONETICI"), QStringLiteral("Firma#2024"));
        auto users = open(MenuId::Users);
        // The company choice holds his company alone.
        QCOMPARE(comboTexts(users.get(), "cmbxCustomerName"), QStringList{QStringLiteral("ANKA DERİ KONFEKSİYON A.Ş.")});
        auto *groups = child<RecordComboBox>(users.get(), "cmbxUsersGroupName");
        QVERIFY(groups->count() > 0);
        // Every offered group must be of type 2 or 3; QVERIFY2 names the failing group's text.
        for (int i = 0; i < groups->count(); ++i) {
            const int type = groups->record(i).value<TUsersGroupRecord>().GroupType;
            QVERIFY2(type == 2 || type == 3, qPrintable(groups->itemText(i)));
        }
        Dialogs::onNextModal([](QDialog *list) {
            auto *grid = child<RecordGrid>(list, "nxgridLookUp");
            for (int row = 0; row < grid->rowCount(); ++row) {
                // listColumnNumber finds the CustomerName column of the lkUsers list, so every
                // listed user must belong to his company.
                const QString company = grid->cellText(row, listColumnNumber(lkUsers, QStringLiteral("CustomerName")));
                QCOMPARE(company, QStringLiteral("ANKA DERİ KONFEKSİYON A.Ş."));
            }
            press(list, "Button_Close");
        });
        press(users.get(), "Button_List");
        // Zero pending actions proves the list really opened and the checks inside it ran.
        QCOMPARE(Dialogs::pendingModalActions(), 0);
        // Groups and rights are shared by every company: not his to change.
        auto rights = open(MenuId::UserGroupRights);
        // His save in the rights window is refused, and that refusal is the last message shown.
        press(rights.get(), "Button_Save");
        QCOMPARE(shownTexts().last(), QStringLiteral("Kaydetme Yetkiniz yok!"));
    }
};

// Generates main(); the .moc include serves the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestUsers)
#include "tst_users.moc"
