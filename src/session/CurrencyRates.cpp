/*
 * Asks the service for a currency's rate on a date with the session token, returning 0 without a
 * call when the date has no text.
 */
#include "CurrencyRates.h"

#include "DateUtils.h"
#include "IVelstor.h"
#include "TUserSession.h"

double GetCurrencyRateValue(int CurrencyId, const QDate &Date)
{
    if (DateTextOrEmpty(Date).isEmpty())
        return 0.0;
    return GetVelstorService()->getCurrencyRate(SessionToken(), CurrencyId, Date).CurrencyRate;
}
