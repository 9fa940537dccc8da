-- Core schema: master data, administration and the tables the client's
-- direct-database windows read and write. Every table lives in schema dbo.
-- Date columns hold 'yyyy-mm-dd'; date-time columns hold
-- 'yyyy-mm-dd hh:mm:ss.zzz' (the zero date is '1899-12-30 00:00:00.000').
-- RecStat: 1 = live, 2 = deleted (rows are kept).

CREATE TABLE dbo.DEFINITIONS (
    DefinitionId INTEGER PRIMARY KEY AUTOINCREMENT,
    RecordType   INTEGER NOT NULL CHECK (RecordType BETWEEN 0 AND 25),
    Code         TEXT NOT NULL DEFAULT '',
    Name         TEXT NOT NULL DEFAULT '',
    X1           TEXT NOT NULL DEFAULT '',
    X2           TEXT NOT NULL DEFAULT '',
    X3           TEXT NOT NULL DEFAULT '',
    X4           TEXT NOT NULL DEFAULT '',
    X5           TEXT NOT NULL DEFAULT '',
    SeniorOwner  INTEGER NOT NULL DEFAULT 0,
    Commentary   TEXT NOT NULL DEFAULT '',
    RecStat      INTEGER NOT NULL DEFAULT 1,
    CreatedBy    TEXT NOT NULL DEFAULT '',
    CreateDate   TEXT NOT NULL DEFAULT '',
    UpdatedBy    TEXT NOT NULL DEFAULT '',
    UpdateDate   TEXT NOT NULL DEFAULT ''
);
-- Codes are unique under one parent: bank branches per bank, cities per
-- country, and the same safe may be authorised for several payment agencies.
CREATE UNIQUE INDEX dbo.UX_DEFINITIONS_CODE ON DEFINITIONS (RecordType, SeniorOwner, Code) WHERE RecStat = 1;
CREATE INDEX dbo.IX_DEFINITIONS_OWNER ON DEFINITIONS (RecordType, SeniorOwner);

