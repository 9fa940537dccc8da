-- Special invoices (ÖFT) with their lines, and the foreign-currency purchase
-- instructions (DAB) that draw on approved ones. Amounts are REAL lira
-- written through the exact decimal (kuruş; 4 places for unit prices and
-- rates, 6 for unrounded line totals); every sum is made in integer kuruş.
-- The filters of the list and approval windows name these columns
-- ("M.InvoiceApproved", "M.ManufacturerInvoiceDate", …).

CREATE TABLE dbo.INVOICE_OFT_MASTER (
    InvoiceId                  INTEGER PRIMARY KEY AUTOINCREMENT,
    CustomerId                 INTEGER NOT NULL REFERENCES CUSTOMERS (CustomerId),
    TouristNameSurname         TEXT NOT NULL DEFAULT '',
    TouristNationalityId       INTEGER NOT NULL DEFAULT 0,
    TouristPassportId          TEXT NOT NULL DEFAULT '',
    InvoiceDate                TEXT NOT NULL DEFAULT '',
    InvoiceSerial              TEXT NOT NULL DEFAULT '',
    InvoiceNo                  TEXT NOT NULL DEFAULT '',
    ManufacturerInvoiceDate    TEXT NOT NULL DEFAULT '',
    ManufacturerInvoiceSerial  TEXT NOT NULL DEFAULT '',
    ManufacturerInvoiceNo      TEXT NOT NULL DEFAULT '',
    ManufacturerWaybillDate    TEXT NOT NULL DEFAULT '',
    ManufacturerWaybillSerial  TEXT NOT NULL DEFAULT '',
    ManufacturerWaybillNo      TEXT NOT NULL DEFAULT '',
    SubSupplier                TEXT NOT NULL DEFAULT '',
    CargoCompanyId             INTEGER NOT NULL DEFAULT 0,
    BoxCount                   TEXT NOT NULL DEFAULT '',
    BoxNumbers                 TEXT NOT NULL DEFAULT '',
    SpecialNote                TEXT NOT NULL DEFAULT '',
    DeclarantId                INTEGER NOT NULL DEFAULT 0,
    DestinationCountryId       INTEGER NOT NULL DEFAULT 0,
    DeclarationDate            TEXT NOT NULL DEFAULT '',
    CustomId                   INTEGER NOT NULL DEFAULT 0,
    InvoiceApproved            TEXT NOT NULL DEFAULT 'H' CHECK (InvoiceApproved IN ('E', 'H')),
    InvoiceApproveDate         TEXT NOT NULL DEFAULT '',
    InvoiceApproveNo           TEXT NOT NULL DEFAULT '',
    InvoiceApprovedBy          TEXT NOT NULL DEFAULT '',
    InvoiceApproveTime         TEXT NOT NULL DEFAULT '',
    CurrencyId                 INTEGER NOT NULL DEFAULT 0,
    CurrencyRate               REAL NOT NULL DEFAULT 0,
    CurrencyRateDate           TEXT NOT NULL DEFAULT '',
    GoodsValue                 REAL NOT NULL DEFAULT 0,
    TotalQuantity              REAL NOT NULL DEFAULT 0,
    TotalWeight                REAL NOT NULL DEFAULT 0,
    SubTotal                   REAL NOT NULL DEFAULT 0,
    VatTotal                   REAL NOT NULL DEFAULT 0,
    GrandTotal                 REAL NOT NULL DEFAULT 0,
    -- InvoicePrinted counts the prints; InvoicePrintedC is the flag 'E'/'H'.
    InvoicePrinted             INTEGER NOT NULL DEFAULT 0 CHECK (InvoicePrinted >= 0),
    InvoicePrintedC            TEXT NOT NULL DEFAULT 'H' CHECK (InvoicePrintedC IN ('E', 'H')),
    InvoicePrintedBy           TEXT NOT NULL DEFAULT '',
    InvoicePrintDate           TEXT NOT NULL DEFAULT '',
    Diib1No                    TEXT NOT NULL DEFAULT '',
    Diib1Date                  TEXT NOT NULL DEFAULT '',
    Diib2No                    TEXT NOT NULL DEFAULT '',
    Diib2Date                  TEXT NOT NULL DEFAULT '',
    DiibLineNo1  TEXT NOT NULL DEFAULT '', DiibLineNo2  TEXT NOT NULL DEFAULT '',
    DiibLineNo3  TEXT NOT NULL DEFAULT '', DiibLineNo4  TEXT NOT NULL DEFAULT '',
    DiibLineNo5  TEXT NOT NULL DEFAULT '', DiibLineNo6  TEXT NOT NULL DEFAULT '',
    DiibLineNo7  TEXT NOT NULL DEFAULT '', DiibLineNo8  TEXT NOT NULL DEFAULT '',
    DiibLineNo9  TEXT NOT NULL DEFAULT '', DiibLineNo10 TEXT NOT NULL DEFAULT '',
    DiibSeqNo1   TEXT NOT NULL DEFAULT '', DiibSeqNo2   TEXT NOT NULL DEFAULT '',
    DiibSeqNo3   TEXT NOT NULL DEFAULT '', DiibSeqNo4   TEXT NOT NULL DEFAULT '',
    DiibSeqNo5   TEXT NOT NULL DEFAULT '', DiibSeqNo6   TEXT NOT NULL DEFAULT '',
    DiibSeqNo7   TEXT NOT NULL DEFAULT '', DiibSeqNo8   TEXT NOT NULL DEFAULT '',
    DiibSeqNo9   TEXT NOT NULL DEFAULT '', DiibSeqNo10  TEXT NOT NULL DEFAULT '',
    DiibWeight1  REAL NOT NULL DEFAULT 0,  DiibWeight2  REAL NOT NULL DEFAULT 0,
    DiibWeight3  REAL NOT NULL DEFAULT 0,  DiibWeight4  REAL NOT NULL DEFAULT 0,
    DiibWeight5  REAL NOT NULL DEFAULT 0,  DiibWeight6  REAL NOT NULL DEFAULT 0,
    DiibWeight7  REAL NOT NULL DEFAULT 0,  DiibWeight8  REAL NOT NULL DEFAULT 0,
    DiibWeight9  REAL NOT NULL DEFAULT 0,  DiibWeight10 REAL NOT NULL DEFAULT 0,
    RecStat                    INTEGER NOT NULL DEFAULT 1,
    CreatedBy                  TEXT NOT NULL DEFAULT '',
    CreateDate                 TEXT NOT NULL DEFAULT '',
    UpdatedBy                  TEXT NOT NULL DEFAULT '',
    UpdateDate                 TEXT NOT NULL DEFAULT '',
    DeletedBy                  TEXT NOT NULL DEFAULT '',
    DeleteDate                 TEXT NOT NULL DEFAULT ''
);
CREATE INDEX dbo.IX_OFT_MASTER_CUSTOMER ON INVOICE_OFT_MASTER (CustomerId, InvoiceDate);
CREATE INDEX dbo.IX_OFT_MASTER_CURRENCY ON INVOICE_OFT_MASTER (CurrencyId, InvoiceApproved);
-- A company numbers its special invoices once; invoices entered without a
-- number (by the company, before customs fill it in) are not numbered yet.
CREATE UNIQUE INDEX dbo.UX_OFT_MASTER_NUMBER ON INVOICE_OFT_MASTER (CustomerId, InvoiceSerial, InvoiceNo)
    WHERE RecStat = 1 AND InvoiceNo <> '';
