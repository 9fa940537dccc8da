#pragma once

// Exact money. Amounts travel as doubles on the wire, but every sum, VAT,
// commission and total is made here in whole units of 10^-8, so the client
// and the service agree to the kuruş whatever the order of the additions.
// A wire double stands for a decimal text (10,0049 arrives as 10.00489999…),
// so it is read back to the number of places its field carries.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

class Decimal
{
public:
    static constexpr int kPlaces = 8;
    // The largest amount accepted from outside (a trillion lira); products
    // of two such amounts still fit.
    static constexpr double kMaxWireValue = 1e12;

    constexpr Decimal() = default;

    // The nearest value with `places` decimals; nullopt for NaN, infinity or
    // a magnitude above kMaxWireValue.
    static std::optional<Decimal> fromWire(double value, int places = 2);
    // As fromWire, but nullopt too when the value has more than `places`
    // decimals as written (the shortest text that reads back as the same
    // double): 1.005 is not a quantity of 2 places, 0.00005 no price of 4.
    static std::optional<Decimal> fromWireExact(double value, int places);
    // As fromWire, with 0 for a value it refuses (for display only).
    static Decimal fromDouble(double value, int places = 2);
    static Decimal fromInt(qint64 whole);
    // units × 10^-places, e.g. kuruş with places 2.
    static Decimal fromMinorUnits(qint64 units, int places);
    // The same for sums wider than 64 bits (report totals).
    static Decimal fromWideMinorUnits(__int128 units, int places);
    // "1234.56", "-0.5", "12": digits with an optional sign and point.
    static std::optional<Decimal> fromText(const QString &text);

    // Half-up to a number of places (halves of negative amounts go away from zero).
    Decimal rounded(int places) const;
    // The rounded value in units of 10^-places (kuruş for 2).
    qint64 minorUnits(int places = 2) const;
    double toDouble() const;
    // Plain text with '.' and exactly `places` decimals, rounded half-up.
    QString toText(int places = 2) const;

    // value × rate / 100, exact while the value has at most 6 places.
    Decimal percent(int rate) const;
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    friend Decimal operator+(Decimal a, Decimal b) { return raw(a.m_units + b.m_units); }
    friend Decimal operator-(Decimal a, Decimal b) { return raw(a.m_units - b.m_units); }
    friend Decimal operator-(Decimal a) { return raw(-a.m_units); }
    // The product rounded half-up to 8 places (exact for the places money uses).
    friend Decimal operator*(Decimal a, Decimal b);
    Decimal &operator+=(Decimal other)
    {
        m_units += other.m_units;
        return *this;
    }
    Decimal &operator-=(Decimal other)
    {
        m_units -= other.m_units;
        return *this;
    }
    friend bool operator==(Decimal a, Decimal b) { return a.m_units == b.m_units; }
    friend auto operator<=>(Decimal a, Decimal b) { return a.m_units <=> b.m_units; }

private:
    static Decimal raw(__int128 units)
    {
        Decimal d;
        d.m_units = units;
        return d;
    }
    __int128 m_units = 0;
};

// One line of a VAT-off invoice as the totals see it.
struct VatoffLineAmounts
{
    Decimal quantity;  // 2 places
    Decimal unitPrice; // 4 places
    int vatRate = 0;
    int specialVatRate = 0;
};

// The totals of a VAT-off invoice: each line's amount is quantity × unit
// price, its VAT and special VAT that amount's percentages, all unrounded;
// the boxes show the sums rounded to kuruş, and the grand total is rounded
// from the unrounded sum of the three, not added from the rounded parts.
struct VatoffTotals
{
    Decimal subTotal;        // exact
    Decimal vatTotal;        // exact
    Decimal specialVatTotal; // exact
    Decimal grandTotal() const { return subTotal + vatTotal + specialVatTotal; }
};

VatoffTotals vatoffTotals(const QList<VatoffLineAmounts> &lines);

// The largest line total and grand total one VAT-off invoice may have, in
// lira. Far above any real sale, and low enough that the totals of many
// invoices still add up exactly in reports.
constexpr qint64 kMaxVatoffInvoiceLira = 1'000'000'000'000;

// One line as it travels: quantity and unit price as the wire's doubles.
struct VatoffWireLine
{
    double quantity = 0;
    double unitPrice = 0;
    int vatRate = 0;
    int specialVatRate = 0;
};

enum class VatoffAmountFault {
    None,
    BadQuantity,      // not a number, not above 0 or more than 2 decimals
    BadUnitPrice,     // not a number, not above 0 or more than 4 decimals
    LineTooLarge,     // quantity × unit price above kMaxVatoffInvoiceLira
    InvoiceTooLarge,  // the grand total above kMaxVatoffInvoiceLira
    ZeroGrandTotal,   // the grand total rounds to 0,00
};

struct VatoffAmountCheck
{
    VatoffAmountFault fault = VatoffAmountFault::None;
    qsizetype line = -1;              // the failing line's index; -1 for the whole invoice
    QList<VatoffLineAmounts> amounts; // the lines read exactly (all of them when fault is None)
    VatoffTotals totals;              // their totals when fault is None

    bool ok() const { return fault == VatoffAmountFault::None; }
    // What the user is told ("2. satır: …"); empty when ok.
    QString message() const;
};

// The amount rule of a VAT-off invoice, the same on both sides: the window
// checks it before sending, the service refuses what breaks it.
VatoffAmountCheck checkVatoffAmounts(const QList<VatoffWireLine> &lines);
// quantity × unit price of one line, exact.
Decimal vatoffLineTotal(const VatoffLineAmounts &line);
