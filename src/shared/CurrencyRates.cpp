/*
 * Looks up a currency's rate for a date from the service; a null date or one before 1900 gives 0.0
 * without a call.
 */
#include "CurrencyRates.h"

#include "DateUtils.h"
#include "IVelstor.h"
#include "SessionAccess.h"

double GetCurrencyRateValue(int CurrencyId, const QDate &Date)
{
    if (DateTextOrEmpty(Date).isEmpty())
        return 0.0;
    return GetVelstorService()->getCurrencyRate(SessionAccess::token(), CurrencyId, Date).CurrencyRate;
}
