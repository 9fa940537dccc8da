/*
 * Turns dates into the user's short-format text and back, and into the fixed text used in where
 * conditions. The QDate text path keeps a per-thread cache keyed by Julian day, emptied whenever
 * the default locale differs from the one it was filled under; the QDateTime path builds its text
 * anew each time. Parsing tries the locale's formats before two fixed dotted forms.
 */
#include "DateUtils.h"

#include <QHash>
#include <QLocale>

QString DateTextOrEmpty(const QDate &Date)
{
    if (IsNoDate(Date))
        return {};
    // Lists and exports show the same few hundred days over and over, and
    // the locale looks its short format up anew on every call: each day's
    // text is kept (per thread) until the locale changes.
    thread_local QLocale cachedLocale;
    thread_local QHash<qint64, QString> texts;
    const QLocale locale;
    // QLocale() is the current default, so a change of the default between calls empties the cache
    // before any stale text is served.
    if (!(locale == cachedLocale)) {
        cachedLocale = locale;
        texts.clear();
    }
    const qint64 day = Date.toJulianDay();
    if (const auto it = texts.constFind(day); it != texts.cend())
        return *it;
    // Clearing everything at 4096 entries bounds the memory without tracking which days are old.
    if (texts.size() >= 4096)
        texts.clear();
    return *texts.insert(day, locale.toString(Date, QLocale::ShortFormat));
}

QString DateTextOrEmpty(const QDateTime &Date)
{
    if (!Date.isValid() || IsNoDate(Date.date()))
        return {};
    const QLocale locale;
    QString text = locale.toString(Date.date(), QLocale::ShortFormat);
    // Only a time other than midnight is appended, so a value stored at 00:00 reads like a bare
    // date.
    if (Date.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(Date.time(), QStringLiteral("HH:mm:ss"));
    return text;
}

QDate DateFromText(const QString &Text)
{
    const QString trimmed = Text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QLocale locale;
    QDate date = locale.toDate(trimmed, QLocale::ShortFormat);
    if (!date.isValid())
        date = locale.toDate(trimmed, QLocale::LongFormat);
    if (!date.isValid())
        date = QDate::fromString(trimmed, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        date = QDate::fromString(trimmed, QStringLiteral("d.M.yyyy"));
    return date;
}

QDate ParseIsoDate(const QString &Text)
{
    if (Text.size() < 10)
        return {};
    bool okYear = false, okMonth = false, okDay = false;
    // Only positions 0–3, 5–6 and 8–9 are read as numbers; the separator characters are not looked
    // at.
    const int year = Text.mid(0, 4).toInt(&okYear);
    const int month = Text.mid(5, 2).toInt(&okMonth);
    const int day = Text.mid(8, 2).toInt(&okDay);
    if (!okYear || !okMonth || !okDay)
        return {};
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

QString WhereDateText(const QDateTime &DateTime)
{
    return DateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

QString WhereDateText(const QDate &Date) { return WhereDateText(QDateTime(Date, QTime(0, 0))); }
