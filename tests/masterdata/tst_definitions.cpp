#include "ChoiceLists.h"
#include "MasterDataFixture.h"
#include "TForm_XDefinition.h"
#include "TxDefinitionListForm.h"
#include "TxDefinitionSafeRightsForm.h"
#include "WhereLists.h"
#include "widgets/RecordComboBox.h"

#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>

using namespace mdtest;

namespace {

// The live definitions of a kind with this code, as the service keeps them.
TDatasetDefinitions definitionsWithCode(int kind, const QString &code)
{
    QList<TWhereItem> where = BuildDefinitionWhere(kind, -1);
    AddWhereItem(where, QStringLiteral("Code"), QStringLiteral("="), QStringLiteral("STRING"), code);
    return ReadDefinitions(where);
}

// The next list window shown: filter it by code, query, and choose the first row.
void chooseInNextList(const QString &code)
{
    Dialogs::onNextModal([code](QDialog *list) {
        typeInto(list, "EditCode", code);
        press(list, "btnRefreshPage");
        press(list, "Button_Save");
    });
}

} // namespace

// The definition window of every kind, its list, and the payment agencies' safes.
class TestDefinitions : public MasterDataTestBase
{
    Q_OBJECT

private slots:
    // Kinds with and without a parent and with their own parameter labels go
    // the whole way: stored, found in their list, changed, deleted.
    void definitionLifecycle_data()
    {
        QTest::addColumn<int>("menuId");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("parent");
        QTest::newRow("unit") << 27 << int(tdBirim) << QString();
        QTest::newRow("city under a country") << 30 << int(tdSehir) << QStringLiteral("ALMANYA");
        QTest::newRow("bank branch under a bank") << 18 << int(tdBankaSube) << QStringLiteral("TÜRKİYE İŞ BANKASI A.Ş.");
        QTest::newRow("payment agency") << 6 << int(tdOdemeAcentesi) << QString();
    }
    void definitionLifecycle()
    {
        QFETCH(int, menuId);
        QFETCH(int, kind);
        QFETCH(QString, parent);
        const QString code = QStringLiteral("T%1").arg(kind);
        auto window = open(menuId);
        QVERIFY(window);
        QVERIFY(child<RecordComboBox>(window.get(), "xChoose")->isEnabled() == !parent.isEmpty());
        int parentKey = -1;
        if (!parent.isEmpty()) {
            QVERIFY(choose(window.get(), "xChoose", parent));
            parentKey = child<RecordComboBox>(window.get(), "xChoose")->currentKey().toInt();
        }
        typeInto(window.get(), "EditCode", code);
        typeInto(window.get(), "EditName", QStringLiteral("deneme"));
        typeInto(window.get(), "X1", QStringLiteral("12"));
        press(window.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList());
        QVERIFY(child<QLineEdit>(window.get(), "EditCode")->text().isEmpty()); // cleared for the next one

        auto stored = definitionsWithCode(kind, code);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().xName, QStringLiteral("DENEME"));
        QCOMPARE(stored.first().x1, QStringLiteral("12"));
        if (!parent.isEmpty())
            QCOMPARE(stored.first().Owner, parentKey);

