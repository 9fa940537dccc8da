// The client's session pieces that talk to the service: currency rates and
// the session-check thread.

#include "CurrencyRates.h"
#include "ProtocolConfig.h"
#include "SoapCodec.h"
#include "TSessionCheckThread.h"
#include "VelstorOperations.h"

#include "../protocol/HttpTestServer.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTest>

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void currencyRateWithoutDateAsksNobody()
    {
        // A closed port: any call would throw.
        protocolConfig().serviceUrl = QStringLiteral("http://127.0.0.1:1");
        QCOMPARE(GetCurrencyRateValue(12, QDate(1899, 12, 30)), 0.0);
        QCOMPARE(GetCurrencyRateValue(12, QDate()), 0.0);
        QVERIFY_THROWS_EXCEPTION(std::exception, GetCurrencyRateValue(12, QDate(2024, 1, 2)));
    }

    void sessionCheckKeepsAMinimumInterval()
    {
        // A server answering 0 seconds: the thread must still wait between checks.
        HttpTestServer server;
        const QByteArray answer = soap::encodeResponse(*findOperation(u"CheckSession"), 0);
        for (int i = 0; i < 50; ++i)
            server.enqueue(200, answer, "text/xml");
        const QString savedUrl = protocolConfig().serviceUrl;
        protocolConfig().serviceUrl = server.baseUrl();
        const auto restore = qScopeGuard([&] { protocolConfig().serviceUrl = savedUrl; });

        QObject mainWindow;
        auto *thread = new TSessionCheckThread(&mainWindow, QStringLiteral("TOKEN"));
        QPointer<TSessionCheckThread> watch = thread;
        thread->start();
        QTRY_VERIFY(thread->checks() >= 1);
        QTest::qWait(1500);
        const int checks = thread->checks();
        thread->stop();
        QTRY_VERIFY(watch.isNull()); // it deletes itself once stopped
        QVERIFY2(checks >= 1 && checks <= 3, qPrintable(QString::number(checks)));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
