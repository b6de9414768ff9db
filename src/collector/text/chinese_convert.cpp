#include "collector/text/chinese_convert.h"

#include <opencc/Lexicon.hpp>
#include <opencc/MarisaDict.hpp>

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// The tables are OpenCC's: for simplified to traditional its phrase table STPhrases and its
// character table STCharacters, for the other way TSPhrases and TSCharacters. The matching is
// OpenCC's too (at each position the longest phrase, else the character, else the character
// unchanged), but done here over UTF-16 with a trie, which is many times faster than OpenCC's
// own converter on whole novels.
namespace quillmoss::text {

namespace {

class Trie {
public:
    Trie() : m_root(65536, -1) {}

    void add(const QString &key, const QString &value)
    {
        if (key.isEmpty()) {
            return;
        }
        int node = -1;
        for (qsizetype i = 0; i < key.size(); ++i) {
            const char16_t u = key[i].unicode();
            int next = i == 0 ? m_root[u] : child(node, u);
            if (next < 0) {
                next = int(m_value.size());
                m_value.push_back(-1);
                if (i == 0) {
                    m_root[u] = next;
                } else {
                    m_children.emplace(edge(node, u), next);
                }
            }
            node = next;
        }
        if (m_value[size_t(node)] < 0) { // the first value of a key is its default
            m_value[size_t(node)] = int(m_values.size());
            m_values.push_back(value);
        }
    }

    // The longest key at text[from..limit): its length (0 for none) and value.
    qsizetype match(const char16_t *text, qsizetype from, qsizetype limit, const QString **value) const
    {
        qsizetype best = 0;
        int node = m_root[text[from]];
        for (qsizetype j = from; node >= 0;) {
            const int v = m_value[size_t(node)];
            if (v >= 0) {
                best = j - from + 1;
                *value = &m_values[size_t(v)];
            }
            if (++j >= limit) {
                break;
            }
            node = child(node, text[j]);
        }
        return best;
    }

    bool empty() const { return m_values.empty(); }

    // Moves the edges into an open-addressing table: a lookup is then one or two probes in a
    // flat array instead of a walk through the nodes of a node-based map.
    void freeze()
    {
        size_t size = 16;
        while (size < m_children.size() * 2) {
            size *= 2;
        }
        m_mask = size - 1;
        m_slots.assign(size, Slot{});
        for (const auto &[key, node] : m_children) {
            size_t h = hash(key) & m_mask;
            while (m_slots[h].node >= 0) {
                h = (h + 1) & m_mask;
            }
            m_slots[h] = Slot{key, node};
        }
        m_children.clear();
        m_frozen = true;
    }

private:
    struct Slot {
        quint64 key = 0;
        int node = -1;
    };
    static quint64 edge(int node, char16_t u) { return (quint64(quint32(node)) << 16) | u; }
    static size_t hash(quint64 key) { return size_t((key * 0x9E3779B97F4A7C15ULL) >> 20); }
    int child(int node, char16_t u) const
    {
        const quint64 key = edge(node, u);
        if (!m_frozen) {
            const auto it = m_children.find(key);
            return it == m_children.end() ? -1 : it->second;
        }
        for (size_t h = hash(key) & m_mask;; h = (h + 1) & m_mask) {
            const Slot &s = m_slots[h];
            if (s.node < 0) {
                return -1;
            }
            if (s.key == key) {
                return s.node;
            }
        }
    }

    std::vector<int> m_root;
    std::unordered_map<quint64, int> m_children;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    bool m_frozen = false;
    std::vector<int> m_value;
    std::vector<QString> m_values;
};

struct Tables {
    Trie phrases;
    Trie characters;
    bool ok = false;
};

bool loadInto(Trie &trie, const char *fileName)
{
    const QString name = QString::fromLatin1(fileName);
    const QString dirs[] = {QStringLiteral("/usr/share/opencc/"), QStringLiteral("/usr/local/share/opencc/")};
    for (const QString &dir : dirs) {
        const QString path = dir + name;
        if (!QFile::exists(path)) {
            continue;
        }
        FILE *fp = std::fopen(QFile::encodeName(path).constData(), "rb");
        if (!fp) {
            continue;
        }
        try {
            const opencc::MarisaDictPtr dict = opencc::MarisaDict::NewFromFile(fp);
            std::fclose(fp);
            for (const auto &entry : *dict->GetLexicon()) {
                trie.add(QString::fromStdString(entry->Key()), QString::fromStdString(entry->GetDefault()));
            }
            trie.freeze();
            return !trie.empty();
        } catch (const std::exception &) {
            std::fclose(fp);
        }
    }
    return false;
}

const Tables *tablesFor(ChineseScript to)
{
    static std::mutex mutex;
    static std::unique_ptr<Tables> toSimplified;
    static std::unique_ptr<Tables> toTraditional;
    std::lock_guard lock(mutex);
    std::unique_ptr<Tables> &slot = to == ChineseScript::Simplified ? toSimplified : toTraditional;
    if (!slot) {
        slot = std::make_unique<Tables>();
        const bool s = to == ChineseScript::Simplified;
        slot->ok = loadInto(slot->phrases, s ? "TSPhrases.ocd2" : "STPhrases.ocd2")
            && loadInto(slot->characters, s ? "TSCharacters.ocd2" : "STCharacters.ocd2");
    }
    return slot->ok ? slot.get() : nullptr;
}

} // namespace

std::optional<QString> convertChinese(QStringView text, ChineseScript to)
{
    const Tables *tables = tablesFor(to);
    if (!tables) {
        return std::nullopt;
    }
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    // Written into a plain buffer: appending to a QString per character costs more than the
    // matching itself.
    QString out(n + 16, Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    qsizetype w = 0;
    qsizetype i = 0;
    while (i < n) {
        const QString *value = nullptr;
        qsizetype len = tables->phrases.match(p, i, n, &value);
        if (len == 0) {
            // A character is one code point: one unit, or two for a surrogate pair.
            const qsizetype unit = (QChar::isHighSurrogate(p[i]) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) ? 2 : 1;
            len = tables->characters.match(p, i, i + unit, &value);
        }
        const qsizetype add = len > 0 ? value->size() : 1;
        if (w + add > out.size()) {
            out.resize(qMax(out.size() * 2, w + add));
            o = reinterpret_cast<char16_t *>(out.data());
        }
        if (len > 0) {
            std::copy_n(value->utf16(), add, o + w);
            i += len;
        } else {
            o[w] = p[i];
            ++i;
        }
        w += add;
    }
    out.truncate(w);
    return out;
}

} // namespace quillmoss::text
