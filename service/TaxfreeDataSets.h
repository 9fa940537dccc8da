#pragma once

// The REST data sets of tax-free refunds (GetDataSet types): 1 the movements
// of a payment safe, 3 the summaries, 4 the approved electronic invoices, 5
// the card refunds of one payment, 6 the commission of a payment agency.

void registerTaxfreeDataSets();
