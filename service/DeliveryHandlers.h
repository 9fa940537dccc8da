#pragma once

// Invoice-book deliveries: blocks of printed invoice forms handed to a shop
// (getInvoiceDelivery, setInvoiceDelivery, listInvoiceDelivery, REST
// GetTaxfreeInvoiceDeliveryStatus). A refund is accepted only for an invoice
// inside a block delivered to its company and shop.

#include "Handlers.h"

#include <QSqlDatabase>

void registerDeliveryHandlers(HandlerRegistry &registry);

// Whether a live delivery of the serial to the company holds the number; a
// shop of -1 accepts a delivery to any shop of the company.
bool invoiceBookDelivered(QSqlDatabase db, int customerId, int shopId, const QString &serial, qint64 number);
