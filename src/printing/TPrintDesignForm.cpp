/*
 * Edits a print form on a picture of the chosen printer's page. Bands, fixed texts, document
 * fields and pictures are child widgets of a DesignSurface, held in pshape, sshape, pmemo, rmemo
 * and pbitmap, and each object is tied to a band by a hint code: a named band such as "PHeader", a
 * record index such as "0", or a sub-band name. eventFilter passes mouse events on them to
 * pressOn, dragTo and releaseAt, which keep each object inside its container and snap it to
 * character cells while characterMode() holds. currentLayout turns the widgets into a PrintLayout
 * for saving, generateReportFromXML rebuilds them from a stored one, and cmbxPrintField lists the
 * objects and follows the selection.
 */
#include "TPrintDesignForm.h"

#include "DesignObjects.h"
#include "Encoding.h"
#include "IVelstor.h"
#include "PictureCache.h"
#include "PrintDocument.h"
#include "PrintOutput.h"
#include "PrintRenderer.h"
#include "ServiceCall.h"
#include "TPrintObjectPropertiesForm.h"
#include "TPrintPreviewForm.h"
#include "TUserSession.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordGrid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Picture files above 2 MB are refused when added and skipped when uploading.
constexpr qint64 kMaxDesignPictureBytes = 2 * 1024 * 1024;
// These strings serve both as the named bands' tooltips and as their entries in the object list;
// select and chooseObjectListEntry find the bands by them.
const char *const kReportHeader = "Report Header";
const char *const kReportFooter = "Report Footer";
const char *const kPageHeader = "Page Header";
const char *const kPageFooter = "Page Footer";

// Any other code is a record index or a sub-band name.
bool isNamedBandCode(const QString &code)
{
    return code == QLatin1String("PHeader") || code == QLatin1String("PFooter") || code == QLatin1String("RHeader")
           || code == QLatin1String("RFooter");
}

QPushButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// Rounds down to a multiple of `step` measured from `origin`.
int snapDown(int value, int origin, int step)
{
    // A step of 0 or less leaves the value as it is. floor keeps rounding downward even below the
    // origin: value 27, origin 10 and step 8 give 26, and value 5 gives 2.
    if (step <= 0)
        return value;
    return origin + int(std::floor(double(value - origin) / step)) * step;
}

} // namespace

TPrintDesignForm::TPrintDesignForm(const WindowRequest &request, QWidget *parent) : MdiChildWindow(request, parent)
{
    setObjectName(QStringLiteral("TPrintDesignForm"));
    setWindowTitle(QStringLiteral("Print Design Form"));
    resize(1180, 760);
    // The first printer choice, or kNoPrinterName when none is installed, supplies the initial
    // page.
    m_printerName = printerChoices().value(0);
    m_page = printerPageLayout(m_printerName);
    // buildControls must come first, because makeBand in doInitialize parents the bands to
    // m_surface.
    buildControls();
    doInitialize();
    // Fills the xt paper fields from m_page.
    rptGetPaperSet();
    isUpdate = false;
    // cmbxPrintMode got index 1 before its signal was connected, so print_mode has to be copied
    // here.
    print_mode = cmbxPrintMode->currentIndex();
    // Type 0 holds until openPrintDesign sets the real type; showEvent refills the grid with it.
    setPrintFormType(0);
    doResizing();
}

TPrintDesignForm::~TPrintDesignForm()
{
    // The grid is a child widget, which QWidget's destructor deletes after m_fields is already
    // gone, so the grid must drop the model first.
    nxGridPrintFormFields->setRecordModel(nullptr);
}

void TPrintDesignForm::buildControls()
{
    cmbxPrintMode = new QComboBox(this);
    cmbxPrintMode->setObjectName(QStringLiteral("cmbxPrintMode"));
    cmbxPrintMode->addItems({QStringLiteral("Graphic"), QStringLiteral("IBM Pro Printer"), QStringLiteral("Epson FX")});
    // Set before the currentIndexChanged connection below, so no handler runs.
    cmbxPrintMode->setCurrentIndex(1);
    auto *paper = toolButton(this, "btnPaperSettings", QStringLiteral("Paper Settings"));
    auto *preview = toolButton(this, "btnPrintPreview", QStringLiteral("Print Preview"));
    cmbxPrintField = new QComboBox(this);
    cmbxPrintField->setObjectName(QStringLiteral("cmbxPrintField"));
    auto *properties = toolButton(this, "btnObjectProperties", QStringLiteral("Object Properities"));
    auto *header = toolButton(this, "btnPageHeader", QStringLiteral("Page Header"));
    auto *footer = toolButton(this, "btnPageFooter", QStringLiteral("Page Footer"));
    auto *records = toolButton(this, "btnRecords", QStringLiteral("Records"));
    auto *label = toolButton(this, "btnLabel", QStringLiteral("Label"));
    auto *image = toolButton(this, "btnImage", QStringLiteral("Image"));
    auto *remove = toolButton(this, "btnDeleteObject", QStringLiteral("Delete Object"));
    auto *save = toolButton(this, "btnSavePrintForm", QStringLiteral("Save Print Form"));
    auto *reloadButton = toolButton(this, "btnReLoad", QStringLiteral("Re-Load"));
    auto *underlay = toolButton(this, "btnUnderlay", QStringLiteral("Form Altlığı..."));
    underlay->setToolTip(QStringLiteral("Taranmış boş formu kâğıt ölçeğinde, basılacağı yerde ızgaranın altına koyar. "
                                        "Formla birlikte kaydedilmez."));
    chkUnderlay = new QCheckBox(QStringLiteral("Altlığı göster"), this);
    chkUnderlay->setObjectName(QStringLiteral("chkUnderlay"));
    // Enabled once chooseUnderlay has loaded a scan.
    chkUnderlay->setEnabled(false);

    auto *tools = new QVBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{cmbxPrintMode, paper, preview, cmbxPrintField, properties, header, footer,
                                                       records, label, image, remove, save, reloadButton, underlay, chkUnderlay})
        tools->addWidget(w);
    tools->addStretch();

    m_surface = new DesignSurface;
    DesignArea = new QScrollArea(this);
    DesignArea->setObjectName(QStringLiteral("DesignArea"));
    DesignArea->setWidget(m_surface);
    // Not resizable, so the surface keeps the size doResizing gives it and the area scrolls.
    DesignArea->setWidgetResizable(false);

    cmbxPrintFormTypeSelect = new QComboBox(this);
    cmbxPrintFormTypeSelect->setObjectName(QStringLiteral("cmbxPrintFormTypeSelect"));
    for (const PrintFormTypeInfo &info : printFormTypes())
        cmbxPrintFormTypeSelect->addItem(QString::fromUtf8(info.listName));
    // Only setPrintFormType changes the type; the user cannot.
    cmbxPrintFormTypeSelect->setEnabled(false);
    nxGridPrintFormFields = new RecordGrid(this);
    nxGridPrintFormFields->setObjectName(QStringLiteral("nxGridPrintFormFields"));
    nxGridPrintFormFields->setRecordModel(&m_fields);
    generateGridColumns();
    auto *right = new QVBoxLayout;
    right->addWidget(cmbxPrintFormTypeSelect);
    right->addWidget(nxGridPrintFormFields, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(tools);
    layout->addWidget(DesignArea, 1);
    auto *rightPanel = new QWidget(this);
    rightPanel->setLayout(right);
    rightPanel->setFixedWidth(260);
    layout->addWidget(rightPanel);

    connect(cmbxPrintMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        print_mode = index;
        doResizing();
    });
    connect(paper, &QPushButton::clicked, this, &TPrintDesignForm::choosePaper);
    connect(preview, &QPushButton::clicked, this, &TPrintDesignForm::showPreview);
    // activated comes only from the user, so the index changes made by select and
    // addObjectListEntry do not re-run chooseObjectListEntry.
    connect(cmbxPrintField, &QComboBox::activated, this, [this](int index) { chooseObjectListEntry(cmbxPrintField->itemText(index)); });
    connect(properties, &QPushButton::clicked, this, &TPrintDesignForm::showObjectProperties);
    connect(header, &QPushButton::clicked, this, &TPrintDesignForm::addPageHeader);
    connect(footer, &QPushButton::clicked, this, &TPrintDesignForm::addPageFooter);
    connect(records, &QPushButton::clicked, this, &TPrintDesignForm::addRecordBand);
    connect(label, &QPushButton::clicked, this, &TPrintDesignForm::addLabel);
    connect(image, &QPushButton::clicked, this, &TPrintDesignForm::addImage);
    connect(remove, &QPushButton::clicked, this, &TPrintDesignForm::deleteObject);
    connect(save, &QPushButton::clicked, this, &TPrintDesignForm::savePrintForm);
    connect(reloadButton, &QPushButton::clicked, this, &TPrintDesignForm::reload);
    connect(underlay, &QPushButton::clicked, this, &TPrintDesignForm::chooseUnderlay);
    // Redraws the paper with or without the scan.
    connect(chkUnderlay, &QCheckBox::toggled, this, [this] { drawPaper(); });
    // A double click on a grid row adds that field to the current band.
    connect(nxGridPrintFormFields, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            xButtonClick(index.row());
    });
}

