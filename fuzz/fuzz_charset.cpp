// Charset declarations and page decoding: any bytes as a page body, with one of a few
// Content-Type headers. The charset found is always one the decoders know, and a decoded page
// never loses bytes silently: a text without a replacement character encodes back to the
// page's own bytes.

#include "collector/modes/charset.h"
#include "common/text/charset.h"
#include "fuzz_check.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace {

const std::array<QByteArray, 8> kContentTypes{
    QByteArray(),
    QByteArray("text/html"),
    QByteArray("text/html; charset=gbk"),
    QByteArray("text/html; charset=UTF-8"),
    QByteArray("text/html;charset=\"big5\""),
    QByteArray("text/html; charset=utf-16le"),
    QByteArray("text/html; charset=unicode"),
    QByteArray("text/html; charset=no-such-set"),
};

QByteArray withoutLeadingMarks(QByteArray b, const QByteArray &mark)
{
    while (!mark.isEmpty() && b.startsWith(mark)) {
        b.remove(0, mark.size());
    }
    return b;
}

// Where the codec maps bytes to text one to one, a clean text must give the bytes back
// (leading byte order marks aside: they are no part of the text).
void checkLossless(const QByteArray &body, const QByteArray &codec, const QString &text, const char *what)
{
    if (codec != "UTF-8" && codec != "UTF-16LE" && codec != "UTF-16BE" && codec != "GB18030") {
        return;
    }
    if (text.contains(QChar::ReplacementCharacter)) {
        return; // the loss shows in the text
    }
    QStringEncoder enc(codec.constData(), QStringEncoder::Flag::Stateless);
    const QByteArray mark = enc.encode(QString(QChar(0xFEFF)));
    QStringEncoder again(codec.constData(), QStringEncoder::Flag::Stateless);
    const QByteArray back = again.encode(text);
    FUZZ_CHECK(!again.hasError(), what);
    FUZZ_CHECK(withoutLeadingMarks(back, mark) == withoutLeadingMarks(body, mark), what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size);
    const QByteArray &contentType = kContentTypes[size ? data[size - 1] % kContentTypes.size() : 0];

    // The shared page decoder (tendril, downloads).
    const QByteArray cs = common::detectCharset(body, contentType).codec;
    FUZZ_CHECK(!cs.isEmpty() && QStringDecoder(cs.constData()).isValid(), "detectCharset gave no decoder");
    const QString page = common::decodePage(body, contentType);
    checkLossless(body, cs, page, "decodePage lost bytes silently");

    // The collector's professional mode.
    const QString declared = quillmoss::modes::declaredCharset(body);
    FUZZ_CHECK(declared.isEmpty() || !quillmoss::modes::codecForCharset(declared).isEmpty(),
               "a declared charset without a codec");
    const quillmoss::modes::PageCharset pc = quillmoss::modes::detectCharset(body, contentType);
    FUZZ_CHECK(!pc.codec.isEmpty() && QStringDecoder(pc.codec.constData()).isValid(), "detectCharset gave no codec");
    const QString text = quillmoss::modes::EncodingConvertor(body, QString::fromLatin1(pc.codec));
    checkLossless(body, pc.codec, text, "EncodingConvertor lost bytes silently");

    const QString refs = quillmoss::modes::ascii2gbk(QString::fromLatin1(body));
    FUZZ_CHECK(refs.size() <= body.size(), "ascii2gbk grew the text");
    if (!body.contains("&#")) {
        FUZZ_CHECK(refs == QString::fromLatin1(body), "ascii2gbk changed text without references");
    }
    return 0;
}
