/*
 * Declares the value records that carry business documents and report rows across the protocol:
 * special invoices with their lines, purchase instructions with their invoice details, VAT-off
 * invoices with lines and payments, tax-free refunds, receipt texts, invoice-book deliveries and
 * three report rows. Each struct is a Q_GADGET whose Q_PROPERTY list names every field with MEMBER
 * access, so code can read and write a field by name through the static meta-object without a
 * QObject. Parent records own their child rows by value in QList aliases. A defaulted operator==
 * compares every field, child lists included.
 */
#pragma once

// Wire records of the business documents and reports. Field order is wire
// order; defaults are 0 / empty / false / no date. Text flags hold "E"/"H",
// approval states "E"/"H"/"B".

#include "VelstorRecords.h"

// One special-invoice line.
struct TOFTInvoiceProduct
{
    // A gadget is a plain value type: it can be copied, kept in a QList and compared, and its
    // properties are reached through TOFTInvoiceProduct::staticMetaObject rather than through an
    // object instance. Each property name is the field name, so renaming a field also renames the
    // key used to reach it by name.
    Q_GADGET
    Q_PROPERTY(int URUN_ID MEMBER URUN_ID)
    Q_PROPERTY(QString URUN_KODU MEMBER URUN_KODU)
    Q_PROPERTY(QString URUN_ADI MEMBER URUN_ADI)
    Q_PROPERTY(QString URUN_KISA_ADI MEMBER URUN_KISA_ADI)
    Q_PROPERTY(QString URUN_GTIP MEMBER URUN_GTIP)
    Q_PROPERTY(double MIKTAR MEMBER MIKTAR)
    Q_PROPERTY(int BIRIM_ID MEMBER BIRIM_ID)
    Q_PROPERTY(QString BIRIM MEMBER BIRIM)
    Q_PROPERTY(double BIRIM_FIYATI MEMBER BIRIM_FIYATI)
    Q_PROPERTY(int KDV_ORANI MEMBER KDV_ORANI)
    Q_PROPERTY(double AGIRLIK MEMBER AGIRLIK)
    Q_PROPERTY(int KOLI_NO MEMBER KOLI_NO)
    Q_PROPERTY(double SATIR_TUTARI MEMBER SATIR_TUTARI)
public:
    // An integer here, whereas the invoice key TOFTInvoice::ID is a QString, so code that moves
    // ids between the two must convert them.
    int URUN_ID = 0;
    QString URUN_KODU;
    QString URUN_ADI;
    QString URUN_KISA_ADI;
    QString URUN_GTIP;
    // MIKTAR, BIRIM_FIYATI and SATIR_TUTARI are stored independently, and nothing in this record
    // derives SATIR_TUTARI. A line of 3 at 12.5 carries 37.5 only if the sender filled it in.
    double MIKTAR = 0.0;
    int BIRIM_ID = 0;
    QString BIRIM;
    double BIRIM_FIYATI = 0.0;
    int KDV_ORANI = 0;
    double AGIRLIK = 0.0;
    // KOLI_NO is an int on each line, whereas the invoice's KOLI_SAYISI and KOLI_NUMARASI are
    // text.
    int KOLI_NO = 0;
    double SATIR_TUTARI = 0.0;
    // Defaulted equality compares every field exactly, doubles included, so a MIKTAR of 0.1 + 0.2
    // does not equal a MIKTAR of 0.3.
    bool operator==(const TOFTInvoiceProduct &) const = default;
};

using TDatasetOFTInvoiceProducts = QList<TOFTInvoiceProduct>;