void TPrintDesignForm::generateGridColumns()
{
    // Rebuilding the columns also drops every field row, which fillFieldGrid refills; each
    // addXGridColumn returns the next column index, which the chain passes on.
    m_fields.clearRecords();
    m_fields.clearColumns();
    int count = 0;
    count = nxGridPrintFormFields->addXGridColumn(count, QStringLiteral("RowNo"), GridColumnKind::Number, QString(), false, 50);
    count = nxGridPrintFormFields->addXGridColumn(count, QStringLiteral("FieldName"), GridColumnKind::Text,
                                                  QStringLiteral("Field Name"), true, 150);
    count = nxGridPrintFormFields->addXGridColumn(count, QStringLiteral("FieldType"), GridColumnKind::Text,
                                                  QStringLiteral("Field Type"), true, 50);
    nxGridPrintFormFields->addXGridColumn(count, QStringLiteral("FieldDbName"), GridColumnKind::Text,
                                          QStringLiteral("Field db Name"), false, 100);
    nxGridPrintFormFields->setRecordModel(&m_fields);
}

void TPrintDesignForm::setPrintFormType(int type)
{
    // The combo's index is the print-form type, and printFormType reads it back.
    cmbxPrintFormTypeSelect->setCurrentIndex(type);
    fillFieldGrid();
}

int TPrintDesignForm::printFormType() const
{
    return cmbxPrintFormTypeSelect->currentIndex();
}

void TPrintDesignForm::fillFieldGrid()
{
    generateGridColumns();
    // An unknown type leaves the grid empty, because generateGridColumns has already cleared it.
    const PrintFormTypeInfo *info = printFormTypeInfo(printFormType());
    if (!info)
        return;
    QList<TPrintFieldRow> rows;
    // Header fields are typed "H" and line fields "D"; RowNo runs on across both, so with 3 header
    // fields the first line field gets RowNo 3.
    for (const auto &[meta, kind] : {std::pair{info->header, "H"}, std::pair{info->line, "D"}}) {
        for (const QString &field : printableFields(meta)) {
            TPrintFieldRow row;
            row.RowNo = int(rows.size());
            row.FieldName = field;
            row.FieldType = QLatin1String(kind);
            row.FieldDbName = field;
            rows.append(row);
        }
    }
    m_fields.setRecords(rows);
}

// ---- bands, objects and the object list ----

DesignBand *TPrintDesignForm::makeBand(const QString &name, const QColor &color, const QString &tip)
{
    // Parented to the surface, which eventFilter requires before it handles an object's mouse
    // events.
    auto *band = new DesignBand(name, color, m_surface);
    band->setToolTip(tip);
    band->installEventFilter(this);
    band->lower(); // texts and pictures stay on top, where the mouse finds them
    return band;
}

void TPrintDesignForm::doInitialize()
{
    // The four named bands exist from the start but stay hidden until they are added or loaded;
    // currentLayout saves them, and rebuildObjectList lists them, only while they are visible.
    pHeader = makeBand(QStringLiteral("PHeader"), QColor(0, 128, 0), QString::fromLatin1(kPageHeader));
    pFooter = makeBand(QStringLiteral("PFooter"), QColor(0, 255, 0), QString::fromLatin1(kPageFooter));
    rHeader = makeBand(QStringLiteral("RHeader"), QColor(128, 0, 128), QString::fromLatin1(kReportHeader));
    rFooter = makeBand(QStringLiteral("RFooter"), QColor(255, 0, 255), QString::fromLatin1(kReportFooter));
    for (DesignBand *band : {pHeader, pFooter, rHeader, rFooter})
        band->hide();
    // Selection state goes back to nothing chosen.
    selected_record = -1;
    sc_no = -1;
    sc_type = -1;
    selected_sub = nullptr;
    rec_no.clear();
}

void TPrintDesignForm::doCleanUp()
{
    // m_selected is cleared before the widgets it may point at are deleted.
    m_selected = nullptr;
    m_drag = Drag::None;
    qDeleteAll(pshape);
    qDeleteAll(sshape);
    qDeleteAll(pmemo);
    qDeleteAll(rmemo);
    qDeleteAll(pbitmap);
    pshape.clear();
    sshape.clear();
    pmemo.clear();
    rmemo.clear();
    pbitmap.clear();
    // The named bands are deleted and set to nullptr, so doInitialize has to run before anything
    // touches pHeader and the others again, as LoadPrintForm and reload do.
    for (DesignBand **band : {&pHeader, &pFooter, &rHeader, &rFooter}) {
        delete *band;
        *band = nullptr;
    }
    cmbxPrintField->clear();
}

DesignBand *TPrintDesignForm::namedBand(const QString &code) const
{
    if (code == QLatin1String("PHeader"))
        return pHeader;
    if (code == QLatin1String("PFooter"))
        return pFooter;
    if (code == QLatin1String("RHeader"))
        return rHeader;
    if (code == QLatin1String("RFooter"))
        return rFooter;
    return nullptr;
}

std::optional<QRect> TPrintDesignForm::bandRectOf(const QString &code) const
{
    const DesignBand *band = nullptr;
    // A record code resolves through selected_record, not through the number in the code, and a
    // sub-band code through selected_sub; an index out of range or no chosen sub band gives
    // nullopt.
    if (isNamedBandCode(code))
        band = namedBand(code);
    else if (code.startsWith(QLatin1String("SRec")))
        band = selected_sub;
    else
        band = pshape.value(selected_record, nullptr);
    if (!band)
        return std::nullopt;
    return band->geometry();
}

QString TPrintDesignForm::bandCodeOf(const DesignBand *band) const
{
    if (band == pHeader)
        return QStringLiteral("PHeader");
    if (band == pFooter)
        return QStringLiteral("PFooter");
    if (band == rHeader)
        return QStringLiteral("RHeader");
    if (band == rFooter)
        return QStringLiteral("RFooter");
    // A record band's code is its position in pshape, for example "2" for the third band.
    if (const int i = int(pshape.indexOf(const_cast<DesignBand *>(band))); i >= 0)
        return QString::number(i);
    // A sub-record band's code is its object name, such as "SRec0".
    return band->objectName(); // a sub-record band
}

bool TPrintDesignForm::isBand(const QWidget *object) const
{
    return qobject_cast<const DesignBand *>(object) != nullptr;
}

bool TPrintDesignForm::roomFor(int count)
{
    // The limit is exclusive: once the maximum is present, a warning is shown and nothing is
    // added.
    if (count < PrintLayoutLimits::MaxObjectsPerKind)
        return true;
    Dialogs::warning(this, QStringLiteral("Dikkat!!!"),
                     QStringLiteral("Bir türden en çok %1 nesne eklenebilir.").arg(PrintLayoutLimits::MaxObjectsPerKind));
    return false;
}

DesignText *TPrintDesignForm::addText(const LayoutText &text, bool isField)
{
    auto *object = new DesignText(text, isField, m_surface);
    // Fields keep their layout name, such as "R3" or "D0"; fixed texts are named M plus the
    // current count, so the first one is "M0".
    object->setObjectName(isField ? text.name : QStringLiteral("M%1").arg(pmemo.size()));
    object->installEventFilter(this);
    object->show();
    (isField ? rmemo : pmemo).append(object);
    return object;
}

