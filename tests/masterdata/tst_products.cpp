/*
 * Drives the VAT-off and OFT product windows as a user would and checks each result twice: on
 * screen through shownTexts(), the message boxes raised, and in storage through
 * GetVelstorService(). Each test opens a window with open(), fills it with typeInto and choose,
 * then presses its buttons. Modal list dialogs and confirmation boxes are handled by Dialogs
 * actions and answers registered before the press that raises them.
 */
#include "MasterDataFixture.h"
#include "widgets/RecordComboBox.h"

#include <QLabel>

using namespace mdtest;

namespace {

// Gives the company's FirmaId, or -1 when companyNamed returns a record whose id is not positive.
int companyId(const QString &name)
{
    const TCustomer company = companyNamed(name);
    return company.FirmaId > 0 ? company.FirmaId : -1;
}

// A request for the VAT-off products window bound to one company; the name is what its
// CompanyPanel shows after "Firma: ".
WindowRequest productsOf(int company, const QString &name)
{
    return boundTo(MenuId::VatoffProducts, company, name);
}

// Fills code, name, VAT rate, unit and group with one fixed scarf, only the code varying, so each
// test stores its own record.
void typeVatoffProduct(QWidget *window, const QString &code)
{
    typeInto(window, "ProductCode", code);
    typeInto(window, "ProductName", QStringLiteral("KASMIR ATKI"));
    typeInto(window, "ProductVatRate", QStringLiteral("20"));
    QVERIFY(choose(window, "ProductUnitId", QStringLiteral("ADET")));
    QVERIFY(choose(window, "ProductGroupId", QStringLiteral("TEKSTİL VE KONFEKSİYON")));
}

} // namespace

// The special-invoice and VAT-off product windows.
class TestProducts : public MasterDataTestBase
{
    Q_OBJECT

private slots:
    // Chosen for a company by an administrator, the window stores the
    // company's product, finds it among that company's products only, and deletes it.
    void vatoffProductOfAnEmulatedCompany()
    {
        const QString name = QStringLiteral("EGE HALI VE EL SANATLARI A.Ş.");
        const int company = companyId(name);
        auto window = open(productsOf(company, name));
        QCOMPARE(child<QLabel>(window.get(), "CompanyPanel")->text(), QStringLiteral("Firma: ") + name);
        typeVatoffProduct(window.get(), QStringLiteral("ATK01"));
        press(window.get(), "Button_Save");
        // An empty list means the save raised no message box.
        QCOMPARE(shownTexts(), QStringList());

        // Read back by code under the bound company; CustomerId must equal that company, so the
        // window sent it with the product.
        const TVatoffProduct stored = GetVelstorService()->getVatoffProduct(SessionToken(), 0, QStringLiteral("ATK01"), company);
        QCOMPARE(stored.CustomerId, company);
        QCOMPARE(stored.ProductVatRate, 20);
        QCOMPARE(stored.ProductGroupName, QStringLiteral("TEKSTİL VE KONFEKSİYON"));

        // The list is that company's: its carpets and the new scarf, nobody else's.
        Dialogs::onNextModal([](QDialog *list) {
            // Runs when Button_List opens the list; column 1 holds the product code, the same
            // column selectRowWith searches, and sorting makes the check ignore row order.
            auto *grid = child<RecordGrid>(list, "nxgridLookUp");
            QStringList codes;
            for (int row = 0; row < grid->rowCount(); ++row)
                codes.append(grid->cellText(row, 1));
            codes.sort();
            QCOMPARE(codes, (QStringList{QStringLiteral("ATK01"), QStringLiteral("HL001"), QStringLiteral("HL002")}));
            // Selecting the row and pressing Button_Save in the list loads that record into the
            // window.
            QVERIFY(selectRowWith(list, 1, QStringLiteral("ATK01")));
            press(list, "Button_Save");
        });
        child<QLineEdit>(window.get(), "ProductCode")->clear(); // the list starts from what the code box holds
        press(window.get(), "Button_List");
        QCOMPARE(child<QLineEdit>(window.get(), "ProductName")->text(), QStringLiteral("KASMIR ATKI"));
        QCOMPARE(child<QComboBox>(window.get(), "ProductUnitId")->currentText(), QStringLiteral("ADET"));
        // Queued before Delete so the confirmation box gets Yes.
        Dialogs::queueAnswer(QMessageBox::Yes);
        press(window.get(), "Button_Delete");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Kayıt silinsin mi?")});
        // A ProductId of 0 on the same lookup means the record is gone.
        QCOMPARE(GetVelstorService()->getVatoffProduct(SessionToken(), 0, QStringLiteral("ATK01"), company).ProductId, 0);
    }

