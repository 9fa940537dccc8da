/*
 * Shows one tax-free e-invoice: loadInvoice fetches its package from the service, m_renderer
 * unpacks it, and showStylesheet renders it with a chosen stylesheet into the HTML view, falling
 * back to the standard view when that stylesheet fails. After each load or render the stylesheet
 * choices, the warning banner, the badge and the arithmetic table are refreshed from m_renderer
 * and m_lastRender. Zoom lives in FZoom and reaches the view only when it changes. Printing and
 * PDF saving both go through the web view, and a PDF's result arrives later through
 * pdfPrintingFinished.
 */
#include "TForm_TaxfreeElectronicInvoiceViewer.h"

#include "platform/FileMode.h"

#include "HttpExchange.h"
#include "InvoiceHtmlView.h"
#include "NumberFormat.h"
#include "ProtocolConfig.h"
#include "RestClient.h"
#include "ServiceCall.h"
#include "TUserSession.h"
#include "VelstorError.h"
#include "widgets/Dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QNetworkRequest>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Room the window manager's frame and title bar take around a window.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

constexpr int kMinZoom = 10;
constexpr int kMaxZoom = 1000;
// The zoom choices in the combo, each stored as its percent in the item data.
const int kZoomSteps[] = {100, 75, 50, 25, 10};

// Amounts are shown with two decimals in Turkish number format.
QString money(const Decimal &value) { return FormatTurkishNumber(value.toDouble(), 2); }

} // namespace