DesignPicture *TPrintDesignForm::addPicture(const LayoutPicture &picture, const QImage &image, bool saved)
{
    auto *object = new DesignPicture(picture, image, m_surface);
    object->setObjectName(QStringLiteral("P%1").arg(pbitmap.size()));
    // saved is true for pictures read from the server; SavePrintFormToXML uploads the ones that
    // are false.
    object->saved = saved;
    object->installEventFilter(this);
    object->show();
    pbitmap.append(object);
    return object;
}

void TPrintDesignForm::addObjectListEntry(const QString &entry)
{
    // Blocked so that setting the current entry notifies no listener.
    const QSignalBlocker block(cmbxPrintField);
    cmbxPrintField->addItem(entry);
    cmbxPrintField->setCurrentIndex(cmbxPrintField->count() - 1);
}

QStringList TPrintDesignForm::objectListEntries() const
{
    QStringList entries;
    for (int i = 0; i < cmbxPrintField->count(); ++i)
        entries.append(cmbxPrintField->itemText(i));
    return entries;
}

void TPrintDesignForm::rebuildObjectList()
{
    const QSignalBlocker block(cmbxPrintField);
    cmbxPrintField->clear();
    // helpNumber remembers the list index of each text and field, and showObjectProperties selects
    // that entry.
    for (DesignText *text : std::as_const(pmemo)) {
        text->helpNumber = cmbxPrintField->count();
        cmbxPrintField->addItem(text->objectName());
    }
    // Record bands are listed by tooltip ("Record 1") and sub bands by name; named bands are
    // listed by their display strings, and only while visible.
    for (DesignBand *band : std::as_const(pshape))
        cmbxPrintField->addItem(band->toolTip());
    for (DesignText *field : std::as_const(rmemo)) {
        field->helpNumber = cmbxPrintField->count();
        cmbxPrintField->addItem(field->objectName());
    }
    for (DesignPicture *picture : std::as_const(pbitmap))
        cmbxPrintField->addItem(picture->objectName());
    for (DesignBand *band : std::as_const(sshape))
        cmbxPrintField->addItem(band->objectName());
    const std::pair<DesignBand *, const char *> named[] = {
        {rHeader, kReportHeader}, {rFooter, kReportFooter}, {pHeader, kPageHeader}, {pFooter, kPageFooter}};
    for (const auto &[band, entry] : named) {
        if (band && !band->isHidden())
            cmbxPrintField->addItem(QString::fromLatin1(entry));
    }
}

QWidget *TPrintDesignForm::objectNamed(const QString &name) const
{
    // Returns the first direct child of the surface with that name, or nullptr.
    for (QWidget *child : m_surface->findChildren<QWidget *>(name, Qt::FindDirectChildrenOnly))
        return child;
    return nullptr;
}

void TPrintDesignForm::select(QWidget *object)
{
    // Only texts and pictures show a selected state.
    if (auto *old = qobject_cast<DesignText *>(m_selected.data()))
        old->setSelected(false);
    else if (auto *oldPicture = qobject_cast<DesignPicture *>(m_selected.data()))
        oldPicture->setSelected(false);
    m_selected = object;
    if (auto *text = qobject_cast<DesignText *>(object))
        text->setSelected(true);
    else if (auto *picture = qobject_cast<DesignPicture *>(object))
        picture->setSelected(true);
    // nullptr only clears the selection and leaves the list entry as it was.
    if (!object)
        return;
    QString entry = object->objectName();
    // Named bands are listed by display string and record bands by tooltip, so both lookups are
    // tried; a result of -1 leaves no entry current.
    if (object == pHeader)
        entry = QString::fromLatin1(kPageHeader);
    else if (object == pFooter)
        entry = QString::fromLatin1(kPageFooter);
    else if (object == rHeader)
        entry = QString::fromLatin1(kReportHeader);
    else if (object == rFooter)
        entry = QString::fromLatin1(kReportFooter);
    const QSignalBlocker block(cmbxPrintField);
    int index = cmbxPrintField->findText(entry);
    if (index < 0)
        index = cmbxPrintField->findText(object->toolTip());
    cmbxPrintField->setCurrentIndex(index);
}

void TPrintDesignForm::set_type(const QString &name)
{
    sc_no = -1;
    // The order matters: "Record", "PHeader", "PFooter", "RHeader", "RFooter" and "SRec" are
    // tested before the first-letter table, which would read them by their R, P or S.
    if (name.startsWith(QLatin1String("Record")))
        sc_type = 0;
    else if (name == QLatin1String("PHeader"))
        sc_type = 4;
    else if (name == QLatin1String("PFooter"))
        sc_type = 5;
    else if (name == QLatin1String("RHeader"))
        sc_type = 8;
    else if (name == QLatin1String("RFooter"))
        sc_type = 9;
    else if (name.startsWith(QLatin1String("SRec")))
        sc_type = 10;
    else {
        static const QHash<QChar, int> lettered = {{u'M', 2}, {u'R', 3}, {u'D', 7}, {u'S', 11}, {u'E', 12}, {u'P', 6}};
        // The number follows the letter: "M12" gives sc_type 2 and sc_no 12; an unknown first
        // letter gives -1 and leaves sc_no at -1, as does "Record3" with sc_type 0.
        sc_type = name.isEmpty() ? -1 : lettered.value(name.at(0), -1);
        if (sc_type >= 0)
            sc_no = name.mid(1).toInt();
    }
}

void TPrintDesignForm::chooseObjectListEntry(const QString &entry)
{
    const std::pair<const char *, DesignBand *> named[] = {
        {kReportHeader, rHeader}, {kReportFooter, rFooter}, {kPageHeader, pHeader}, {kPageFooter, pFooter}};
    for (const auto &[text, band] : named) {
        // Compared with the display strings, and matched only while the band exists.
        if (entry == QLatin1String(text) && band) {
            set_type(band->objectName());
            rec_no = band->objectName();
            select(band);
            return;
        }
    }
    if (entry.startsWith(QLatin1String("Record "))) {
        // The number starts after "Record ": "Record 3" selects pshape index 2, and a number out
        // of range selects nothing.
        const int n = entry.mid(7).toInt();
        if (n >= 1 && n <= pshape.size()) {
            selected_record = n - 1;
            rec_no = QString::number(n - 1);
            sc_type = 0;
            sc_no = n - 1;
            select(pshape.at(n - 1));
        }
        return;
    }
    // Any other entry is the object name of a widget on the surface.
    if (QWidget *object = objectNamed(entry)) {
        object->setFocus();
        set_type(entry);
        select(object);
    }
}

// ---- paper ----

QRect TPrintDesignForm::paperRect() const
{
    return m_surface->paperRect();
}

void TPrintDesignForm::rptGetPaperSet()
{
    // Landscape is stored as 2 and portrait as 1; the paper size is kept as its Windows id.
    xtlayout = m_page.orientation() == QPageLayout::Landscape ? 2 : 1;
    xtPaperSize = qint16(m_page.pageSize().windowsId());
    const QSizeF mm = m_page.fullRect(QPageLayout::Millimeter).size();
    // Lengths of the whole sheet in tenths of a millimetre: A4 portrait gives width 2100 and
    // length 2970.
    xtPaperLength = qint16(std::lround(mm.height() * 10));
    xtPaperWidth = qint16(std::lround(mm.width() * 10));
}