// Special invoice; the DIIB groups of ten keep their order 1 to 10.
struct TOFTInvoice
{
    // Many fields come in id and name pairs, such as UYRUK_ID with UYRUK_ULKE, KARGO_FIRMASI_ID
    // with KARGO_ADI and GUMRUK_KAPISI_ID with GUMRUK_KAPISI. Both halves travel, and nothing here
    // updates the name when the id changes.
    Q_GADGET
    Q_PROPERTY(QString ID MEMBER ID)
    Q_PROPERTY(QString TURIST_ADI MEMBER TURIST_ADI)
    Q_PROPERTY(int UYRUK_ID MEMBER UYRUK_ID)
    Q_PROPERTY(QString UYRUK_ULKE MEMBER UYRUK_ULKE)
    Q_PROPERTY(QString PASAPORT_NO MEMBER PASAPORT_NO)
    Q_PROPERTY(QDate FATURA_TARIHI MEMBER FATURA_TARIHI)
    Q_PROPERTY(QString FATURA_SERISI MEMBER FATURA_SERISI)
    Q_PROPERTY(QString FATURA_NUMARASI MEMBER FATURA_NUMARASI)
    Q_PROPERTY(QDate IMALATCI_FATURA_TARIHI MEMBER IMALATCI_FATURA_TARIHI)
    Q_PROPERTY(QString IMALATCI_FATURA_SERISI MEMBER IMALATCI_FATURA_SERISI)
    Q_PROPERTY(QString IMALATCI_FATURA_NUMARASI MEMBER IMALATCI_FATURA_NUMARASI)
    Q_PROPERTY(QDate IMALATCI_IRSALIYE_TARIHI MEMBER IMALATCI_IRSALIYE_TARIHI)
    Q_PROPERTY(QString IMALATCI_IRSALIYE_SERISI MEMBER IMALATCI_IRSALIYE_SERISI)
    Q_PROPERTY(QString IMALATCI_IRSALIYE_NUMARASI MEMBER IMALATCI_IRSALIYE_NUMARASI)
    Q_PROPERTY(QString IMALATCI_VERGI_DAIRESI MEMBER IMALATCI_VERGI_DAIRESI)
    Q_PROPERTY(QString IMALATCI_VERGI_DAIRENO MEMBER IMALATCI_VERGI_DAIRENO)
    Q_PROPERTY(QString YAN_SANAYICI MEMBER YAN_SANAYICI)
    Q_PROPERTY(int KARGO_FIRMASI_ID MEMBER KARGO_FIRMASI_ID)
    Q_PROPERTY(QString KARGO_ADI MEMBER KARGO_ADI)
    Q_PROPERTY(QString KOLI_SAYISI MEMBER KOLI_SAYISI)
    Q_PROPERTY(QString KOLI_NUMARASI MEMBER KOLI_NUMARASI)
    Q_PROPERTY(QString OZEL_NOT MEMBER OZEL_NOT)
    Q_PROPERTY(int BEYANDA_BULUNAN_ID MEMBER BEYANDA_BULUNAN_ID)
    Q_PROPERTY(QString BEYANDA_BULUNAN_ADI MEMBER BEYANDA_BULUNAN_ADI)
    Q_PROPERTY(int ESYANIN_GIDECEGI_ULKE_ID MEMBER ESYANIN_GIDECEGI_ULKE_ID)
    Q_PROPERTY(QString ESYANIN_GIDECEGI_ULKE MEMBER ESYANIN_GIDECEGI_ULKE)
    Q_PROPERTY(QDate BEYAN_TARIHI MEMBER BEYAN_TARIHI)
    Q_PROPERTY(int GUMRUK_KAPISI_ID MEMBER GUMRUK_KAPISI_ID)
    Q_PROPERTY(QString GUMRUK_KAPISI MEMBER GUMRUK_KAPISI)
    Q_PROPERTY(QString ONAYLANDI MEMBER ONAYLANDI)
    Q_PROPERTY(QDate ONAY_TARIHI MEMBER ONAY_TARIHI)
    Q_PROPERTY(QString ONAY_NO MEMBER ONAY_NO)
    Q_PROPERTY(int FATURA_DOVIZ_ID MEMBER FATURA_DOVIZ_ID)
    Q_PROPERTY(QString FATURA_DOVIZ_KODU MEMBER FATURA_DOVIZ_KODU)
    Q_PROPERTY(double FATURA_DOVIZ_KURU MEMBER FATURA_DOVIZ_KURU)
    Q_PROPERTY(QDate FATURA_DOVIZ_KURU_TARIHI MEMBER FATURA_DOVIZ_KURU_TARIHI)
    Q_PROPERTY(double FATURA_ESYANIN_KIYMETI MEMBER FATURA_ESYANIN_KIYMETI)
    Q_PROPERTY(int FATURA_FIRMA_ID MEMBER FATURA_FIRMA_ID)
    Q_PROPERTY(QString FATURA_FIRMA_UNVANI MEMBER FATURA_FIRMA_UNVANI)
    Q_PROPERTY(double FATURA_TOPLAM_MIKTAR MEMBER FATURA_TOPLAM_MIKTAR)
    Q_PROPERTY(double FATURA_TOPLAM_AGIRLIK MEMBER FATURA_TOPLAM_AGIRLIK)
    Q_PROPERTY(double FATURA_MATRAHI MEMBER FATURA_MATRAHI)
    Q_PROPERTY(double FATURA_KDV_TOPLAMI MEMBER FATURA_KDV_TOPLAMI)
    Q_PROPERTY(double FATURA_GENEL_TOPLAMI MEMBER FATURA_GENEL_TOPLAMI)
    Q_PROPERTY(QString FATURA_MATRAHI_YAZI_ILE MEMBER FATURA_MATRAHI_YAZI_ILE)
    Q_PROPERTY(QString FATURA_TOPLAMI_YAZI_ILE MEMBER FATURA_TOPLAMI_YAZI_ILE)
    Q_PROPERTY(int FATURA_YAZDIRILDI MEMBER FATURA_YAZDIRILDI)
    Q_PROPERTY(QString FATURA_YAZDIRILDIHARF MEMBER FATURA_YAZDIRILDIHARF)
    Q_PROPERTY(QString DIIB1_NO MEMBER DIIB1_NO)
    Q_PROPERTY(QDate DIIB1_TARIH MEMBER DIIB1_TARIH)
    Q_PROPERTY(QString DIIB2_NO MEMBER DIIB2_NO)
    Q_PROPERTY(QDate DIIB2_TARIH MEMBER DIIB2_TARIH)
    Q_PROPERTY(QString SATIR_NO1 MEMBER SATIR_NO1)
    Q_PROPERTY(QString SATIR_NO2 MEMBER SATIR_NO2)
    Q_PROPERTY(QString SATIR_NO3 MEMBER SATIR_NO3)
    Q_PROPERTY(QString SATIR_NO4 MEMBER SATIR_NO4)
    Q_PROPERTY(QString SATIR_NO5 MEMBER SATIR_NO5)
    Q_PROPERTY(QString SATIR_NO6 MEMBER SATIR_NO6)
    Q_PROPERTY(QString SATIR_NO7 MEMBER SATIR_NO7)
    Q_PROPERTY(QString SATIR_NO8 MEMBER SATIR_NO8)
    Q_PROPERTY(QString SATIR_NO9 MEMBER SATIR_NO9)
    Q_PROPERTY(QString SATIR_NO10 MEMBER SATIR_NO10)
    Q_PROPERTY(QString DIIB_SIRA_NO1 MEMBER DIIB_SIRA_NO1)
    Q_PROPERTY(QString DIIB_SIRA_NO2 MEMBER DIIB_SIRA_NO2)
    Q_PROPERTY(QString DIIB_SIRA_NO3 MEMBER DIIB_SIRA_NO3)
    Q_PROPERTY(QString DIIB_SIRA_NO4 MEMBER DIIB_SIRA_NO4)
    Q_PROPERTY(QString DIIB_SIRA_NO5 MEMBER DIIB_SIRA_NO5)
    Q_PROPERTY(QString DIIB_SIRA_NO6 MEMBER DIIB_SIRA_NO6)
    Q_PROPERTY(QString DIIB_SIRA_NO7 MEMBER DIIB_SIRA_NO7)
    Q_PROPERTY(QString DIIB_SIRA_NO8 MEMBER DIIB_SIRA_NO8)
    Q_PROPERTY(QString DIIB_SIRA_NO9 MEMBER DIIB_SIRA_NO9)
    Q_PROPERTY(QString DIIB_SIRA_NO10 MEMBER DIIB_SIRA_NO10)
    Q_PROPERTY(double AGIRLIK1 MEMBER AGIRLIK1)
    Q_PROPERTY(double AGIRLIK2 MEMBER AGIRLIK2)
    Q_PROPERTY(double AGIRLIK3 MEMBER AGIRLIK3)
    Q_PROPERTY(double AGIRLIK4 MEMBER AGIRLIK4)
    Q_PROPERTY(double AGIRLIK5 MEMBER AGIRLIK5)
    Q_PROPERTY(double AGIRLIK6 MEMBER AGIRLIK6)
    Q_PROPERTY(double AGIRLIK7 MEMBER AGIRLIK7)
    Q_PROPERTY(double AGIRLIK8 MEMBER AGIRLIK8)
    Q_PROPERTY(double AGIRLIK9 MEMBER AGIRLIK9)
    Q_PROPERTY(double AGIRLIK10 MEMBER AGIRLIK10)
    Q_PROPERTY(TDatasetOFTInvoiceProducts FaturaUrunler MEMBER FaturaUrunler)
public:
    // The key is text, unlike the integer ids the invoice refers to, such as UYRUK_ID or
    // KARGO_FIRMASI_ID.
    QString ID;
    QString TURIST_ADI;
    int UYRUK_ID = 0;
    QString UYRUK_ULKE;
    QString PASAPORT_NO;
    // Every QDate here starts as a null date, which IsNoDate in VelstorCodes.h treats as no date.
    // A 1899-12-30 from the wire means the same thing, yet operator== still sees the two values as
    // different. Dates therefore compare equal only after both have gone through RealDateOrNull.
    QDate FATURA_TARIHI;
    QString FATURA_SERISI;
    QString FATURA_NUMARASI;
    QDate IMALATCI_FATURA_TARIHI;
    QString IMALATCI_FATURA_SERISI;
    QString IMALATCI_FATURA_NUMARASI;
    QDate IMALATCI_IRSALIYE_TARIHI;
    QString IMALATCI_IRSALIYE_SERISI;
    QString IMALATCI_IRSALIYE_NUMARASI;
    QString IMALATCI_VERGI_DAIRESI;
    QString IMALATCI_VERGI_DAIRENO;
    QString YAN_SANAYICI;
    int KARGO_FIRMASI_ID = 0;
    QString KARGO_ADI;
    // KOLI_SAYISI is text rather than a number, so it is stored and compared exactly as entered.
    QString KOLI_SAYISI;
    QString KOLI_NUMARASI;
    QString OZEL_NOT;
    int BEYANDA_BULUNAN_ID = 0;
    QString BEYANDA_BULUNAN_ADI;
    int ESYANIN_GIDECEGI_ULKE_ID = 0;
    QString ESYANIN_GIDECEGI_ULKE;
    QDate BEYAN_TARIHI;
    int GUMRUK_KAPISI_ID = 0;
    QString GUMRUK_KAPISI;
    // ONAYLANDI is a text flag, and ONAY_TARIHI and ONAY_NO sit beside it. Nothing here ties them
    // together, so the flag and the date and number can disagree.
    QString ONAYLANDI;
    QDate ONAY_TARIHI;
    QString ONAY_NO;
    int FATURA_DOVIZ_ID = 0;
    QString FATURA_DOVIZ_KODU;
    // The rate defaults to 0.0 and its date to no date until the sender fills them; the two are
    // separate fields.
    double FATURA_DOVIZ_KURU = 0.0;
    QDate FATURA_DOVIZ_KURU_TARIHI;
    double FATURA_ESYANIN_KIYMETI = 0.0;
    int FATURA_FIRMA_ID = 0;
    QString FATURA_FIRMA_UNVANI;
    double FATURA_TOPLAM_MIKTAR = 0.0;
    double FATURA_TOPLAM_AGIRLIK = 0.0;
    // The three totals and the two YAZI_ILE texts are stored values, not recomputed from
    // FaturaUrunler. Changing a line leaves them as they were until the sender updates them.
    double FATURA_MATRAHI = 0.0;
    double FATURA_KDV_TOPLAMI = 0.0;
    double FATURA_GENEL_TOPLAMI = 0.0;
    QString FATURA_MATRAHI_YAZI_ILE;
    QString FATURA_TOPLAMI_YAZI_ILE;
    // The printed state travels twice, as the int FATURA_YAZDIRILDI and as the text
    // FATURA_YAZDIRILDIHARF, and each is set separately.
    int FATURA_YAZDIRILDI = 0;
    QString FATURA_YAZDIRILDIHARF;
    QString DIIB1_NO;
    QDate DIIB1_TARIH;
    QString DIIB2_NO;
    QDate DIIB2_TARIH;
    // SATIR_NO1 to SATIR_NO10 are ten fixed slots, not a list, so an eleventh entry has nowhere to
    // go and an unused slot stays empty. Slot i can be reached by building the property name from
    // prefix and number: SATIR_NO3, DIIB_SIRA_NO3 and AGIRLIK3 make up the third group.
    QString SATIR_NO1;
    QString SATIR_NO2;
    QString SATIR_NO3;
    QString SATIR_NO4;
    QString SATIR_NO5;
    QString SATIR_NO6;
    QString SATIR_NO7;
    QString SATIR_NO8;
    QString SATIR_NO9;
    QString SATIR_NO10;
    QString DIIB_SIRA_NO1;
    QString DIIB_SIRA_NO2;
    QString DIIB_SIRA_NO3;
    QString DIIB_SIRA_NO4;
    QString DIIB_SIRA_NO5;
    QString DIIB_SIRA_NO6;
    QString DIIB_SIRA_NO7;
    QString DIIB_SIRA_NO8;
    QString DIIB_SIRA_NO9;
    QString DIIB_SIRA_NO10;
    // AGIRLIK1 to AGIRLIK10 default to 0.0. They are separate from FATURA_TOPLAM_AGIRLIK and from
    // each line's AGIRLIK, and no field here is summed from the others.
    double AGIRLIK1 = 0.0;
    double AGIRLIK2 = 0.0;
    double AGIRLIK3 = 0.0;
    double AGIRLIK4 = 0.0;
    double AGIRLIK5 = 0.0;
    double AGIRLIK6 = 0.0;
    double AGIRLIK7 = 0.0;
    double AGIRLIK8 = 0.0;
    double AGIRLIK9 = 0.0;
    double AGIRLIK10 = 0.0;
    // operator== compares the lines element by element and in order, so the same lines in a
    // different order make two invoices unequal.
    TDatasetOFTInvoiceProducts FaturaUrunler;
    bool operator==(const TOFTInvoice &) const = default;
};