TForm_TaxfreeElectronicInvoiceViewer::TForm_TaxfreeElectronicInvoiceViewer(QWidget *parent, const QString &eInvoiceId,
                                                                           bool UseGIBShema)
    : QDialog(parent, Qt::Window), m_useStandardLayout(UseGIBShema)
{
    setObjectName(QStringLiteral("TForm_TaxfreeElectronicInvoiceViewer"));
    setWindowTitle(QStringLiteral("Qelt E-Fatura Görüntüleyicisi"));
    // 1000 × 760, or less on a smaller screen: the title bar and the buttons
    // must stay in sight (a 1366 × 768 screen has no room for 760 and a frame).
    const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1000, 800);
    // The window is 1000 × 760 unless the screen is smaller: on a 1366 × 768 area the room less
    // the frame is 1350 × 720, so the window gets 1000 × 720.
    resize(QSize(1000, 760).boundedTo(room.size() - QSize(kFrameWidth, kFrameHeight)));
    // The renderer calls back into fetchGeneralStylesheet whenever it needs the general
    // stylesheet.
    m_renderer.setGeneralStylesheetFetch([this](QString *error) { return fetchGeneralStylesheet(error); });

    cmbStylesheet = new QComboBox(this);
    cmbStylesheet->setObjectName(QStringLiteral("cmbStylesheet"));
    cmbStylesheet->setToolTip(QStringLiteral("Faturanın hangi stil dosyasıyla gösterileceği"));
    cmbZoom = new QComboBox(this);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    for (int step : kZoomSteps)
        cmbZoom->addItem(QStringLiteral("%") + QString::number(step), step);
    btnZoomOut = new QPushButton(QStringLiteral("-"), this);
    btnZoomOut->setObjectName(QStringLiteral("btnZoomOut"));
    btnZoomIn = new QPushButton(QStringLiteral("+"), this);
    btnZoomIn->setObjectName(QStringLiteral("btnZoomIn"));
    for (QPushButton *button : {btnZoomOut, btnZoomIn})
        button->setFixedWidth(32);
    btnPrint = new QPushButton(QStringLiteral("Yazdır"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnSavePdf = new QPushButton(QStringLiteral("PDF Kaydet"), this);
    btnSavePdf->setObjectName(QStringLiteral("btnSavePdf"));
    btnArithmetic = new QPushButton(QStringLiteral("Tutar Kontrolü"), this);
    btnArithmetic->setObjectName(QStringLiteral("btnArithmetic"));
    btnArithmetic->setCheckable(true);
    Button_Close = new QPushButton(QStringLiteral("Kapat"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));

    auto *tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("Görünüm:"), this));
    tools->addWidget(cmbStylesheet);
    tools->addSpacing(12);
    tools->addWidget(new QLabel(QStringLiteral("Yakınlaştır"), this));
    tools->addWidget(cmbZoom);
    tools->addWidget(btnZoomOut);
    tools->addWidget(btnZoomIn);
    tools->addSpacing(12);
    tools->addWidget(btnPrint);
    tools->addWidget(btnSavePdf);
    tools->addWidget(btnArithmetic);
    tools->addStretch();
    tools->addWidget(Button_Close);

    lblWarning = new QLabel(this);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setWordWrap(true);
    lblWarning->setStyleSheet(QStringLiteral("QLabel { background: #fff3cd; color: #5c4100; padding: 4px; }"));
    lblWarning->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblWarning->hide();

    WebBrowser = new InvoiceHtmlView(this);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));

    ArithmeticTable = new QTableWidget(0, 4, this);
    ArithmeticTable->setObjectName(QStringLiteral("ArithmeticTable"));
    ArithmeticTable->setHorizontalHeaderLabels(
        {QStringLiteral("Kontrol"), QStringLiteral("Hesaplanan"), QStringLiteral("Faturada"), QStringLiteral("Fark")});
    ArithmeticTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ArithmeticTable->verticalHeader()->hide();
    ArithmeticTable->verticalHeader()->setDefaultSectionSize(ArithmeticTable->fontMetrics().height() + 6);
    ArithmeticTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ArithmeticTable->setMaximumHeight(ArithmeticTable->verticalHeader()->defaultSectionSize() * 9);
    ArithmeticTable->hide();

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    m_badge = new QLabel(StatusBar);
    m_badge->setObjectName(QStringLiteral("StylesheetBadge"));
    m_zoomPanel = new QLabel(StatusBar);
    m_zoomPanel->setObjectName(QStringLiteral("ZoomPanel"));
    m_arithmeticPanel = new QLabel(StatusBar);
    m_arithmeticPanel->setObjectName(QStringLiteral("ArithmeticPanel"));
    StatusBar->addWidget(m_badge, 3);
    StatusBar->addWidget(m_zoomPanel, 1);
    StatusBar->addWidget(m_arithmeticPanel, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(lblWarning);
    layout->addWidget(WebBrowser, 1);
    layout->addWidget(ArithmeticTable);
    layout->addWidget(StatusBar);

    connect(cmbStylesheet, &QComboBox::activated, this, [this](int index) {
        showStylesheet(StylesheetKind(cmbStylesheet->itemData(index).toInt()));
    });
    // The combo's item data carries the percent, so choosing "%50" calls setZoom(50).
    connect(cmbZoom, &QComboBox::activated, this, [this](int index) { setZoom(cmbZoom->itemData(index).toInt()); });
    connect(btnZoomOut, &QPushButton::clicked, this, &TForm_TaxfreeElectronicInvoiceViewer::zoomOut);
    connect(btnZoomIn, &QPushButton::clicked, this, &TForm_TaxfreeElectronicInvoiceViewer::zoomIn);
    connect(btnPrint, &QPushButton::clicked, this, &TForm_TaxfreeElectronicInvoiceViewer::printInvoice);
    connect(btnSavePdf, &QPushButton::clicked, this, [this] { saveAsPdf(); });
    // The "Tutar Kontrolü" button's checked state directly shows or hides the arithmetic table.
    connect(btnArithmetic, &QPushButton::toggled, ArithmeticTable, &QWidget::setVisible);
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::accept);
    connect(WebBrowser->page(), &QWebEnginePage::pdfPrintingFinished, this,
            [this](const QString &file, bool ok) {
                if (ok)
                    GiveUsualFileMode(file); // the web engine makes it readable by the owner alone
                if (ok)
                    Dialogs::information(this, QStringLiteral("Bilgi"),
                                         QStringLiteral("Fatura PDF olarak kaydedildi: ") + file);
                else
                    Dialogs::warning(this, QStringLiteral("Dikkat!!!"),
                                     QStringLiteral("Fatura PDF olarak kaydedilemedi: ") + file);
                // The signal is emitted on success and on failure alike, after the message has
                // been shown.
                emit pdfSaved(file, ok);
            });

    // Loading: zoom 100 %, an empty page, then the invoice.
    FZoom = 100;
    // FLastZoom starts at 0 so that the applyZoom below is never skipped and always sets the view,
    // the panel and the combo once.
    FLastZoom = 0;
    applyZoom();
    WebBrowser->clearPage();
    updateBadge();
    // An empty id leaves the empty page and the "Stil: -" badge in place.
    if (!eInvoiceId.isEmpty())
        loadInvoice(eInvoiceId);
}

