// Feeds arbitrary bytes to the data-set reader: whatever the input, it must
// either read it or throw VelstorError, never crash or hang.

#include "FdbsTable.h"
#include "VelstorError.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(input);
    try {
        QList<TMemTableData> sets;
        if (doc.isObject())
            sets = readFdbsDataSets(doc.object());
        else if (doc.isArray())
            sets = readFdbsDataSets(doc.array());
        else // a data set wrapped in a JSON text takes the other path
            sets = readFdbsDataSets(QString::fromUtf8(input));
        // What was read must write out and read back again.
        for (const TMemTableData &set : sets)
            readFdbs(writeFdbs(set));
    } catch (const VelstorError &) {
    }
    // The text reader the REST client uses, on the same bytes.
    try {
        (void)readFdbsDataSets(QByteArrayView(input));
    } catch (const VelstorError &) {
    }
    try {
        (void)readFdbsResultAnswer(QByteArrayView(input));
    } catch (const VelstorError &) {
    }
    return 0;
}
