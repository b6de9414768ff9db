// The updater's version file: any bytes as the file. The record holds one line's version and
// either no hash or 64 lower-case hex digits; a record's fields written with quotes read back
// as the same fields; the version order is a strict order.

#include "fuzz_check.h"
#include "updater/core/version_file.h"

#include <QRegularExpression>

namespace {

QString quoted(const QStringList &fields)
{
    QStringList out;
    for (QString f : fields) {
        f.replace(QLatin1String("\""), QLatin1String("\"\""));
        out.append(u'"' + f + u'"');
    }
    return out.join(u',');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const olvane::VersionRecord r = olvane::parseVersionFile(bytes);
    FUZZ_CHECK(!r.version.contains(u'\r') && !r.version.contains(u'\n'), "the version spans lines");
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    FUZZ_CHECK(r.sha256.isEmpty() || hex.match(r.sha256).hasMatch(), "a malformed hash was taken");

    const QString text = fuzz::text(data, size);
    const QString line = text.left(text.indexOf(u'\n'));
    const QStringList fields = olvane::parseRecord(line);
    FUZZ_CHECK(!fields.isEmpty(), "a record without fields");
    FUZZ_CHECK(olvane::parseRecord(quoted(fields)) == fields, "quoted fields do not read back");

    const QString other = fields.value(1);
    FUZZ_CHECK(!(olvane::isNewerVersion(r.version, other) && olvane::isNewerVersion(other, r.version)),
               "two versions newer than each other");
    FUZZ_CHECK(!olvane::isNewerVersion(r.version, r.version), "a version newer than itself");
    return 0;
}
