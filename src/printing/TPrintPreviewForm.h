#pragma once

// The print preview: draws a stored print form with one document (or, in the
// layout preview, with field names and 20 sample lines), shows it page by
// page, prints it and saves it as PDF. The caller sets the public fields and
// shows the window modally; a modal result of Accepted means printed.

#include "ModalDialog.h"
#include "PrintDocument.h"
#include "PrintLayout.h"

#include <memory>
#include <optional>

class PictureCache;
class PrintRenderer;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPainter;
class QPrinter;
class QPushButton;
class QScrollArea;
class QToolButton;

class TPrintPreviewForm : public ModalDialog
{
    Q_OBJECT
public:
    explicit TPrintPreviewForm(QWidget *parent = nullptr);
    ~TPrintPreviewForm() override;

    // Set by the caller before the window is shown.
    QString CurrentPrintFormRecId;
    int PrintPreviewSate = 0; // 0 layout preview, 1 document print
    int PrintFormType = 2;    // 0 special invoice, 1 purchase instruction, 2 VAT-off invoice
    const TOFTInvoice *xOFTInvoice = nullptr; // the caller keeps these
    const TDABRecord *xDABHeader = nullptr;
    const TVatoffInvoice *xVatoffInvoice = nullptr;

    // The surface being drawn (its own pixels), the printer's resolution and
    // the page in layout units.
    int Real_X = 0;
    int Real_Y = 0;
    int dpix = 150;
    int dpiy = 150;
    int xAVR = 0;
    int yAVR = 0;
    // The page range of the print dialog; the whole document is printed.
    int Start = 0;
    int Stop = 0;
    int xSelectedPage = 0;

    // Page size of the chosen printer; 0.
    int determinatePageSize();
    int determinateUserPagesToPrint(QPrinter *printer);
    // The document for the type (an empty one in the layout preview); 0.
    int prepareGridPrintFields();
    // Reads the print form from the server and draws page `page` on the
    // canvas (Real_X × Real_Y); 0, or -1 when there was nothing to draw.
    int drawFieldToCanvas(QPainter *xCanvas, int page = 0);
    // Draws a layout text on the canvas; 0, or -1 when it cannot be read (after telling why).
    int generateFieldsFromXML(QPainter *xCanvas, const QString &PrintFormXML, int page = 0);

    // What the window shows.
    int pageCount() const;
    int currentPage() const { return m_page; }
    void showPage(int page);
    QImage pageImage() const { return m_pageImage; }
    QString printerName() const;
    void setPrinterName(const QString &name);

    // "PDF olarak kaydet" to a file without asking for its name; false after telling why.
    bool savePdf(const QString &fileName);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void showFirstPage();
    bool loadPrintForm();
    std::unique_ptr<PrintRenderer> makeRenderer(QSize pageUnits);
    void renderCurrentPage();
    void applyZoom();
    void showOffsets();
    void keepOffsets();
    void print();
    void askAndSavePdf();
    void testPrint();
    PictureCache &pictures();

    QComboBox *cmbxZoom = nullptr;
    QComboBox *cmbxPrinter = nullptr;
    QDoubleSpinBox *spnOffsetX = nullptr;
    QDoubleSpinBox *spnOffsetY = nullptr;
    QPushButton *btnTestPrint = nullptr;
    QToolButton *btnPrevPage = nullptr;
    QToolButton *btnNextPage = nullptr;
    QLabel *lblPage = nullptr;
    QPushButton *Button_Print = nullptr;
    QPushButton *Button_SavePdf = nullptr;
    QPushButton *Button_Cancel = nullptr;
    QScrollArea *ScrollBox = nullptr;
    QLabel *PrintImage = nullptr;

    TPrintFormRecord m_form;
    std::optional<PrintLayout> m_layout;
    PrintDocument m_document;
    std::unique_ptr<PictureCache> m_pictures;
    QImage m_pageImage;
    int m_page = 0;
    int m_pageCount = 1;
    bool m_shown = false;
};
