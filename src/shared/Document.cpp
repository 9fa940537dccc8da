/*
 * Maps each document operation to its one-letter wire code; a value outside the enum gives an
 * empty string.
 */
#include "Document.h"

QString documentOperationCode(DocumentOperation operation)
{
    switch (operation) {
    case DocumentOperation::Save: return QStringLiteral("S");
    case DocumentOperation::Update: return QStringLiteral("U");
    case DocumentOperation::Delete: return QStringLiteral("D");
    }
    return {};
}
