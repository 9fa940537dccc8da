#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include "VelstorCodes.h" // IsNoDate: the one "no date" rule

// A date before 1900-01-01 (the zero date 1899-12-30 included) or a null date
// means "no date": these give an empty text. Otherwise the date in the user's
// short date format, followed by the time when it is not midnight.
QString DateTextOrEmpty(const QDate &Date);
QString DateTextOrEmpty(const QDateTime &Date);

// A date in the user's format (or dd.MM.yyyy); a null date when Text is none.
// (Windows that must say "Geçersiz Tarih!" use IsValidDateText of the widgets.)
QDate DateFromText(const QString &Text);

// Reads yyyy-mm-dd from the first ten characters; a null date (the zero date)
// when a part is not a number or the day does not exist.
QDate ParseIsoDate(const QString &Text);

// "yyyy-MM-dd hh:mm:ss.zzz", the form dates travel in where conditions.
QString WhereDateText(const QDateTime &DateTime);
QString WhereDateText(const QDate &Date);

