// The version text: the number read from a text, its shortest form, and the package
// descriptor's versionNumber.
#include "app/versionnumber.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const double value = versionnumber::parse(QString::fromUtf8(bytes));
    if (std::isfinite(value)) {
        // The shortest form reads back as the same number.
        const QString text = versionnumber::shortest(value);
        if (versionnumber::parse(text) != value)
            __builtin_trap();
    }
    (void)versionnumber::fromDescriptor(bytes);
    return 0;
}
