#include "HandlerSupport.h"

#include "store/Store.h"

#include <QSqlQuery>

const QString kNotFound = QStringLiteral("Kayıt bulunamadı.");

void requireLookup(const RequestContext &ctx, int menuId)
{
    if (!ctx.hasRight(menuId, RightKind::Lookup) && !ctx.hasRight(menuId, RightKind::Visible))
        throw ServiceFault(QStringLiteral("Kayıtları görme yetkiniz yok!"));
}

void requireCompany(const RequestContext &ctx, int customerId)
{
    const int own = ctx.caller.ownCompany();
    if (own != -1 && own != customerId)
        throw ServiceFault(QStringLiteral("Bu firmanın kayıtlarına erişim yetkiniz yok!"));
}

QList<ListCondition> companyScope(const RequestContext &ctx, const QString &column)
{
    const int own = ctx.caller.ownCompany();
    if (own == -1)
        return {};
    return {{column + QStringLiteral(" = ?"), {own}}};
}

bool rowExists(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = runQuery(db, sql, values);
    return q.next();
}

int parseId(const QString &text)
{
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    return ok ? id : -1;
}
