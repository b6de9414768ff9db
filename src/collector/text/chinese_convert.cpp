#include "collector/text/chinese_convert.h"

#include <opencc/SimpleConverter.hpp>

#include <QFile>

#include <exception>
#include <memory>
#include <mutex>

namespace quillmoss::text {

namespace {

// Loading a table set takes a noticeable moment, so each direction is loaded once and kept.
struct Converters {
    std::unique_ptr<opencc::SimpleConverter> toSimplified;
    std::unique_ptr<opencc::SimpleConverter> toTraditional;
    bool triedSimplified = false;
    bool triedTraditional = false;
};

Converters &converters()
{
    static Converters c;
    return c;
}

std::unique_ptr<opencc::SimpleConverter> load(const char *config)
{
    const std::string name(config);
    // OpenCC finds its own data directory from a bare name; a full path covers builds where
    // that lookup is not compiled in.
    const std::string candidates[] = {name, std::string("/usr/share/opencc/") + name,
                                      std::string("/usr/local/share/opencc/") + name};
    for (const std::string &c : candidates) {
        if (c != name && !QFile::exists(QString::fromStdString(c))) {
            continue;
        }
        try {
            return std::make_unique<opencc::SimpleConverter>(c);
        } catch (const std::exception &) {
            // try the next location
        }
    }
    return nullptr;
}

opencc::SimpleConverter *converterFor(ChineseScript to)
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    Converters &c = converters();
    if (to == ChineseScript::Simplified) {
        if (!c.triedSimplified) {
            c.triedSimplified = true;
            c.toSimplified = load("t2s.json");
        }
        return c.toSimplified.get();
    }
    if (!c.triedTraditional) {
        c.triedTraditional = true;
        c.toTraditional = load("s2t.json");
    }
    return c.toTraditional.get();
}

} // namespace

std::optional<QString> convertChinese(QStringView text, ChineseScript to)
{
    opencc::SimpleConverter *conv = converterFor(to);
    if (!conv) {
        return std::nullopt;
    }
    if (text.isEmpty()) {
        return QString();
    }
    const QByteArray utf8 = text.toUtf8();
    try {
        const std::string out = conv->Convert(utf8.constData(), size_t(utf8.size()));
        return QString::fromUtf8(out.data(), qsizetype(out.size()));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace quillmoss::text