// One row of the special-invoice list.
struct TOFTInvoiceList
{
    // Its fields are the names listColumns(lkOFTInvoices) returns, but in a different order:
    // column 13 of that list is FATURA_TARIHI, the sixteenth field here, so a column number is not
    // a field position. The ids and IMALATCI_IRSALIYE_SERISI have no column.
    Q_GADGET
    Q_PROPERTY(QString FATURAID MEMBER FATURAID)
    Q_PROPERTY(QString BASIM_YAPILDI MEMBER BASIM_YAPILDI)
    Q_PROPERTY(int FATURA_FIRMAID MEMBER FATURA_FIRMAID)
    Q_PROPERTY(QString IMALATCI_UNVANI MEMBER IMALATCI_UNVANI)
    Q_PROPERTY(QDate IMALATCI_FATURA_TARIHI MEMBER IMALATCI_FATURA_TARIHI)
    Q_PROPERTY(QString IMALATCI_FATURA_SERISI MEMBER IMALATCI_FATURA_SERISI)
    Q_PROPERTY(QString IMALATCI_FATURA_NUMARASI MEMBER IMALATCI_FATURA_NUMARASI)
    Q_PROPERTY(QString KOLI_SAYISI MEMBER KOLI_SAYISI)
    Q_PROPERTY(QString KOLI_NUMARASI MEMBER KOLI_NUMARASI)
    Q_PROPERTY(int KARGOID MEMBER KARGOID)
    Q_PROPERTY(QString KARGO_ADI MEMBER KARGO_ADI)
    Q_PROPERTY(QString TURIST_ADI MEMBER TURIST_ADI)
    Q_PROPERTY(int UYRUKID MEMBER UYRUKID)
    Q_PROPERTY(QString UYRUK MEMBER UYRUK)
    Q_PROPERTY(QString PASAPORT_NO MEMBER PASAPORT_NO)
    Q_PROPERTY(QDate FATURA_TARIHI MEMBER FATURA_TARIHI)
    Q_PROPERTY(QString FATURA_SERISI MEMBER FATURA_SERISI)
    Q_PROPERTY(QString FATURA_NUMARASI MEMBER FATURA_NUMARASI)
    Q_PROPERTY(double IMALATCI_FATURA_TUTARI MEMBER IMALATCI_FATURA_TUTARI)
    Q_PROPERTY(QDate IMALATCI_IRSALIYE_TARIHI MEMBER IMALATCI_IRSALIYE_TARIHI)
    Q_PROPERTY(QString IMALATCI_IRSALIYE_SERISI MEMBER IMALATCI_IRSALIYE_SERISI)
    Q_PROPERTY(QString IMALATCI_IRSALIYE_NUMARASI MEMBER IMALATCI_IRSALIYE_NUMARASI)
    Q_PROPERTY(QString DIIB1_NO MEMBER DIIB1_NO)
    Q_PROPERTY(QDate DIIB1_TARIH MEMBER DIIB1_TARIH)
    Q_PROPERTY(QString DIIB2_NO MEMBER DIIB2_NO)
    Q_PROPERTY(QDate DIIB2_TARIH MEMBER DIIB2_TARIH)
    Q_PROPERTY(int BEYANDA_BULUNANID MEMBER BEYANDA_BULUNANID)
    Q_PROPERTY(QString BEYANDA_BULUNAN MEMBER BEYANDA_BULUNAN)
    Q_PROPERTY(int ESYANIN_GIDECEGI_ULKEID MEMBER ESYANIN_GIDECEGI_ULKEID)
    Q_PROPERTY(QString ESYANIN_GIDECEGI_ULKE MEMBER ESYANIN_GIDECEGI_ULKE)
    Q_PROPERTY(double FATURA_ESYANIN_KIYMETI MEMBER FATURA_ESYANIN_KIYMETI)
    Q_PROPERTY(int FATURA_DOVIZID MEMBER FATURA_DOVIZID)
    Q_PROPERTY(QString FATURA_DOVIZ MEMBER FATURA_DOVIZ)
    Q_PROPERTY(double FATURA_DOVIZ_KURU MEMBER FATURA_DOVIZ_KURU)
    Q_PROPERTY(QDate FATURA_DOVIZ_KURU_TARIHI MEMBER FATURA_DOVIZ_KURU_TARIHI)
    Q_PROPERTY(int GUMRUK_KAPISI_ID MEMBER GUMRUK_KAPISI_ID)
    Q_PROPERTY(QString GUMRUK_KAPISI MEMBER GUMRUK_KAPISI)
    Q_PROPERTY(QDate ONAY_TARIHI MEMBER ONAY_TARIHI)
    Q_PROPERTY(QString ONAY_NO MEMBER ONAY_NO)
public:
    // Column 0 of the list and its key; it is text, like TOFTInvoice::ID.
    QString FATURAID;
    QString BASIM_YAPILDI;
    // Most ids here drop the underscore the full invoice uses, as in FATURA_FIRMAID against
    // FATURA_FIRMA_ID and UYRUKID against UYRUK_ID. UYRUK and FATURA_DOVIZ stand where the full
    // record has UYRUK_ULKE and FATURA_DOVIZ_KODU. Copying between the two records by property
    // name therefore needs an explicit pairing.
    int FATURA_FIRMAID = 0;
    QString IMALATCI_UNVANI;
    QDate IMALATCI_FATURA_TARIHI;
    QString IMALATCI_FATURA_SERISI;
    QString IMALATCI_FATURA_NUMARASI;
    QString KOLI_SAYISI;
    QString KOLI_NUMARASI;
    // KARGOID pairs with TOFTInvoice::KARGO_FIRMASI_ID, while KARGO_ADI has the same name in both
    // records.
    int KARGOID = 0;
    QString KARGO_ADI;
    QString TURIST_ADI;
    int UYRUKID = 0;
    QString UYRUK;
    QString PASAPORT_NO;
    QDate FATURA_TARIHI;
    QString FATURA_SERISI;
    QString FATURA_NUMARASI;
    // IMALATCI_FATURA_TUTARI exists only in the list row; TOFTInvoice has no field of that name.
    double IMALATCI_FATURA_TUTARI = 0.0;
    QDate IMALATCI_IRSALIYE_TARIHI;
    QString IMALATCI_IRSALIYE_SERISI;
    QString IMALATCI_IRSALIYE_NUMARASI;
    QString DIIB1_NO;
    QDate DIIB1_TARIH;
    QString DIIB2_NO;
    QDate DIIB2_TARIH;
    int BEYANDA_BULUNANID = 0;
    QString BEYANDA_BULUNAN;
    int ESYANIN_GIDECEGI_ULKEID = 0;
    QString ESYANIN_GIDECEGI_ULKE;
    double FATURA_ESYANIN_KIYMETI = 0.0;
    int FATURA_DOVIZID = 0;
    QString FATURA_DOVIZ;
    double FATURA_DOVIZ_KURU = 0.0;
    QDate FATURA_DOVIZ_KURU_TARIHI;
    int GUMRUK_KAPISI_ID = 0;
    QString GUMRUK_KAPISI;
    QDate ONAY_TARIHI;
    QString ONAY_NO;
    bool operator==(const TOFTInvoiceList &) const = default;
};

