#pragma once

// Enumerations of the service. On the SOAP wire a value travels as its name,
// on the REST side as its number in text; both come from the meta-enum.

#include <QObject>

namespace Velstor {
Q_NAMESPACE

// The 26 master-data kinds; the numbers are fixed by the server.
enum TDefinitionType {
    tdGumruk,
    tdBirim,
    tdHavaYolu,
    tdUlke,
    tdBanka,
    tdBankaSube,
    tdSehir,
    tdDoviz,
    tdMuhasebeci,
    tdMusteriTemsilcisi,
    tdKargoFirmasi,
    tdBeyandaBulunan,
    tdUrunGrubu,
    tdCariGrubu,
    tdOdemeTipi,
    tdTurizmAcente,
    tdDenizYolu,
    tdKaraYolu,
    tdVatoffRedSebebi,
    tdGumrukAsistani,
    tdIadeNoktasi,
    tdTaxfreeIadeTablosu,
    tdMatbaa,
    tdFaturaTipi,
    tdOdemeAcentesi,
    tdOdemeAcentesiYetkiliKasa
};
Q_ENUM_NS(TDefinitionType)

// Grouping of the VAT-off performance report.
enum TReportType {
    trOnayDurumu,
    trMusteriTemsilcisi,
    trUlke,
    trTurizmAcente,
    trRedSebebi,
    trGumruk,
    trSube
};
Q_ENUM_NS(TReportType)

} // namespace Velstor

using Velstor::TDefinitionType;
using Velstor::TReportType;
using enum Velstor::TDefinitionType;
using enum Velstor::TReportType;