-- A customs approval number approves one invoice.
CREATE UNIQUE INDEX dbo.UX_OFT_MASTER_APPROVE_NO ON INVOICE_OFT_MASTER (InvoiceApproveNo)
    WHERE RecStat = 1 AND InvoiceApproveNo <> '';

CREATE TABLE dbo.INVOICE_OFT_DETAIL (
    DetailId          INTEGER PRIMARY KEY AUTOINCREMENT,
    InvoiceId         INTEGER NOT NULL REFERENCES INVOICE_OFT_MASTER (InvoiceId),
    LineNo            INTEGER NOT NULL DEFAULT 0,
    ProductId         INTEGER NOT NULL DEFAULT 0,
    ProductCode       TEXT NOT NULL DEFAULT '',
    ProductName       TEXT NOT NULL DEFAULT '',
    ProductShortName  TEXT NOT NULL DEFAULT '',
    ProductGtip       TEXT NOT NULL DEFAULT '',
    Quantity          REAL NOT NULL DEFAULT 0,
    UnitId            INTEGER NOT NULL DEFAULT 0,
    UnitName          TEXT NOT NULL DEFAULT '',
    UnitPrice         REAL NOT NULL DEFAULT 0,
    VatRate           INTEGER NOT NULL DEFAULT 0 CHECK (VatRate BETWEEN 0 AND 100),
    Weight            REAL NOT NULL DEFAULT 0,
    BoxNo             INTEGER NOT NULL DEFAULT 0,
    LineTotal         REAL NOT NULL DEFAULT 0,
    RecStat           INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX dbo.IX_OFT_DETAIL_INVOICE ON INVOICE_OFT_DETAIL (InvoiceId, RecStat);

CREATE TABLE dbo.DAB_MASTER (
    DabId              INTEGER PRIMARY KEY AUTOINCREMENT,
    CustomerId         INTEGER NOT NULL REFERENCES CUSTOMERS (CustomerId),
    InstructionNo      TEXT NOT NULL DEFAULT '',
    InstructionDate    TEXT NOT NULL DEFAULT '',
    InstructionAmount  REAL NOT NULL DEFAULT 0,
    CurrencyId         INTEGER NOT NULL DEFAULT 0,
    BankId             INTEGER NOT NULL DEFAULT 0,
    BankBranchId       INTEGER NOT NULL DEFAULT 0,
    Printed            TEXT NOT NULL DEFAULT 'H' CHECK (Printed IN ('E', 'H')),
    PrintedCount       INTEGER NOT NULL DEFAULT 0 CHECK (PrintedCount >= 0),
    PrintedBy          TEXT NOT NULL DEFAULT '',
    PrintDate          TEXT NOT NULL DEFAULT '',
    RecStat            INTEGER NOT NULL DEFAULT 1,
    CreatedBy          TEXT NOT NULL DEFAULT '',
    CreateDate         TEXT NOT NULL DEFAULT '',
    UpdatedBy          TEXT NOT NULL DEFAULT '',
    UpdateDate         TEXT NOT NULL DEFAULT '',
    DeletedBy          TEXT NOT NULL DEFAULT '',
    DeleteDate         TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX dbo.UX_DAB_MASTER_NUMBER ON DAB_MASTER (InstructionNo) WHERE RecStat = 1;
CREATE INDEX dbo.IX_DAB_MASTER_CUSTOMER ON DAB_MASTER (CustomerId, InstructionDate);

-- What each instruction takes from a special invoice. The rows of an
-- instruction that was changed or deleted stay with RecStat 2.
CREATE TABLE dbo.DAB_DETAIL (
    DabDetailId  INTEGER PRIMARY KEY AUTOINCREMENT,
    DabId        INTEGER NOT NULL REFERENCES DAB_MASTER (DabId),
    InvoiceId    INTEGER NOT NULL REFERENCES INVOICE_OFT_MASTER (InvoiceId),
    Amount       REAL NOT NULL DEFAULT 0 CHECK (Amount > 0),
    RecStat      INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX dbo.IX_DAB_DETAIL_DAB ON DAB_DETAIL (DabId, RecStat);
CREATE INDEX dbo.IX_DAB_DETAIL_INVOICE ON DAB_DETAIL (InvoiceId, RecStat);

-- The last instruction number handed out by getDABNumber.
CREATE TABLE dbo.DAB_NUMBERS (
    Id          INTEGER PRIMARY KEY CHECK (Id = 1),
    LastNumber  INTEGER NOT NULL DEFAULT 0
);
INSERT INTO dbo.DAB_NUMBERS (Id, LastNumber) VALUES (1, 0);
