#pragma once

// The bands of the refund tables, kept straight in the service's database.

#include "Money.h"

#include <QList>
#include <QString>

class ServiceDatabase;

struct ReturnBand
{
    Decimal PriceFirst;  // "İlk Tutar"
    Decimal PriceLast;   // "Son Tutar"
    Decimal ReturnValue; // "İade Tutarı"
    bool operator==(const ReturnBand &) const = default;
};

class ReturnTableData
{
public:
    explicit ReturnTableData(ServiceDatabase &db) : m_db(db) {}

    // The bands of one table and VAT rate ("8", "10", "18", "20"), lowest first.
    QList<ReturnBand> bands(int returnTableId, const QString &vatRate);
    // Replaces the bands of one table and rate as one unit: a failure leaves
    // the stored bands as they were.
    void replaceBands(int returnTableId, const QString &vatRate, const QList<ReturnBand> &bands);

private:
    ServiceDatabase &m_db;
};
