#pragma once

// The print-form designer: bands, fixed texts, record fields and pictures
// laid out on a picture of the paper, placed and sized with the mouse or by
// typed values, saved on the server as a print form. A scanned blank form
// (chosen by the user, never stored in the layout) can be shown under the
// ruler, at the position it prints at, so fields are placed over the real boxes.

#include "MdiChildWindow.h"
#include "PrintLayout.h"
#include "RecordTableModel.h"

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPointer>
#include <optional>

class DesignBand;
class DesignPicture;
class DesignSurface;
class DesignText;
class QCheckBox;
class QComboBox;
class QPushButton;
class QScrollArea;
class RecordGrid;

// One row of the field grid.
struct TPrintFieldRow
{
    Q_GADGET
    Q_PROPERTY(int RowNo MEMBER RowNo)
    Q_PROPERTY(QString FieldName MEMBER FieldName)
    Q_PROPERTY(QString FieldType MEMBER FieldType)
    Q_PROPERTY(QString FieldDbName MEMBER FieldDbName)
public:
    int RowNo = 0;
    QString FieldName;
    QString FieldType; // "H" header record, "D" line record
    QString FieldDbName;
};

class TPrintDesignForm : public MdiChildWindow
{
    Q_OBJECT
public:
    explicit TPrintDesignForm(const WindowRequest &request, QWidget *parent = nullptr);
    ~TPrintDesignForm() override;

    // Set by the opener before the window is shown.
    QString CurrentPrintFormRecId;
    QString CurrentPrintFormName;
    bool isUpdate = false;
    void setPrintFormType(int type); // fills the field grid
    int printFormType() const;

    // The paper and the character cell.
    QImage Resim;
    int cw = 0;
    int ch = 0;
    int print_mode = 1;
    int unit_x = 10;
    int unit_y = 1;
    int xLength_mm = 0;
    int xHeight_mm = 0;
    qint16 xtlayout = 1;
    qint16 xtPaperSize = 9;
    qint16 xtPaperLength = 2970;
    qint16 xtPaperWidth = 2100;

    // The design.
    QList<DesignBand *> pshape;
    QList<DesignBand *> sshape;
    QList<DesignText *> pmemo;
    QList<DesignText *> rmemo;
    QList<DesignPicture *> pbitmap;
    DesignBand *pHeader = nullptr;
    DesignBand *pFooter = nullptr;
    DesignBand *rHeader = nullptr;
    DesignBand *rFooter = nullptr;
    int shape_count() const { return int(pshape.size()); }
    int sub_count() const { return int(sshape.size()); }
    int memo_count() const { return int(pmemo.size()); }
    int rm_count() const { return int(rmemo.size()); }
    int bitmap_count() const { return int(pbitmap.size()); }

    // The selection and the band new objects go into.
    QString rec_no;
    int selected_record = -1;
    DesignBand *selected_sub = nullptr;
    int sc_type = -1;
    int sc_no = -1;
    int oldx = 0, oldy = 0, s_x = 0, s_y = 0;

    void doInitialize();
    void doCleanUp();
    void doResizing();
    void rptGetPaperSet();
    void rptSetPaperSet();
    void set_type(const QString &name);
    void generateGridColumns();
    int LoadPrintForm(const QString &PrintFormRecId);
    int generateReportFromXML(const QString &ReportXML);
    // The layout as XML text, storing new pictures on the way; nullopt when
    // a picture's file cannot be read (nothing is saved then).
    std::optional<QString> SavePrintFormToXML();
    // Places the field of a field-grid row in the current band.
    void xButtonClick(int row);

    // The commands of the tool panel.
    void addPageHeader();
    void addPageFooter();
    void addRecordBand();
    void addLabel();
    void addImage();
    void deleteObject();
    void showObjectProperties();
    void savePrintForm();
    void reload();
    void showPreview();
    void choosePaper();
    void chooseUnderlay();

    // The object list: choosing an entry selects its object.
    QStringList objectListEntries() const;
    void chooseObjectListEntry(const QString &entry);
    QWidget *objectNamed(const QString &name) const;
    QWidget *selectedObject() const { return m_selected; }
    QRect paperRect() const;
    bool isModified() const { return m_modified; }

    // The mouse on an object, in surface coordinates (as the user drags it).
    void pressOn(QWidget *object, QPoint surfacePos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void dragTo(QPoint surfacePos);
    void releaseAt(QPoint surfacePos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Drag { None, Move, ResizeBoth, ResizeWidth, ResizeHeight };

    void buildControls();
    void fillFieldGrid();
    void drawPaper();
    DesignBand *makeBand(const QString &name, const QColor &color, const QString &tip);
    DesignBand *namedBand(const QString &code) const;
    std::optional<QRect> bandRectOf(const QString &code) const;
    DesignText *addText(const LayoutText &text, bool isField);
    DesignPicture *addPicture(const LayoutPicture &picture, const QImage &image, bool saved);
    bool roomFor(int count);
    void addObjectListEntry(const QString &entry);
    void rebuildObjectList();
    void select(QWidget *object);
    void setModified() { m_modified = true; }
    bool isBand(const QWidget *object) const;
    Drag zoneAt(const QWidget *object, QPoint local) const;
    void releaseObject(QWidget *object);
    void releaseBand(DesignBand *band);
    void moveBandContents(const QString &code, QPoint offset, const QRect &oldRect);
    void deleteBand(DesignBand *band);
    PrintLayout currentLayout() const;
    bool characterMode() const { return print_mode != 0; }
    QString bandCodeOf(const DesignBand *band) const;

    QComboBox *cmbxPrintMode = nullptr;
    QComboBox *cmbxPrintField = nullptr;
    QComboBox *cmbxPrintFormTypeSelect = nullptr;
    RecordGrid *nxGridPrintFormFields = nullptr;
    QCheckBox *chkUnderlay = nullptr;
    QScrollArea *DesignArea = nullptr;
    DesignSurface *m_surface = nullptr;
    RecordTableModel<TPrintFieldRow> m_fields;

    QPointer<QWidget> m_selected;
    Drag m_drag = Drag::None;
    QRect m_dragStart; // the object's geometry when the drag began
    QString m_printerName;
    QPageLayout m_page;
    QImage m_underlay;
    bool m_modified = false;
    bool m_shown = false;
};
