/*
 * Renders a stored print form filled with one document's data as a page image for preview, and
 * prints it or writes it as a PDF through PrintRenderer and printPages. The page size in printer
 * units comes from the chosen printer (determinatePageSize). The data comes from the record that
 * matches PrintFormType (prepareGridPrintFields), and the layout from the server (loadPrintForm).
 * makeRenderer combines the three, and each draw builds a new renderer. The first show loads
 * everything and sizes the window. Zoom only rescales the cached page image, while a printer
 * change measures the page again and redraws it. Offsets are kept per printer name in the app
 * settings and passed on when printing.
 */
#include "TPrintPreviewForm.h"

#include "AppSettings.h"
#include "IVelstor.h"
#include "PictureCache.h"
#include "PrintOutput.h"
#include "PrintRenderer.h"
#include "ServiceCall.h"
#include "TUserSession.h"
#include "widgets/Dialogs.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The zoom combo's indices map one to one onto this array; for example, index 2 is 50%.
const int kZoomPercents[] = {100, 75, 50, 25, 10};

QDoubleSpinBox *offsetEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDoubleSpinBox(parent);
    edit->setObjectName(QLatin1String(name));
    // The Turkish locale shows and parses the value with a decimal comma, as in "1,5 mm", and the
    // range allows negative shifts as well as positive ones.
    edit->setRange(-AppSettings::MaxPrinterOffsetMm, AppSettings::MaxPrinterOffsetMm);
    edit->setDecimals(1);
    edit->setSingleStep(0.5);
    edit->setSuffix(QStringLiteral(" mm"));
    edit->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    return edit;
}

} // namespace

TPrintPreviewForm::TPrintPreviewForm(QWidget *parent)
    : ModalDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("TPrintPreviewForm"));
    setWindowTitle(QStringLiteral("Print Preview Form"));
    buildControls();
}

TPrintPreviewForm::~TPrintPreviewForm() = default;

