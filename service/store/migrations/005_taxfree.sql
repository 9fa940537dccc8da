-- Tax-free refunds: the invoice books delivered to shops, the card refunds
-- tried with the bank, the electronic invoices the service keeps, and what a
-- payment remembers of the payment agency that made it.

-- A block of printed invoice forms handed to one shop. A refund is accepted
-- only for a serial and number inside a block of its company and shop.
CREATE TABLE dbo.INVOICE_DELIVERY (
    InvoiceDeliveryId  TEXT PRIMARY KEY,
    OperationDate      TEXT NOT NULL DEFAULT '',
    CustomerId         INTEGER NOT NULL,
    ShopId             INTEGER NOT NULL,
    InvoiceSerial      TEXT NOT NULL,
    InvoiceFirst       INTEGER NOT NULL,
    InvoiceLast        INTEGER NOT NULL,
    PrintYear          INTEGER NOT NULL DEFAULT 0,
    InvoiceTypeId      INTEGER NOT NULL DEFAULT 0,
    PrintingHouseId    INTEGER NOT NULL DEFAULT 0,
    RecStat            INTEGER NOT NULL DEFAULT 1,
    CreatedBy          TEXT NOT NULL DEFAULT '',
    CreateDate         TEXT NOT NULL DEFAULT '',
    UpdatedBy          TEXT NOT NULL DEFAULT '',
    UpdateDate         TEXT NOT NULL DEFAULT '',
    CHECK (InvoiceFirst >= 1 AND InvoiceFirst <= InvoiceLast)
);
CREATE INDEX dbo.IX_INVOICE_DELIVERY_SERIAL ON INVOICE_DELIVERY (CustomerId, InvoiceSerial, InvoiceFirst);

-- Every card refund sent to the bank, whatever it answered. The card number
-- itself is never kept: only its last four digits, masked.
CREATE TABLE dbo.TAXFREE_CARD_TRANSACTIONS (
    TransactionId     INTEGER PRIMARY KEY AUTOINCREMENT,
    TaxfreePaymentId  TEXT NOT NULL,
    TransactionTime   TEXT NOT NULL,
    Amount            REAL NOT NULL DEFAULT 0,
    Response          TEXT NOT NULL CHECK (Response IN ('Approved', 'Declined', 'Error')),
    BankPaymentId     TEXT NOT NULL DEFAULT '',
    AuthorizeCode     TEXT NOT NULL DEFAULT '',
    ErrorMessage      TEXT NOT NULL DEFAULT '',
    HostMessage       TEXT NOT NULL DEFAULT '',
    CardBrand         TEXT NOT NULL DEFAULT '',
    CardIssuer        TEXT NOT NULL DEFAULT '',
    CardNumberMasked  TEXT NOT NULL DEFAULT '',
    CardHolder        TEXT NOT NULL DEFAULT '',
    CreatedBy         TEXT NOT NULL DEFAULT ''
);
CREATE INDEX dbo.IX_CARD_TRANSACTIONS_PAYMENT ON TAXFREE_CARD_TRANSACTIONS (TaxfreePaymentId);

-- Approved electronic invoices (UBL-TR). InvoiceType 1 = tax-free, 2 = VAT-off;
-- RecordStatus 0 = valid. The company is found by its tax number (TaxNo), the
-- shop by its e-invoice series (the first three letters of InvoiceNo).
CREATE TABLE dbo.E_INVOICES (
    InvoiceId       TEXT PRIMARY KEY,
    InvoiceType     INTEGER NOT NULL CHECK (InvoiceType IN (1, 2)),
    RecordStatus    INTEGER NOT NULL DEFAULT 0,
    InvoiceNo       TEXT NOT NULL,
    InvoiceDate     TEXT NOT NULL DEFAULT '',
    TouristName     TEXT NOT NULL DEFAULT '',
    TouristSurname  TEXT NOT NULL DEFAULT '',
    PassportNo      TEXT NOT NULL DEFAULT '',
    ApproveDate     TEXT NOT NULL DEFAULT '',
    ApproveNo       TEXT NOT NULL DEFAULT '',
    ApproveNotes    TEXT NOT NULL DEFAULT '',
    TaxNo           TEXT NOT NULL DEFAULT '',
    CustomerName    TEXT NOT NULL DEFAULT '',
    ETTN            TEXT NOT NULL DEFAULT '',
    Content         TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX dbo.UX_E_INVOICES_NO ON E_INVOICES (InvoiceNo);
CREATE INDEX dbo.IX_E_INVOICES_TAXNO ON E_INVOICES (TaxNo, InvoiceDate);

-- The agency whose user paid a refund, and its commission at that moment.
ALTER TABLE dbo.INVOICE_TAXFREE_PAYMENT ADD COLUMN PaymentAgencyId INTEGER NOT NULL DEFAULT 0;
ALTER TABLE dbo.INVOICE_TAXFREE_PAYMENT ADD COLUMN AgencyCommission REAL NOT NULL DEFAULT 0;

-- One live refund per invoice: the service checks first and answers code 2;
-- these only keep a mistake from ever storing a second one.
CREATE UNIQUE INDEX dbo.UX_TAXFREE_PAYMENT_INVOICE ON INVOICE_TAXFREE_PAYMENT (CustomerId, InvoiceSerial, InvoiceNo)
    WHERE RecStat = 1 AND RecType = 1;
CREATE UNIQUE INDEX dbo.UX_TAXFREE_PAYMENT_EINVOICE ON INVOICE_TAXFREE_PAYMENT (TaxfreeInvoiceId)
    WHERE RecStat = 1 AND RecType = 1 AND TaxfreeInvoiceId <> '';
