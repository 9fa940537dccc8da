#pragma once

// Demo data for a fresh store: Turkish master data of every definition kind,
// currency rates of the last 30 days, three companies with shops and
// products, one user group and one user of every user type, a print layout
// per document kind and the ERP parameters.
//
// Demo logins (user id / password):
//   ADMIN / Admin#2024 (1), FIRMAYONETICI / Firma#2024 (2), MAGAZA / Magaza#2024 (3),
//   GUMRUK / Gumruk#2024 (4), KASA / Kasa#20245 (5), ACENTE / Acente#2024 (6)

#include <QSqlDatabase>
#include <QString>

namespace DemoData {

struct Login
{
    const char *userId;
    const char *password;
    int userType;
};
extern const Login demoLogins[6];

// Fills the store when it holds no users yet; false with a message on failure.
// Does nothing (and returns true) when the store is not empty.
bool fill(QSqlDatabase db, QString *error = nullptr);

// Puts the demo's files (the general e-invoice stylesheet) into the folder the
// service serves at its root, leaving any file already there alone.
bool placeFiles(const QString &filesDir, QString *error = nullptr);

// The rights (V, A, U, D, P, L) the demo groups give a user type for a menu ID.
struct Rights
{
    bool visible = false, append = false, update = false, remove = false, print = false, lookup = false;
};
Rights demoRights(int userType, int menuId);

} // namespace DemoData
