#pragma once

// Failed logins counted per peer address and per user name. Each has a few
// free failures that come back slowly; a failure with none left closes the
// door for a while, twice as long each time in a row (up to a few minutes),
// and a login that finds the door closed is answered at once, before any
// password hash is computed. Thread-safe.

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>

class LoginLimiter
{
public:
    // Free failures of one address (an office behind one address mistypes
    // now and then) and of one user name, and how fast one comes back.
    static constexpr int kFreePerAddress = 20;
    static constexpr qint64 kAddressRefillMs = 2000;
    static constexpr int kFreePerName = 5;
    static constexpr qint64 kNameRefillMs = 60 * 1000;
    static constexpr qint64 kFirstWaitMs = 1000;
    static constexpr qint64 kLongestWaitMs = 5 * 60 * 1000;
    static constexpr qint64 kForgetAfterMs = 15 * 60 * 1000;

    // Milliseconds a login from this address for this name must still wait; 0 when it may go on.
    qint64 waitMs(const QString &address, const QString &userName);
    void recordFailure(const QString &address, const QString &userName);
    // A right password: the name's count starts afresh (the address keeps its own).
    void recordSuccess(const QString &userName);
    // Failures of an address lately, for ordering waiting logins.
    int failures(const QString &address);

private:
    struct Entry
    {
        double free = -1; // failures still free; -1 until the first one
        int strikes = 0;  // failures in a row with none free
        int failures = 0; // since the entry was made
        qint64 lastFailureMs = 0;
        qint64 closedUntilMs = 0;
    };
    void count(QHash<QString, Entry> &table, const QString &key, int free, qint64 refillMs, qint64 now);
    qint64 remaining(const QHash<QString, Entry> &table, const QString &key, qint64 now) const;
    void forgetOld(qint64 now);
    qint64 now() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }

    static constexpr qsizetype kMaxEntries = 100000;
    QMutex m_mutex;
    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    QHash<QString, Entry> m_addresses;
    QHash<QString, Entry> m_names;
};

// The user name as the count knows it: blanks and case do not make a new name.
QString limiterName(const QString &userName);