CREATE TABLE dbo.CUSTOMERS (
    CustomerId               INTEGER PRIMARY KEY AUTOINCREMENT,
    CustomerCode             TEXT NOT NULL DEFAULT '',
    CustomerName             TEXT NOT NULL DEFAULT '',
    TaxOffice                TEXT NOT NULL DEFAULT '',
    TaxNumber                TEXT NOT NULL DEFAULT '',
    Address                  TEXT NOT NULL DEFAULT '',
    CityId                   INTEGER NOT NULL DEFAULT 0,
    CountryId                INTEGER NOT NULL DEFAULT 0,
    Telephone                TEXT NOT NULL DEFAULT '',
    Gsm                      TEXT NOT NULL DEFAULT '',
    Fax                      TEXT NOT NULL DEFAULT '',
    EMail                    TEXT NOT NULL DEFAULT '',
    AccountCode              TEXT NOT NULL DEFAULT '',
    OFTAccountCode           TEXT NOT NULL DEFAULT '',
    VatoffAccountCode        TEXT NOT NULL DEFAULT '',
    TaxfreeAccountCode       TEXT NOT NULL DEFAULT '',
    CustomerAssistantId      INTEGER NOT NULL DEFAULT 0,
    AccountantId             INTEGER NOT NULL DEFAULT 0,
    TaxfreeReturnMethod      INTEGER NOT NULL DEFAULT 0,
    TaxfreeReturnTableId     INTEGER NOT NULL DEFAULT 0,
    TaxfreeTouristRate10     REAL NOT NULL DEFAULT 0,
    TaxfreeTouristRate20     REAL NOT NULL DEFAULT 0,
    TaxfreeCompanyRate10     REAL NOT NULL DEFAULT 0,
    TaxfreeCompanyRate20     REAL NOT NULL DEFAULT 0,
    VatoffCommissionRate     REAL NOT NULL DEFAULT 0,
    OFTCommissionRate        REAL NOT NULL DEFAULT 0,
    OFTCommissionType        INTEGER NOT NULL DEFAULT 0,
    ExportCommissionRate     REAL NOT NULL DEFAULT 0,
    ExportCommissionType     INTEGER NOT NULL DEFAULT 0,
    IsOFTCustomer            INTEGER NOT NULL DEFAULT 0,
    IsGcbCustomer            INTEGER NOT NULL DEFAULT 0,
    IsVatoffCustomer         INTEGER NOT NULL DEFAULT 0,
    IsTaxfreeCustomer        INTEGER NOT NULL DEFAULT 0,
    RecStat                  INTEGER NOT NULL DEFAULT 1,
    CreatedBy                TEXT NOT NULL DEFAULT '',
    CreateDate               TEXT NOT NULL DEFAULT '',
    UpdatedBy                TEXT NOT NULL DEFAULT '',
    UpdateDate               TEXT NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX dbo.UX_CUSTOMERS_CODE ON CUSTOMERS (CustomerCode) WHERE RecStat = 1;

CREATE TABLE dbo.CUSTOMER_SHOPS (
    ShopId      INTEGER PRIMARY KEY AUTOINCREMENT,
    CustomerId  INTEGER NOT NULL REFERENCES CUSTOMERS (CustomerId),
    ShopCode    TEXT NOT NULL DEFAULT '' CHECK (length(ShopCode) <= 3),
    ShopName    TEXT NOT NULL DEFAULT '',
    RecStat     INTEGER NOT NULL DEFAULT 1,
    CreatedBy   TEXT NOT NULL DEFAULT '',
    CreateDate  TEXT NOT NULL DEFAULT ''
);
CREATE INDEX dbo.IX_CUSTOMER_SHOPS_CUSTOMER ON CUSTOMER_SHOPS (CustomerId);

CREATE TABLE dbo.USER_GROUPS (
    GroupId          INTEGER PRIMARY KEY AUTOINCREMENT,
    GroupName        TEXT NOT NULL DEFAULT '',
    GroupType        INTEGER NOT NULL CHECK (GroupType BETWEEN 1 AND 6),
    PaymentAgencyId  INTEGER NOT NULL DEFAULT 0,
    RecStat          INTEGER NOT NULL DEFAULT 1
);

-- One row per group and menu ID 0..81.
CREATE TABLE dbo.USER_GROUP_RIGHTS (
    GroupId     INTEGER NOT NULL REFERENCES USER_GROUPS (GroupId) ON DELETE CASCADE,
    MenuID      INTEGER NOT NULL CHECK (MenuID BETWEEN 0 AND 81),
    Visible     INTEGER NOT NULL DEFAULT 0,
    "Append"    INTEGER NOT NULL DEFAULT 0,
    "Update"    INTEGER NOT NULL DEFAULT 0,
    "Delete"    INTEGER NOT NULL DEFAULT 0,
    Print       INTEGER NOT NULL DEFAULT 0,
    Lookup      INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (GroupId, MenuID)
);

-- UserId is the login name. PasswordHash holds "pbkdf2$iter$salt$hash"; the
-- password itself is never stored.
CREATE TABLE dbo.USERS (
    UserId              TEXT PRIMARY KEY COLLATE NOCASE,
    UserName            TEXT NOT NULL DEFAULT '',
    UserSurname         TEXT NOT NULL DEFAULT '',
    EMail               TEXT NOT NULL DEFAULT '',
    PasswordHash        TEXT NOT NULL DEFAULT '',
    CustomerId          INTEGER NOT NULL DEFAULT -1,
    ShopId              INTEGER NOT NULL DEFAULT -1,
    GroupId             INTEGER NOT NULL REFERENCES USER_GROUPS (GroupId),
    PaymentSafeId       INTEGER NOT NULL DEFAULT -1,
    Notes               TEXT NOT NULL DEFAULT '',
    UserEnabled         INTEGER NOT NULL DEFAULT 1,
    FailCount           INTEGER NOT NULL DEFAULT 0,
    MustChangePassword  INTEGER NOT NULL DEFAULT 0,
    Mobile              TEXT NOT NULL DEFAULT '',
    PasswordChangeDate  TEXT NOT NULL DEFAULT '',
    RecStat             INTEGER NOT NULL DEFAULT 1,
    CreatedBy           TEXT NOT NULL DEFAULT '',
    CreateDate          TEXT NOT NULL DEFAULT ''
);

CREATE TABLE dbo.USER_SESSIONS (
    SessionId     TEXT PRIMARY KEY,
    UserId        TEXT NOT NULL REFERENCES USERS (UserId),
    LoginDate     TEXT NOT NULL DEFAULT '',
    LastSeen      TEXT NOT NULL DEFAULT '',
    CustomerId    INTEGER NOT NULL DEFAULT -1,
    ShopId        INTEGER NOT NULL DEFAULT -1,
    ClientAddress TEXT NOT NULL DEFAULT '',
    Active        INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX dbo.IX_USER_SESSIONS_USER ON USER_SESSIONS (UserId);

CREATE TABLE dbo.OFT_PRODUCTS (
    URUN_ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    URUN_KODU       TEXT NOT NULL DEFAULT '',
    URUN_ADI        TEXT NOT NULL DEFAULT '',
    URUN_KISA_ADI   TEXT NOT NULL DEFAULT '',
    URUN_GTIP       TEXT NOT NULL DEFAULT '',
    BIRIM_ID        INTEGER NOT NULL DEFAULT 0,
    KDV_ORANI       INTEGER NOT NULL DEFAULT 0 CHECK (KDV_ORANI BETWEEN 0 AND 100),
    MINIMUM_FIYAT   REAL NOT NULL DEFAULT 0,
    MAKSIMUM_FIYAT  REAL NOT NULL DEFAULT 0,
    RecStat         INTEGER NOT NULL DEFAULT 1
);
CREATE UNIQUE INDEX dbo.UX_OFT_PRODUCTS_CODE ON OFT_PRODUCTS (URUN_KODU) WHERE RecStat = 1;

CREATE TABLE dbo.VATOFF_PRODUCTS (
    ProductId              INTEGER PRIMARY KEY AUTOINCREMENT,
    CustomerId             INTEGER NOT NULL REFERENCES CUSTOMERS (CustomerId),
    ProductCode            TEXT NOT NULL DEFAULT '',
    ProductName            TEXT NOT NULL DEFAULT '',
    ProductShortName       TEXT NOT NULL DEFAULT '',
    ProductGtip            TEXT NOT NULL DEFAULT '',
    ProductUnitId          INTEGER NOT NULL DEFAULT 0,
    ProductVatRate         INTEGER NOT NULL DEFAULT 0 CHECK (ProductVatRate BETWEEN 0 AND 100),
    ProductSpecialVatRate  INTEGER NOT NULL DEFAULT 0 CHECK (ProductSpecialVatRate BETWEEN 0 AND 100),
    ProductGroupId         INTEGER NOT NULL DEFAULT 0,
    RecStat                INTEGER NOT NULL DEFAULT 1
);
CREATE UNIQUE INDEX dbo.UX_VATOFF_PRODUCTS_CODE ON VATOFF_PRODUCTS (CustomerId, ProductCode) WHERE RecStat = 1;

-- RateDate is the day at midnight ('yyyy-mm-dd 00:00:00.000'), RateTime 'hh:mm:ss'.
CREATE TABLE dbo.CURRENCY_RATES (
    RateId        INTEGER PRIMARY KEY AUTOINCREMENT,
    CurrencyId    INTEGER NOT NULL,
    RateDate      TEXT NOT NULL,
    RateTime      TEXT NOT NULL DEFAULT '00:00:00',
    CurrencyRate  REAL NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX dbo.UX_CURRENCY_RATES_DAY ON CURRENCY_RATES (CurrencyId, RateDate);

CREATE TABLE dbo.PARAMETERS (
    Parameter  TEXT PRIMARY KEY,
    Value      TEXT NOT NULL DEFAULT ''
);

CREATE TABLE dbo.PRINT_FORMS (
    PrintFormId    INTEGER PRIMARY KEY AUTOINCREMENT,
    PrintFormName  TEXT NOT NULL DEFAULT '',
    PrintForm      TEXT NOT NULL DEFAULT '',
    ItemId         INTEGER NOT NULL DEFAULT 0 CHECK (ItemId BETWEEN 0 AND 2),
    CustomerId     INTEGER NOT NULL DEFAULT -1,
    RecStat        INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE dbo.FILES (
    FileId      INTEGER PRIMARY KEY AUTOINCREMENT,
    FileName    TEXT NOT NULL DEFAULT '',
    Content     BLOB,
    CreatedBy   TEXT NOT NULL DEFAULT '',
    CreateDate  TEXT NOT NULL DEFAULT ''
);

CREATE TABLE dbo.INVOICE_TAXFREE_RETURN_TABLE (
    ReturnTableRowId  INTEGER PRIMARY KEY AUTOINCREMENT,
    ReturnTableId     INTEGER NOT NULL,
    VatRate           TEXT NOT NULL,
    PriceFirst        REAL NOT NULL DEFAULT 0,
    PriceLast         REAL NOT NULL DEFAULT 0,
    ReturnValue       REAL NOT NULL DEFAULT 0
);
CREATE INDEX dbo.IX_RETURN_TABLE ON INVOICE_TAXFREE_RETURN_TABLE (ReturnTableId, VatRate);

CREATE TABLE dbo.COMPENDIUM (
    CompendiumId          TEXT PRIMARY KEY,
    CompendiumNo          INTEGER NOT NULL,
    CompendiumDate        TEXT NOT NULL DEFAULT '',
    CustomerId            INTEGER NOT NULL,
    ExpiryDate            TEXT NOT NULL DEFAULT '',
    CompendiumType        INTEGER NOT NULL,
    CommissionRate        REAL NOT NULL DEFAULT 0,
    CommissionType        INTEGER NOT NULL DEFAULT -1,
    RecStat               INTEGER NOT NULL DEFAULT 1,
    AccountancyConnected  TEXT NOT NULL DEFAULT 'H',
    AccountancyDate       TEXT NOT NULL DEFAULT '1899-12-30 00:00:00.000',
    AccountancyReference  TEXT NOT NULL DEFAULT '',
    CreatedBy             TEXT NOT NULL DEFAULT '',
    CreateDate            TEXT NOT NULL DEFAULT '',
    UpdatedBy             TEXT NOT NULL DEFAULT '',
    UpdateDate            TEXT NOT NULL DEFAULT '',
    DeletedBy             TEXT NOT NULL DEFAULT '',
    DeleteDate            TEXT NOT NULL DEFAULT ''
);

-- Safe movements: RecType 1 = refund, 2 = fund transfer. CompendiumId is ''
-- while the payment is in no summary.
CREATE TABLE dbo.INVOICE_TAXFREE_PAYMENT (
    TaxfreePaymentId             TEXT PRIMARY KEY,
    OperationNo                  INTEGER NOT NULL DEFAULT 0,
    OperationDate                TEXT NOT NULL DEFAULT '',
    TaxfreeInvoiceId             TEXT NOT NULL DEFAULT '',
    CustomerId                   INTEGER NOT NULL DEFAULT 0,
    ShopId                       INTEGER NOT NULL DEFAULT 0,
    InvoiceDate                  TEXT NOT NULL DEFAULT '',
    InvoiceSerial                TEXT NOT NULL DEFAULT '',
    InvoiceNo                    TEXT NOT NULL DEFAULT '',
    TouristNameSurname           TEXT NOT NULL DEFAULT '',
    TouristNationalityId         INTEGER NOT NULL DEFAULT 0,
    TouristPassportId            TEXT NOT NULL DEFAULT '',
    AccountsPayableId            INTEGER NOT NULL DEFAULT 0,
    CustomId                     INTEGER NOT NULL DEFAULT 0,
    ApproveDate                  TEXT NOT NULL DEFAULT '',
    ApproveNo                    TEXT NOT NULL DEFAULT '',
    Note                         TEXT NOT NULL DEFAULT '',
    SubTotal8                    REAL NOT NULL DEFAULT 0,
    SubTotal10                   REAL NOT NULL DEFAULT 0,
    SubTotal18                   REAL NOT NULL DEFAULT 0,
    SubTotal20                   REAL NOT NULL DEFAULT 0,
    SubTotal                     REAL NOT NULL DEFAULT 0,
    Vat8                         REAL NOT NULL DEFAULT 0,
    Vat10                        REAL NOT NULL DEFAULT 0,
    Vat18                        REAL NOT NULL DEFAULT 0,
    Vat20                        REAL NOT NULL DEFAULT 0,
    VatTotal                     REAL NOT NULL DEFAULT 0,
    LineTotal8                   REAL NOT NULL DEFAULT 0,
    LineTotal10                  REAL NOT NULL DEFAULT 0,
    LineTotal18                  REAL NOT NULL DEFAULT 0,
    LineTotal20                  REAL NOT NULL DEFAULT 0,
    GrandTotal                   REAL NOT NULL DEFAULT 0,
    PaymentCost                  REAL NOT NULL DEFAULT 0,
    CommissionTotal              REAL NOT NULL DEFAULT 0,
    ReturnTotal                  REAL NOT NULL DEFAULT 0,
    CurrencyId                   INTEGER NOT NULL DEFAULT 0,
    CurrencyRate                 REAL NOT NULL DEFAULT 0,
    CurrencyTotal                REAL NOT NULL DEFAULT 0,
    RecordType                   INTEGER NOT NULL DEFAULT 1,
    RecType                      INTEGER NOT NULL DEFAULT 1,
    eInvoice                     TEXT NOT NULL DEFAULT '',
    RecStat                      INTEGER NOT NULL DEFAULT 1,
    CompendiumId                 TEXT NOT NULL DEFAULT '',
    CompendiumConnected          TEXT NOT NULL DEFAULT 'H',
    CompendiumDate               TEXT NOT NULL DEFAULT '1899-12-30 00:00:00.000',
    CompendiumNo                 TEXT NOT NULL DEFAULT '',
    AccountancyConnected         TEXT NOT NULL DEFAULT 'H',
    AccountancyDate              TEXT NOT NULL DEFAULT '1899-12-30 00:00:00.000',
    AccountancyReference         TEXT NOT NULL DEFAULT '',
    AccountancyPaymentReference  TEXT NOT NULL DEFAULT '',
    AccountancyExpenseReference  TEXT NOT NULL DEFAULT '',
    PaymentUser                  TEXT NOT NULL DEFAULT '',
    PaymentTime                  TEXT NOT NULL DEFAULT '',
    CreatedBy                    TEXT NOT NULL DEFAULT '',
    CreateDate                   TEXT NOT NULL DEFAULT '',
    UpdatedBy                    TEXT NOT NULL DEFAULT '',
    UpdateDate                   TEXT NOT NULL DEFAULT ''
);
CREATE INDEX dbo.IX_TAXFREE_PAYMENT_SAFE ON INVOICE_TAXFREE_PAYMENT (AccountsPayableId, OperationDate);
CREATE INDEX dbo.IX_TAXFREE_PAYMENT_CUSTOMER ON INVOICE_TAXFREE_PAYMENT (CustomerId, CompendiumId);

CREATE TABLE dbo.INVOICE_VATOFF_MASTER (
    InvoiceId                  TEXT PRIMARY KEY,
    InvoiceDate                TEXT NOT NULL DEFAULT '',
    InvoiceSerial              TEXT NOT NULL DEFAULT '',
    InvoiceNo                  TEXT NOT NULL DEFAULT '',
    ReferenceNo                TEXT NOT NULL DEFAULT '',
    RFIDId                     TEXT NOT NULL DEFAULT '',
    Representer                TEXT NOT NULL DEFAULT '',
    Note                       TEXT NOT NULL DEFAULT '',
    TouristNameSurname         TEXT NOT NULL DEFAULT '',
    TouristNationalityId       INTEGER NOT NULL DEFAULT 0,
    TouristPassportId          TEXT NOT NULL DEFAULT '',
    TouristAdress              TEXT NOT NULL DEFAULT '',
    TouristTelephone           TEXT NOT NULL DEFAULT '',
    TouristHotelName           TEXT NOT NULL DEFAULT '',
    CustomId                   INTEGER NOT NULL DEFAULT 0,
    DestinationCountryId       INTEGER NOT NULL DEFAULT 0,
    DestinationCityName        TEXT NOT NULL DEFAULT '',
    LeavingDate                TEXT NOT NULL DEFAULT '',
    LeavingTime                TEXT NOT NULL DEFAULT '',
    TransportTypeId            INTEGER NOT NULL DEFAULT 0,
    TransportCompanyId         INTEGER NOT NULL DEFAULT 0,
    TransportCompanyJourneyNo  TEXT NOT NULL DEFAULT '',
    TouristAgencyId            INTEGER NOT NULL DEFAULT 0,
    TouristGuideName           TEXT NOT NULL DEFAULT '',
    InvoiceNote                TEXT NOT NULL DEFAULT '',
    InvoicePrinted             TEXT NOT NULL DEFAULT 'H',
    InvoicePrintedCount        INTEGER NOT NULL DEFAULT 0,
    InvoicePrintedBy           TEXT NOT NULL DEFAULT '',
    InvoicePrintDate           TEXT NOT NULL DEFAULT '',
    InvoiceApproved            TEXT NOT NULL DEFAULT 'B',
    InvoiceApproveDate         TEXT NOT NULL DEFAULT '',
    InvoiceApproveNo           TEXT NOT NULL DEFAULT '',
    InvoiceApproveStatus       TEXT NOT NULL DEFAULT '',
    InvoiceApprovedBy          TEXT NOT NULL DEFAULT '',
    CustomerId                 INTEGER NOT NULL DEFAULT 0,
    ShopId                     INTEGER NOT NULL DEFAULT 0,
    CustomerAssistentId        INTEGER NOT NULL DEFAULT 0,
    RecStat                    INTEGER NOT NULL DEFAULT 1,
    CompendiumId               TEXT NOT NULL DEFAULT '',
    CompendiumConnected        TEXT NOT NULL DEFAULT 'H',
    CompendiumDate             TEXT NOT NULL DEFAULT '1899-12-30 00:00:00.000',
    CompendiumNo               TEXT NOT NULL DEFAULT '',
    CommissionRate             REAL NOT NULL DEFAULT 0,
    CommissionTotal            REAL NOT NULL DEFAULT 0,
    AccountancyConnected       TEXT NOT NULL DEFAULT 'H',
    AccountancyDate            TEXT NOT NULL DEFAULT '1899-12-30 00:00:00.000',
    AccountancyReference       TEXT NOT NULL DEFAULT '',
    CreatedBy                  TEXT NOT NULL DEFAULT '',
    CreateDate                 TEXT NOT NULL DEFAULT '',
    UpdatedBy                  TEXT NOT NULL DEFAULT '',
    UpdateDate                 TEXT NOT NULL DEFAULT ''
);
CREATE INDEX dbo.IX_VATOFF_MASTER_CUSTOMER ON INVOICE_VATOFF_MASTER (CustomerId, InvoiceDate);

CREATE TABLE dbo.INVOICE_VATOFF_DETAIL (
    DetailId               INTEGER PRIMARY KEY AUTOINCREMENT,
    InvoiceId              TEXT NOT NULL REFERENCES INVOICE_VATOFF_MASTER (InvoiceId) ON DELETE CASCADE,
    LineNo                 INTEGER NOT NULL DEFAULT 0,
    ProductId              INTEGER NOT NULL DEFAULT 0,
    ProductCode            TEXT NOT NULL DEFAULT '',
    ProductName            TEXT NOT NULL DEFAULT '',
    ProductNameOrginal     TEXT NOT NULL DEFAULT '',
    ProductNote            TEXT NOT NULL DEFAULT '',
    ProductShortName       TEXT NOT NULL DEFAULT '',
    ProductGtip            TEXT NOT NULL DEFAULT '',
    Quantity               REAL NOT NULL DEFAULT 0,
    UnitId                 INTEGER NOT NULL DEFAULT 0,
    UnitPrice              REAL NOT NULL DEFAULT 0,
    VatRate                INTEGER NOT NULL DEFAULT 0,
    SpecialVatRate         INTEGER NOT NULL DEFAULT 0,
    LineTotal              REAL NOT NULL DEFAULT 0,
    LineVAT                REAL NOT NULL DEFAULT 0
);
CREATE INDEX dbo.IX_VATOFF_DETAIL_INVOICE ON INVOICE_VATOFF_DETAIL (InvoiceId);

CREATE TABLE dbo.INVOICE_VATOFF_PAYMENT (
    PaymentRowId             INTEGER PRIMARY KEY AUTOINCREMENT,
    InvoiceId                TEXT NOT NULL REFERENCES INVOICE_VATOFF_MASTER (InvoiceId) ON DELETE CASCADE,
    PaymentAmount            REAL NOT NULL DEFAULT 0,
    CurrencyId               INTEGER NOT NULL DEFAULT 0,
    CurrencyRate             REAL NOT NULL DEFAULT 0,
    LocalCurrencyEquivalent  REAL NOT NULL DEFAULT 0,
    PaymentTypeId            INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX dbo.IX_VATOFF_PAYMENT_INVOICE ON INVOICE_VATOFF_PAYMENT (InvoiceId);
