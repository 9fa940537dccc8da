-- Indexes for the columns lists are ordered by. A page is found by its keys
-- alone (order column, then the list's key), over live rows only; each index
-- holds those and RecStat, so the search never reads the table and a page
-- deep in a long list costs about what the first one does. The company's
-- own lists (its users see only their company) get the same with the
-- company first.

-- VAT-off invoices: number (the default order), series, date, tourist and
-- passport. Series, tourist and passport carry the company and shop too, so
-- that a company's or a shop's list ordered by them still reads no table row.
CREATE INDEX dbo.IX_VATOFF_MASTER_LIST_NO ON INVOICE_VATOFF_MASTER (InvoiceNo, InvoiceId, RecStat) WHERE RecStat = 1;
CREATE INDEX dbo.IX_VATOFF_MASTER_LIST_SERIAL ON INVOICE_VATOFF_MASTER (InvoiceSerial, InvoiceId, RecStat, CustomerId, ShopId) WHERE RecStat = 1;
CREATE INDEX dbo.IX_VATOFF_MASTER_LIST_DATE ON INVOICE_VATOFF_MASTER (InvoiceDate, InvoiceId, RecStat) WHERE RecStat = 1;
CREATE INDEX dbo.IX_VATOFF_MASTER_LIST_TOURIST ON INVOICE_VATOFF_MASTER (TouristNameSurname, InvoiceId, RecStat, CustomerId, ShopId) WHERE RecStat = 1;
CREATE INDEX dbo.IX_VATOFF_MASTER_LIST_PASSPORT ON INVOICE_VATOFF_MASTER (TouristPassportId, InvoiceId, RecStat, CustomerId, ShopId) WHERE RecStat = 1;
CREATE INDEX dbo.IX_VATOFF_MASTER_LIST_COMPANY_NO ON INVOICE_VATOFF_MASTER (CustomerId, InvoiceNo, InvoiceId, RecStat) WHERE RecStat = 1;
CREATE INDEX dbo.IX_VATOFF_MASTER_LIST_COMPANY_DATE ON INVOICE_VATOFF_MASTER (CustomerId, InvoiceDate, InvoiceId, RecStat) WHERE RecStat = 1;
CREATE INDEX dbo.IX_VATOFF_MASTER_LIST_SHOP_NO ON INVOICE_VATOFF_MASTER (CustomerId, ShopId, InvoiceNo, InvoiceId, RecStat) WHERE RecStat = 1;

-- VAT-off products: code and name, for everyone and per company.
CREATE INDEX dbo.IX_VATOFF_PRODUCTS_LIST_CODE ON VATOFF_PRODUCTS (ProductCode, ProductId, RecStat) WHERE RecStat = 1;
CREATE INDEX dbo.IX_VATOFF_PRODUCTS_LIST_NAME ON VATOFF_PRODUCTS (ProductName, ProductId, RecStat) WHERE RecStat = 1;
CREATE INDEX dbo.IX_VATOFF_PRODUCTS_LIST_COMPANY_CODE ON VATOFF_PRODUCTS (CustomerId, ProductCode, ProductId, RecStat) WHERE RecStat = 1;
CREATE INDEX dbo.IX_VATOFF_PRODUCTS_LIST_COMPANY_NAME ON VATOFF_PRODUCTS (CustomerId, ProductName, ProductId, RecStat) WHERE RecStat = 1;

-- Special-invoice products: code and name.
CREATE INDEX dbo.IX_OFT_PRODUCTS_LIST_CODE ON OFT_PRODUCTS (URUN_KODU, URUN_ID, RecStat) WHERE RecStat = 1;
CREATE INDEX dbo.IX_OFT_PRODUCTS_LIST_NAME ON OFT_PRODUCTS (URUN_ADI, URUN_ID, RecStat) WHERE RecStat = 1;

-- Companies: code and name; shops: name, for everyone and per company.
CREATE INDEX dbo.IX_CUSTOMERS_LIST_CODE ON CUSTOMERS (CustomerCode, CustomerId, RecStat) WHERE RecStat = 1;
CREATE INDEX dbo.IX_CUSTOMERS_LIST_NAME ON CUSTOMERS (CustomerName, CustomerId, RecStat) WHERE RecStat = 1;
CREATE INDEX dbo.IX_CUSTOMER_SHOPS_LIST_NAME ON CUSTOMER_SHOPS (ShopName, ShopId, RecStat) WHERE RecStat = 1;
CREATE INDEX dbo.IX_CUSTOMER_SHOPS_LIST_COMPANY_NAME ON CUSTOMER_SHOPS (CustomerId, ShopName, ShopId, RecStat) WHERE RecStat = 1;
