#pragma once

// The XML namespaces of e-invoice (UBL-TR) documents. They are the format's
// fixed identifiers: every issued invoice declares them, and stylesheets
// match elements by them, so they are used exactly as they stand.

#include <QString>

namespace EInvoiceXml {

inline const QString InvoiceNs = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:Invoice-2");
inline const QString AggregateNs = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2");
inline const QString BasicNs = QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2");

} // namespace EInvoiceXml
