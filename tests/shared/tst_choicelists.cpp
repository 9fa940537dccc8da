#include "ChoiceLists.h"
#include "IVelstor.h"
#include "ProtocolConfig.h"
#include "RestClient.h"
#include "TUserSession.h"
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
        QString error;
        QVERIFY2(m_service.start(&error), qPrintable(error));
    }

    void definitionsOfOneKind()
    {
        QComboBox combo;
        combo.addItem(QStringLiteral("eski"));
        QCOMPARE(FillDefinitionList(&combo, tdDoviz, -1), 0);
        QVERIFY(combo.count() > 0);
        for (int i = 0; i < combo.count(); ++i) {
            const TDefinition d = combo.itemData(i).value<TDefinition>();
            QVERIFY(d.xID > 0);
            QCOMPARE(combo.itemText(i), d.xName);
        }
    }

    void definitionsUnderParent()
    {
        QListWidget countries;
        FillDefinitionList(&countries, tdUlke, -1);
        QVERIFY(countries.count() > 0);
        QListWidget cities;
        int checkedParents = 0;
        for (int i = 0; i < countries.count(); ++i) {
            const int countryId = countries.item(i)->data(Qt::UserRole).value<TDefinition>().xID;
            FillDefinitionList(&cities, tdSehir, countryId);
            for (int c = 0; c < cities.count(); ++c)
                QCOMPARE(cities.item(c)->data(Qt::UserRole).value<TDefinition>().Owner, countryId);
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
        QCOMPARE(FillServerList(&combo, kind, QString(), 1), 0);
        QVERIFY(combo.count() > 0);
        QVERIFY(combo.itemData(0).isValid());
        QVERIFY(!combo.itemText(0).isEmpty());
    }

    void selectionAfterFill()
    {
        QComboBox types;
        FillServerList(&types, 3, QString(), 1);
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

        m_service.service.stop();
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
