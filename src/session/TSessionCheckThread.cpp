#include "TSessionCheckThread.h"

#include "IVelstor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

TSessionCheckThread::TSessionCheckThread(QObject *MainHandle, const QString &Token)
    : m_mainHandle(MainHandle), m_token(Token)
{
    setObjectName(QStringLiteral("TSessionCheckThread"));
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void TSessionCheckThread::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopped = true;
        m_wake.wakeAll();
    }
    requestInterruption();
    // Leaves the local event loop of a pending SOAP call in that thread; the
    // call then fails and the loop sees the stop flag.
    exit(0);
}

bool TSessionCheckThread::isStopped() const
{
    QMutexLocker lock(&m_mutex);
    return m_stopped;
}

int TSessionCheckThread::checks() const
{
    QMutexLocker lock(&m_mutex);
    return m_checks;
}

bool TSessionCheckThread::sleepSeconds(int seconds)
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline(qint64(seconds) * 1000);
    while (!m_stopped && !deadline.hasExpired())
        m_wake.wait(&m_mutex, deadline);
    return !m_stopped;
}

void TSessionCheckThread::run()
{
    for (;;) {
        if (isStopped())
            return;
        int answer = 0;
        try {
            answer = GetVelstorService()->CheckSession(m_token);
        } catch (...) {
            return; // no answer: no further checks until the next login
        }
        {
            // Posting under the lock: stop() cannot return between the test
            // and the post.
            QMutexLocker lock(&m_mutex);
            if (m_stopped)
                return;
            ++m_checks;
            if (answer < 0) {
                QCoreApplication::postEvent(m_mainHandle, new SessionExpiredEvent(m_token));
                return;
            }
        }
        // A server that answers 0 (or a tiny interval) must not turn the check
        // into a busy loop.
        if (!sleepSeconds(qMax(answer, kMinimumCheckSeconds)))
            return;
    }
}
