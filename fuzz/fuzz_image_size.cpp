// Image headers: any bytes as the head of an image file. The size is never negative, and once
// found it depends only on the bytes before it: more bytes after the end do not change it.

#include "common/media/image_size.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const common::ImageSize s = common::ReadImageSize(QByteArrayView(bytes));
    FUZZ_CHECK(s.width >= 0 && s.height >= 0, "a negative size");
    if (s != common::ImageSize{}) {
        const QByteArray longer = bytes + QByteArray("\xFF\xC0\x00\x11\x08\x12\x34\x56\x78", 9) + QByteArray(64, '\xFF');
        FUZZ_CHECK(common::ReadImageSize(QByteArrayView(longer)) == s, "bytes after the header changed the size");
    }
    return 0;
}