QUrl TForm_TaxfreeElectronicInvoiceViewer::generalStylesheetUrl()
{
    // The path is absolute, so it replaces any path in the service URL and keeps only its scheme,
    // host and port.
    return QUrl(protocolConfig().serviceUrl).resolved(QUrl(QStringLiteral("/GeneralForm.xsl")));
}

// The caller must pass a non-null error pointer; it is written on any failure.
std::optional<QByteArray> TForm_TaxfreeElectronicInvoiceViewer::fetchGeneralStylesheet(QString *error)
{
    // Into memory only; a fresh copy each time the viewer needs it.
    try {
        QNetworkRequest request(generalStylesheetUrl());
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setRawHeader("Cache-Control", "no-cache");
        const http::Answer answer = http::exchange(http::Verb::Get, request);
        // Only status 200 with a non-empty body counts as success; anything else, such as a 404,
        // returns nothing with the error text "HTTP 404".
        if (answer.status == 200 && !answer.body.isEmpty())
            return answer.body;
        *error = QStringLiteral("HTTP %1").arg(answer.status);
    } catch (const VelstorError &e) {
        *error = e.message();
    }
    return std::nullopt;
}

bool TForm_TaxfreeElectronicInvoiceViewer::loadInvoice(const QString &eInvoiceId)
{
    const auto package = callServiceFor(this, [&] {
        TServerMethodsClient client(SessionRestConnection());
        return client.GetTaxfreeInvoice(SessionToken(), eInvoiceId);
    });
    // An empty result means the service call failed and callServiceFor has already reported it; a
    // blank package is warned about here instead.
    if (!package)
        return false; // reported
    if (package->trimmed().isEmpty()) {
        Dialogs::warning(this, QStringLiteral("Dikkat!!!"),
                         QStringLiteral("Sunucudan veri dosyası alınamadı, lütfen tekrar deneyiniz!"));
        return false;
    }
    return showPackage(*package);
}

bool TForm_TaxfreeElectronicInvoiceViewer::showPackage(const QString &base64Zip)
{
    QString error;
    if (!m_renderer.loadPackage(base64Zip, &error)) {
        showLoadFailure(error);
        return false;
    }
    setWindowTitle(QStringLiteral("Qelt E-Fatura Görüntüleyicisi - ") + m_renderer.document()->invoiceId());
    // The choices are filled before showStylesheet, because showStylesheet selects the shown kind
    // in the combo by its data.
    fillStylesheetChoices();
    fillArithmetic();
    // The first kind shown depends on whether the package embeds a stylesheet and on the
    // UseGIBShema flag given to the constructor.
    showStylesheet(initialStylesheet(m_renderer.document()->hasEmbeddedStylesheet(), m_useStandardLayout));
    return m_lastRender.rendered;
}

void TForm_TaxfreeElectronicInvoiceViewer::showLoadFailure(const QString &message)
{
    // The render result is reset so that rendered is false and only the error is set, which makes
    // the badge read "fatura gösterilemedi" in orange.
    m_lastRender = RenderResult();
    m_lastRender.error = message;
    m_lastRender.html = errorPage(message);
    WebBrowser->showHtml(m_lastRender.html);
    cmbStylesheet->clear();
    fillArithmetic();
    lblWarning->hide();
    updateBadge();
}

