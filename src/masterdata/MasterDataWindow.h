#pragma once

#include "MdiChildWindow.h"

#include <QStringList>
#include <functional>

class QHBoxLayout;
class QPushButton;
class QToolButton;
class TLookUpForm;

// A button named `name` that runs a key of the window.
QPushButton *keyButton(MdiChildWindow *window, const QString &caption, const char *name, WindowKey key);

// What the master-data edit windows share: the two states of a record window
// (new: saving stores, loaded: saving updates and deleting is possible), the
// button row of their keys, the delete question, the server's refusals in
// words, and picking a record through the list window.
class MasterDataWindow : public MdiChildWindow
{
    Q_OBJECT
public:
    explicit MasterDataWindow(const WindowRequest &request, QWidget *parent = nullptr);

    // Set when the record on screen was taken from the list.
    bool RecordStateIsUpdate = false;

    // Why the server refused a set… operation, for the user; empty for 0.
    static QString refusalOfResult(int result);

    // Empties the window and its record and enters the new state ("Yeni - F4").
    virtual void SelfInitialize() = 0;

protected:
    bool recordIsUpdate() const override { return RecordStateIsUpdate; }
    void onNew() override { SelfInitialize(); }

    // "S" for a new record, "U" for a loaded one.
    QString saveOperation() const { return RecordStateIsUpdate ? QStringLiteral("U") : QStringLiteral("S"); }

    // "Yeni - F4", "Kaydet - F2", the list button (none for an empty caption),
    // "Sil - F3", "Kapat - ESC", to the right.
    QHBoxLayout *standardButtons(const QString &listCaption = QStringLiteral("Listele - F8"));
    // The list key as the small look-up button beside a code box.
    QToolButton *lookupButton();

    // The warning of a required field; the field takes the focus.
    void warnRequired(QWidget *field, const QString &text = QStringLiteral("Alan boş olamaz!"));
    // The last of the fields that is empty (an edit blank after trimming, a
    // list with nothing chosen); nullptr when all are filled.
    static QWidget *lastEmptyField(const QList<QWidget *> &fields);
    // True when every number box of the window holds a number (or nothing);
    // otherwise the first that does not is named and takes the focus, so a
    // mistyped rate is never saved as 0.
    bool numbersAreValid();
    // "Kayıt silinsin mi?"; true on Yes.
    bool confirmDelete();
    // Delete needs a record taken from the list; otherwise says so.
    bool requireLoadedRecord();
    // True for 0; otherwise shows why (under `failure` when given) and the window keeps its entries.
    bool acceptResult(int result, const QString &failure = {}, const QString &title = QStringLiteral("Dikkat!!!"));

    // Opens the list window set up by `setup`, loads its first page and shows
    // it; the cells of the chosen row, empty when nothing was chosen or there
    // was nothing to list (the list window has told the user).
    QStringList pickFromList(const std::function<void(TLookUpForm &)> &setup);
};
