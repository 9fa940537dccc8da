/*
 * Turns a definition kind number into the caption, parameter labels and parent choice the
 * definition window shows, by indexing a constant table of 26 rows kept in kind order. Defaults
 * are filled first and only overwritten when the number falls inside the table, so any other
 * number yields the generic caption and numbered labels.
 */
#include "DefinitionKinds.h"

#include "VelstorEnums.h"

#include <array>

namespace {

struct KindRow
{
    const char *caption;
    // Covers only the first four of the five parameters, so the fifth label always stays at its
    // default.
    std::array<const char *, 4> labels; // nullptr: the default label
    int parentKind;
    const char *parentCaption;
};

// In TDefinitionType order.
constexpr std::array<KindRow, 26> kKinds = {{
    {"Gümrük Tanımlama",
     {"Taxfree Gelir Hesabı:", "Vatoff Gelir Hesabı:", "Taxfree Hesaplanan KDV Hesabı:",
      "Vatoff Hesaplanan KDV Hesabı:"},
     -1, nullptr},
    {"Birim Tanımlama", {}, -1, nullptr},
    {"Havayolu Tanımlama", {}, -1, nullptr},
    {"Ülke Tanımlama", {}, -1, nullptr},
    {"Banka Tanımlama", {}, -1, nullptr},
    {"Banka Şubesi Tanımlama", {}, tdBanka, "Banka Seçiniz"},
    {"Şehir Tanımlama", {}, tdUlke, "Ülke Seçiniz"},
    {"Döviz Tanımlama", {}, -1, nullptr},
    {"Muhasebe Temsilcisi Tanımlama", {}, -1, nullptr},
    {"Müşteri Temsilcisi Tanımlama", {}, -1, nullptr},
    {"Kargo Firması Tanımlama", {}, -1, nullptr},
    {"Gümrük Sorumlusu Tanımlama", {}, -1, nullptr},
    {"Ürün Grubu Tanımlama", {}, -1, nullptr},
    {"Cari Grubu Tanımlama", {}, -1, nullptr},
    {"Ödeme Tipi Tanımlama", {}, -1, nullptr},
    {"Turizm Acentesi Tanımlama", {}, -1, nullptr},
    {"Denizyolu Tanımlama", {}, -1, nullptr},
    {"Karayolu Tanımlama", {}, -1, nullptr},
    {"Gümrük Red Sebebi Tanımlama", {}, -1, nullptr},
    {"Gümrük Asistanı Tanımlama", {}, -1, nullptr},
    {"İade Hesabı Tanımlama",
     {"İade Şekli (N:Nakit, KK:Kredi Kartı, BH:Banka Havalesi):", "İade Para Birimi (TL, USD, EUR, ...):",
      "İade Muhasebe Hesabı:", "İlişkili Gümrük Id:"},
     -1, nullptr},
    {"Tanımlama Ekranı", {}, -1, nullptr},
    {"Matbaa Tanımlama", {}, -1, nullptr},
    {"Fatura Tipi Tanımlama", {}, -1, nullptr},
    {"Ödeme Acentesi Tanımlama",
     {"İade Üzerinden Komisyon Oranı (%)", "Hesaplanan Komisyon Altında Kalırsa (TL)",
      "Altında İse Ödenecek Tutar (TL)", nullptr},
     -1, nullptr},
    {"Ödeme Acentesi Yetkili Kasa Tanımlama", {}, -1, nullptr},
}};

} // namespace

DefinitionKindSettings definitionKindSettings(int kind)
{
    DefinitionKindSettings settings;
    // Set before the range check so that an out-of-range kind still returns complete defaults.
    settings.caption = QStringLiteral("Tanımlama Ekranı");
    for (int i = 0; i < 5; ++i)
        settings.labels[i] = QStringLiteral("Parametre %1").arg(i + 1);
    // A negative kind, or one of 26 or more, stops here with the defaults.
    if (kind < 0 || kind >= int(kKinds.size()))
        return settings;
    const KindRow &row = kKinds[size_t(kind)];
    settings.caption = QString::fromUtf8(row.caption);
    // Null entries keep their default. For example, the row at index 24 names three labels and
    // leaves a null fourth, so it ends with "Parametre 4" and "Parametre 5".
    for (size_t i = 0; i < row.labels.size(); ++i) {
        if (row.labels[i])
            settings.labels[i] = QString::fromUtf8(row.labels[i]);
    }
    settings.parentKind = row.parentKind;
    if (row.parentCaption)
        settings.parentCaption = QString::fromUtf8(row.parentCaption);
    // Decided by the kind alone, not by the table row.
    settings.customsPicker = kind == tdIadeNoktasi;
    return settings;
}
