#pragma once

#include <QString>

// Amounts in Turkish words, written without blanks ("BinİkiYüzOtuzDört").
// Defined for amounts that are not negative; a negative amount gives the words
// of its absolute value.
QString ThreeDigitsToWords(int n);
QString AmountToWords(double x);

// The invoice form of an amount: lira words + " TL " + kuruş words + " Kr.",
// the kuruş taken from the amount as shown with two decimals.
QString InvoiceAmountToWords(double amount);
