/*
 * Keeps the list of payment safes each payment agency may use. The combo lists the agencies and
 * the list widget lists every refund-point safe, each item carrying its definition. Choosing an
 * agency ticks the safes named in its stored list, and saving sends the keys and names of the
 * ticked safes for that agency to the server. A successful save clears the form through onNew; a
 * failed one keeps the ticks.
 */
#include "TxDefinitionSafeRightsForm.h"

#include "ChoiceLists.h"
#include "MasterDataWindow.h"
#include "RestClient.h"
#include "ServiceCall.h"
#include "TUserSession.h"
#include "widgets/ButtonRow.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"

#include <QFormLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Encodes a list of strings as one compact JSON array: keys 3 and 17 give ["3","17"], and an empty
// list gives [].
QString jsonTextArray(const QStringList &texts)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

} // namespace

TxDefinitionSafeRightsForm::TxDefinitionSafeRightsForm(const WindowRequest &request, QWidget *parent)
    : MdiChildWindow(request, parent)
{
    setObjectName(QStringLiteral("TxDefinitionSafeRightsForm"));
    setWindowTitle(QStringLiteral("Ödeme Acentesi Kasa Yetkileri"));
    resize(410, 293);

    PaymentAgencyId = new RecordComboBox(this);
    PaymentAgencyId->setObjectName(QStringLiteral("PaymentAgencyId"));
    PaymentSafeList = new QListWidget(this);
    PaymentSafeList->setObjectName(QStringLiteral("PaymentSafeList"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Ödeme Acentesi"), PaymentAgencyId);
    form->addRow(QStringLiteral("Yetkili Kasalar"), PaymentSafeList);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(rightAlignedButtons({keyButton(this, QStringLiteral("Temizle - F4"), "Button_New", WindowKey::New),
                                           keyButton(this, QStringLiteral("Kaydet - F2"), "Button_Save", WindowKey::Save),
                                           keyButton(this, QStringLiteral("Kapat - ESC"), "Button_Close", WindowKey::Close)}));

    FillDefinitionList(PaymentAgencyId, tdOdemeAcentesi, -1);
    // No agency is chosen at first, so nothing is ticked until the user picks one.
    PaymentAgencyId->setCurrentIndex(-1);
    FillDefinitionList(PaymentSafeList, tdIadeNoktasi, -1);
    // activated fires only on the user's choice, not on setCurrentIndex in onNew; the read runs
    // inside callService.
    connect(PaymentAgencyId, &QComboBox::activated, this, [this] { callService(this, [this] { showAgencySafes(); }); });
}

void TxDefinitionSafeRightsForm::untickAll()
{
    for (int i = 0; i < PaymentSafeList->count(); ++i)
        PaymentSafeList->item(i)->setCheckState(Qt::Unchecked);
}

void TxDefinitionSafeRightsForm::showAgencySafes()
{
    // Unticks first so the previous agency's ticks never linger, even when no agency is chosen.
    untickAll();
    if (!PaymentAgencyId->currentRecord().isValid())
        return;
    TRecordStringList allowed;
    // The codes of the allowed entries hold the safes' keys as text.
    FillDefinitionList(allowed, tdOdemeAcentesiYetkiliKasa, PaymentAgencyId->currentKey().toInt());
    QSet<QString> keys;
    for (const QVariant &entry : std::as_const(allowed.records))
        keys.insert(entry.value<TDefinition>().xCode.trimmed());
    for (int i = 0; i < PaymentSafeList->count(); ++i) {
        QListWidgetItem *item = PaymentSafeList->item(i);
        const TDefinition safe = item->data(Qt::UserRole).value<TDefinition>();
        // Matches by key: an entry with code " 12 " becomes "12" and ticks the safe whose xID is
        // 12.
        if (keys.contains(QString::number(safe.xID)))
            item->setCheckState(Qt::Checked);
    }
}

QList<TDefinition> TxDefinitionSafeRightsForm::tickedSafes() const
{
    QList<TDefinition> safes;
    for (int i = 0; i < PaymentSafeList->count(); ++i) {
        const QListWidgetItem *item = PaymentSafeList->item(i);
        if (item->checkState() == Qt::Checked)
            safes.append(item->data(Qt::UserRole).value<TDefinition>());
    }
    return safes;
}

void TxDefinitionSafeRightsForm::onNew()
{
    untickAll();
    PaymentAgencyId->setCurrentIndex(-1);
}

void TxDefinitionSafeRightsForm::onSave()
{
    // Without an agency there is no one to give the safes to.
    if (!PaymentAgencyId->currentRecord().isValid()) {
        PaymentAgencyId->setFocus();
        Dialogs::warning(this, QStringLiteral("Uyarı"), QStringLiteral("Lütfen ödeme acentesi seçiniz!"));
        return;
    }
    QStringList keys;
    QStringList names;
    // Keys and names are built in the same order, so the nth name belongs to the nth key. With no
    // ticks, both arrays are empty.
    for (const TDefinition &safe : tickedSafes()) {
        keys.append(QString::number(safe.xID));
        names.append(safe.xName);
    }
    TServerMethodsClient client(SessionRestConnection());
    const int result = client.SetPaymentAgencyAuthorisedSafeList(SessionToken(), jsonTextArray(keys), jsonTextArray(names),
                                                                 PaymentAgencyId->currentKey().toInt());
    // Any result other than 0 is treated as a failure.
    if (result != 0) {
        // The ticks stay, so the user can try again.
        Dialogs::error(this, QStringLiteral("Hata!!!"),
                       QStringLiteral("Kasa yetkileri kaydedilemedi! (Sonuç: %1)").arg(result));
        return;
    }
    // Clears the ticks and the agency after a successful save.
    onNew();
}
