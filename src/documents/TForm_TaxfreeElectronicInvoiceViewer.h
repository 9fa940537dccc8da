#pragma once

#include "EInvoiceRenderer.h"

#include <QDialog>
#include <optional>

class InvoiceHtmlView;
class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTableWidget;

// "Qelt E-Fatura Görüntüleyicisi": one e-invoice fetched from the service,
// turned into HTML by its own stylesheet, the standard layout or the
// server's general one, and shown, zoomed, printed or saved as PDF. The
// status bar names the stylesheet that rendered it; the invoice's own
// arithmetic is checked beside it.
class TForm_TaxfreeElectronicInvoiceViewer : public QDialog
{
    Q_OBJECT
public:
    // Builds the window and, for a non-empty id, loads and shows the invoice
    // at once. UseGIBShema: show it through the standard layout even when it
    // carries its own stylesheet.
    TForm_TaxfreeElectronicInvoiceViewer(QWidget *parent, const QString &eInvoiceId, bool UseGIBShema);

    int FZoom = 100;
    int FLastZoom = 100;

    // GetTaxfreeInvoice and show; false when nothing could be shown (told to the user).
    bool loadInvoice(const QString &eInvoiceId);
    // The service's package (Base64 ZIP) itself.
    bool showPackage(const QString &base64Zip);
    // Shows the loaded invoice through another stylesheet.
    void showStylesheet(StylesheetKind kind);

    // "Yakınlaştır" (100, 75, 50, 25, 10), "-" and "+".
    void setZoom(int percent);
    void zoomOut();
    void zoomIn();

    // "Yazdır": the print dialog, then the page.
    void printInvoice();
    // "PDF Kaydet": asks for the file name when none is given.
    void saveAsPdf(const QString &fileName = {});

    const RenderResult &lastRender() const { return m_lastRender; }
    const EInvoiceRenderer &renderer() const { return m_renderer; }
    InvoiceHtmlView *browser() const { return WebBrowser; }
    QString badgeText() const;

    // Where the general stylesheet is fetched from: "/GeneralForm.xsl" of the service's host.
    static QUrl generalStylesheetUrl();

signals:
    void pdfSaved(const QString &fileName, bool ok);

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<QByteArray> fetchGeneralStylesheet(QString *error);
    void showLoadFailure(const QString &message);
    void fillStylesheetChoices();
    void fillArithmetic();
    void applyZoom();
    void updateBadge();

    bool m_useStandardLayout = false;
    EInvoiceRenderer m_renderer;
    RenderResult m_lastRender;

    QComboBox *cmbStylesheet = nullptr;
    QComboBox *cmbZoom = nullptr;
    QPushButton *btnZoomOut = nullptr;
    QPushButton *btnZoomIn = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnSavePdf = nullptr;
    QPushButton *btnArithmetic = nullptr;
    QPushButton *Button_Close = nullptr;
    QLabel *lblWarning = nullptr;
    InvoiceHtmlView *WebBrowser = nullptr;
    QTableWidget *ArithmeticTable = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_zoomPanel = nullptr;
    QLabel *m_arithmeticPanel = nullptr;
};
