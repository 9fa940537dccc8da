/*
 * Gives the record edit windows their shared helpers: key buttons, field checks before saving, the
 * delete question, server result codes as messages, and picking a record through the list window.
 * Derived windows call these from their key handlers. RecordStateIsUpdate, set by each window when
 * a record is loaded and cleared in its reset, decides the save operation and whether a delete may
 * go ahead.
 */
#include "MasterDataWindow.h"

#include "StyleLookupButton.h"
#include "TLookUpForm.h"
#include "widgets/AmountEdit.h"
#include "widgets/ButtonRow.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

MasterDataWindow::MasterDataWindow(const WindowRequest &request, QWidget *parent) : MdiChildWindow(request, parent) {}

QString MasterDataWindow::refusalOfResult(int result)
{
    // Ok maps to an empty text. DefinitionExists and Duplicate share one message. Any code not
    // listed falls to the last case, which puts the number itself in place of %1.
    switch (result) {
    case ResultCode::Ok:
        return {};
    case ResultCode::DefinitionExists:
    case ResultCode::Duplicate:
        return QStringLiteral("Kayıt daha önce tanımlanmış!");
    case ResultCode::NoRight:
        return QStringLiteral("Bu işlem için yetkiniz yok!");
    case ResultCode::NotFound:
        return QStringLiteral("Kayıt bulunamadı ya da bu kayda erişim yetkiniz yok!");
    case ResultCode::Invalid:
        return QStringLiteral("Kayıt geçersiz; girilen bilgileri kontrol ediniz!");
    case ResultCode::InUse:
        return QStringLiteral("Kayıt kullanımda olduğu için silinemez!");
    default:
        return QStringLiteral("İşlem sunucu tarafından kabul edilmedi! (Sonuç: %1)").arg(result);
    }
}

QPushButton *keyButton(MdiChildWindow *window, const QString &caption, const char *name, WindowKey key)
{
    // The window owns the button, and bindButton ties it to the key, so a click runs the same
    // handler as the key. autoDefault is off so Enter in a field does not press it.
    auto *button = new QPushButton(caption, window);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    window->bindButton(button, key);
    return button;
}

QHBoxLayout *MasterDataWindow::standardButtons(const QString &listCaption)
{
    QHBoxLayout *row = rightAlignedButtons({keyButton(this, QStringLiteral("Yeni - F4"), "Button_New", WindowKey::New),
                                            keyButton(this, QStringLiteral("Kaydet - F2"), "Button_Save", WindowKey::Save)});
    // An empty caption leaves the list button out, for windows that open the list from a look-up
    // button beside a field instead.
    if (!listCaption.isEmpty())
        row->addWidget(keyButton(this, listCaption, "Button_List", WindowKey::List));
    row->addWidget(keyButton(this, QStringLiteral("Sil - F3"), "Button_Delete", WindowKey::Delete));
    row->addWidget(keyButton(this, QStringLiteral("Kapat - ESC"), "Button_Close", WindowKey::Close));
    return row;
}

QToolButton *MasterDataWindow::lookupButton()
{
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("Button_List"));
    button->setToolTip(QStringLiteral(" Listele - F8"));
    StyleLookupButton(button);
    // A click triggers the window's List action, so this button and F8 reach the same handler.
    connect(button, &QToolButton::clicked, keyAction(WindowKey::List), &QAction::trigger);
    return button;
}

void MasterDataWindow::warnRequired(QWidget *field, const QString &text)
{
    if (field)
        field->setFocus();
    Dialogs::warning(this, QStringLiteral("Uyarı"), text);
}

QWidget *MasterDataWindow::lastEmptyField(const QList<QWidget *> &fields)
{
    QWidget *last = nullptr;
    for (QWidget *field : fields) {
        const auto *edit = qobject_cast<const QLineEdit *>(field);
        const auto *list = qobject_cast<const QComboBox *>(field);
        // A later empty field replaces an earlier one, so the result is the last in list order.
        // For [code blank, name filled, city with index -1] the city is returned.
        if ((edit && edit->text().trimmed().isEmpty()) || (list && list->currentIndex() < 0))
            last = field;
    }
    return last;
}

bool MasterDataWindow::numbersAreValid()
{
    const QList<AmountEdit *> numbers = findChildren<AmountEdit *>();
    for (AmountEdit *number : numbers) {
        if (number->hasValidValue())
            continue;
        warnRequired(number, QStringLiteral("Geçerli bir sayı giriniz: ") + number->text());
        return false;
    }
    return true;
}

bool MasterDataWindow::confirmDelete()
{
    return Dialogs::question(this, QStringLiteral("Onay"), QStringLiteral("Kayıt silinsin mi?")) == QMessageBox::Yes;
}

bool MasterDataWindow::requireLoadedRecord()
{
    // Only the flag is checked, so a record typed in without being picked from the list is
    // refused.
    if (RecordStateIsUpdate)
        return true;
    Dialogs::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Silinecek kaydı önce listeden seçiniz!"));
    return false;
}

bool MasterDataWindow::acceptResult(int result, const QString &failure, const QString &title)
{
    if (result == ResultCode::Ok)
        return true;
    const QString reason = refusalOfResult(result);
    // With a failure text the dialog shows that text, a line break, then the reason; without one,
    // only the reason.
    Dialogs::error(this, title, failure.isEmpty() ? reason : failure + QLatin1Char('\n') + reason);
    return false;
}

QStringList MasterDataWindow::pickFromList(const std::function<void(TLookUpForm &)> &setup)
{
    TLookUpForm list(this);
    list.setProperty("tag", menuId());
    setup(list);
    // A negative result from loading ends the pick before the dialog is ever shown.
    if (list.getLookUpData() < 0)
        return {};
    if (list.exec() != QDialog::Accepted)
        return {};
    const int row = list.selectedRow();
    if (row < 0)
        return {};
    QStringList cells;
    // Every column of the chosen row is copied in order; callers use the first cell as the
    // record's key.
    for (int column = 0; column < list.grid()->columnCount(); ++column)
        cells.append(list.cellText(row, column));
    return cells;
}