void TForm_TaxfreeElectronicInvoiceViewer::showStylesheet(StylesheetKind kind)
{
    // Does nothing until a package has loaded, so a combo choice before that has no effect.
    if (!m_renderer.isLoaded())
        return;
    m_lastRender = m_renderer.render(kind);
    if (m_lastRender.generalMissing)
        Dialogs::warning(this, QStringLiteral("Dikkat!!!"), QStringLiteral("Varsayılan xslt dosyası bulunamadı!"));
    WebBrowser->showHtml(m_lastRender.html);
    if (const int index = cmbStylesheet->findData(int(kind)); index >= 0)
        cmbStylesheet->setCurrentIndex(index);
    // On a fallback the banner names the stylesheet that was asked for and adds the renderer's
    // error text.
    if (m_lastRender.fallback) {
        lblWarning->setText(QStringLiteral("Fatura %1 ile gösterilemedi; standart görünüm gösteriliyor.\n")
                                .arg(stylesheetKindText(kind))
                            + m_lastRender.error);
        lblWarning->show();
    } else {
        lblWarning->hide();
    }
    updateBadge();
}

QString TForm_TaxfreeElectronicInvoiceViewer::badgeText() const
{
    const RenderResult &r = m_lastRender;
    // Not rendered with no error means nothing has loaded yet; not rendered with an error means
    // loading or rendering failed.
    if (!r.rendered)
        return r.error.isEmpty() ? QStringLiteral("Stil: -") : QStringLiteral("Stil: fatura gösterilemedi");
    if (r.fallback)
        return QStringLiteral("Stil: yedek - standart görünüm (%1 çalışmadı)").arg(stylesheetKindText(r.requested));
    QString text = QStringLiteral("Stil: ") + stylesheetKindText(r.shown);
    if (r.shown == StylesheetKind::Embedded && m_renderer.document())
        text += QStringLiteral(" (") + m_renderer.document()->embeddedFileName() + QLatin1Char(')');
    return text;
}

void TForm_TaxfreeElectronicInvoiceViewer::updateBadge()
{
    m_badge->setText(badgeText());
    m_badge->setToolTip(m_lastRender.error);
    // The badge is orange on a fallback or a failure with an error, and green otherwise, including
    // before anything has loaded.
    const bool warn = m_lastRender.fallback || (!m_lastRender.rendered && !m_lastRender.error.isEmpty());
    m_badge->setStyleSheet(warn ? QStringLiteral("QLabel { background: #ffd8a8; padding: 0 4px; }")
                                : QStringLiteral("QLabel { background: #d3f9d8; padding: 0 4px; }"));
}

void TForm_TaxfreeElectronicInvoiceViewer::fillStylesheetChoices()
{
    cmbStylesheet->clear();
    for (StylesheetKind kind : m_renderer.availableStylesheets()) {
        QString caption = stylesheetKindText(kind);
        // The first letter of each kind's text is capitalised for the combo, and the kind's number
        // is kept as the item data.
        caption[0] = caption[0].toUpper();
        cmbStylesheet->addItem(caption, int(kind));
    }
}