using TDatasetInvoiceOFTList = QList<TOFTInvoiceList>;

// One special invoice under a purchase instruction.
struct TDABDetail
{
    // Every name listColumns(lkDABAvailableInvoices) returns, from OFTId at column 0 to
    // TalimataAcikTutar at column 8, is a field of this record. DABId, DABDetailId, HarcananTutar,
    // DusulecekTutar and DovizId have no column there.
    Q_GADGET
    Q_PROPERTY(QString DABId MEMBER DABId)
    Q_PROPERTY(QString DABDetailId MEMBER DABDetailId)
    Q_PROPERTY(QString OFTId MEMBER OFTId)
    Q_PROPERTY(QDate OFTTarihi MEMBER OFTTarihi)
    Q_PROPERTY(QString OFTSeri MEMBER OFTSeri)
    Q_PROPERTY(QString OFTNo MEMBER OFTNo)
    Q_PROPERTY(QString OFTImalatciFirmaAdi MEMBER OFTImalatciFirmaAdi)
    Q_PROPERTY(double ToplamTutar MEMBER ToplamTutar)
    Q_PROPERTY(double HarcananTutar MEMBER HarcananTutar)
    Q_PROPERTY(double TalimataAcikTutar MEMBER TalimataAcikTutar)
    Q_PROPERTY(double DusulecekTutar MEMBER DusulecekTutar)
    Q_PROPERTY(QString DovizId MEMBER DovizId)
    Q_PROPERTY(QString DovizKodu MEMBER DovizKodu)
    Q_PROPERTY(double DovizKuru MEMBER DovizKuru)
    Q_PROPERTY(QString EsyaninGidecegiUlke MEMBER EsyaninGidecegiUlke)
    Q_PROPERTY(QString GumrukKapisi MEMBER GumrukKapisi)
    Q_PROPERTY(QDate GumrukOnayTarihi MEMBER GumrukOnayTarihi)
    Q_PROPERTY(QString GumrukOnayNo MEMBER GumrukOnayNo)
public:
    QString DABId;
    QString DABDetailId;
    QString OFTId;
    QDate OFTTarihi;
    QString OFTSeri;
    QString OFTNo;
    QString OFTImalatciFirmaAdi;
    // The four amounts are stored side by side and all default to 0.0; none of them is computed
    // from the others here.
    double ToplamTutar = 0.0;
    double HarcananTutar = 0.0;
    double TalimataAcikTutar = 0.0;
    double DusulecekTutar = 0.0;
    // DovizId is text, while the owning TDABRecord keeps DABDovizID as an int, so comparing a
    // detail's currency with its instruction's needs a conversion.
    QString DovizId;
    QString DovizKodu;
    double DovizKuru = 0.0;
    QString EsyaninGidecegiUlke;
    QString GumrukKapisi;
    QDate GumrukOnayTarihi;
    QString GumrukOnayNo;
    bool operator==(const TDABDetail &) const = default;
};

using TDatasetDABDetails = QList<TDABDetail>;

// Foreign-currency purchase instruction.
struct TDABRecord
{
    // listColumns(lkDABRecords) names nine of these fields. DABID is column 0, and DABPrinted is
    // column 1 although it is the fifteenth field. The ids, the two Imalatci tax fields,
    // DABPrintedCount and DABDetails have no column.
    Q_GADGET
    Q_PROPERTY(QString DABID MEMBER DABID)
    Q_PROPERTY(QString DABTalimatNo MEMBER DABTalimatNo)
    Q_PROPERTY(QDate DABTalimatTarihi MEMBER DABTalimatTarihi)
    Q_PROPERTY(double DABTalimatTutari MEMBER DABTalimatTutari)
    Q_PROPERTY(int DABDovizID MEMBER DABDovizID)
    Q_PROPERTY(QString DABDovizKodu MEMBER DABDovizKodu)
    Q_PROPERTY(int DABBankaID MEMBER DABBankaID)
    Q_PROPERTY(QString DABBankaAdi MEMBER DABBankaAdi)
    Q_PROPERTY(int DABBankaSubeID MEMBER DABBankaSubeID)
    Q_PROPERTY(QString DABBankaSubeAdi MEMBER DABBankaSubeAdi)
    Q_PROPERTY(int DABFirmaID MEMBER DABFirmaID)
    Q_PROPERTY(QString ImalatciUnvani MEMBER ImalatciUnvani)
    Q_PROPERTY(QString ImalatciVergiDairesi MEMBER ImalatciVergiDairesi)
    Q_PROPERTY(QString ImalatciVergiNo MEMBER ImalatciVergiNo)
    Q_PROPERTY(QString DABPrinted MEMBER DABPrinted)
    Q_PROPERTY(int DABPrintedCount MEMBER DABPrintedCount)
    Q_PROPERTY(TDatasetDABDetails DABDetails MEMBER DABDetails)
public:
    QString DABID;
    QString DABTalimatNo;
    QDate DABTalimatTarihi;
    double DABTalimatTutari = 0.0;
    int DABDovizID = 0;
    QString DABDovizKodu;
    int DABBankaID = 0;
    QString DABBankaAdi;
    int DABBankaSubeID = 0;
    QString DABBankaSubeAdi;
    int DABFirmaID = 0;
    QString ImalatciUnvani;
    QString ImalatciVergiDairesi;
    QString ImalatciVergiNo;
    QString DABPrinted;
    // DABPrintedCount is an int kept apart from the text DABPrinted, and each is set separately.
    int DABPrintedCount = 0;
    // The instruction owns its details by value, and operator== compares them in order.
    TDatasetDABDetails DABDetails;
    bool operator==(const TDABRecord &) const = default;
};

using TDatasetDABList = QList<TDABRecord>;

// One line of TVatoffInvoice::InvoiceProducts. listColumns(lkVatoffProducts) uses the same product
// field names but adds ProductGroupId and ProductGroupName, which this record lacks. In turn, this
// record's quantity, price, note, CustomerId and LineTotal fields have no column in that list.
struct TVatoffInvoiceProduct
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
    Q_PROPERTY(int CustomerId MEMBER CustomerId)
    Q_PROPERTY(double LineTotal MEMBER LineTotal)
public:
    int ProductId = 0;
    QString ProductCode;
    QString ProductName;
    QString ProductNameOrginal;
    QString ProductNote;
    QString ProductShortName;
    QString ProductGtip;
    // Quantity, unit price and LineTotal are independent stored values: 2 at 15.0 carries a
    // LineTotal of 30.0 only if the sender set it.
    double ProductQuantity = 0.0;
    int ProductUnitId = 0;
    QString ProductUnitName;
    double ProductUnitPrice = 0.0;
    // Both rates, ProductVatRate and ProductSpecialVatRate, are whole numbers and default to 0.
    int ProductVatRate = 0;
    int ProductSpecialVatRate = 0;
    int CustomerId = 0;
    double LineTotal = 0.0;
    bool operator==(const TVatoffInvoiceProduct &) const = default;
};

