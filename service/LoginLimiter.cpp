/*
 * Keeps two failure tables under one mutex, one keyed by peer address and one by the normalised
 * user name, each entry a slowly refilling allowance of free failures. Once an allowance is used
 * up, the key is closed for a wait that doubles with each failure in a row. waitMs reports the
 * longer of the two waits, recordFailure charges both tables, and recordSuccess clears only the
 * name. The tables are pruned only when together they reach kMaxEntries.
 */
#include "LoginLimiter.h"

QString limiterName(const QString &userName)
{
    // "  ann " and "ANN" share one entry; left(200) bounds the key length.
    return userName.trimmed().toUpper().left(200);
}

qint64 LoginLimiter::remaining(const QHash<QString, Entry> &table, const QString &key, qint64 now) const
{
    const auto found = table.constFind(key);
    return found == table.constEnd() ? 0 : qMax<qint64>(0, found->closedUntilMs - now);
}

qint64 LoginLimiter::waitMs(const QString &address, const QString &userName)
{
    QMutexLocker lock(&m_mutex);
    const qint64 at = now();
    return qMax(remaining(m_addresses, address, at), remaining(m_names, limiterName(userName), at));
}

void LoginLimiter::count(QHash<QString, Entry> &table, const QString &key, int free, qint64 refillMs, qint64 now)
{
    Entry &e = table[key];
    // The first failure starts the allowance full; later ones refill it by elapsed time over
    // refillMs, capped at free. For example, an address failing again 4000 ms later regains 4000 /
    // 2000 = 2.
    e.free = e.free < 0 ? free : qMin<double>(free, e.free + double(now - e.lastFailureMs) / double(refillMs));
    ++e.failures;
    e.lastFailureMs = now;
    if (e.free >= 1) {
        e.free -= 1;
        e.strikes = 0;
        return;
    }
    // Strikes 0, 1, 2 close for 1, 2 and 4 s; from strike 9 (512 s) the 5-minute cap holds, and
    // the cap of 20 keeps the shift in range.
    const int doublings = qMin(e.strikes++, 20);
    e.closedUntilMs = now + qMin(kLongestWaitMs, kFirstWaitMs << doublings);
}

void LoginLimiter::recordFailure(const QString &address, const QString &userName)
{
    QMutexLocker lock(&m_mutex);
    const qint64 at = now();
    if (m_addresses.size() + m_names.size() >= kMaxEntries)
        forgetOld(at);
    count(m_addresses, address, kFreePerAddress, kAddressRefillMs, at);
    count(m_names, limiterName(userName), kFreePerName, kNameRefillMs, at);
}

void LoginLimiter::recordSuccess(const QString &userName)
{
    QMutexLocker lock(&m_mutex);
    m_names.remove(limiterName(userName));
}

int LoginLimiter::failures(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_addresses.constFind(address);
    return found == m_addresses.constEnd() || now() - found->lastFailureMs > kForgetAfterMs ? 0 : found->failures;
}

void LoginLimiter::forgetOld(qint64 now)
{
    for (QHash<QString, Entry> *table : {&m_addresses, &m_names}) {
        for (auto it = table->begin(); it != table->end();)
            it = now - it->lastFailureMs > kForgetAfterMs && it->closedUntilMs <= now ? table->erase(it) : std::next(it);
    }
    // Names made up by the million: the newest count most, the rest go.
    if (m_names.size() >= kMaxEntries / 2)
        m_names.clear();
}