void TPrintDesignForm::rptSetPaperSet()
{
    // A copy is changed and assigned only at the end, so an invalid size id leaves m_page as it
    // was.
    QPageLayout page = m_page;
    page.setOrientation(xtlayout == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    const QPageSize size(QPageSize::id(xtPaperSize));
    if (!size.isValid()) {
        Dialogs::error(this, QStringLiteral("Hata!!!"), QStringLiteral("Can't set printer."));
        return;
    }
    page.setPageSize(size);
    m_page = page;
}

void TPrintDesignForm::doResizing()
{
    // Objects already placed keep their positions; only the paper, its ruler and the cell size
    // change.
    const QRectF inches = m_page.paintRect(QPageLayout::Inch);
    // The printable area in layout units: a printable width of 8 inches gives 768.
    const int pageWidth = int(std::lround(inches.width() * kLayoutUnitsPerInch));
    const int pageHeight = int(std::lround(inches.height() * kLayoutUnitsPerInch));
    const QRectF mm = m_page.paintRect(QPageLayout::Millimeter);
    // Whole millimetres, at least 1, because drawPaper divides by them.
    xLength_mm = qMax(1, int(std::lround(mm.width())));
    xHeight_mm = qMax(1, int(std::lround(mm.height())));
    // The picture is 40 pixels taller than the printable area.
    Resim = QImage(qMax(1, pageWidth), qMax(1, pageHeight + 40), QImage::Format_RGB32);
    // cw and ch are the pixel width of a 12-point Courier "W" and the line height, measured on
    // Resim and each plus one; in character mode positions and sizes snap to them.
    const QFontMetrics courier(QFont(QStringLiteral("Courier"), 12), &Resim);
    cw = courier.horizontalAdvance(QLatin1Char('W')) + 1;
    ch = courier.height() + 1;
    unit_x = 10;
    unit_y = characterMode() ? 1 : 10;
    drawPaper();
    // The surface leaves room for the paper's offset and a margin beyond it.
    m_surface->resize(DesignSurface::PaperLeft + pageWidth + 20, DesignSurface::PaperTop + pageHeight + 60);
}

void TPrintDesignForm::drawPaper()
{
    Resim.fill(Qt::white);
    QPainter painter(&Resim);
    if (chkUnderlay->isChecked() && !m_underlay.isNull()) {
        // The scan is the whole sheet; positions in a layout are measured from
        // the printable area's corner, which is at the surface's origin.
        const QRectF sheet = m_page.fullRect(QPageLayout::Inch);
        const QRectF printable = m_page.paintRect(QPageLayout::Inch);
        // The scan is stretched to the sheet's width in units and keeps its aspect ratio; with the
        // printable corner 0.25 inch inside the sheet, the scan starts 24 units further up and to
        // the left.
        const double width = sheet.width() * kLayoutUnitsPerInch;
        const double height = width * m_underlay.height() / qMax(1, m_underlay.width());
        const QRectF target(-printable.left() * kLayoutUnitsPerInch - DesignSurface::PaperLeft,
                            -printable.top() * kLayoutUnitsPerInch - DesignSurface::PaperTop, width, height);
        // At 45 % opacity the ruler stays readable over the scan.
        painter.setOpacity(0.45);
        painter.drawImage(target, m_underlay);
        painter.setOpacity(1.0);
    }
    QPen pen(QColor(192, 192, 192), 1, Qt::DashLine);
    painter.setPen(pen);
    QFont small(QStringLiteral("Small Fonts"));
    small.setPointSize(7);
    painter.setFont(small);
    painter.drawText(2, 2 + painter.fontMetrics().ascent(), QStringLiteral("0"));
    const int paperWidth = Resim.width();
    const int paperHeight = Resim.height();
    // The 40 extra rows are left out of the spacing of the horizontal lines.
    const int pageHeight = paperHeight - 40;
    // The ruler measures from the layout's origin, as the printout and the
    // scan do, not from the corner of this picture, which the surface shows
    // PaperLeft/PaperTop further on.
    painter.translate(-DesignSurface::PaperLeft, -DesignSurface::PaperTop);
    const int right = paperWidth + DesignSurface::PaperLeft;
    const int bottom = paperHeight + DesignSurface::PaperTop;
    // Vertical lines fall every 10 mm in graphic mode or every 10 cells in character mode; 794
    // pixels over 210 mm put the first one at 794 × 10 / 210 = 37, and a step that rounds to 0
    // ends the loop at once.
    for (int e = 1;; ++e) {
        const int x = characterMode() ? 10 * e * cw : paperWidth * 10 * e / xLength_mm;
        if (x >= right || x <= 0)
            break;
        painter.drawLine(x, DesignSurface::PaperTop, x, bottom);
        painter.drawText(x + 2, DesignSurface::PaperTop + painter.fontMetrics().ascent(), QString::number(10 * e));
    }
    for (int e = 1;; ++e) {
        // Every 10 mm of the page (graphic) or every character row.
        const int y = characterMode() ? e * ch : pageHeight * 10 * e / xHeight_mm;
        if (y >= bottom || y <= 0)
            break;
        // The labels count millimetres in graphic mode and rows in character mode.
        painter.drawLine(DesignSurface::PaperLeft, y, right, y);
        painter.drawText(DesignSurface::PaperLeft, y + 2 + painter.fontMetrics().ascent(),
                         QString::number(characterMode() ? e : 10 * e));
    }
    // The painter must end before the image is handed to the surface.
    painter.end();
    m_surface->setPaper(Resim);
}

void TPrintDesignForm::choosePaper()
{
    // A printer on the current choice, so the dialog opens on it.
    const std::unique_ptr<QPrinter> printer = makePrinter(m_printerName);
    if (!askPrinter(this, printer.get()))
        return;
    // Only a real printer changes the choice; an answer that prints into a file keeps the name but
    // still takes its page.
    if (printer->outputFormat() == QPrinter::NativeFormat)
        m_printerName = printer->printerName();
    m_page = printer->pageLayout();
    // The paper is redrawn before the xt fields are refreshed, and objects already placed stay
    // where they are.
    doResizing();
    rptGetPaperSet();
}

void TPrintDesignForm::chooseUnderlay()
{
    const QString file = Dialogs::getOpenFileName(this, QStringLiteral("Taranmış Form Seç"), QString(),
                                                  QStringLiteral("Resimler (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff)"));
    if (file.isEmpty())
        return;
    QString error;
    const QImage image = readPictureFile(file, &error);
    if (image.isNull()) {
        Dialogs::error(this, QStringLiteral("Hata!!!"), error);
        return;
    }
    // The scan is kept only in memory.
    m_underlay = image;
    chkUnderlay->setEnabled(true);
    // setChecked(true) on a box that is already checked emits no toggled signal, so the paper is
    // redrawn directly; otherwise checking the box redraws it through the toggled connection.
    if (chkUnderlay->isChecked())
        drawPaper();
    else
        chkUnderlay->setChecked(true);
}

// ---- new bands and objects ----

void TPrintDesignForm::addPageHeader()
{
    // A visible header means it was already added; there is only one.
    if (!pHeader->isHidden())
        return;
    const QRect paper = paperRect();
    // In character mode the header sits one row below the paper top and is one row high; in
    // graphic mode it sits 5 units down and is 60 high.
    if (characterMode())
        pHeader->setGeometry(paper.left(), paper.top() + ch, paper.width(), ch);
    else
        pHeader->setGeometry(paper.left(), paper.top() + 5, paper.width(), 60);
    pHeader->show();
    rec_no = QStringLiteral("PHeader");
    // A non-negative selected_record lets addLabel and addImage go ahead; both refuse while it is
    // negative.
    selected_record = 0;
    addObjectListEntry(QString::fromLatin1(kPageHeader));
    select(pHeader);
    setModified();
}

void TPrintDesignForm::addPageFooter()
{
    if (!pFooter->isHidden())
        return;
    const QRect paper = paperRect();
    // In character mode the footer sits two rows above the paper bottom, within the bounds
    // releaseBand keeps; in graphic mode it sits 65 units up.
    if (characterMode())
        pFooter->setGeometry(paper.left(), paper.top() + paper.height() - 2 * ch, paper.width(), ch);
    else
        pFooter->setGeometry(paper.left(), paper.top() + paper.height() - 65, paper.width(), 60);
    pFooter->show();
    rec_no = QStringLiteral("PFooter");
    selected_record = 0;
    addObjectListEntry(QString::fromLatin1(kPageFooter));
    select(pFooter);
    setModified();
}

void TPrintDesignForm::addRecordBand()
{
    // The next band is named "Record n+1" and coded n, so after two bands the third is "Record3"
    // with tooltip "Record 3" and code "2".
    if (!roomFor(shape_count()))
        return;
    const int n = shape_count();
    DesignBand *band = makeBand(QStringLiteral("Record%1").arg(n + 1), Qt::black, QStringLiteral("Record %1").arg(n + 1));
    const QRect paper = paperRect();
    // The band is placed at the top of the visible part of the scrolled area, where the user is
    // looking.
    const int left = DesignArea->horizontalScrollBar()->value() + paper.left();
    const int top = DesignArea->verticalScrollBar()->value() + paper.top() + (characterMode() ? ch : 0);
    band->setGeometry(left, top, paper.width(), characterMode() ? ch : 80);
    band->show();
    pshape.append(band);
    selected_record = n;
    rec_no = QString::number(n);
    sc_type = 0;
    sc_no = n;
    addObjectListEntry(band->toolTip());
    select(band);
    setModified();
}

void TPrintDesignForm::addLabel()
{
    // A chosen band (selected_record of 0 or more) and room for another fixed text are both
    // needed.
    if (selected_record < 0 || !roomFor(memo_count()))
        return;
    const std::optional<QRect> band = bandRectOf(rec_no);
    if (!band)
        return;
    LayoutText text;
    // The text starts at the band's corner in surface coordinates, with the band's height and a
    // width of 185.
    text.rect = {band->top(), band->left(), band->height(), 185};
    text.hint = rec_no;
    text.fontName = characterMode() ? QStringLiteral("COURIER NEW") : QStringLiteral("ARIAL");
    text.fontSize = characterMode() ? 11 : 10;
    const QString typed = Dialogs::getText(this, QStringLiteral("Label"), QStringLiteral("Yazı:"), QString());
    // If nothing is typed the text gets no lines and is drawn empty.
    if (!typed.isEmpty())
        text.lines = QStringList{typed};
    DesignText *object = addText(text, false);
    addObjectListEntry(object->objectName());
    // helpNumber is the entry just appended, the last one in the list.
    object->helpNumber = cmbxPrintField->count() - 1;
    set_type(object->objectName());
    select(object);
    setModified();
}

void TPrintDesignForm::addImage()
{
    if (selected_record < 0 || !roomFor(bitmap_count()))
        return;
    const std::optional<QRect> band = bandRectOf(rec_no);
    if (!band)
        return;
    QString filter = QStringLiteral("Resimler (");
    // The filter lists every format Qt can read, for example "Resimler (*.bmp *.png)".
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        filter += QStringLiteral("*.%1 ").arg(QString::fromLatin1(format));
    filter = filter.trimmed() + QLatin1Char(')');
    const QString file = Dialogs::getOpenFileName(this, QStringLiteral("Resim Seç"), QString(), filter);
    if (file.isEmpty())
        return;
    // The size is checked before the file is read.
    if (QFileInfo(file).size() > kMaxDesignPictureBytes) {
        Dialogs::information(this, QStringLiteral("Bilgi"), QStringLiteral("Dosya büyüklüğü 2 MB ile sınırlıdır."));
        return;
    }
    QString error;
    const QImage image = readPictureFile(file, &error);
    if (image.isNull()) {
        Dialogs::error(this, QStringLiteral("Hata!!!"), error);
        return;
    }
    LayoutPicture picture;
    picture.rect = {band->top() + 1, band->left() + 1, 60, 60};
    picture.hint = rec_no;
    picture.fullFileName = file;
    // A fresh id is given, and saved is false, so the file is uploaded on the next save.
    picture.fileId = NewCompactGuid();
    DesignPicture *object = addPicture(picture, image, false);
    addObjectListEntry(object->objectName());
    select(object);
    setModified();
}

void TPrintDesignForm::xButtonClick(int row)
{
    if (selected_record < 0 || row < 0 || row >= m_fields.rowCount() || !roomFor(rm_count()))
        return;
    const TPrintFieldRow &field = m_fields.recordAt(row);
    // "D" rows are line fields.
    const bool lineField = field.FieldType == QLatin1String("D");
    // A line field repeats per line, so it has no place in a page or report band.
    if (lineField && isNamedBandCode(rec_no))
        return;
    const std::optional<QRect> band = bandRectOf(rec_no);
    if (!band)
        return;
    LayoutText text;
    // Line fields are named R and header fields D, numbered by the field count, so the third field
    // added is "R2" or "D2".
    text.name = QStringLiteral("%1%2").arg(lineField ? QLatin1Char('R') : QLatin1Char('D')).arg(rm_count());
    // The third line keeps the band code; pressOn reads it back into rec_no, and deleteObject
    // rewrites it when a record band moves.
    text.lines = {field.FieldName, QString::number(field.RowNo), rec_no};
    text.hint = rec_no;
    // In character mode the field is one cell row high in Courier; in graphic mode it is 20 units
    // high and takes the window's font.
    if (characterMode()) {
        text.fontName = QStringLiteral("COURIER NEW");
        text.fontSize = 11;
        text.rect = {band->top(), band->left(), ch, 185};
    } else {
        text.fontName = font().family();
        text.fontSize = qMax(1, font().pointSize());
        text.rect = {band->top(), band->left(), 20, 185};
    }
    DesignText *object = addText(text, true);
    addObjectListEntry(object->objectName());
    object->helpNumber = cmbxPrintField->count() - 1;
    select(object);
    setModified();
}

// ---- the mouse ----

TPrintDesignForm::Drag TPrintDesignForm::zoneAt(const QWidget *object, QPoint local) const
{
    // For a 100 × 40 widget, (98, 38) is in the corner zone, (99, 10) on the right edge and (50,
    // 39) on the bottom edge; any other point moves the widget.
    const int w = object->width();
    const int h = object->height();
    if (local.x() >= w - 3 && local.x() <= w + 2 && local.y() >= h - 3 && local.y() <= h + 2)
        return Drag::ResizeBoth;
    if (std::abs(local.x() - w) <= 1)
        return Drag::ResizeWidth;
    if (std::abs(local.y() - h) <= 1)
        return Drag::ResizeHeight;
    return Drag::Move;
}

bool TPrintDesignForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *object = qobject_cast<QWidget *>(watched);
    // Only direct children of the surface are handled here; everything else goes to the base
    // class.
    if (!object || object->parentWidget() != m_surface)
        return MdiChildWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Positions are mapped to surface coordinates, so a drag keeps working while the widget
        // under the mouse moves.
        if (mouse->button() == Qt::LeftButton)
            pressOn(object, object->mapToParent(mouse->position().toPoint()), mouse->modifiers());
        // Mouse events are consumed, so the design widgets never handle them themselves.
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_drag != Drag::None) {
            dragTo(object->mapToParent(mouse->position().toPoint()));
        } else {
            // The array is indexed by the Drag value, so its order has to match Drag's.
            static const Qt::CursorShape shapes[] = {Qt::ArrowCursor, Qt::SizeAllCursor, Qt::SizeFDiagCursor,
                                                     Qt::SizeHorCursor, Qt::SizeVerCursor};
            object->setCursor(shapes[int(zoneAt(object, mouse->position().toPoint()))]);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            releaseAt(object->mapToParent(mouse->position().toPoint()));
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        // Fixed texts are typed here; fields and pictures have no text of their own.
        if (auto *text = qobject_cast<DesignText *>(object); text && !text->isField()) {
            LayoutText changed = text->layoutText();
            const QString typed = Dialogs::getText(this, QStringLiteral("Label"), QStringLiteral("Yazı:"), changed.firstLine());
            // An unchanged text changes nothing and leaves the form unmodified.
            if (typed != changed.firstLine()) {
                if (changed.lines.isEmpty())
                    changed.lines.append(typed);
                else
                    changed.lines[0] = typed;
                text->setLayoutText(changed);
                setModified();
            }
        }
        return true;
    }
    default:
        return MdiChildWindow::eventFilter(watched, event);
    }
}