using TDatasetVatoffInvoiceProducts = QList<TVatoffInvoiceProduct>;

// One payment of a VAT-off invoice, held in TVatoffInvoice::InvoicePayments. PaymentAmount,
// CurrencyRate and LocalCurrencyEquivalent are all stored as sent, and nothing here derives one
// from the others.
struct TVatoffInvoicePayment
{
    // CurrencyId with CurrencyCode, and PaymentTypeId with PaymentTypeCode, are id and code pairs
    // that travel together; changing one does not change the other.
    Q_GADGET
    Q_PROPERTY(double PaymentAmount MEMBER PaymentAmount)
    Q_PROPERTY(int CurrencyId MEMBER CurrencyId)
    Q_PROPERTY(QString CurrencyCode MEMBER CurrencyCode)
    Q_PROPERTY(double CurrencyRate MEMBER CurrencyRate)
    Q_PROPERTY(double LocalCurrencyEquivalent MEMBER LocalCurrencyEquivalent)
    Q_PROPERTY(int PaymentTypeId MEMBER PaymentTypeId)
    Q_PROPERTY(QString PaymentTypeCode MEMBER PaymentTypeCode)
public:
    double PaymentAmount = 0.0;
    int CurrencyId = 0;
    QString CurrencyCode;
    double CurrencyRate = 0.0;
    double LocalCurrencyEquivalent = 0.0;
    int PaymentTypeId = 0;
    QString PaymentTypeCode;
    bool operator==(const TVatoffInvoicePayment &) const = default;
};

using TDatasetVatoffInvoicePayments = QList<TVatoffInvoicePayment>;

// VAT-off invoice with its lines and payments.
struct TVatoffInvoice
{
    // TVatoffInvoiceList shares most of these field names but neither their order nor the full
    // set, so a list row cannot be turned into this record by position.
    Q_GADGET
    Q_PROPERTY(QString InvoiceId MEMBER InvoiceId)
    Q_PROPERTY(QDate InvoiceDate MEMBER InvoiceDate)
    Q_PROPERTY(QString InvoiceSerial MEMBER InvoiceSerial)
    Q_PROPERTY(QString InvoiceNo MEMBER InvoiceNo)
    Q_PROPERTY(QString ReferenceNo MEMBER ReferenceNo)
    Q_PROPERTY(QString RFIDId MEMBER RFIDId)
    Q_PROPERTY(QString Representer MEMBER Representer)
    Q_PROPERTY(QString Note MEMBER Note)
    Q_PROPERTY(QString TouristNameSurname MEMBER TouristNameSurname)
    Q_PROPERTY(int TouristNationalityId MEMBER TouristNationalityId)
    Q_PROPERTY(QString NationCountry MEMBER NationCountry)
    Q_PROPERTY(QString TouristPassportId MEMBER TouristPassportId)
    Q_PROPERTY(QString TouristAdress MEMBER TouristAdress)
    Q_PROPERTY(QString TouristTelephone MEMBER TouristTelephone)
    Q_PROPERTY(QString TouristHotelName MEMBER TouristHotelName)
    Q_PROPERTY(int CustomId MEMBER CustomId)
    Q_PROPERTY(QString CustomName MEMBER CustomName)
    Q_PROPERTY(int DestinationCountryId MEMBER DestinationCountryId)
    Q_PROPERTY(QString DestinationCountry MEMBER DestinationCountry)
    Q_PROPERTY(QString DestinationCityName MEMBER DestinationCityName)
    Q_PROPERTY(QDate LeavingDate MEMBER LeavingDate)
    Q_PROPERTY(QString LeavingTime MEMBER LeavingTime)
    Q_PROPERTY(int TransportTypeId MEMBER TransportTypeId)
    Q_PROPERTY(int TransportCompanyId MEMBER TransportCompanyId)
    Q_PROPERTY(QString TransportCompanyCode MEMBER TransportCompanyCode)
    Q_PROPERTY(QString TransportCompanyName MEMBER TransportCompanyName)
    Q_PROPERTY(QString TransportCompanyJourneyNo MEMBER TransportCompanyJourneyNo)
    Q_PROPERTY(int TouristAgencyId MEMBER TouristAgencyId)
    Q_PROPERTY(QString TouristAgencyCode MEMBER TouristAgencyCode)
    Q_PROPERTY(QString TouristAgencyName MEMBER TouristAgencyName)
    Q_PROPERTY(QString TouristGuideName MEMBER TouristGuideName)
    Q_PROPERTY(QString InvoiceNote MEMBER InvoiceNote)
    Q_PROPERTY(QString InvoicePrinted MEMBER InvoicePrinted)
    Q_PROPERTY(int InvoicePrintedCount MEMBER InvoicePrintedCount)
    Q_PROPERTY(QString InvoicePrintedBy MEMBER InvoicePrintedBy)
    Q_PROPERTY(QDate InvoicePrintDate MEMBER InvoicePrintDate)
    Q_PROPERTY(QString InvoiceApproved MEMBER InvoiceApproved)
    Q_PROPERTY(QDate InvoiceApproveDate MEMBER InvoiceApproveDate)
    Q_PROPERTY(QString InvoiceApproveNo MEMBER InvoiceApproveNo)
    Q_PROPERTY(QString InvoiceApproveStatus MEMBER InvoiceApproveStatus)
    Q_PROPERTY(int CustomerId MEMBER CustomerId)
    Q_PROPERTY(QString CustomerName MEMBER CustomerName)
    Q_PROPERTY(int ShopId MEMBER ShopId)
    Q_PROPERTY(QString ShopName MEMBER ShopName)
    Q_PROPERTY(int CustomerAssistentId MEMBER CustomerAssistentId)
    Q_PROPERTY(QString CustomerAssistentName MEMBER CustomerAssistentName)
    Q_PROPERTY(double InvoiceTotal MEMBER InvoiceTotal)
    Q_PROPERTY(double InvoiceVatTotal MEMBER InvoiceVatTotal)
    Q_PROPERTY(double InvoiceGrandTotal MEMBER InvoiceGrandTotal)
    Q_PROPERTY(QString InvoiceTotalLetters MEMBER InvoiceTotalLetters)
    Q_PROPERTY(QString InvoiceGrandTotalLetters MEMBER InvoiceGrandTotalLetters)
    Q_PROPERTY(TDatasetVatoffInvoiceProducts InvoiceProducts MEMBER InvoiceProducts)
    Q_PROPERTY(TDatasetVatoffInvoicePayments InvoicePayments MEMBER InvoicePayments)
public:
    // The key is text. It is column 0 of listColumns(lkVatoffInvoices) for the matching list row.
    QString InvoiceId;
    QDate InvoiceDate;
    QString InvoiceSerial;
    QString InvoiceNo;
    QString ReferenceNo;
    QString RFIDId;
    QString Representer;
    QString Note;
    QString TouristNameSurname;
    int TouristNationalityId = 0;
    QString NationCountry;
    QString TouristPassportId;
    QString TouristAdress;
    QString TouristTelephone;
    QString TouristHotelName;
    int CustomId = 0;
    QString CustomName;
    int DestinationCountryId = 0;
    QString DestinationCountry;
    QString DestinationCityName;
    // The leaving day is a QDate, but the time is free text in LeavingTime, so no QTime checks
    // apply to it.
    QDate LeavingDate;
    QString LeavingTime;
    int TransportTypeId = 0;
    int TransportCompanyId = 0;
    QString TransportCompanyCode;
    QString TransportCompanyName;
    QString TransportCompanyJourneyNo;
    int TouristAgencyId = 0;
    QString TouristAgencyCode;
    QString TouristAgencyName;
    QString TouristGuideName;
    QString InvoiceNote;
    // Printing is recorded in four fields: the InvoicePrinted text, a count, a name in
    // InvoicePrintedBy and a date. None of them is derived from another here.
    QString InvoicePrinted;
    int InvoicePrintedCount = 0;
    QString InvoicePrintedBy;
    QDate InvoicePrintDate;
    QString InvoiceApproved;
    QDate InvoiceApproveDate;
    QString InvoiceApproveNo;
    QString InvoiceApproveStatus;
    int CustomerId = 0;
    QString CustomerName;
    int ShopId = 0;
    QString ShopName;
    int CustomerAssistentId = 0;
    QString CustomerAssistentName;
    // The totals and their two letter texts are stored, not recomputed from InvoiceProducts, so
    // they stay as sent when lines change.
    double InvoiceTotal = 0.0;
    double InvoiceVatTotal = 0.0;
    double InvoiceGrandTotal = 0.0;
    QString InvoiceTotalLetters;
    QString InvoiceGrandTotalLetters;
    // Lines and payments are separate lists owned by value, and operator== compares both element
    // by element in order.
    TDatasetVatoffInvoiceProducts InvoiceProducts;
    TDatasetVatoffInvoicePayments InvoicePayments;
    bool operator==(const TVatoffInvoice &) const = default;
};

