#pragma once

// The VAT-off invoice as a document (see Document.h): the invoice record, its
// lines as the line grid shows them, the exact totals, the checks before a
// save or a print, and the service calls. TVatoffInvoiceForm shows it and
// writes the clerk's entries into it; nothing here reads a widget.

#include "Document.h"
#include "Money.h"
#include "VelstorDocumentRecords.h"

#include <QMetaType>

// One line of the invoice as the window keeps it.
struct R_Data
{
    Q_GADGET
    Q_PROPERTY(int ProductId MEMBER ProductId)
    Q_PROPERTY(QString ProductCode MEMBER ProductCode)
    Q_PROPERTY(QString ProductName MEMBER ProductName)
    Q_PROPERTY(QString ProductNameOrginal MEMBER ProductNameOrginal)
    Q_PROPERTY(QString ProductNote MEMBER ProductNote)
    Q_PROPERTY(QString ProductShortName MEMBER ProductShortName)
    Q_PROPERTY(QString ProductGtip MEMBER ProductGtip)
    Q_PROPERTY(double ProductQuantity MEMBER ProductQuantity)
    Q_PROPERTY(int ProductUnitId MEMBER ProductUnitId)
    Q_PROPERTY(QString ProductUnitName MEMBER ProductUnitName)
    Q_PROPERTY(double ProductUnitPrice MEMBER ProductUnitPrice)
    Q_PROPERTY(int ProductVatRate MEMBER ProductVatRate)
    Q_PROPERTY(int ProductSpecialVatRate MEMBER ProductSpecialVatRate)
    Q_PROPERTY(double LineVatTotal MEMBER LineVatTotal)
    Q_PROPERTY(double LineSpecialVatTotal MEMBER LineSpecialVatTotal)
    Q_PROPERTY(double LineTotal MEMBER LineTotal)
public:
    int ProductId = 0;
    QString ProductCode;
    QString ProductName;
    QString ProductNameOrginal;
    QString ProductNote;
    QString ProductShortName;
    QString ProductGtip;
    double ProductQuantity = 0.0;
    int ProductUnitId = 0;
    QString ProductUnitName;
    double ProductUnitPrice = 0.0;
    int ProductVatRate = 0;
    int ProductSpecialVatRate = 0;
    double LineVatTotal = 0.0;
    double LineSpecialVatTotal = 0.0;
    double LineTotal = 0.0;

    bool operator==(const R_Data &) const = default;
};

Q_DECLARE_METATYPE(R_Data)

class VatoffInvoiceDocument : public Document<TVatoffInvoice>
{
public:
    VatoffInvoiceDocument();

    // The line table: always at least one line (an empty one to type into).
    const QList<R_Data> &lines() const { return m_lines; }
    // A record's products as lines (one empty line for none); its totals follow.
    void setLines(const QList<R_Data> &lines);
    // The line as the clerk edited it; the totals follow.
    void setLine(int row, const R_Data &line);
    int appendLine();
    // Removes a line; the only line is emptied instead.
    void removeLine(int row);
    // A typed code, trimmed.
    void setLineCode(int row, const QString &code);
    // The line takes the product the service finds by id, or by code with id
    // -1 (of the customer acted for, -1 for any); quantity and price stay as
    // typed. False when the service finds none: the line stays as typed.
    bool fillLineWithProduct(int row, int productId, const QString &code, int customerId);
    // The note of a line with a product; the printed name carries it.
    void setLineNote(int row, const QString &note);
    // A unit price from the currency calculator: four places.
    void setLinePrice(int row, double price);

    // Exact totals of the lines with a code.
    const VatoffTotals &totals() const { return m_totals; }

    // Acting for a customer and shop (the window's emulated ones).
    void actFor(int customerId, int shopId);
    // A user who is not a company user must have chosen the shop.
    void setShopRequired(bool required) { m_shopRequired = required; }

    // The first rule the invoice breaks, in the clerk's order: lines, their
    // amounts, dates, required fields, the shop.
    DocumentCheck check() const override;
    QString resultText(int code, DocumentOperation operation) const override;

    // A record shown as it is (a window's getValuesFromRecord), not as stored.
    void setRecord(const TVatoffInvoice &record);
    // The products of the lines with a product and the rounded totals, as
    // sent; into the document's own record after every change of a line.
    void writeLinesAndTotals(TVatoffInvoice &record) const;

    // A print that went to the printer: one more, and printed.
    void countPrint();
    // Tells the service of the print (its answer is not used).
    void sendPrintCount();

    // Empty fields, today's dates, no choices, "H" printed, "B" awaiting approval.
    static TVatoffInvoice blankInvoice();

protected:
    TVatoffInvoice blankRecord() const override { return blankInvoice(); }
    std::optional<TVatoffInvoice> fetch(const QString &id) override;
    int store(const TVatoffInvoice &record, DocumentOperation operation) override;
    void cleared() override;
    void loadedRecord() override;

private:
    void linesFromRecord();
    void recalculate();

    QList<R_Data> m_lines;
    VatoffTotals m_totals;
    bool m_shopRequired = false;
};