void TPrintDesignForm::pressOn(QWidget *object, QPoint surfacePos, Qt::KeyboardModifiers modifiers)
{
    // Any earlier drag ends here, and the early returns below leave none running.
    m_drag = Drag::None;
    if (auto *band = qobject_cast<DesignBand *>(object)) {
        if (band == pFooter || band == pHeader || band == rFooter || band == rHeader) {
            set_type(band->objectName());
            rec_no = band->objectName();
        } else if (pshape.contains(band)) {
            // The record number comes from the tooltip "Record n", so "Record 3" selects index 2.
            const int n = band->toolTip().mid(7).toInt();
            selected_record = n - 1;
            rec_no = QString::number(n - 1);
            sc_type = 0;
            sc_no = n - 1;
        } else {
            // A sub band can be chosen only after a record band; once chosen, it becomes the band
            // that new objects go into.
            if (selected_record < 0) {
                Dialogs::error(this, QStringLiteral("Hata!!!"), QStringLiteral("Record sould be selected first!"));
                return;
            }
            sc_type = 10;
            sc_no = int(sshape.indexOf(band));
            rec_no = band->objectName();
            selected_sub = band;
        }
        select(band);
    } else {
        select(object);
        // Texts and pictures are selected, but they are neither moved nor given a band until a
        // record band is chosen.
        if (selected_record < 0)
            return;
        set_type(object->objectName());
        if (auto *text = qobject_cast<DesignText *>(object)) {
            // Fixed texts and "E" fields take their band from the hint; other fields take it from
            // their third line.
            if (!text->isField() || text->objectName().startsWith(QLatin1Char('E')))
                rec_no = text->hint();
            else if (text->lines().size() == 3)
                rec_no = text->lines().at(2);
        }
    }
    Drag zone = zoneAt(object, object->mapFromParent(surfacePos));
    // A press inside the body with Shift held selects the object without moving it.
    if (zone == Drag::Move && (modifiers & Qt::ShiftModifier))
        zone = Drag::None;
    m_drag = zone;
    // The press position and the start geometry are the base that every dragTo measures from.
    oldx = surfacePos.x();
    oldy = surfacePos.y();
    s_x = object->x();
    s_y = object->y();
    m_dragStart = object->geometry();
}

