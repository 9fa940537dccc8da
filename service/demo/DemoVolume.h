#pragma once

// A large volume of demo VAT-off invoices, for timing lists and exports
// (velstor-service --demo-volume N). It works on the demo's master data:
// the VAT-off companies with their shops and products, customs gates,
// countries, carriers, agencies, currencies and payment types of the store.
//
// Each invoice has 2 to 4 lines and one payment, a date in the last two
// years, a foreign tourist, and a state: new, printed, waiting for customs,
// approved, refused with a reason, or approved and linked to a monthly
// summary of its company (summaries of the volume are made as needed). Every
// line amount and VAT is a whole kuruş, so every sum of the volume is exact
// whichever way it is added up.
//
// The volume's invoices carry the creator kVolumeCreator; a fill tops them up
// to the number asked for and never adds a second volume: asking again for
// the same number adds nothing, asking for more adds the difference.

#include <QSqlDatabase>
#include <QString>

namespace DemoVolume {

inline constexpr char kVolumeCreator[] = "DEMO-HACIM";

// The volume invoices in the store.
qint64 count(QSqlDatabase db);

// Adds invoices (in one transaction) until the store holds `target` of them;
// *added tells how many. False with a message when the store lacks the master
// data (run the demo fill first) or a write fails; then nothing is added.
bool fill(QSqlDatabase db, qint64 target, QString *error = nullptr, qint64 *added = nullptr);

} // namespace DemoVolume