        // Found in its list (for its parent), and saving it again changes it.
        if (!parent.isEmpty())
            QVERIFY(choose(window.get(), "xChoose", parent));
        chooseInNextList(code);
        press(window.get(), "Button_List");
        QCOMPARE(child<QLineEdit>(window.get(), "EditName")->text(), QStringLiteral("DENEME"));
        typeInto(window.get(), "EditName", QStringLiteral("sonra"));
        press(window.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList());
        stored = definitionsWithCode(kind, code);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().xName, QStringLiteral("SONRA"));

        if (!parent.isEmpty())
            QVERIFY(choose(window.get(), "xChoose", parent));
        chooseInNextList(code);
        press(window.get(), "Button_List");
        Dialogs::queueAnswer(QMessageBox::Yes);
        press(window.get(), "Button_Delete");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Kayıt silinsin mi?")});
        QVERIFY(definitionsWithCode(kind, code).isEmpty());
    }

    void cityIsListedOnlyUnderItsCountry()
    {
        auto window = open(30);
        // Berlin is a German city: under Turkey there is none of that code.
        QVERIFY(choose(window.get(), "xChoose", QStringLiteral("TÜRKİYE")));
        Dialogs::onNextModal([](QDialog *list) {
            typeInto(list, "EditCode", QStringLiteral("BER"));
            press(list, "btnRefreshPage");
            QCOMPARE(child<QLabel>(list, "CountPanel")->text(), QStringLiteral("Bulunan Kayıt Sayısı: 0"));
            press(list, "Button_Close");
        });
        press(window.get(), "Button_List");
        QVERIFY(child<QLineEdit>(window.get(), "EditCode")->text().isEmpty());
    }

    void takenCodeIsRefusedAndKept()
    {
        auto window = open(27);
        typeInto(window.get(), "EditCode", QStringLiteral("KG"));
        typeInto(window.get(), "EditName", QStringLiteral("ikinci kilogram"));
        press(window.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Kayıt daha önce tanımlanmış!")});
        QCOMPARE(child<QLineEdit>(window.get(), "EditName")->text(), QStringLiteral("İKİNCİ KİLOGRAM"));
        QCOMPARE(definitionsWithCode(tdBirim, QStringLiteral("KG")).size(), 1);
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<int>("menuId");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("both empty") << 27 << QString() << QString() << "Alan boş olamaz!" << "EditName";
        QTest::newRow("code empty") << 27 << QString() << "AD" << "Alan boş olamaz!" << "EditCode";
        QTest::newRow("blank name") << 27 << "ZZ" << "   " << "Alan boş olamaz!" << "EditName";
        QTest::newRow("no parent") << 30 << "ZZ" << "ZZ" << "Lütfen seçim yapınız!" << "xChoose";
    }
    void refusedBeforeSending()
    {
        QFETCH(int, menuId);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        auto window = open(menuId);
        typeInto(window.get(), "EditCode", code);
        typeInto(window.get(), "EditName", name);
        press(window.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList{message});
        QCOMPARE(window->focusWidget()->objectName(), focus);
        QVERIFY(definitionsWithCode(tdBirim, QStringLiteral("ZZ")).isEmpty());
    }

    void rightsAreCheckedBeforeSending()
    {
        // A company administrator only looks at countries.
        loginAs(QStringLiteral("FIRMAYONETICI"), QStringLiteral("Firma#2024"));
        auto window = open(29);
        typeInto(window.get(), "EditCode", QStringLiteral("XX"));
        typeInto(window.get(), "EditName", QStringLiteral("YOK ULKE"));
        press(window.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Kaydetme Yetkiniz yok!")});
        QCOMPARE(Dialogs::shown().first().title, QStringLiteral("Dikkat!!!"));
        loginAs(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
        QVERIFY(definitionsWithCode(tdUlke, QStringLiteral("XX")).isEmpty());
    }

    void refundPointPicksItsCustomsGate()
    {
        auto window = open(64);
        QVERIFY(child<QWidget>(window.get(), "Button_GroupCode_Lookup")->isVisible());
        chooseInNextList(QStringLiteral("SAW"));
        press(window.get(), "Button_GroupCode_Lookup");
        const auto gates = definitionsWithCode(tdGumruk, QStringLiteral("SAW"));
        QCOMPARE(child<QLineEdit>(window.get(), "X4")->text(), QString::number(gates.first().xID));
    }

    void listExportsCodeAndName()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("birimler"));
        TxDefinitionListForm list;
        list.DefinitionType = tdBankaSube;
        list.SeniorOwner = definitionsWithCode(tdBanka, QStringLiteral("0010")).first().xID;
        QCOMPARE(list.query(), 2);
        Dialogs::queueFileName(file);
        press(&list, "btnDataToXLS");
        QCOMPARE(shownTexts().size(), 1);
        QVERIFY(shownTexts().first().startsWith(QStringLiteral("2 Adet kayıt ")));
        QVERIFY(QFile::exists(file + QStringLiteral(".xlsx")));
    }

    void agencySafesAreSavedAndReadBack()
    {
        const QString agency = QStringLiteral("EURASIA REFUND");
        auto window = open(MenuId::AgencySafeRights);
        auto *safes = child<QListWidget>(window.get(), "PaymentSafeList");
        QVERIFY(safes->count() >= 2);
        QVERIFY(choose(window.get(), "PaymentAgencyId", agency));
        for (int i = 0; i < safes->count(); ++i)
            safes->item(i)->setCheckState(i == 1 ? Qt::Checked : Qt::Unchecked);
        const QString allowed = safes->item(1)->text();
        press(window.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(child<QComboBox>(window.get(), "PaymentAgencyId")->currentIndex(), -1); // cleared after saving

        auto again = open(MenuId::AgencySafeRights);
        QVERIFY(choose(again.get(), "PaymentAgencyId", agency));
        auto *reread = child<QListWidget>(again.get(), "PaymentSafeList");
        QStringList ticked;
        for (int i = 0; i < reread->count(); ++i) {
            if (reread->item(i)->checkState() == Qt::Checked)
                ticked.append(reread->item(i)->text());
        }
        QCOMPARE(ticked, QStringList{allowed});
    }

    void agencySafesNeedAnAgency()
    {
        auto window = open(MenuId::AgencySafeRights);
        press(window.get(), "Button_Save");
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Lütfen ödeme acentesi seçiniz!")});
    }
};

QTEST_MAIN(TestDefinitions)
#include "tst_definitions.moc"