void TPrintDesignForm::dragTo(QPoint surfacePos)
{
    QWidget *object = m_selected;
    if (m_drag == Drag::None || !object)
        return;
    // A sub band stays inside the selected record band, other bands stay inside the paper, and
    // objects stay inside the band of rec_no.
    std::optional<QRect> container;
    if (auto *band = qobject_cast<DesignBand *>(object)) {
        if (sshape.contains(band)) {
            if (const DesignBand *record = pshape.value(selected_record, nullptr))
                container = record->geometry();
        } else {
            container = paperRect();
        }
    } else {
        container = bandRectOf(rec_no);
    }
    if (!container)
        return;
    const QRect c = *container;
    const int dx = surfacePos.x() - oldx;
    const int dy = surfacePos.y() - oldy;
    QRect g = object->geometry();
    // Each axis moves only if the whole object stays inside the container: with a container from
    // 10 to 210 and an object 50 wide, x = 160 is taken and x = 161 is not, so that axis keeps its
    // last place.
    if (m_drag == Drag::Move) {
        const int x = m_dragStart.x() + dx;
        const int y = m_dragStart.y() + dy;
        if (x >= c.left() && x + g.width() <= c.left() + c.width())
            g.moveLeft(x);
        if (y >= c.top() && y + g.height() <= c.top() + c.height())
            g.moveTop(y);
    }
    // A size grows from the start size by the mouse travel, stays at least 1 and keeps the right
    // or bottom edge inside the container.
    if (m_drag == Drag::ResizeBoth || m_drag == Drag::ResizeWidth) {
        const int width = m_dragStart.width() + dx;
        if (width >= 1 && g.left() + width <= c.left() + c.width())
            g.setWidth(width);
    }
    if (m_drag == Drag::ResizeBoth || m_drag == Drag::ResizeHeight) {
        const int height = m_dragStart.height() + dy;
        if (height >= 1 && g.top() + height <= c.top() + c.height())
            g.setHeight(height);
    }
    object->setGeometry(g);
}

void TPrintDesignForm::releaseAt(QPoint surfacePos)
{
    Q_UNUSED(surfacePos);
    QWidget *object = m_selected;
    if (object) {
        // before catches changes made by snapping on release, and m_dragStart catches the drag
        // itself.
        const QRect before = object->geometry();
        if (auto *band = qobject_cast<DesignBand *>(object))
            releaseBand(band);
        else
            releaseObject(object);
        if (object->geometry() != m_dragStart || object->geometry() != before)
            setModified();
    }
    // Reset only after releaseBand has run, because releaseBand reads m_drag.
    m_drag = Drag::None;
    if (object)
        object->unsetCursor();
}

void TPrintDesignForm::releaseObject(QWidget *object)
{
    // Nothing snaps while no record band is chosen.
    if (selected_record < 0)
        return;
    QRect g = object->geometry();
    if (characterMode()) {
        if (const std::optional<QRect> band = bandRectOf(rec_no)) {
            // Positions snap down to whole cells from the band's corner, and sizes round down to
            // whole cells, at least one: with cw 10, a width of 45 becomes 40 and a width of 7
            // becomes 10.
            g.moveLeft(snapDown(g.left(), band->left(), cw));
            g.moveTop(snapDown(g.top(), band->top(), ch));
        }
        g.setWidth(qMax(cw, g.width() / qMax(1, cw) * cw));
        g.setHeight(qMax(ch, g.height() / qMax(1, ch) * ch));
    }
    if (g.width() < 1)
        g.setWidth(10);
    if (g.height() < 1)
        g.setHeight(10);
    object->setGeometry(g);
}

void TPrintDesignForm::releaseBand(DesignBand *band)
{
    const QRect paper = paperRect();
    QRect g = band->geometry();
    // A band never gets wider than the paper.
    if (g.width() > paper.width())
        g.setWidth(paper.width());
    if (characterMode()) {
        g.moveLeft(snapDown(g.left(), paper.left(), cw));
        g.moveTop(snapDown(g.top(), paper.top(), ch));
        g.setWidth(qMax(cw, g.width() / qMax(1, cw) * cw));
        g.setHeight(qMax(ch, g.height() / qMax(1, ch) * ch));
        // In character mode the top stays between one row below the paper top and two rows above
        // its bottom, the places where addPageHeader and addPageFooter put their bands.
        g.moveTop(qBound(paper.top() + ch, g.top(), paper.top() + paper.height() - 2 * ch));
    }
    if (g.width() < 1)
        g.setWidth(10);
    if (g.height() < 1)
        g.setHeight(10);
    band->setGeometry(g);
    // The offset runs from the drag's start, snapping included, and the contents follow only when
    // a drag was under way.
    const QPoint offset = g.topLeft() - m_dragStart.topLeft();
    if (!offset.isNull() && m_drag != Drag::None)
        moveBandContents(bandCodeOf(band), offset, m_dragStart);
}

void TPrintDesignForm::moveBandContents(const QString &code, QPoint offset, const QRect &oldRect)
{
    // Objects follow by their hint code.
    for (DesignText *text : std::as_const(pmemo)) {
        if (text->hint() == code)
            text->move(text->pos() + offset);
    }
    for (DesignText *field : std::as_const(rmemo)) {
        if (field->hint() == code)
            field->move(field->pos() + offset);
    }
    for (DesignPicture *picture : std::as_const(pbitmap)) {
        if (picture->hint() == code)
            picture->move(picture->pos() + offset);
    }
    // Only record bands carry other bands.
    if (isNamedBandCode(code) || code.startsWith(QLatin1String("SRec")))
        return;
    // Sub-record bands inside the record band go along, with what they hold.
    for (DesignBand *sub : std::as_const(sshape)) {
        if (oldRect.contains(sub->geometry())) {
            sub->move(sub->pos() + offset);
            // The recursion with the sub band's code stops at the SRec check above, so it moves
            // only that band's objects.
            moveBandContents(sub->objectName(), offset, {});
        }
    }
}

// ---- properties and deleting ----