// One row of the VAT-off lists (Note comes before Representer here).
struct TVatoffInvoiceList
{
    // listColumns(lkVatoffInvoices) names these fields by column: column 14 is InvoiceTotal and
    // column 16 is InvoiceGrandTotal. TouristAgencyCode, TransportCompanyCode, InvoiceApprovedBy
    // and InvoiceSpecialVatTotal have no column.
    Q_GADGET
    Q_PROPERTY(QString InvoiceId MEMBER InvoiceId)
    Q_PROPERTY(QDate InvoiceDate MEMBER InvoiceDate)
    Q_PROPERTY(QString InvoiceSerial MEMBER InvoiceSerial)
    Q_PROPERTY(QString InvoiceNo MEMBER InvoiceNo)
    Q_PROPERTY(QString ReferenceNo MEMBER ReferenceNo)
    Q_PROPERTY(QString RFIDId MEMBER RFIDId)
    Q_PROPERTY(QString Note MEMBER Note)
    Q_PROPERTY(QString Representer MEMBER Representer)
    Q_PROPERTY(QString TouristNameSurname MEMBER TouristNameSurname)
    Q_PROPERTY(int TouristNationalityId MEMBER TouristNationalityId)
    Q_PROPERTY(QString NationCountry MEMBER NationCountry)
    Q_PROPERTY(QString TouristPassportId MEMBER TouristPassportId)
    Q_PROPERTY(QString TouristAdress MEMBER TouristAdress)
    Q_PROPERTY(QString TouristTelephone MEMBER TouristTelephone)
    Q_PROPERTY(QString TouristHotelName MEMBER TouristHotelName)
    Q_PROPERTY(int CustomId MEMBER CustomId)
    Q_PROPERTY(QString CustomName MEMBER CustomName)
    Q_PROPERTY(int DestinationCountryId MEMBER DestinationCountryId)
    Q_PROPERTY(QString DestinationCountry MEMBER DestinationCountry)
    Q_PROPERTY(QString DestinationCityName MEMBER DestinationCityName)
    Q_PROPERTY(QDate LeavingDate MEMBER LeavingDate)
    Q_PROPERTY(QString LeavingTime MEMBER LeavingTime)
    Q_PROPERTY(int TransportTypeId MEMBER TransportTypeId)
    Q_PROPERTY(int TransportCompanyId MEMBER TransportCompanyId)
    Q_PROPERTY(QString TransportCompanyCode MEMBER TransportCompanyCode)
    Q_PROPERTY(QString TransportCompanyName MEMBER TransportCompanyName)
    Q_PROPERTY(QString TransportCompanyJourneyNo MEMBER TransportCompanyJourneyNo)
    Q_PROPERTY(int TouristAgencyId MEMBER TouristAgencyId)
    Q_PROPERTY(QString TouristAgencyCode MEMBER TouristAgencyCode)
    Q_PROPERTY(QString TouristAgencyName MEMBER TouristAgencyName)
    Q_PROPERTY(QString TouristGuideName MEMBER TouristGuideName)
    Q_PROPERTY(QString InvoicePrinted MEMBER InvoicePrinted)
    Q_PROPERTY(QString InvoiceApproved MEMBER InvoiceApproved)
    Q_PROPERTY(QDate InvoiceApproveDate MEMBER InvoiceApproveDate)
    Q_PROPERTY(QString InvoiceApproveNo MEMBER InvoiceApproveNo)
    Q_PROPERTY(QString InvoiceApproveStatus MEMBER InvoiceApproveStatus)
    Q_PROPERTY(QString InvoiceApprovedBy MEMBER InvoiceApprovedBy)
    Q_PROPERTY(int CustomerId MEMBER CustomerId)
    Q_PROPERTY(QString CustomerName MEMBER CustomerName)
    Q_PROPERTY(int ShopId MEMBER ShopId)
    Q_PROPERTY(QString ShopName MEMBER ShopName)
    Q_PROPERTY(int CustomerAssistentId MEMBER CustomerAssistentId)
    Q_PROPERTY(QString CustomerAssistentName MEMBER CustomerAssistentName)
    Q_PROPERTY(double InvoiceTotal MEMBER InvoiceTotal)
    Q_PROPERTY(double InvoiceVatTotal MEMBER InvoiceVatTotal)
    Q_PROPERTY(double InvoiceSpecialVatTotal MEMBER InvoiceSpecialVatTotal)
    Q_PROPERTY(double InvoiceGrandTotal MEMBER InvoiceGrandTotal)
public:
    QString InvoiceId;
    QDate InvoiceDate;
    QString InvoiceSerial;
    QString InvoiceNo;
    QString ReferenceNo;
    QString RFIDId;
    // Because Note and Representer change places relative to TVatoffInvoice, any copy between the
    // two records must go by name, not by field position.
    QString Note;
    QString Representer;
    QString TouristNameSurname;
    int TouristNationalityId = 0;
    QString NationCountry;
    QString TouristPassportId;
    QString TouristAdress;
    QString TouristTelephone;
    QString TouristHotelName;
    int CustomId = 0;
    QString CustomName;
    int DestinationCountryId = 0;
    QString DestinationCountry;
    QString DestinationCityName;
    QDate LeavingDate;
    QString LeavingTime;
    int TransportTypeId = 0;
    int TransportCompanyId = 0;
    QString TransportCompanyCode;
    QString TransportCompanyName;
    QString TransportCompanyJourneyNo;
    int TouristAgencyId = 0;
    QString TouristAgencyCode;
    QString TouristAgencyName;
    QString TouristGuideName;
    QString InvoicePrinted;
    QString InvoiceApproved;
    QDate InvoiceApproveDate;
    QString InvoiceApproveNo;
    QString InvoiceApproveStatus;
    // InvoiceApprovedBy exists only in the list row; the full invoice has no field of this name.
    QString InvoiceApprovedBy;
    int CustomerId = 0;
    QString CustomerName;
    int ShopId = 0;
    QString ShopName;
    int CustomerAssistentId = 0;
    QString CustomerAssistentName;
    double InvoiceTotal = 0.0;
    double InvoiceVatTotal = 0.0;
    // InvoiceSpecialVatTotal also exists only here and has no list column, so the row carries it
    // but no column number reaches it.
    double InvoiceSpecialVatTotal = 0.0;
    double InvoiceGrandTotal = 0.0;
    bool operator==(const TVatoffInvoiceList &) const = default;
};

using TDatasetInvoiceVatoffList = QList<TVatoffInvoiceList>;

