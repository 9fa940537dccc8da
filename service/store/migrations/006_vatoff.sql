-- VAT-off invoices as the service keeps them: the totals it computed from the
-- lines (lira, rounded to kuruş), each line's special VAT, when an approval
-- was recorded and who deleted an invoice. The summary and ERP windows keep
-- reading the detail lines by SQL; these columns are additions only.

ALTER TABLE dbo.INVOICE_VATOFF_MASTER ADD COLUMN InvoiceTotal REAL NOT NULL DEFAULT 0;
ALTER TABLE dbo.INVOICE_VATOFF_MASTER ADD COLUMN InvoiceVatTotal REAL NOT NULL DEFAULT 0;
ALTER TABLE dbo.INVOICE_VATOFF_MASTER ADD COLUMN InvoiceSpecialVatTotal REAL NOT NULL DEFAULT 0;
ALTER TABLE dbo.INVOICE_VATOFF_MASTER ADD COLUMN InvoiceGrandTotal REAL NOT NULL DEFAULT 0;
ALTER TABLE dbo.INVOICE_VATOFF_MASTER ADD COLUMN InvoiceApprovedAt TEXT NOT NULL DEFAULT '';
ALTER TABLE dbo.INVOICE_VATOFF_MASTER ADD COLUMN DeletedBy TEXT NOT NULL DEFAULT '';
ALTER TABLE dbo.INVOICE_VATOFF_MASTER ADD COLUMN DeleteDate TEXT NOT NULL DEFAULT '';

-- LineTotal keeps quantity × unit price (6 places), LineVAT and LineSpecialVAT
-- that amount's percentages unrounded (8 places), so the sums of the lines
-- round to the invoice's own totals.
ALTER TABLE dbo.INVOICE_VATOFF_DETAIL ADD COLUMN LineSpecialVAT REAL NOT NULL DEFAULT 0;

-- One live invoice per company, serial and number, whatever two clerks send
-- at the same moment; one live invoice per customs approval number.
CREATE UNIQUE INDEX dbo.UX_VATOFF_MASTER_NUMBER ON INVOICE_VATOFF_MASTER (CustomerId, InvoiceSerial, InvoiceNo) WHERE RecStat = 1;
CREATE UNIQUE INDEX dbo.UX_VATOFF_MASTER_APPROVE_NO ON INVOICE_VATOFF_MASTER (InvoiceApproveNo) WHERE RecStat = 1 AND InvoiceApproveNo <> '';
CREATE INDEX dbo.IX_VATOFF_MASTER_LEAVING ON INVOICE_VATOFF_MASTER (LeavingDate);
CREATE INDEX dbo.IX_VATOFF_MASTER_COMPENDIUM ON INVOICE_VATOFF_MASTER (CompendiumId);
