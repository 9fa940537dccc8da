/*
 * Checks the choice-list fillers against a live local service that holds demo data. It covers
 * definition lists of one kind, lists narrowed to a parent, server lists fetched by a numeric
 * kind, selection in a filled list, and the Turkish collation that orders the names. initTestCase
 * must start the shared service first, because every fill goes through it. The last slot stops
 * that service, and QtTest runs slots in declaration order, so that slot has to stay last.
 */
#include "ChoiceLists.h"
#include "IVelstor.h"
#include "ProtocolConfig.h"
#include "RestClient.h"
#include "TUserSession.h"
#include "TextChecks.h"
#include "VelstorRecords.h"

#include "../common/LoggedInService.h"

#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <memory>

// The choice lists against a running local service with demo data.
class TestChoiceLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // On failure, start() fills error. A failing initTestCase stops QtTest from running any
        // other slot, so no fill is tried against a dead service.
        QString error;
        QVERIFY2(m_service.start(&error), qPrintable(error));
    }

    void definitionsOfOneKind()
    {
        QComboBox combo;
        // A text-only item goes in first; the loop then demands that every item hold a TDefinition
        // with a positive xID whose name equals the item's text.
        combo.addItem(QStringLiteral("eski"));
        // The parent argument is -1 here, where definitionsUnderParent passes a country's xID to
        // narrow the list; 0 is the success code.
        QCOMPARE(FillDefinitionList(&combo, tdDoviz, -1), 0);
        QVERIFY(combo.count() > 0);
        for (int i = 0; i < combo.count(); ++i) {
            const TDefinition d = combo.itemData(i).value<TDefinition>();
            QVERIFY(d.xID > 0);
            QCOMPARE(combo.itemText(i), d.xName);
        }
    }

    // Turkish alphabetical order: İ after I and before J, Ç after C, Ş after S.
    void definitionsInTurkishOrder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("countries") << int(tdUlke) << QStringLiteral("İRAN") << QStringLiteral("TÜRKİYE");
        QTest::newRow("customs gates") << int(tdGumruk) << QStringLiteral("İSTANBUL HAVALİMANI")
                                       << QStringLiteral("SABİHA GÖKÇEN HAVALİMANI");
    }
    void definitionsInTurkishOrder()
    {
        QFETCH(int, kind);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QComboBox combo;
        FillDefinitionList(&combo, kind, -1);
        QStringList names;
        for (int i = 0; i < combo.count(); ++i)
            names << combo.itemText(i);
        // Each adjacent pair is compared, so a single misplaced name fails; the message prints the
        // whole order to show where it broke.
        for (qsizetype i = 1; i < names.size(); ++i)
            QVERIFY2(CompareTurkish(names.at(i - 1), names.at(i)) <= 0, qPrintable(names.join(QLatin1String(", "))));
        // Being sorted is not enough: both named entries must exist in the demo data, and the
        // earlier one in Turkish order must come first.
        QVERIFY2(names.contains(before) && names.contains(after), qPrintable(names.join(QLatin1String(", "))));
        QVERIFY(names.indexOf(before) < names.indexOf(after));
    }

    void turkishCollation_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("I before İ") << QStringLiteral("IRAK") << QStringLiteral("İRAN");
        QTest::newRow("İ before J") << QStringLiteral("İZMİR") << QStringLiteral("JAPONYA");
        QTest::newRow("C before Ç") << QStringLiteral("CEZAYİR") << QStringLiteral("ÇİN");
        QTest::newRow("Ç before D") << QStringLiteral("ÇİN") << QStringLiteral("DANİMARKA");
        QTest::newRow("S before Ş") << QStringLiteral("SURİYE") << QStringLiteral("ŞİLİ");
        QTest::newRow("O before Ö") << QStringLiteral("OSLO") << QStringLiteral("ÖZBEKİSTAN");
        QTest::newRow("U before Ü") << QStringLiteral("URUGUAY") << QStringLiteral("ÜRDÜN");
        QTest::newRow("G before Ğ") << QStringLiteral("AGA") << QStringLiteral("AĞA");
        QTest::newRow("case ignored") << QStringLiteral("ırak") << QStringLiteral("İRAN");
        QTest::newRow("shorter first") << QStringLiteral("İRAN") << QStringLiteral("İRANLI");
        QTest::newRow("digits before letters") << QStringLiteral("1. KAPI") << QStringLiteral("A KAPISI");
    }
    void turkishCollation()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // Both directions and the self-comparison are checked, so the result must flip sign when
        // the arguments are swapped and be exactly 0 for equal strings.
        QVERIFY(CompareTurkish(a, b) < 0);
        QVERIFY(CompareTurkish(b, a) > 0);
        QCOMPARE(CompareTurkish(a, a), 0);
    }

    void definitionsUnderParent()
    {
        QListWidget countries;
        FillDefinitionList(&countries, tdUlke, -1);
        QVERIFY(countries.count() > 0);
        QListWidget cities;
        int checkedParents = 0;
        for (int i = 0; i < countries.count(); ++i) {
            // For a QListWidget the fill stores each TDefinition under Qt::UserRole, which is
            // where the country id is read back from.
            const int countryId = countries.item(i)->data(Qt::UserRole).value<TDefinition>().xID;
            // The same cities widget is refilled for each country. Every entry must carry that
            // country's Owner, so the fill has to replace the previous country's cities rather
            // than append to them.
            FillDefinitionList(&cities, tdSehir, countryId);
            for (int c = 0; c < cities.count(); ++c)
                QCOMPARE(cities.item(c)->data(Qt::UserRole).value<TDefinition>().Owner, countryId);
            // A country without cities is allowed, but at least one must have some, or the Owner
            // check above would never have run.
            checkedParents += cities.count() > 0;
        }
        QVERIFY(checkedParents > 0);
    }

    void serverLists_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("user groups") << 0;
        QTest::newRow("customers") << 1;
        QTest::newRow("group types") << 3;
    }
    void serverLists()
    {
        QFETCH(int, kind);
        QComboBox combo;
        // The kind comes from the data rows and the other arguments stay fixed. Success is a
        // return of 0 and at least one entry that has both data and a caption.
        QCOMPARE(FillServerList(&combo, kind, QString(), 1), 0);
        QVERIFY(combo.count() > 0);
        QVERIFY(combo.itemData(0).isValid());
        QVERIFY(!combo.itemText(0).isEmpty());
    }

    void selectionAfterFill()
    {
        QComboBox types;
        FillServerList(&types, 3, QString(), 1);
        // SelectGroupType returns 0 once it has made current the entry whose
        // TUserGroupType.GroupType is 2, so the demo data must hold that group type.
        QCOMPARE(SelectGroupType(&types, 2), 0);
        QCOMPARE(types.currentData().value<TUserGroupType>().GroupType, 2);
    }

    void failedCallsLeaveListsAsDescribed()
    {
        QComboBox definitions;
        FillDefinitionList(&definitions, tdDoviz, -1);
        const int before = definitions.count();
        QComboBox customers;
        FillServerList(&customers, 1, QString(), 1);

        // Stopping the shared service makes every later call fail, which is why this slot has to
        // stay last in the class.
        m_service.service.stop();
        // A failed fill shows up as a thrown std::exception, not as a return code.
        QVERIFY_THROWS_EXCEPTION(std::exception, FillDefinitionList(&definitions, tdDoviz, -1));
        QCOMPARE(definitions.count(), before); // asked first: nothing lost
        QVERIFY_THROWS_EXCEPTION(std::exception, FillServerList(&customers, 1, QString(), 1));
        QCOMPARE(customers.count(), 0); // cleared before the call
    }

private:
    LoggedInService m_service;
};

QTEST_MAIN(TestChoiceLists)
#include "tst_choicelists.moc"