// Tax-free refund or fund transfer; rate groups in the order 8, 10, 18, 20.
struct TTaxfreePayment
{
    // Column 0 of listColumns(lkTaxfreePayments) is TaxfreePaymentId, the third field here, while
    // OperationNo, the first field, is column 1. All 25 names in that list are fields of this
    // record.
    Q_GADGET
    Q_PROPERTY(int OperationNo MEMBER OperationNo)
    Q_PROPERTY(QDate OperationDate MEMBER OperationDate)
    Q_PROPERTY(QString TaxfreePaymentId MEMBER TaxfreePaymentId)
    Q_PROPERTY(QString TaxfreeInvoiceId MEMBER TaxfreeInvoiceId)
    Q_PROPERTY(int CustomerId MEMBER CustomerId)
    Q_PROPERTY(QString CustomerName MEMBER CustomerName)
    Q_PROPERTY(int ShopId MEMBER ShopId)
    Q_PROPERTY(QString ShopName MEMBER ShopName)
    Q_PROPERTY(QDate InvoiceDate MEMBER InvoiceDate)
    Q_PROPERTY(QString InvoiceSerial MEMBER InvoiceSerial)
    Q_PROPERTY(QString InvoiceNo MEMBER InvoiceNo)
    Q_PROPERTY(QString TouristNameSurname MEMBER TouristNameSurname)
    Q_PROPERTY(int TouristNationalityId MEMBER TouristNationalityId)
    Q_PROPERTY(QString TouristNationalityName MEMBER TouristNationalityName)
    Q_PROPERTY(QString TouristPassportId MEMBER TouristPassportId)
    Q_PROPERTY(int AccountsPayableId MEMBER AccountsPayableId)
    Q_PROPERTY(QString AccountsPayableName MEMBER AccountsPayableName)
    Q_PROPERTY(int CustomId MEMBER CustomId)
    Q_PROPERTY(QString CustomName MEMBER CustomName)
    Q_PROPERTY(QDate ApproveDate MEMBER ApproveDate)
    Q_PROPERTY(QString ApproveNo MEMBER ApproveNo)
    Q_PROPERTY(QString Note MEMBER Note)
    Q_PROPERTY(double SubTotal8 MEMBER SubTotal8)
    Q_PROPERTY(double SubTotal10 MEMBER SubTotal10)
    Q_PROPERTY(double SubTotal18 MEMBER SubTotal18)
    Q_PROPERTY(double SubTotal20 MEMBER SubTotal20)
    Q_PROPERTY(double SubTotal MEMBER SubTotal)
    Q_PROPERTY(double Vat8 MEMBER Vat8)
    Q_PROPERTY(double Vat10 MEMBER Vat10)
    Q_PROPERTY(double Vat18 MEMBER Vat18)
    Q_PROPERTY(double Vat20 MEMBER Vat20)
    Q_PROPERTY(double VatTotal MEMBER VatTotal)
    Q_PROPERTY(double LineTotal8 MEMBER LineTotal8)
    Q_PROPERTY(double LineTotal10 MEMBER LineTotal10)
    Q_PROPERTY(double LineTotal18 MEMBER LineTotal18)
    Q_PROPERTY(double LineTotal20 MEMBER LineTotal20)
    Q_PROPERTY(double GrandTotal MEMBER GrandTotal)
    Q_PROPERTY(double PaymentCost MEMBER PaymentCost)
    Q_PROPERTY(double CommissionTotal MEMBER CommissionTotal)
    Q_PROPERTY(double ReturnTotal MEMBER ReturnTotal)
    Q_PROPERTY(int CurrencyId MEMBER CurrencyId)
    Q_PROPERTY(QString CurrencyName MEMBER CurrencyName)
    Q_PROPERTY(double CurrencyRate MEMBER CurrencyRate)
    Q_PROPERTY(double CurrencyTotal MEMBER CurrencyTotal)
    Q_PROPERTY(int RecordType MEMBER RecordType)
    Q_PROPERTY(QString CompendiumConnected MEMBER CompendiumConnected)
    Q_PROPERTY(QDate CompendiumDate MEMBER CompendiumDate)
    Q_PROPERTY(QString CompendiumNo MEMBER CompendiumNo)
    Q_PROPERTY(QString eInvoice MEMBER eInvoice)
public:
    // OperationNo is an int, while TaxfreePaymentId and TaxfreeInvoiceId are text.
    int OperationNo = 0;
    QDate OperationDate;
    QString TaxfreePaymentId;
    QString TaxfreeInvoiceId;
    int CustomerId = 0;
    QString CustomerName;
    int ShopId = 0;
    QString ShopName;
    QDate InvoiceDate;
    QString InvoiceSerial;
    QString InvoiceNo;
    QString TouristNameSurname;
    int TouristNationalityId = 0;
    QString TouristNationalityName;
    QString TouristPassportId;
    int AccountsPayableId = 0;
    QString AccountsPayableName;
    int CustomId = 0;
    QString CustomName;
    QDate ApproveDate;
    QString ApproveNo;
    QString Note;
    // Each rate has its own SubTotal, Vat and LineTotal field, but the overall SubTotal, VatTotal
    // and GrandTotal are separate stored fields. Nothing here adds up the per-rate values, so a
    // SubTotal8 of 100 and a SubTotal18 of 50 leave SubTotal at whatever was sent.
    double SubTotal8 = 0.0;
    double SubTotal10 = 0.0;
    double SubTotal18 = 0.0;
    double SubTotal20 = 0.0;
    double SubTotal = 0.0;
    double Vat8 = 0.0;
    double Vat10 = 0.0;
    double Vat18 = 0.0;
    double Vat20 = 0.0;
    double VatTotal = 0.0;
    double LineTotal8 = 0.0;
    double LineTotal10 = 0.0;
    double LineTotal18 = 0.0;
    double LineTotal20 = 0.0;
    double GrandTotal = 0.0;
    // These are three separate stored amounts. Only ReturnTotal and PaymentCost are list columns,
    // at 5 and 23.
    double PaymentCost = 0.0;
    double CommissionTotal = 0.0;
    double ReturnTotal = 0.0;
    // The currency travels by id and name, not code, and CurrencyTotal is stored next to
    // CurrencyRate without being derived from it.
    int CurrencyId = 0;
    QString CurrencyName;
    double CurrencyRate = 0.0;
    double CurrencyTotal = 0.0;
    // RecordType is the int behind column 10 of the tax-free payment list.
    int RecordType = 0;
    // The three Compendium fields and eInvoice default to empty text and no date, and none of them
    // is a list column.
    QString CompendiumConnected;
    QDate CompendiumDate;
    QString CompendiumNo;
    QString eInvoice;
    bool operator==(const TTaxfreePayment &) const = default;
};

using TDatasetTaxfreePaymentList = QList<TTaxfreePayment>;

// Ready-formatted texts of the refund receipt.
struct TTaxfreeCheckPrint
{
    // Every field, dates and totals included, is a QString. IsNoDate and numeric comparisons
    // cannot be applied without parsing the text back, and operator== compares the texts as
    // formatted.
    Q_GADGET
    Q_PROPERTY(QString PaymentPoint MEMBER PaymentPoint)
    Q_PROPERTY(QString PaymentNo MEMBER PaymentNo)
    Q_PROPERTY(QString Operator MEMBER Operator)
    Q_PROPERTY(QString CustomerName MEMBER CustomerName)
    Q_PROPERTY(QString ShopName MEMBER ShopName)
    Q_PROPERTY(QString InvoiceDate MEMBER InvoiceDate)
    Q_PROPERTY(QString InvoiceNo MEMBER InvoiceNo)
    Q_PROPERTY(QString InvoiceTotal MEMBER InvoiceTotal)
    Q_PROPERTY(QString CustomName MEMBER CustomName)
    Q_PROPERTY(QString ApproveDate MEMBER ApproveDate)
    Q_PROPERTY(QString ApproveNo MEMBER ApproveNo)
    Q_PROPERTY(QString PassportNo MEMBER PassportNo)
    Q_PROPERTY(QString RefundTotal MEMBER RefundTotal)
    Q_PROPERTY(QString eTaxfree MEMBER eTaxfree)
    Q_PROPERTY(QString WebAdress MEMBER WebAdress)
public:
    QString PaymentPoint;
    QString PaymentNo;
    QString Operator;
    QString CustomerName;
    QString ShopName;
    QString InvoiceDate;
    QString InvoiceNo;
    QString InvoiceTotal;
    QString CustomName;
    QString ApproveDate;
    QString ApproveNo;
    QString PassportNo;
    QString RefundTotal;
    QString eTaxfree;
    QString WebAdress;
    bool operator==(const TTaxfreeCheckPrint &) const = default;
};