void TForm_TaxfreeElectronicInvoiceViewer::fillArithmetic()
{
    const InvoiceArithmetic &arithmetic = m_renderer.arithmetic();
    ArithmeticTable->setRowCount(0);
    for (const ArithmeticCheck &check : arithmetic.checks) {
        const int row = ArithmeticTable->rowCount();
        ArithmeticTable->insertRow(row);
        auto set = [&](int column, const QString &text, bool number) {
            auto *item = new QTableWidgetItem(text);
            if (number)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Every cell of a failing check is tinted red, not just its difference cell.
            if (!check.ok())
                item->setBackground(QColor(255, 224, 224));
            ArithmeticTable->setItem(row, column, item);
        };
        set(0, check.label, false);
        // An unreadable check shows its problem text in place of the computed amount and
        // "okunamadı" as its difference.
        if (!check.readable) {
            set(1, check.problem, false);
            set(2, QString(), true);
            set(3, QStringLiteral("okunamadı"), true);
            continue;
        }
        set(1, money(check.computed), true);
        set(2, money(check.stated), true);
        set(3, check.ok() ? QStringLiteral("-") : money(check.difference()), true);
    }
    ArithmeticTable->resizeColumnsToContents();
    // Column 0 is set to stretch again after fitting to contents, so the labels take up the
    // remaining width.
    ArithmeticTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int row = 0; row < arithmetic.checks.size(); ++row) {
        // Scrolls to the first failing check so it is in view in the table's limited height.
        if (!arithmetic.checks.at(row).ok()) {
            ArithmeticTable->scrollToItem(ArithmeticTable->item(row, 0));
            break;
        }
    }
    const bool loaded = m_renderer.isLoaded();
    m_arithmeticPanel->setText(loaded ? arithmetic.summary() : QString());
    m_arithmeticPanel->setStyleSheet(loaded && !arithmetic.consistent()
                                         ? QStringLiteral("QLabel { background: #ffc9c9; padding: 0 4px; }")
                                         : QString());
    // A difference is shown at once; a consistent invoice keeps the table a click away.
    btnArithmetic->setChecked(loaded && !arithmetic.consistent());
    // Visibility is set explicitly because setChecked emits no toggled signal when the state does
    // not change, which would leave the table as it was.
    ArithmeticTable->setVisible(btnArithmetic->isChecked());
}

void TForm_TaxfreeElectronicInvoiceViewer::setZoom(int percent)
{
    // Zoom is kept between 10 and 1000 percent; the buttons step it by 10.
    FZoom = qBound(kMinZoom, percent, kMaxZoom);
    applyZoom();
}

void TForm_TaxfreeElectronicInvoiceViewer::zoomOut() { setZoom(FZoom - 10); }

void TForm_TaxfreeElectronicInvoiceViewer::zoomIn() { setZoom(FZoom + 10); }

void TForm_TaxfreeElectronicInvoiceViewer::applyZoom()
{
    if (FZoom == FLastZoom)
        return;
    // The web view zooms from 25 % to 500 %; beyond that it stays at its limit.
    WebBrowser->setZoomFactor(qBound(0.25, FZoom / 100.0, 5.0));
    FLastZoom = FZoom;
    m_zoomPanel->setText(QStringLiteral("Yakınlaştırma Oranı: %") + QString::number(FZoom));
    // A zoom that is not one of the listed steps, such as 110, leaves the combo with no current
    // item.
    if (const int index = cmbZoom->findData(FZoom); index >= 0)
        cmbZoom->setCurrentIndex(index);
    else
        cmbZoom->setCurrentIndex(-1);
}

void TForm_TaxfreeElectronicInvoiceViewer::printInvoice()
{
    // The printer stays owned here until the dialog is accepted and is handed to the view only
    // then; on cancel it is destroyed on return.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    WebBrowser->printWith(std::move(printer));
}

void TForm_TaxfreeElectronicInvoiceViewer::saveAsPdf(const QString &fileName)
{
    QString target = fileName;
    // With no file name given the user is asked for one, and ".pdf" is appended when it is
    // missing; a name passed in is used as it stands.
    if (target.isEmpty()) {
        target = Dialogs::getSaveFileName(this, QStringLiteral("PDF Kaydet"), QString(),
                                          QStringLiteral("PDF dosyaları (*.pdf)"));
        if (target.isEmpty())
            return;
        if (!target.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            target += QStringLiteral(".pdf");
    }
    // Writes an A4 portrait page with 10 mm margins. This call only starts the write; the outcome
    // is reported in the pdfPrintingFinished handler.
    WebBrowser->page()->printToPdf(target, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

void TForm_TaxfreeElectronicInvoiceViewer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Dialogs::modalShown is called only when the viewer is shown modally.
    if (isModal())
        Dialogs::modalShown(this);
}