void TPrintPreviewForm::buildControls()
{
    Button_Print = new QPushButton(QStringLiteral("Yazdır"), this);
    Button_Print->setObjectName(QStringLiteral("Button_Print"));
    Button_SavePdf = new QPushButton(QStringLiteral("PDF olarak kaydet"), this);
    Button_SavePdf->setObjectName(QStringLiteral("Button_SavePdf"));
    Button_Cancel = new QPushButton(QStringLiteral("İptal"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    setEscapeButton(Button_Cancel);

    auto *zoomLabel = new QLabel(QStringLiteral("Yakınlaştır"), this);
    cmbxZoom = new QComboBox(this);
    cmbxZoom->setObjectName(QStringLiteral("cmbxZoom"));
    // The labels are added in array order, so the combo index can be used to look up the percent.
    for (const int percent : kZoomPercents)
        cmbxZoom->addItem(QStringLiteral("%%1").arg(percent));
    zoomLabel->setBuddy(cmbxZoom);

    btnPrevPage = new QToolButton(this);
    btnPrevPage->setObjectName(QStringLiteral("btnPrevPage"));
    btnPrevPage->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    btnPrevPage->setToolTip(QStringLiteral("Önceki sayfa"));
    btnNextPage = new QToolButton(this);
    btnNextPage->setObjectName(QStringLiteral("btnNextPage"));
    btnNextPage->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    btnNextPage->setToolTip(QStringLiteral("Sonraki sayfa"));
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));

    auto *printerLabel = new QLabel(QStringLiteral("Yazıcı"), this);
    cmbxPrinter = new QComboBox(this);
    cmbxPrinter->setObjectName(QStringLiteral("cmbxPrinter"));
    cmbxPrinter->addItems(printerChoices());
    printerLabel->setBuddy(cmbxPrinter);
    auto *offsetLabel = new QLabel(QStringLiteral("Kaydırma X / Y"), this);
    spnOffsetX = offsetEdit(this, "spnOffsetX");
    spnOffsetX->setToolTip(QStringLiteral("Sağa kaydırma (eksi: sola)"));
    spnOffsetY = offsetEdit(this, "spnOffsetY");
    spnOffsetY->setToolTip(QStringLiteral("Aşağı kaydırma (eksi: yukarı)"));
    btnTestPrint = new QPushButton(QStringLiteral("Deneme Baskısı"), this);
    btnTestPrint->setObjectName(QStringLiteral("btnTestPrint"));
    btnTestPrint->setToolTip(QStringLiteral("Kenarlardan 10 mm içeride bir çerçeve basar; kayma ölçülüp yukarıya yazılır."));

    // The label has no parent until setWidget moves it into the scroll area.
    PrintImage = new QLabel;
    PrintImage->setObjectName(QStringLiteral("PrintImage"));
    PrintImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidget(PrintImage);
    ScrollBox->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox->setBackgroundRole(QPalette::Dark);

    auto *tools = new QHBoxLayout;
    tools->addWidget(Button_Print);
    tools->addWidget(Button_SavePdf);
    tools->addSpacing(12);
    tools->addWidget(zoomLabel);
    tools->addWidget(cmbxZoom);
    tools->addSpacing(12);
    tools->addWidget(btnPrevPage);
    tools->addWidget(lblPage);
    tools->addWidget(btnNextPage);
    tools->addStretch();
    tools->addWidget(Button_Cancel);
    auto *printerRow = new QHBoxLayout;
    printerRow->addWidget(printerLabel);
    printerRow->addWidget(cmbxPrinter, 1);
    printerRow->addWidget(offsetLabel);
    printerRow->addWidget(spnOffsetX);
    printerRow->addWidget(spnOffsetY);
    printerRow->addWidget(btnTestPrint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(tools);
    layout->addLayout(printerRow);
    layout->addWidget(ScrollBox, 1);

    connect(Button_Print, &QPushButton::clicked, this, &TPrintPreviewForm::print);
    connect(Button_SavePdf, &QPushButton::clicked, this, &TPrintPreviewForm::askAndSavePdf);
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { finish(QDialog::Rejected); });
    connect(cmbxZoom, &QComboBox::currentIndexChanged, this, &TPrintPreviewForm::applyZoom);
    connect(btnPrevPage, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(btnNextPage, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    // The offsets always follow the selected printer. The page is measured and drawn again only
    // after the first show, because before that showFirstPage does it.
    connect(cmbxPrinter, &QComboBox::currentIndexChanged, this, [this] {
        showOffsets();
        if (m_shown) {
            determinatePageSize();
            renderCurrentPage();
        }
    });
    // Every change is written for the printer named in the combo; showOffsets blocks these signals
    // so that loading one printer's values does not write them back.
    connect(spnOffsetX, &QDoubleSpinBox::valueChanged, this, &TPrintPreviewForm::keepOffsets);
    connect(spnOffsetY, &QDoubleSpinBox::valueChanged, this, &TPrintPreviewForm::keepOffsets);
    connect(btnTestPrint, &QPushButton::clicked, this, &TPrintPreviewForm::testPrint);
    showOffsets();
}

QString TPrintPreviewForm::printerName() const
{
    return cmbxPrinter->currentText();
}

void TPrintPreviewForm::setPrinterName(const QString &name)
{
    // An unknown name is added first so that it can become the current entry.
    if (cmbxPrinter->findText(name) < 0)
        cmbxPrinter->addItem(name);
    cmbxPrinter->setCurrentText(name);
}

void TPrintPreviewForm::showOffsets()
{
    const QPointF offset = appSettings().printerOffset(printerName());
    const QSignalBlocker blockX(spnOffsetX);
    const QSignalBlocker blockY(spnOffsetY);
    spnOffsetX->setValue(offset.x());
    spnOffsetY->setValue(offset.y());
}

void TPrintPreviewForm::keepOffsets()
{
    // If the write fails, the spin boxes keep the new values and only the error is shown, with the
    // settings file named.
    if (!appSettings().setPrinterOffset(printerName(), QPointF(spnOffsetX->value(), spnOffsetY->value())))
        Dialogs::error(this, QStringLiteral("Hata!!!"),
                       QStringLiteral("Yazıcı kaydırması ayar dosyasına yazılamadı: %1").arg(appSettings().settingsFile()));
}

PictureCache &TPrintPreviewForm::pictures()
{
    // The cache is created on first use with a service fetch and an error dialog, and it lives as
    // long as the form, so pictures are fetched once per form.
    if (!m_pictures) {
        m_pictures = std::make_unique<PictureCache>(PictureCache::serviceFetch(this), [this](const QString &message) {
            Dialogs::error(this, QStringLiteral("Hata!!!"), message);
        });
    }
    return *m_pictures;
}

int TPrintPreviewForm::determinatePageSize()
{
    // A printer is made only to measure the page. xAVR and yAVR are the page size in printer units
    // and also the preview image size in pixels.
    const std::unique_ptr<QPrinter> printer = makePrinter(printerName());
    const PrinterPage page = printerPage(*printer);
    dpix = page.dpix;
    dpiy = page.dpiy;
    xAVR = page.units.width();
    yAVR = page.units.height();
    return 0;
}

int TPrintPreviewForm::determinateUserPagesToPrint(QPrinter *printer)
{
    // With no printer both are 0, which Qt also reports when no page range was chosen.
    Start = printer ? printer->fromPage() : 0;
    Stop = printer ? printer->toPage() : 0;
    return 0;
}

int TPrintPreviewForm::prepareGridPrintFields()
{
    m_document = PrintDocument();
    // State 0 leaves the document empty, and makeRenderer passes the same state to the renderer as
    // a flag.
    if (PrintPreviewSate == 0)
        return 0;
    // A type whose record pointer is null also gives an empty document; for example, type 2 with
    // no xVatoffInvoice.
    if (PrintFormType == 0 && xOFTInvoice)
        m_document = PrintDocument::of(*xOFTInvoice);
    else if (PrintFormType == 1 && xDABHeader)
        m_document = PrintDocument::of(*xDABHeader);
    else if (PrintFormType == 2 && xVatoffInvoice)
        m_document = PrintDocument::of(*xVatoffInvoice);
    return 0;
}

bool TPrintPreviewForm::loadPrintForm()
{
    // Both are reset first, so a failed load leaves no layout from before and renderCurrentPage
    // draws a blank page.
    m_layout.reset();
    m_form = TPrintFormRecord();
    const auto form = callServiceFor(this, [this] { return GetVelstorService()->getPrintForm(SessionToken(), CurrentPrintFormRecId); });
    if (!form)
        return false;
    m_form = *form;
    QString error;
    // readPrintLayout gives an empty optional together with the error text that is shown.
    m_layout = readPrintLayout(m_form.PrintForm, &error);
    if (!m_layout) {
        Dialogs::error(this, QStringLiteral("Hata!!!"), error);
        return false;
    }
    return true;
}

std::unique_ptr<PrintRenderer> TPrintPreviewForm::makeRenderer(QSize pageUnits)
{
    // Without a layout there is no renderer. The callers that dereference the result have just
    // made sure a layout exists.
    if (!m_layout)
        return nullptr;
    return std::make_unique<PrintRenderer>(*m_layout, m_document, pageUnits, PrintPreviewSate == 0, &pictures());
}

int TPrintPreviewForm::generateFieldsFromXML(QPainter *xCanvas, const QString &PrintFormXML, int page)
{
    QString error;
    // This path uses the XML it is given instead of the form stored on the server.
    m_layout = readPrintLayout(PrintFormXML, &error);
    if (!m_layout) {
        Dialogs::error(this, QStringLiteral("Hata!!!"), error);
        return -1;
    }
    const std::unique_ptr<PrintRenderer> renderer = makeRenderer(QSize(xAVR, yAVR));
    m_pageCount = renderer->pageCount();
    renderer->drawPage(*xCanvas, QSize(Real_X, Real_Y), page);
    return 0;
}

int TPrintPreviewForm::drawFieldToCanvas(QPainter *xCanvas, int page)
{
    prepareGridPrintFields();
    if (!loadPrintForm()) {
        // A form that cannot be loaded counts as one page.
        m_pageCount = 1;
        return -1;
    }
    const std::unique_ptr<PrintRenderer> renderer = makeRenderer(QSize(xAVR, yAVR));
    m_pageCount = renderer->pageCount();
    renderer->drawPage(*xCanvas, QSize(Real_X, Real_Y), page);
    return 0;
}

int TPrintPreviewForm::pageCount() const
{
    return m_pageCount;
}

void TPrintPreviewForm::renderCurrentPage()
{
    // The preview uses one pixel per printer unit. For example, at 2480 units wide, 50% zoom shows
    // 1240 pixels.
    Real_X = xAVR;
    Real_Y = yAVR;
    // qMax keeps the image valid when the page has not been measured yet.
    m_pageImage = QImage(qMax(1, xAVR), qMax(1, yAVR), QImage::Format_RGB32);
    m_pageImage.fill(Qt::white);
    if (m_layout) {
        QPainter painter(&m_pageImage);
        const std::unique_ptr<PrintRenderer> renderer = makeRenderer(QSize(xAVR, yAVR));
        m_pageCount = renderer->pageCount();
        // The page number is clamped because the form may now have fewer pages; for example, page
        // index 4 of a 3-page form becomes 2.
        m_page = qBound(0, m_page, m_pageCount - 1);
        renderer->drawPage(painter, QSize(Real_X, Real_Y), m_page);
    }
    // The label is 1-based, while m_page is 0-based.
    lblPage->setText(QStringLiteral("Sayfa %1 / %2").arg(m_page + 1).arg(m_pageCount));
    btnPrevPage->setEnabled(m_page > 0);
    btnNextPage->setEnabled(m_page + 1 < m_pageCount);
    applyZoom();
}

void TPrintPreviewForm::showPage(int page)
{
    // Requests outside the pages, or for the page already shown, draw nothing.
    if (page < 0 || page >= m_pageCount || page == m_page)
        return;
    m_page = page;
    renderCurrentPage();
}

void TPrintPreviewForm::applyZoom()
{
    // The combo index is clamped to the array, so an index of -1 gives 100%.
    const int percent = kZoomPercents[qBound(0, cmbxZoom->currentIndex(), int(std::size(kZoomPercents)) - 1)];
    // The scaling uses integer division; for example, 2480 wide at 25% gives 620, and qMax keeps
    // each side at least 1.
    const QSize size(qMax(1, Real_X * percent / 100), qMax(1, Real_Y * percent / 100));
    const QImage shown = percent == 100 ? m_pageImage : m_pageImage.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    PrintImage->setPixmap(QPixmap::fromImage(shown));
    PrintImage->resize(shown.size());
}

void TPrintPreviewForm::showEvent(QShowEvent *event)
{
    // The page is drawn before the dialog counts as shown: the service call
    // runs a local event loop, and nothing queued for the shown dialog may
    // run inside it.
    if (!m_shown)
        showFirstPage();
    ModalDialog::showEvent(event);
}

void TPrintPreviewForm::showFirstPage()
{
    // m_shown is set before anything is loaded, so another show event does not load again, and
    // from then on a printer change redraws the page.
    m_shown = true;
    determinatePageSize();
    prepareGridPrintFields();
    // The result is not checked. A failed load leaves a blank page and an empty name in the title.
    loadPrintForm();
    setWindowTitle(QStringLiteral("Print Preview Form - ") + m_form.PrintFormName);
    // Without a screen, a 1280×1024 area is assumed.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    // chrome is the dialog height outside the scroll area. The window gets the page height plus 60
    // plus chrome, capped at the screen height; for example, 3508 + 60 + 80 gives 3648, which is
    // then capped.
    const int chrome = height() - ScrollBox->height();
    resize(qMin(xAVR + 40, screen.width()), qMin(screen.height(), yAVR + 60 + chrome));
    renderCurrentPage();
}

void TPrintPreviewForm::print()
{
    const std::unique_ptr<QPrinter> printer = makePrinter(printerName());
    // Cancelling the printer dialog prints nothing and leaves the preview open.
    if (!askPrinter(this, printer.get()))
        return;
    determinateUserPagesToPrint(printer.get());
    // The layout is read again: what prints is the form as stored now. A form
    // that cannot be read prints nothing, so no blank page counts as printed.
    prepareGridPrintFields();
    if (!loadPrintForm())
        return;
    // For PDF output the combo's printer names the offset; otherwise the printer picked in the
    // dialog does, so the offset matches the device actually used.
    const QString usedPrinter = printer->outputFormat() == QPrinter::PdfFormat ? printerName() : printer->printerName();
    QString error;
    // printPages calls the factory with the units of the actual printer, so pages are laid out for
    // that page size and not the preview's.
    if (!printPages(*printer, [this](QSize units) { return makeRenderer(units); }, appSettings().printerOffset(usedPrinter), &error)) {
        Dialogs::error(this, QStringLiteral("Hata!!!"), error);
        return;
    }
    // The dialog closes only after a successful print.
    finish(QDialog::Accepted);
}

bool TPrintPreviewForm::savePdf(const QString &fileName)
{
    prepareGridPrintFields();
    if (!loadPrintForm())
        return false;
    const std::unique_ptr<QPrinter> printer = makePdfPrinter(printerName(), fileName);
    QString error;
    // The PDF takes the offsets of the printer named in the combo.
    if (!printPages(*printer, [this](QSize units) { return makeRenderer(units); }, appSettings().printerOffset(printerName()), &error)) {
        Dialogs::error(this, QStringLiteral("Hata!!!"), error);
        return false;
    }
    return true;
}

void TPrintPreviewForm::askAndSavePdf()
{
    // The default file name is the form name plus ".pdf", or "form.pdf" when the form has no name.
    QString fileName = Dialogs::getSaveFileName(this, QStringLiteral("PDF olarak kaydet"),
                                                m_form.PrintFormName.isEmpty() ? QStringLiteral("form.pdf") : m_form.PrintFormName + QStringLiteral(".pdf"),
                                                QStringLiteral("PDF dosyaları (*.pdf)"));
    if (fileName.isEmpty())
        return;
    // The check ignores case, so "rapor.PDF" is kept as it is.
    if (!fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    if (savePdf(fileName))
        Dialogs::information(this, QStringLiteral("Bilgi"), QStringLiteral("PDF dosyası kaydedildi: %1").arg(fileName));
}

void TPrintPreviewForm::testPrint()
{
    const std::unique_ptr<QPrinter> printer = makePrinter(printerName());
    if (!askPrinter(this, printer.get()))
        return;
    // The test page looks up its offset the same way print does, so the measured shift can be
    // compared with the stored one. The preview stays open afterwards.
    const QString usedPrinter = printer->outputFormat() == QPrinter::PdfFormat ? printerName() : printer->printerName();
    QString error;
    if (!printCalibrationPage(*printer, appSettings().printerOffset(usedPrinter), &error))
        Dialogs::error(this, QStringLiteral("Hata!!!"), error);
}