void TPrintDesignForm::showObjectProperties()
{
    QWidget *object = m_selected;
    // Pictures have no properties dialog.
    if (!object || cmbxPrintField->currentIndex() < 0 || qobject_cast<DesignPicture *>(object))
        return;
    auto *text = qobject_cast<DesignText *>(object);
    TPrintObjectPropertiesForm dialog(text != nullptr, characterMode(), this);
    const LayoutRect rect = layoutRectOf(object);
    if (text) {
        const LayoutText current = text->layoutText();
        dialog.setValues(rect, layoutTextFont(current), current.alignment);
        const QSignalBlocker block(cmbxPrintField);
        // helpNumber points the list at the text's own entry while the dialog runs.
        cmbxPrintField->setCurrentIndex(text->helpNumber);
    } else {
        dialog.setValues(rect, QFont(), AlignLeftText);
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TPrintObjectPropertiesForm::Values values = dialog.values();
    QRect g = object->geometry();
    // Each value is optional; a position below 8 becomes 8 and a size below 1 becomes 1.
    if (values.top)
        g.moveTop(qMax(8, *values.top));
    if (values.left)
        g.moveLeft(qMax(8, *values.left));
    if (values.height)
        g.setHeight(qMax(1, *values.height));
    if (values.width)
        g.setWidth(qMax(1, *values.width));
    object->setGeometry(g);
    // Font and alignment change only when the dialog reports complete values.
    if (text && values.complete) {
        LayoutText changed = text->layoutText();
        changed.fontName = values.font.family();
        changed.fontSize = qMax(1, values.font.pointSize());
        changed.fontStyle = fontStyleLetters(values.font.bold(), values.font.italic(), values.font.underline(),
                                             values.font.strikeOut());
        changed.alignment = values.alignment;
        text->setLayoutText(changed);
        text->helpNumber = cmbxPrintField->currentIndex();
    }
    setModified();
}

void TPrintDesignForm::deleteBand(DesignBand *band)
{
    // The band's own widget is left to the caller.
    const QString code = bandCodeOf(band);
    const auto dropIn = [&code](auto &list) {
        // The loop runs backward so that takeAt does not skip the item after each one it removes.
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            if (list.at(i)->hint() == code)
                delete list.takeAt(i);
        }
    };
    dropIn(pmemo);
    dropIn(rmemo);
    dropIn(pbitmap);
    // Numbered names follow the positions that remain.
    for (qsizetype i = 0; i < pmemo.size(); ++i)
        pmemo.at(i)->setObjectName(QStringLiteral("M%1").arg(i));
    // Fields keep their first letter: of R0, D1 and R2, removing D1 leaves R0 and R1.
    for (qsizetype i = 0; i < rmemo.size(); ++i)
        rmemo.at(i)->setObjectName(rmemo.at(i)->objectName().left(1) + QString::number(i));
    for (qsizetype i = 0; i < pbitmap.size(); ++i)
        pbitmap.at(i)->setObjectName(QStringLiteral("P%1").arg(i));
}

void TPrintDesignForm::deleteObject()
{
    QWidget *object = m_selected;
    if (cmbxPrintField->count() == 0 || !object)
        return;
    m_selected = nullptr;
    if (auto *band = qobject_cast<DesignBand *>(object)) {
        // Named bands are hidden, not deleted, so addPageHeader and the others can show them
        // again.
        if (band == pHeader || band == pFooter || band == rHeader || band == rFooter) {
            deleteBand(band);
            band->hide();
            selected_record = -1;
        } else if (const int index = int(pshape.indexOf(band)); index >= 0) {
            deleteBand(band);
            // Taken before the removal: the code the last band has before it moves.
            const QString lastCode = QString::number(pshape.size() - 1);
            pshape.removeAt(index);
            delete band;
            // With bands 0 to 3, deleting band 1 moves band 3 to index 1 as "Record 2", and its
            // objects coded "3" become "1"; deleting the last band moves nothing.
            if (index < pshape.size()) {
                // The last band takes the deleted one's place, and its objects its code.
                DesignBand *last = pshape.takeLast();
                pshape.insert(index, last);
                last->setObjectName(QStringLiteral("Record%1").arg(index + 1));
                last->setToolTip(QStringLiteral("Record %1").arg(index + 1));
                const QString code = QString::number(index);
                for (DesignText *text : std::as_const(pmemo)) {
                    if (text->hint() == lastCode)
                        text->setHint(code);
                }
                for (DesignText *field : std::as_const(rmemo)) {
                    if (field->hint() == lastCode) {
                        LayoutText changed = field->layoutText();
                        changed.hint = code;
                        // Fields also carry the code in their third line, which pressOn reads.
                        if (changed.lines.size() >= 3)
                            changed.lines[2] = code;
                        field->setLayoutText(changed);
                    }
                }
                for (DesignPicture *picture : std::as_const(pbitmap)) {
                    if (picture->hint() == lastCode)
                        picture->setHint(code);
                }
            }
            // The last remaining record band becomes the chosen one, or none is chosen when none
            // remain.
            selected_record = int(pshape.size()) - 1;
            rec_no = selected_record >= 0 ? QString::number(selected_record) : QString();
        } else if (sshape.contains(band)) {
            deleteBand(band);
            sshape.removeAll(band);
            delete band;
            if (selected_sub == band)
                selected_sub = nullptr;
        }
    } else {
        // Each list keeps its numbered names dense in the same way; fields, given no letter, keep
        // their own first letter.
        const auto removeFrom = [object](auto &list, const QString &letter) {
            using Item = std::remove_pointer_t<typename std::decay_t<decltype(list)>::value_type>;
            const qsizetype index = list.indexOf(static_cast<Item *>(object));
            if (index < 0)
                return;
            delete list.takeAt(index);
            if (index < list.size()) {
                // The last object takes the deleted one's number.
                Item *last = list.takeLast();
                list.insert(index, last);
                last->setObjectName((letter.isEmpty() ? last->objectName().left(1) : letter) + QString::number(index));
            }
        };
        if (auto *text = qobject_cast<DesignText *>(object)) {
            if (text->isField())
                removeFrom(rmemo, QString());
            else
                removeFrom(pmemo, QStringLiteral("M"));
        } else if (qobject_cast<DesignPicture *>(object)) {
            removeFrom(pbitmap, QStringLiteral("P"));
        }
        // sc_no becomes memo_count(), bitmap_count() or rm_count(), for an sc_type of 2, 6 or
        // anything else.
        sc_no = sc_type == 2 ? memo_count() : sc_type == 6 ? bitmap_count() : rm_count();
    }
    rebuildObjectList();
    // The list is rebuilt and its first entry chosen, so something stays selected after a
    // deletion.
    if (cmbxPrintField->count() > 0) {
        cmbxPrintField->setCurrentIndex(0);
        chooseObjectListEntry(cmbxPrintField->itemText(0));
    }
    setModified();
}

// ---- loading and saving ----

PrintLayout TPrintDesignForm::currentLayout() const
{
    PrintLayout layout;
    layout.printMode = print_mode;
    layout.layout = xtlayout;
    layout.paperSize = xtPaperSize;
    layout.paperLength = xtPaperLength;
    layout.paperWidth = xtPaperWidth;
    // Only visible named bands are saved.
    const std::pair<DesignBand *, std::optional<LayoutRect> *> named[] = {
        {rHeader, &layout.rHeader}, {rFooter, &layout.rFooter}, {pHeader, &layout.pHeader}, {pFooter, &layout.pFooter}};
    for (const auto &[band, rect] : named) {
        if (band && !band->isHidden())
            *rect = band->layoutRect();
    }
    for (int i = 0; i < pshape.size(); ++i)
        layout.recordBands.insert(i, pshape.at(i)->layoutRect());
    for (int i = 0; i < sshape.size(); ++i)
        layout.subBands.insert(i, sshape.at(i)->layoutRect());
    for (int i = 0; i < rmemo.size(); ++i) {
        LayoutText field = rmemo.at(i)->layoutText();
        // The object name is saved as the field's name, so the renumbering done after deletions
        // reaches the stored form.
        field.name = rmemo.at(i)->objectName();
        layout.recordFields.insert(i, field);
    }
    for (int i = 0; i < pmemo.size(); ++i)
        layout.texts.insert(i, pmemo.at(i)->layoutText());
    for (int i = 0; i < pbitmap.size(); ++i)
        layout.pictures.insert(i, pbitmap.at(i)->layoutPicture());
    layout.setCountsFromContents();
    return layout;
}

