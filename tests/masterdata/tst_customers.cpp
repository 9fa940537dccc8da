#include "MasterDataFixture.h"
#include "widgets/AmountEdit.h"
#include "widgets/RecordComboBox.h"

#include <QCheckBox>
#include <QLabel>

using namespace mdtest;

namespace {

// The next list window shown: choose the row whose column reads `text`.
void chooseRowWhenListed(int column, const QString &text)
{
    Dialogs::onNextModal([column, text](QDialog *list) {
        QVERIFY(selectRowWith(list, column, text));
        press(list, "Button_Save");
    });
}

} // namespace

// The company and shop windows.
class TestCustomers : public MasterDataTestBase
{
    Q_OBJECT

private slots:
    // A company with its settings is stored and comes back as it was typed;
    // then its first shop.
    void companyWithSettingsAndShop()
    {
        auto window = open(MenuId::Customers);
        typeInto(window.get(), "edtFirmaKodu", QStringLiteral("KRT010"));
        typeInto(window.get(), "edtFirmaAdi", QStringLiteral("KARTAL OPTIK LTD"));
        typeInto(window.get(), "edtFirmaVergiDairesi", QStringLiteral("KADIKOY"));
        typeInto(window.get(), "edtFirmaVergiDairesiNo", QStringLiteral("5550001112"));
        typeInto(window.get(), "edtFirmaAdres", QStringLiteral("BAHARIYE CAD. NO:3"));
        QVERIFY(choose(window.get(), "cmbxFirmaUlke", QStringLiteral("TÜRKİYE")));
        QVERIFY(choose(window.get(), "cmbxFirmaSehir", QStringLiteral("İZMİR")));
        QVERIFY(choose(window.get(), "cmbxFirmaMuhasebecisi", QStringLiteral("MEHMET ÖZTÜRK")));
        QVERIFY(choose(window.get(), "cmbxTaxfreeIadeTablosu", QStringLiteral("STANDART İADE TABLOSU")));
        QVERIFY(choose(window.get(), "cmbxTaxfreeIadeMetodu", QStringLiteral("YÜZDE İLE")));
        QVERIFY(choose(window.get(), "cmbxFirmaIhracatKomisyonTuru", QStringLiteral("KDV ÜZERİNDEN")));
        typeInto(window.get(), "edtTaxfreeTuristIadeOrani10", QStringLiteral("62,5"));
        typeInto(window.get(), "edtFirmaVatoffKomisyon", QStringLiteral("1,2345"));
        typeInto(window.get(), "edtFirmaVatoffHesapKodu", QStringLiteral("120.03.KRT"));
        child<QCheckBox>(window.get(), "MusteriVatoff")->setChecked(true);
        press(window.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList());
        QVERIFY(child<QLineEdit>(window.get(), "edtFirmaKodu")->text().isEmpty());

        const TCustomer stored = GetVelstorService()->getCustomer(
            SessionToken(), QString::number(companyNamed(QStringLiteral("KARTAL OPTIK LTD")).FirmaId));
        QCOMPARE(stored.FirmaKodu, QStringLiteral("KRT010"));
        QCOMPARE(stored.TaxfreeIadeMetodu, 1);
        QCOMPARE(stored.IhracatKomisyonTipi, 1);
        QCOMPARE(stored.OFTKomisyonTipi, 0);
        QCOMPARE(stored.TaxfreeTuristIadeOrani10, 62.5);
        QCOMPARE(stored.VatoffKomisyonOrani, 1.2345);
        QCOMPARE(stored.VatoffHesapKodu, QStringLiteral("120.03.KRT"));
        QCOMPARE(stored.MusteriVatoff, 1);
        QCOMPARE(stored.MusteriOft, 0);
        QCOMPARE(stored.MusteriTemsilciId, -1); // none chosen, none stored
        QVERIFY(stored.SehirId > 0 && stored.MuhasebeciId > 0 && stored.TaxfreeIadeTablosuId > 0);

        // Listed, it comes back into the window with its city under its country.
        chooseRowWhenListed(listColumnNumber(lkCustomers, QStringLiteral("FirmaKodu")), QStringLiteral("KRT010"));
        press(window.get(), "Button_List");
        QCOMPARE(child<QComboBox>(window.get(), "cmbxFirmaSehir")->currentText(), QStringLiteral("İZMİR"));
        QCOMPARE(child<QComboBox>(window.get(), "cmbxTaxfreeIadeMetodu")->currentIndex(), 1);
        QCOMPARE(child<AmountEdit>(window.get(), "edtFirmaVatoffKomisyon")->value(), 1.2345);

        auto shops = open(boundTo(MenuId::CustomerShops, stored.FirmaId, stored.FirmaAdi));
        QCOMPARE(child<QLabel>(shops.get(), "CompanyPanel")->text(), QStringLiteral("Firma: KARTAL OPTIK LTD"));
        typeInto(shops.get(), "EditName", QStringLiteral("ALSANCAK MAGAZASI"));
        typeInto(shops.get(), "EditCode", QStringLiteral("ALSX")); // the series takes three letters
        press(shops.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList());
        TListSearchParams params;
        params.RecordFrom = 1;
        params.RecordTo = 50;
        params.LikeColumnID = -1;
        params.WhereColumnID = -1;
        const auto listed = GetVelstorService()->listCustomerShop(SessionToken(), QString::number(stored.FirmaId), params);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().ShopName, QStringLiteral("ALSANCAK MAGAZASI"));
        QCOMPARE(listed.first().ShopCode, QStringLiteral("ALS"));

