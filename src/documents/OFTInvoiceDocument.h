#pragma once

// A special invoice (ÖFT) as its entry window edits it: the record, its
// product lines, the exchange rate in use and the totals, made exactly as
// the service stores them (OFTInvoiceAmounts), the checks in the order
// the clerk meets them, and the service calls.

#include "Document.h"
#include "RecordTableModel.h"
#include "OFTInvoiceAmounts.h"
#include "VelstorDocumentRecords.h"

// One product line of the special invoice (the window's R_Data).
struct OFTInvoiceLine
{
    Q_GADGET
    Q_PROPERTY(int UrunId MEMBER UrunId)
    Q_PROPERTY(QString UrunKodu MEMBER UrunKodu)
    Q_PROPERTY(QString UrunAdi MEMBER UrunAdi)
    Q_PROPERTY(QString UrunKisaAdi MEMBER UrunKisaAdi)
    Q_PROPERTY(QString UrunGTIP MEMBER UrunGTIP)
    Q_PROPERTY(double Miktar MEMBER Miktar)
    Q_PROPERTY(int BirimId MEMBER BirimId)
    Q_PROPERTY(QString Birim MEMBER Birim)
    Q_PROPERTY(double BirimFiyat MEMBER BirimFiyat)
    Q_PROPERTY(int KDV MEMBER KDV)
    Q_PROPERTY(double KDVTutari MEMBER KDVTutari)
    Q_PROPERTY(double ToplamTutar MEMBER ToplamTutar)
    Q_PROPERTY(double Agirlik MEMBER Agirlik)
    Q_PROPERTY(int KoliNo MEMBER KoliNo)
public:
    int UrunId = 0;
    QString UrunKodu;
    QString UrunAdi;
    QString UrunKisaAdi;
    QString UrunGTIP;
    double Miktar = 0.0;
    int BirimId = 0;
    QString Birim;
    double BirimFiyat = 0.0;
    int KDV = 0;
    double KDVTutari = 0.0;
    double ToplamTutar = 0.0;
    double Agirlik = 0.0;
    int KoliNo = 0;
    bool operator==(const OFTInvoiceLine &) const = default;
};
Q_DECLARE_METATYPE(OFTInvoiceLine)

class OFTInvoiceDocument : public Document<TOFTInvoice>
{
public:
    // Columns of the line grid.
    enum Column { ColCode, ColName, ColQuantity, ColUnit, ColPrice, ColVat, ColTotal, ColWeight, ColBox };

    OFTInvoiceDocument();

    // System administrators and customs officers fill in the customs part.
    bool customsSide() const { return m_customsSide; }
    void setCustomsSide(bool on) { m_customsSide = on; }

    RecordTableModel<OFTInvoiceLine> &lines() { return m_lines; }
    const RecordTableModel<OFTInvoiceLine> &lines() const { return m_lines; }
    void clearLines(); // one empty line
    // Fills the line with the product of that code (or id); false when none.
    bool fillLineWithProduct(int row, int productId, const QString &code);

    // The exchange rate in use (4 places) and the goods value in the currency.
    Decimal rate() const { return m_rate; }
    void setRate(Decimal rate) { m_rate = rate; }
    Decimal goodsValue() const { return m_goodsValue; }
    void setGoodsValue(Decimal value) { m_goodsValue = value; }
    // The rate of the currency on the day the invoice's side uses; 0 when none.
    Decimal rateOn(int currencyId) const;

    // Line totals and the invoice's totals; the goods value follows the
    // shown sub-total when a rate is known and keeps its figure otherwise.
    void calculate();
    const OFTInvoiceAmounts &amounts() const { return m_amounts; }

    // The lines with a product into the record, with the totals as shown.
    void linesToRecord();

    // The first rule the invoice breaks: the field's caption and message;
    // `row`/`column` name a line cell when the rule is about a line.
    DocumentCheck check() const override;
    int problemRow() const { return m_problemRow; }
    int problemColumn() const { return m_problemColumn; }

    QString resultText(int code, DocumentOperation operation) const override;
    // Counts a confirmed print on the service (customs side only).
    void countPrint();

protected:
    TOFTInvoice blankRecord() const override;
    std::optional<TOFTInvoice> fetch(const QString &id) override;
    int store(const TOFTInvoice &record, DocumentOperation operation) override;
    void cleared() override;
    void loadedRecord() override;

private:
    RecordTableModel<OFTInvoiceLine> m_lines;
    OFTInvoiceAmounts m_amounts;
    Decimal m_rate;
    Decimal m_goodsValue;
    bool m_customsSide = false;
    mutable int m_problemRow = -1;
    mutable int m_problemColumn = -1;
};
