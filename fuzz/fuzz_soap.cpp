// libFuzzer target: the SOAP response decoder must turn any bytes into either
// a value or a VelstorError, never a crash, hang or runaway allocation.

#include "SoapCodec.h"
#include "VelstorError.h"
#include "VelstorOperations.h"
#include "WireTypes.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    wire::ensureRegistered();
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first byte picks the operation, so every result type gets exercised.
    const auto &ops = velstorOperations();
    const OperationInfo &op = ops.at(size ? data[0] % ops.size() : 0);
    try {
        (void)soap::decodeResponse(xml, op);
    } catch (const VelstorError &) {
    }
    try {
        (void)soap::decodeRequest(xml, QString());
    } catch (const VelstorError &) {
    }
    return 0;
}