        chooseRowWhenListed(listColumnNumber(lkCustomerShops, QStringLiteral("ShopName")), QStringLiteral("ALSANCAK MAGAZASI"));
        press(shops.get(), "Button_List");
        QCOMPARE(child<QLineEdit>(shops.get(), "EditCode")->text(), QStringLiteral("ALS"));
    }

    void companyChecks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("empty, saved") << "Button_Save" << "Alan boş olamaz!" << "cmbxFirmaUlke";
        QTest::newRow("empty, deleted") << "Button_Delete" << "Alan boş olamaz!" << "cmbxFirmaUlke";
    }
    void companyChecks()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        auto window = open(MenuId::Customers);
        press(window.get(), qPrintable(button));
        QCOMPARE(shownTexts(), QStringList{message});
        QCOMPARE(window->focusWidget()->objectName(), focus);
    }

    void mistypedRateIsNotSavedAsZero()
    {
        auto window = open(MenuId::Customers);
        Dialogs::onNextModal([](QDialog *list) {
            QVERIFY(selectRowWith(list, listColumnNumber(lkCustomers, QStringLiteral("FirmaKodu")), QStringLiteral("EGE003")));
            press(list, "Button_Save");
        });
        press(window.get(), "Button_List");
        typeInto(window.get(), "edtFirmaOFTKomisyon", QStringLiteral("0,5,5"));
        press(window.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Geçerli bir sayı giriniz: 0,5,5")});
        QCOMPARE(window->focusWidget()->objectName(), QStringLiteral("edtFirmaOFTKomisyon"));
    }

    // A company administrator lists only his company, may not change it here,
    // and cannot store a shop for another company even when a window is made for one.
    void companyAdministratorKeepsToHisCompany()
    {
        const TCustomer other = companyNamed(QStringLiteral("BOĞAZİÇİ KUYUMCULUK LTD. ŞTİ."));
        loginAs(QStringLiteral("FIRMAYONETICI"), QStringLiteral("Firma#2024"));
        auto window = open(MenuId::Customers);
        Dialogs::onNextModal([](QDialog *list) {
            const int name = listColumnNumber(lkCustomers, QStringLiteral("FirmaAdi"));
            auto *grid = child<RecordGrid>(list, "nxgridLookUp");
            QCOMPARE(grid->rowCount(), 1);
            QCOMPARE(grid->cellText(0, name), QStringLiteral("ANKA DERİ KONFEKSİYON A.Ş."));
            press(list, "Button_Save");
        });
        press(window.get(), "Button_List");
        press(window.get(), "Button_Save");
        QCOMPARE(shownTexts().last(), QStringLiteral("Güncelleme Yetkiniz yok!"));

        Dialogs::clearShown();
        auto shops = open(boundTo(MenuId::CustomerShops, other.FirmaId, other.FirmaAdi));
        typeInto(shops.get(), "EditName", QStringLiteral("SAHTE SUBE"));
        press(shops.get(), "Button_Save");
        QCOMPARE(shownTexts().size(), 1);
        QVERIFY(shownTexts().first().startsWith(QStringLiteral("İşlem sunucu tarafından kabul edilmedi!")));
        QCOMPARE(child<QLineEdit>(shops.get(), "EditName")->text(), QStringLiteral("SAHTE SUBE")); // kept
    }
};

QTEST_MAIN(TestCustomers)
#include "tst_customers.moc"
