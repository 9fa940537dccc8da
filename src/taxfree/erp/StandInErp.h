#pragma once

// A stand-in for the accounting ERP, for demos and tests: it keeps what is
// posted in its own SQLite file (created on first use), numbers documents per
// kind, refuses a voucher whose debits and credits differ or that has a line
// without an account code (a service invoice without a customer account or a
// line without a service code) with validation errors, and can be told to
// refuse every login or every post.
//
// What it holds: table DOCUMENTS (Reference, Kind, Firm, Period, Number,
// DocNumber, DocDate, Notes, Header as JSON, PostedAt) and table LINES
// (Reference, LineNo, Sign, GlCode, Debit, Credit, MasterCode, Price,
// Description, Fields as JSON); amounts as decimal text.

#include "ErpApplication.h"

struct StandInErpSettings
{
    QString file;
    bool refuseLogin = false;
    bool refusePost = false;
};

class StandInErp : public IErpApplication
{
public:
    explicit StandInErp(StandInErpSettings settings);
    ~StandInErp() override;

    void disconnect() override;
    bool login(const QString &userName, const QString &password, int firmNr, int periodNr) override;
    QString lastErrorString() const override { return m_lastError; }
    std::unique_ptr<IErpDataObject> newDataObject(int kind) override;

private:
    bool openFile();

    StandInErpSettings m_settings;
    QString m_connection;
    QString m_lastError;
    bool m_loggedIn = false;
    int m_firm = 0;
    int m_period = 0;
};
