#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class QWidget;

// A date before 1900-01-01 (the zero date 1899-12-30 included) or a null date
// means "no date": these give an empty text. Otherwise the date in the user's
// short date format, followed by the time when it is not midnight.
QString DateTextOrEmpty(const QDate &Date);
QString DateTextOrEmpty(const QDateTime &Date);

// True when Text is a date in the user's format (or dd.MM.yyyy); otherwise shows
// "Geçersiz Tarih!" and returns false.
bool IsValidDateText(const QString &Text, QWidget *parent = nullptr);
// The same conversion without a message; a null date when Text is no date.
QDate DateFromText(const QString &Text);

// Reads yyyy-mm-dd from the first ten characters; a null date (the zero date)
// when a part is not a number or the day does not exist.
QDate ParseIsoDate(const QString &Text);

// "yyyy-MM-dd hh:mm:ss.zzz", the form dates travel in where conditions.
QString WhereDateText(const QDateTime &DateTime);
QString WhereDateText(const QDate &Date);

bool IsNoDate(const QDate &Date);