// Delivery of a printed invoice book to a shop.
struct TInvoiceDelivery
{
    // listColumns(lkInvoiceDeliveries) names ten of these fields; the customer, shop, type and
    // printing-house ids have no column.
    Q_GADGET
    Q_PROPERTY(QString InvoiceDeliveryId MEMBER InvoiceDeliveryId)
    Q_PROPERTY(QDate OperationDate MEMBER OperationDate)
    Q_PROPERTY(int CustomerId MEMBER CustomerId)
    Q_PROPERTY(QString CustomerName MEMBER CustomerName)
    Q_PROPERTY(int ShopId MEMBER ShopId)
    Q_PROPERTY(QString ShopName MEMBER ShopName)
    Q_PROPERTY(QString InvoiceSerial MEMBER InvoiceSerial)
    Q_PROPERTY(int InvoiceFirst MEMBER InvoiceFirst)
    Q_PROPERTY(int InvoiceLast MEMBER InvoiceLast)
    Q_PROPERTY(int PrintYear MEMBER PrintYear)
    Q_PROPERTY(int InvoiceTypeId MEMBER InvoiceTypeId)
    Q_PROPERTY(QString InvoiceTypeName MEMBER InvoiceTypeName)
    Q_PROPERTY(int PrintingHouseId MEMBER PrintingHouseId)
    Q_PROPERTY(QString PrintingHouseName MEMBER PrintingHouseName)
public:
    QString InvoiceDeliveryId;
    QDate OperationDate;
    int CustomerId = 0;
    QString CustomerName;
    int ShopId = 0;
    QString ShopName;
    QString InvoiceSerial;
    // InvoiceFirst and InvoiceLast are ints, so leading zeros are not kept: a number printed as
    // 000125 is held as 125.
    int InvoiceFirst = 0;
    int InvoiceLast = 0;
    // PrintYear is a plain int, not a QDate, so the no-date rule does not apply; its default is 0.
    int PrintYear = 0;
    int InvoiceTypeId = 0;
    QString InvoiceTypeName;
    int PrintingHouseId = 0;
    QString PrintingHouseName;
    bool operator==(const TInvoiceDelivery &) const = default;
};

using TDatasetInvoiceDeliveryList = QList<TInvoiceDelivery>;

// One group of the performance report.
struct TVatoffPerfReport
{
    // InvoiceCount is a double, unlike the int counts of TVatoffStatusReport. Both percentages are
    // stored doubles, and nothing here computes them from the totals.
    Q_GADGET
    Q_PROPERTY(QString xCustomerName MEMBER xCustomerName)
    Q_PROPERTY(QString xCustomerShopName MEMBER xCustomerShopName)
    Q_PROPERTY(QString xField MEMBER xField)
    Q_PROPERTY(QString ApproveStatus MEMBER ApproveStatus)
    Q_PROPERTY(double InvoiceCount MEMBER InvoiceCount)
    Q_PROPERTY(double InvoiceCountPercent MEMBER InvoiceCountPercent)
    Q_PROPERTY(double SubTotal MEMBER SubTotal)
    Q_PROPERTY(double VAT MEMBER VAT)
    Q_PROPERTY(double Total MEMBER Total)
    Q_PROPERTY(double TotalPercent MEMBER TotalPercent)
public:
    QString xCustomerName;
    QString xCustomerShopName;
    QString xField;
    QString ApproveStatus;
    double InvoiceCount = 0.0;
    double InvoiceCountPercent = 0.0;
    double SubTotal = 0.0;
    double VAT = 0.0;
    double Total = 0.0;
    double TotalPercent = 0.0;
    bool operator==(const TVatoffPerfReport &) const = default;
};

using TDatasetVatoffPerfReport = QList<TVatoffPerfReport>;

// One month of the status report.
struct TVatoffStatusReport
{
    // Holds three parallel groups, approved, rejected and pending, each with an int count, a VAT
    // total and a grand total. MonthName is text, so rows come only in the order the sender lists
    // them.
    Q_GADGET
    Q_PROPERTY(QString MonthName MEMBER MonthName)
    Q_PROPERTY(int InvoiceApproved MEMBER InvoiceApproved)
    Q_PROPERTY(double InvoiceApprovedVatTotal MEMBER InvoiceApprovedVatTotal)
    Q_PROPERTY(double InvoiceApprovedGrandTotal MEMBER InvoiceApprovedGrandTotal)
    Q_PROPERTY(int InvoiceRejected MEMBER InvoiceRejected)
    Q_PROPERTY(double InvoiceRejectedVatTotal MEMBER InvoiceRejectedVatTotal)
    Q_PROPERTY(double InvoiceRejectedGrandTotal MEMBER InvoiceRejectedGrandTotal)
    Q_PROPERTY(int InvoicePending MEMBER InvoicePending)
    Q_PROPERTY(double InvoicePendingVatTotal MEMBER InvoicePendingVatTotal)
    Q_PROPERTY(double InvoicePendingGrandTotal MEMBER InvoicePendingGrandTotal)
public:
    QString MonthName;
    int InvoiceApproved = 0;
    double InvoiceApprovedVatTotal = 0.0;
    double InvoiceApprovedGrandTotal = 0.0;
    int InvoiceRejected = 0;
    double InvoiceRejectedVatTotal = 0.0;
    double InvoiceRejectedGrandTotal = 0.0;
    int InvoicePending = 0;
    double InvoicePendingVatTotal = 0.0;
    double InvoicePendingGrandTotal = 0.0;
    bool operator==(const TVatoffStatusReport &) const = default;
};

using TDatasetVatoffStatusReport = QList<TVatoffStatusReport>;

// One invoice of the product-group report; ProductGroupData follows the order of the product
// groups.
struct TVatoffProductGroupReport
{
    // Unlike the status and performance rows, this row keeps one invoice's serial, number, date,
    // tourist and approval fields beside its amounts. CustomerName and ShopName come after the
    // amounts.
    Q_GADGET
    Q_PROPERTY(QString InvoiceSerial MEMBER InvoiceSerial)
    Q_PROPERTY(QString InvoiceNo MEMBER InvoiceNo)
    Q_PROPERTY(QDate InvoiceDate MEMBER InvoiceDate)
    Q_PROPERTY(QString TouristNameSurname MEMBER TouristNameSurname)
    Q_PROPERTY(QString TouristPassportId MEMBER TouristPassportId)
    Q_PROPERTY(QString NationCountry MEMBER NationCountry)
    Q_PROPERTY(QString CustomName MEMBER CustomName)
    Q_PROPERTY(QDate InvoiceApproveDate MEMBER InvoiceApproveDate)
    Q_PROPERTY(QString InvoiceApproveNo MEMBER InvoiceApproveNo)
    Q_PROPERTY(double InvoiceSpecialTotal MEMBER InvoiceSpecialTotal)
    Q_PROPERTY(double InvoiceTotal MEMBER InvoiceTotal)
    Q_PROPERTY(double InvoiceVatTotal MEMBER InvoiceVatTotal)
    Q_PROPERTY(double InvoiceGrandTotal MEMBER InvoiceGrandTotal)
    Q_PROPERTY(QString CustomerName MEMBER CustomerName)
    Q_PROPERTY(QString ShopName MEMBER ShopName)
    Q_PROPERTY(TStringArray ProductGroupData MEMBER ProductGroupData)
public:
    QString InvoiceSerial;
    QString InvoiceNo;
    QDate InvoiceDate;
    QString TouristNameSurname;
    QString TouristPassportId;
    QString NationCountry;
    QString CustomName;
    QDate InvoiceApproveDate;
    QString InvoiceApproveNo;
    // InvoiceSpecialTotal stands beside InvoiceTotal, InvoiceVatTotal and InvoiceGrandTotal. All
    // four are stored values, and none is derived from another here.
    double InvoiceSpecialTotal = 0.0;
    double InvoiceTotal = 0.0;
    double InvoiceVatTotal = 0.0;
    double InvoiceGrandTotal = 0.0;
    QString CustomerName;
    QString ShopName;
    TStringArray ProductGroupData;
    bool operator==(const TVatoffProductGroupReport &) const = default;
};

using TDatasetProductGroupReport = QList<TVatoffProductGroupReport>;
