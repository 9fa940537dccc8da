#pragma once

// What the summary transfer needs of the accounting ERP: a session with
// login and last error, data objects (vouchers 26, service invoices 19) with
// header fields and transaction lines, posting with a returned reference,
// validation errors, and deletion by reference. The one implementation here
// is the stand-in ERP (StandInErp.h); a connector to the real product would
// implement the same two interfaces.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class IErpDataObject
{
public:
    virtual ~IErpDataObject() = default;

    // Starts a new, empty document (header fields and no lines).
    virtual void newRecord() = 0;
    virtual void setField(const QString &name, const QVariant &value) = 0;
    virtual QVariant field(const QString &name) const = 0;
    // Lines of the field "TRANSACTIONS": an appended line becomes the last.
    virtual void appendLine() = 0;
    virtual int lineCount() const = 0;
    virtual void setLineField(int line, const QString &name, const QVariant &value) = 0;

    // Stores the document; true when stored, and field("INTERNAL_REFERENCE")
    // then holds its reference.
    virtual bool post() = 0;
    // After a failed post or delete: the validation errors (may be none) and
    // the error description.
    virtual QStringList validationErrors() const = 0;
    virtual QString errorDescription() const = 0;
    // Deletes the stored document of this kind with that reference.
    virtual bool deleteByReference(int reference) = 0;
};

class IErpApplication
{
public:
    virtual ~IErpApplication() = default;

    virtual void disconnect() = 0;
    virtual bool login(const QString &userName, const QString &password, int firmNr, int periodNr) = 0;
    virtual QString lastErrorString() const = 0;
    // 26: accounting vouchers; 19: service invoices. Null when not logged in.
    virtual std::unique_ptr<IErpDataObject> newDataObject(int kind) = 0;
};

// The ERP this installation uses, from the erp-* settings.
std::unique_ptr<IErpApplication> createErpApplication();
