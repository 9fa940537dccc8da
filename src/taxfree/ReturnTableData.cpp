/*
 * Reads and rewrites the bands of one refund table and VAT rate straight through ServiceDatabase,
 * using named parameters. Amounts cross the database as doubles and are converted to and from
 * Decimal on each side.
 */
#include "ReturnTableData.h"

#include "ServiceDatabase.h"

#include <QSqlQuery>

QList<ReturnBand> ReturnTableData::bands(int returnTableId, const QString &vatRate)
{
    // Ordering by the first price returns the bands lowest first. No matching rows gives an empty
    // list.
    QSqlQuery query = m_db.exec(QStringLiteral("SELECT PriceFirst, PriceLast, ReturnValue FROM dbo.INVOICE_TAXFREE_RETURN_TABLE "
                                               "WHERE ReturnTableId = :ReturnTableId AND VatRate = :VatRate "
                                               "ORDER BY PriceFirst ASC"),
                                QVariantMap{{QStringLiteral("ReturnTableId"), returnTableId},
                                            {QStringLiteral("VatRate"), vatRate}});
    QList<ReturnBand> bands;
    while (query.next()) {
        bands.append({Decimal::fromDouble(query.value(0).toDouble()), Decimal::fromDouble(query.value(1).toDouble()),
                      Decimal::fromDouble(query.value(2).toDouble())});
    }
    return bands;
}

void ReturnTableData::replaceBands(int returnTableId, const QString &vatRate, const QList<ReturnBand> &bands)
{
    // The delete and all the inserts share one transaction, and commit runs only after the last
    // insert. An empty list removes every band of that table and rate. Duplicate or overlapping
    // bands are written as given.
    ServiceDatabase::Transaction transaction(m_db);
    m_db.exec(QStringLiteral("DELETE FROM dbo.INVOICE_TAXFREE_RETURN_TABLE WHERE ReturnTableId = :ReturnTableId AND VatRate = :VatRate"),
              QVariantMap{{QStringLiteral("ReturnTableId"), returnTableId}, {QStringLiteral("VatRate"), vatRate}});
    for (const ReturnBand &band : bands) {
        m_db.exec(QStringLiteral("INSERT INTO dbo.INVOICE_TAXFREE_RETURN_TABLE (ReturnTableId, VatRate, PriceFirst, PriceLast, ReturnValue) "
                                 "VALUES (:ReturnTableId, :VatRate, :PriceFirst, :PriceLast, :ReturnValue)"),
                  QVariantMap{{QStringLiteral("ReturnTableId"), returnTableId},
                              {QStringLiteral("VatRate"), vatRate},
                              {QStringLiteral("PriceFirst"), band.PriceFirst.toDouble()},
                              {QStringLiteral("PriceLast"), band.PriceLast.toDouble()},
                              {QStringLiteral("ReturnValue"), band.ReturnValue.toDouble()}});
    }
    transaction.commit();
}