std::optional<QString> TPrintDesignForm::SavePrintFormToXML()
{
    // Refreshes the xt paper fields from the current page before they are written.
    rptGetPaperSet();
    for (DesignPicture *picture : std::as_const(pbitmap)) {
        if (picture->saved)
            continue;
        QFile file(picture->fullFileName());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt; // a picture that is gone: nothing is saved
        // Files over 2 MB and pictures without a store name stay unsaved and are tried again at
        // the next save.
        if (file.size() > kMaxDesignPictureBytes)
            continue;
        const QByteArray bytes = file.readAll();
        const QString name = pictureStoreName(picture->layoutPicture());
        if (name.isEmpty())
            continue;
        const auto result = callServiceFor(this, [&] { return GetVelstorService()->setFile(SessionToken(), name, bytes); });
        // A failed upload leaves the picture unsaved but does not stop the save; a result of 0
        // marks success.
        if (result && *result == 0) {
            picture->saved = true;
            PictureCache::store(name, bytes); // the preview finds it without asking the server
        }
    }
    const PrintLayout layout = currentLayout();
    // The layout is written even when some uploads failed.
    return writePrintLayout(layout);
}

void TPrintDesignForm::savePrintForm()
{
    // Updating a form and adding one need different rights.
    if (!requireRight(isUpdate ? RightKind::Update : RightKind::Append))
        return;
    const std::optional<QString> xml = SavePrintFormToXML();
    if (!xml || xml->isEmpty())
        return;
    TPrintFormRecord record;
    record.PrintFormId = isUpdate ? CurrentPrintFormRecId.toInt() : 0;
    // The current name serves as both the prompt and the default.
    record.PrintFormName = Dialogs::getText(this, QStringLiteral("Print Form Name"), CurrentPrintFormName, CurrentPrintFormName);
    record.PrintForm = *xml;
    record.ItemId = printFormType();
    // "U" updates the record with PrintFormId, and "S" stores a new one with id 0.
    const QString operation = isUpdate ? QStringLiteral("U") : QStringLiteral("S");
    const auto result = callServiceFor(this, [&] { return GetVelstorService()->setPrintForm(SessionToken(), record, operation); });
    // No result means callServiceFor has already failed; a nonzero result is a refusal.
    if (!result)
        return;
    if (*result != 0) {
        Dialogs::error(this, QStringLiteral("Hata!!!"), QStringLiteral("Kayıt işlemi yapılamadı!"));
        return;
    }
    // Cleared before close(), so closeEvent does not ask.
    m_modified = false;
    if (!isUpdate) {
        // The window of a new form closes after its first save.
        close();
        return;
    }
    CurrentPrintFormName = record.PrintFormName.trimmed();
    setWindowTitle(QStringLiteral("Print Design Form - ") + CurrentPrintFormName);
}

int TPrintDesignForm::LoadPrintForm(const QString &PrintFormRecId)
{
    // The design is cleared before the call, so a failed fetch leaves it empty and returns -1.
    doCleanUp();
    doInitialize();
    const auto form = callServiceFor(this, [&] { return GetVelstorService()->getPrintForm(SessionToken(), PrintFormRecId); });
    if (!form)
        return -1;
    CurrentPrintFormRecId = PrintFormRecId;
    CurrentPrintFormName = form->PrintFormName.trimmed();
    setWindowTitle(QStringLiteral("Print Design Form - ") + CurrentPrintFormName);
    // The form counts as unmodified whatever generateReportFromXML returns.
    generateReportFromXML(form->PrintForm);
    m_modified = false;
    return 0;
}

int TPrintDesignForm::generateReportFromXML(const QString &ReportXML)
{
    QString error;
    const std::optional<PrintLayout> layout = readPrintLayout(ReportXML, &error);
    // A form that cannot be read is reported and gives -1; an unusable one gives 0 and adds
    // nothing.
    if (!layout) {
        Dialogs::error(this, QStringLiteral("Hata!!!"), error);
        return -1;
    }
    if (!layout->isUsable())
        return 0;
    // The form is edited in the mode it was made in: a graphic form does not
    // snap to character cells.
    if (layout->printMode >= 0 && layout->printMode < cmbxPrintMode->count())
        cmbxPrintMode->setCurrentIndex(layout->printMode);
    // Every stored named band is shown, and rec_no ends on the last one shown.
    const std::pair<DesignBand *, const std::optional<LayoutRect> *> named[] = {
        {rHeader, &layout->rHeader}, {rFooter, &layout->rFooter}, {pHeader, &layout->pHeader}, {pFooter, &layout->pFooter}};
    for (const auto &[band, rect] : named) {
        if (*rect) {
            band->setLayoutRect(**rect);
            band->show();
            rec_no = band->objectName();
        }
    }
    // Record bands are numbered in stored order, and the last one loaded becomes the chosen band.
    for (const LayoutRect &rect : layout->recordBands) {
        const int n = shape_count();
        DesignBand *band = makeBand(QStringLiteral("Record%1").arg(n + 1), Qt::black, QStringLiteral("Record %1").arg(n + 1));
        band->setLayoutRect(rect);
        band->show();
        pshape.append(band);
        selected_record = n;
        rec_no = QString::number(n);
    }
    for (const LayoutRect &rect : layout->subBands) {
        // Sub bands are named SRec0, SRec1 and so on, and get no tooltip.
        DesignBand *band = makeBand(QStringLiteral("SRec%1").arg(sub_count()), Qt::red, QString());
        band->setLayoutRect(rect);
        band->show();
        sshape.append(band);
    }
    for (const LayoutText &text : layout->texts)
        addText(text, false);
    for (LayoutText field : layout->recordFields) {
        // An unnamed field gets R plus the field count.
        if (field.name.isEmpty())
            field.name = QStringLiteral("R%1").arg(rm_count());
        DesignText *object = addText(field, true);
        // "E" fields take the button colour, and every other field is teal.
        object->setBackground(field.name.startsWith(QLatin1Char('E')) ? palette().color(QPalette::Button) : QColor(0, 128, 128));
    }
    // The cache is created only when the layout holds pictures; its errors are shown to the user,
    // and each loaded picture counts as saved.
    if (layout->bitmapCount > 0) {
        PictureCache pictures(PictureCache::serviceFetch(this),
                              [this](const QString &message) { Dialogs::error(this, QStringLiteral("Hata!!!"), message); });
        for (const LayoutPicture &picture : layout->pictures)
            addPicture(picture, pictures.image(picture), true);
    }
    // The list is built once, after every object exists.
    rebuildObjectList();
    return 0;
}

void TPrintDesignForm::reload()
{
    // An unsaved form has no stored copy, so reload clears the design.
    if (CurrentPrintFormRecId.trimmed().isEmpty()) {
        doCleanUp();
        doInitialize();
        Dialogs::information(this, QStringLiteral("Bilgi"),
                             QStringLiteral("Bu form henüz kaydedilmedi; yeniden yüklenecek bir kayıt yok. Tasarım temizlendi."));
        m_modified = false;
        return;
    }
    // Unsaved changes are dropped without asking.
    LoadPrintForm(CurrentPrintFormRecId);
}

void TPrintDesignForm::showPreview()
{
    // The preview reads the stored form by id, so unsaved changes never appear in it.
    if (CurrentPrintFormRecId.trimmed().isEmpty()) {
        Dialogs::information(this, QStringLiteral("Bilgi"),
                             QStringLiteral("Önizleme sunucuda kayıtlı formu gösterir; bu form henüz kaydedilmedi."));
        return;
    }
    TPrintPreviewForm preview(this);
    preview.PrintFormType = printFormType();
    preview.CurrentPrintFormRecId = CurrentPrintFormRecId;
    preview.PrintPreviewSate = 0;
    // The preview prints on the printer chosen here.
    preview.setPrinterName(m_printerName);
    preview.exec();
}

void TPrintDesignForm::showEvent(QShowEvent *event)
{
    MdiChildWindow::showEvent(event);
    // The rest runs only on the first show.
    if (m_shown)
        return;
    m_shown = true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->showMaximized();
    // Resized again after maximising; the grid is refilled for the type that openPrintDesign set
    // after construction, and a stored form loads only now, once its id is in place.
    doResizing();
    fillFieldGrid();
    if (!CurrentPrintFormRecId.trimmed().isEmpty())
        LoadPrintForm(CurrentPrintFormRecId);
}

void TPrintDesignForm::closeEvent(QCloseEvent *event)
{
    // Any answer other than Yes keeps the window open.
    if (m_modified
        && Dialogs::question(this, QStringLiteral("Dikkat!!!"),
                             QStringLiteral("Tasarımdaki değişiklikler kaydedilmedi. Pencere kapatılsın mı?"))
               != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    MdiChildWindow::closeEvent(event);
}
