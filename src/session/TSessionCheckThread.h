#pragma once

#include <QEvent>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

// Posted to the main window when the server declares the session invalid
// (the system's message 1034). Carries the token it is about, so that a
// message queued for an older session can be recognised and dropped.
class SessionExpiredEvent : public QEvent
{
public:
    static constexpr QEvent::Type Type = QEvent::Type(QEvent::User + 34);
    explicit SessionExpiredEvent(const QString &token) : QEvent(Type), m_token(token) {}
    QString token() const { return m_token; }

private:
    QString m_token;
};

// Watches one session: asks CheckSession with its own SOAP client, sleeps the
// number of seconds the server hands out, and posts SessionExpiredEvent to the
// main window when the answer is negative. Any failure ends it silently.
// It deletes itself when it ends.
class TSessionCheckThread : public QThread
{
    Q_OBJECT
public:
    // The shortest wait between two checks, whatever the server says.
    static constexpr int kMinimumCheckSeconds = 1;

    TSessionCheckThread(QObject *MainHandle, const QString &Token);

    QObject *mainHandle() const { return m_mainHandle; }
    QString token() const { return m_token; }

    // Never blocks: wakes the thread from its sleep, breaks off a pending
    // call, and guarantees that nothing is posted once stop() returns.
    void stop();
    bool isStopped() const;

    // Number of CheckSession answers received so far (for the tests).
    int checks() const;

protected:
    void run() override;

private:
    bool sleepSeconds(int seconds); // false when stopped meanwhile

    QObject *const m_mainHandle;
    const QString m_token;
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stopped = false;
    int m_checks = 0;
};
