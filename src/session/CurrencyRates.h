#pragma once

#include <QDate>

// Rate of one unit of the currency in lira on Date; 0 without asking the
// service when Date is no date (null or before 1900). Service failures reach the caller.
double GetCurrencyRateValue(int CurrencyId, const QDate &Date);
