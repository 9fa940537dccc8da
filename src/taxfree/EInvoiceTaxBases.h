#pragma once

// The tax bases per VAT rate that an electronic tax-free invoice states, read
// from its tax subtotals: in lira as stated, or converted from a foreign
// currency at the invoice's pricing exchange rate into lira.

#include "Money.h"

#include <QString>
#include <array>
#include <optional>

class UntrustedXml;

struct EInvoiceTaxBases
{
    // Per rate of kRefundRates; empty where the invoice gives no usable base.
    std::array<std::optional<Decimal>, 4> bases;
    // Set when a number could not be read; the bases found before it stay.
    QString error;
};

// From the service's package (Base64 ZIP); nullopt with *error when it cannot be opened.
std::optional<EInvoiceTaxBases> readEInvoiceTaxBases(const QString &base64Zip, QString *error);
EInvoiceTaxBases readEInvoiceTaxBases(const UntrustedXml &invoice);