    // A company administrator's window is bound to his company without a choice.
    void companyAdministratorStoresForHisCompany()
    {
        const int own = companyId(QStringLiteral("ANKA DERİ KONFEKSİYON A.Ş."));
        loginAs(QStringLiteral("FIRMAYONETICI"), QStringLiteral("Firma#2024"));
        // No company is bound here: the saved record takes the logged-in administrator's own
        // company, as the lookup with -1 below confirms.
        auto window = open(MenuId::VatoffProducts);
        typeVatoffProduct(window.get(), QStringLiteral("ATK02"));
        press(window.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(GetVelstorService()->getVatoffProduct(SessionToken(), 0, QStringLiteral("ATK02"), -1).CustomerId, own);

        // Bound by hand to another company, the service refuses and the entries stay.
        const int other = own + 1;
        // Bound to own + 1, some company other than his, through the same request an
        // administrator's window uses.
        auto foreign = open(productsOf(other, QStringLiteral("BAŞKA FİRMA")));
        typeVatoffProduct(foreign.get(), QStringLiteral("ATK03"));
        press(foreign.get(), "Button_Save");
        // One message, the refusal; its text is not pinned, only that the typed code survives it.
        QCOMPARE(shownTexts().size(), 1);
        QCOMPARE(child<QLineEdit>(foreign.get(), "ProductCode")->text(), QStringLiteral("ATK03"));
    }

    // With only the unit chosen, a single message names the product name and focus lands on that
    // field, though code, VAT rate and group are empty too.
    void vatoffProductNamesTheLastEmptyField()
    {
        auto window = open(productsOf(companyId(QStringLiteral("EGE HALI VE EL SANATLARI A.Ş.")), QString()));
        QVERIFY(choose(window.get(), "ProductUnitId", QStringLiteral("ADET")));
        press(window.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Alan boş olamaz: Ürün Adı")});
        QCOMPARE(window->focusWidget()->objectName(), QStringLiteral("ProductName"));
    }

    // Rows of typed lower limit, upper limit and expected message; an empty message means the save
    // is accepted.
    void oftProductLimits_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("message");
        QTest::newRow("lower above upper") << "10" << "5" << "Alt Limit Üst Limitten büyük olamaz!";
        QTest::newRow("equal") << "7" << "7" << "Alt Limit Üst Limite eşit olamaz!";
        QTest::newRow("accepted") << "5" << "10" << QString();
    }
    void oftProductLimits()
    {
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QFETCH(QString, message);
        // One code per row, e.g. "OFT" + "10" + "5" gives OFT105, so the rows do not collide in
        // storage.
        const QString code = QStringLiteral("OFT") + lower + upper;
        auto window = open(MenuId::OFTProducts);
        typeInto(window.get(), "edtUrunKodu", code);
        typeInto(window.get(), "edtUrunAdi", QStringLiteral("PAMUKLU KUMAS"));
        typeInto(window.get(), "edtUrunGTIPNo", QStringLiteral("5208.11"));
        QVERIFY(choose(window.get(), "ComboBoxUrunBirim", QStringLiteral("METRE")));
        typeInto(window.get(), "edtUrunAltLimit", lower);
        typeInto(window.get(), "edtUrunUstLimit", upper);
        press(window.get(), "Button_Save");
        QCOMPARE(shownTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        const TOFTProduct stored = GetVelstorService()->getOFTProduct(SessionToken(), 0, code);
        // Only the accepted row is stored, and it returns its upper limit 10 as MAKSIMUM_FIYAT; a
        // refused row puts focus back on the lower-limit field.
        QCOMPARE(stored.URUN_ID > 0, message.isEmpty());
        if (message.isEmpty())
            QCOMPARE(stored.MAKSIMUM_FIYAT, 10.0);
        else
            QCOMPARE(window->focusWidget()->objectName(), QStringLiteral("edtUrunAltLimit"));
    }
};

// Generates main(); the .moc include is needed because the Q_OBJECT class is declared in this
// .cpp.
QTEST_MAIN(TestProducts)
#include "tst_products.moc"
