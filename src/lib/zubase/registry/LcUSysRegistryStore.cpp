// The settings file format: parsing that survives any input, and writing.

#include "registry/LcUSysRegistryStore.h"

#include <charconv>
#include <cstring>
#include <unordered_set>

namespace
{

// Keeps settings in memory as a list of keys, each with a list of values, and converts them from
// and to the text of a settings file. Parse fills the lists line by line, skipping and counting
// lines it cannot read; Serialise writes the lists back in order, without the comments and damaged
// lines of the old text. Beside each list runs an index from case-folded name to position, so
// whatever shifts entries must rebuild it. Lookups ignore ASCII case but otherwise expect key
// paths in the form NormaliseKey gives. Edits raise m_changed, which Parse leaves cleared.
char FoldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// The text with ASCII capitals made small: the index key of a path or name.
std::string Folded(const char *text, size_t size)
{
    std::string out(text, size);
    char *p = out.data();
    for (size_t i = 0; i < size; ++i)
        p[i] = FoldCase(p[i]);
    return out;
}

std::string Folded(const std::string &text)
{
    return Folded(text.data(), text.size());
}

// Taking lengths lets IsBelow compare just the front part of a longer path without copying it.
bool SameText(const char *a, size_t na, const char *b, size_t nb)
{
    if (na != nb)
        return false;
    for (size_t i = 0; i < na; ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

// Whether key lies strictly below parent; then *rest is the part after "parent\".
bool IsBelow(const std::string &key, const std::string &parent, std::string *rest)
{
    // An empty parent stands for the root: each non-empty key lies below it, and rest is the whole
    // path.
    if (parent.empty()) {
        *rest = key;
        return !key.empty();
    }
    // The separator must follow directly after the parent's length: "OpenGL\Cache" is below
    // "OpenGL" with rest "Cache", while "OpenGLX" is not, and neither is "OpenGL\" with nothing
    // behind it.
    if (key.size() <= parent.size() + 1 || key[parent.size()] != '\\')
        return false;
    if (!SameText(key.data(), parent.size(), parent.data(), parent.size()))
        return false;
    *rest = key.substr(parent.size() + 1);
    return true;
}

void SkipBlanks(const char *&p, const char *end)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at p (which must point at the opening quote); advances
// p past the closing quote. False when the text is not complete and valid.
bool ReadQuoted(const char *&p, const char *end, std::string *out)
{
    if (p >= end || *p != '"')
        return false;
    ++p;
    // On failure out keeps what was read so far, so it may be used only after a true result.
    out->clear();
    while (p < end) {
        // Plain bytes are taken a run at a time.
        const char *run = p;
        while (p < end && *p != '"' && *p != '\\' && *p != '\0')
            ++p;
        out->append(run, p);
        if (p >= end)
            break;
        char c = *p++;
        if (c == '"')
            return true;
        if (c == '\0')
            return false; // a text never holds a NUL
        if (p >= end)
            return false;
        char e = *p++;
        switch (e) {
        case '\\':
            out->push_back('\\');
            break;
        case '"':
            out->push_back('"');
            break;
        case 'n':
            out->push_back('\n');
            break;
        case 'r':
            out->push_back('\r');
            break;
        case 't':
            out->push_back('\t');
            break;
        case 'x': {
            if (end - p < 2)
                return false;
            int hi = HexDigit(p[0]), lo = HexDigit(p[1]);
            // \x1B gives 1 * 16 + 11 = 27. \x00 is refused just as a raw NUL is.
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
                return false;
            out->push_back(char(hi * 16 + lo));
            p += 2;
            break;
        }
        default:
            // An unknown escape spoils the whole text instead of being kept as typed.
            return false;
        }
    }
    return false;
}

// Line breaks are escaped so that a value takes exactly one line, which Parse relies on. Bytes
// from 0x80 up go out unchanged, so UTF-8 text stays readable in the file.
void WriteQuoted(const std::string &text, std::string *out)
{
    static const char kHex[] = "0123456789ABCDEF";
    out->push_back('"');
    // Bytes that need no escape are copied a run at a time.
    auto plain = [](unsigned char c) { return c >= 0x20 && c != 0x7F && c != '\\' && c != '"'; };
    for (size_t i = 0; i < text.size();) {
        size_t run = i;
        while (run < text.size() && plain(static_cast<unsigned char>(text[run])))
            ++run;
        out->append(text, i, run - i);
        if (run == text.size())
            break;
        i = run + 1;
        unsigned char c = static_cast<unsigned char>(text[run]);
        switch (c) {
        case '\\':
            out->append("\\\\");
            break;
        case '"':
            out->append("\\\"");
            break;
        case '\n':
            out->append("\\n");
            break;
        case '\r':
            out->append("\\r");
            break;
        case '\t':
            out->append("\\t");
            break;
        default: // the other control bytes
            out->append("\\x");
            // High digit first, the order ReadQuoted expects: byte 0x1B goes out as \x1B.
            out->push_back(kHex[c >> 4]);
            out->push_back(kHex[c & 15]);
        }
    }
    out->push_back('"');
}

bool OnlyBlanks(const char *p, const char *end)
{
    SkipBlanks(p, end);
    return p == end;
}

// Parses one value line: "name"=type:value. False when anything is wrong.
bool ParseValueLine(const char *p, const char *end, LcUSysRegistryStore::Value *value)
{
    if (!ReadQuoted(p, end, &value->m_name) || value->m_name.empty())
        return false;
    SkipBlanks(p, end);
    if (p >= end || *p != '=')
        return false;
    ++p;
    SkipBlanks(p, end);
    // The quoted name is already consumed, so a colon inside it does no harm. The first colon from
    // here ends the type word, which must match exactly; a blank before the colon makes the type
    // unknown.
    const char *colon = static_cast<const char *>(memchr(p, ':', size_t(end - p)));
    if (!colon)
        return false;
    std::string type(p, colon);
    p = colon + 1;
    if (type == "int") {
        int32_t number = 0;
        auto [next, ec] = std::from_chars(p, end, number, 10);
        // from_chars reports a number outside int32_t as an error, so 2147483648 makes the line
        // damaged instead of being cut down. It also takes no leading blank or plus sign, while
        // blanks after the digits are fine.
        if (ec != std::errc() || !OnlyBlanks(next, end))
            return false;
        value->m_type = LcUSysRegistryStore::eInt32;
        value->m_number = number;
        value->m_text.clear();
        return true;
    }
    if (type == "text") {
        if (!ReadQuoted(p, end, &value->m_text) || !OnlyBlanks(p, end))
            return false;
        value->m_type = LcUSysRegistryStore::eText;
        value->m_number = 0;
        return true;
    }
    return false;
}

} // namespace

bool LcUSysRegistryStore::Value::SameData(const Value &other) const
{
    if (m_type != other.m_type)
        return false;
    // Only the field that the type uses is compared.
    return m_type == eInt32 ? m_number == other.m_number : m_text == other.m_text;
}

// A null name matches nothing, not even an empty one.
bool LcUSysRegistryStore::SameName(const std::string &a, const char *b)
{
    return b && SameText(a.data(), a.size(), b, strlen(b));
}

// Folds the same way as the value index, so two names are the same exactly when their folded forms
// are equal. Null folds like an empty name.
std::string LcUSysRegistryStore::FoldName(const char *name)
{
    return name ? Folded(name, strlen(name)) : std::string();
}

// Empty parts vanish, so "\Vistrel\\Speed\" becomes "Vistrel\Speed". A single control byte makes
// the whole result empty, which SetValue, CreateKey and RemoveTree take as no key; a line break in
// a path would otherwise split its header line in the file.
std::string LcUSysRegistryStore::NormaliseKey(const char *path)
{
    std::string out;
    if (!path)
        return out;
    const char *p = path;
    while (*p) {
        while (*p == '\\')
            ++p;
        const char *start = p;
        while (*p && *p != '\\') {
            if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F)
                return std::string();
            ++p;
        }
        if (p > start) {
            if (!out.empty())
                out.push_back('\\');
            out.append(start, p);
        }
    }
    return out;
}

// NormaliseKey tidies the separator added here, so an empty a or a null b leaves just the other
// part. A control byte in either part gives an empty path.
std::string LcUSysRegistryStore::JoinKey(const std::string &a, const char *b)
{
    std::string joined = a;
    joined.push_back('\\');
    if (b)
        joined.append(b);
    return NormaliseKey(joined.c_str());
}

void LcUSysRegistryStore::Parse(const char *data, size_t size)
{
    m_keys.clear();
    m_key_index.clear();
    m_changed = false;
    m_damaged_lines = 0;
    // The old contents are gone by now, so null or oversized data leaves an empty store with no
    // damaged lines counted.
    if (!data || size > kMaxFileSize)
        return;
    const char *p = data;
    const char *end = data + size;
    Key *current = nullptr;
    while (p < end) {
        const char *eol = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
        const char *lineEnd = eol ? eol : end;
        const char *next = eol ? eol + 1 : end;
        // Files with CRLF line ends parse like those with plain LF.
        if (lineEnd > p && lineEnd[-1] == '\r')
            --lineEnd;
        const char *q = p;
        SkipBlanks(q, lineEnd);
        if (q < lineEnd && *q == '[') {
            // A key header: everything up to the last "]" of the line.
            const char *close = lineEnd;
            // Searching from the end lets a path contain "]" itself. Without any "]" close stops
            // at q and the test below fails; "[]" passes that test but gives an empty key, which
            // is damaged too.
            while (close > q && close[-1] != ']')
                --close;
            // Dropped before the new header is judged, so values under a bad header count as
            // damaged instead of landing in the previous key.
            current = nullptr;
            if (close > q + 1 && OnlyBlanks(close, lineEnd)) {
                std::string raw(q + 1, close - 1);
                // NormaliseKey stops at a NUL, so a path holding one would be accepted cut short.
                if (raw.find('\0') == std::string::npos) {
                    std::string key = NormaliseKey(raw.c_str());
                    // A path met before, in whatever case, yields the key already there, so
                    // repeated sections merge.
                    if (!key.empty())
                        current = AddKey(key);
                }
            }
            if (!current)
                ++m_damaged_lines;
        } else if (q < lineEnd && *q != '#' && *q != ';' && !(*q == '"' && current)) {
            // Neither a comment nor a value line of a key that was read.
            ++m_damaged_lines;
        } else if (q < lineEnd && *q == '"') {
            // The branch above has taken quoted lines that have no key, so current is set here.
            Value value;
            if (!ParseValueLine(q, lineEnd, &value))
                ++m_damaged_lines;
            else {
                // A later line replaces an earlier one of the same name, name and all.
                auto [slot, added] =
                    current->m_value_index.emplace(Folded(value.m_name), current->m_values.size());
                if (added)
                    current->m_values.push_back(std::move(value));
                else
                    current->m_values[slot->second] = std::move(value);
            }
        }
        p = next;
    }
    // AddKey raised the flag for each new key, but reading a file is no edit.
    m_changed = false;
}

// A key without values still gets its header line, so it exists again after the next Parse.
std::string LcUSysRegistryStore::Serialise() const
{
    std::string out = "# Tarnwick settings, UTF-8. Programs rewrite this file.\n";
    for (const Key &key : m_keys) {
        out.push_back('[');
        out.append(key.m_path);
        out.append("]\n");
        for (const Value &value : key.m_values) {
            WriteQuoted(value.m_name, &out);
            if (value.m_type == eInt32) {
                // Room enough for the longest int32_t, -2147483648 with its 11 characters, so
                // to_chars cannot run out of space.
                char buffer[16];
                auto [last, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.m_number);
                (void)ec;
                out.append("=int:");
                out.append(buffer, last);
            } else {
                out.append("=text:");
                WriteQuoted(value.m_text, &out);
            }
            out.push_back('\n');
        }
    }
    return out;
}

// Null for an unknown key; unlike AddKey, this never creates one.
LcUSysRegistryStore::Key *LcUSysRegistryStore::FindKey(const std::string &key)
{
    auto found = m_key_index.find(Folded(key));
    return found == m_key_index.end() ? nullptr : &m_keys[found->second];
}

// Erasing keys shifts the positions of those behind them, so every entry is made anew.
void LcUSysRegistryStore::RebuildKeyIndex()
{
    m_key_index.clear();
    for (size_t i = 0; i < m_keys.size(); ++i)
        m_key_index.emplace(Folded(m_keys[i].m_path), i);
}

// Returns whether stored data changed, so that SetValue does not raise m_changed for a repeated
// write.
bool LcUSysRegistryStore::PutValue(Key *key, const Value &value)
{
    // The size is taken before push_back, so it is the position the new value will have. For a
    // known name emplace changes nothing and slot leads to the existing value.
    auto [slot, added] = key->m_value_index.emplace(Folded(value.m_name), key->m_values.size());
    if (added) {
        key->m_values.push_back(value);
        return true;
    }
    // The name keeps the case it was first stored with.
    Value &v = key->m_values[slot->second];
    if (v.SameData(value))
        return false;
    v.m_type = value.m_type;
    v.m_number = value.m_number;
    v.m_text = value.m_text;
    return true;
}

const LcUSysRegistryStore::Key *LcUSysRegistryStore::FindKey(const std::string &key) const
{
    // Casting const away is sound because the other overload only searches.
    return const_cast<LcUSysRegistryStore *>(this)->FindKey(key);
}

const LcUSysRegistryStore::Value *LcUSysRegistryStore::FindValue(const std::string &key,
                                                                 const char *name) const
{
    const Key *k = FindKey(key);
    if (!k || !name)
        return nullptr;
    auto found = k->m_value_index.find(Folded(name, strlen(name)));
    return found == k->m_value_index.end() ? nullptr : &k->m_values[found->second];
}

// The result 1 means the value is now stored, not that anything changed. A missing key is created
// on the way.
int LcUSysRegistryStore::SetValue(const std::string &key, const Value &value)
{
    if (key.empty() || value.m_name.empty())
        return 0;
    if (PutValue(AddKey(key), value))
        m_changed = true;
    return 1;
}

// A key also exists through its descendants: a file with only [A\B] makes "A" exist. The index
// knows full paths only, so the list is walked.
int LcUSysRegistryStore::KeyExists(const std::string &key) const
{
    if (key.empty())
        return 0;
    std::string rest;
    for (const Key &k : m_keys)
        if (SameText(k.m_path.data(), k.m_path.size(), key.data(), key.size()) ||
            IsBelow(k.m_path, key, &rest))
            return 1;
    return 0;
}

void LcUSysRegistryStore::CreateKey(const std::string &key)
{
    if (!key.empty())
        AddKey(key);
}

// Finds the key or appends it; an existing key keeps the case of its first spelling. Use the
// pointer before adding or removing other keys, as either may move the entries.
LcUSysRegistryStore::Key *LcUSysRegistryStore::AddKey(const std::string &key)
{
    auto [slot, added] = m_key_index.emplace(Folded(key), m_keys.size());
    if (added) {
        m_keys.emplace_back();
        m_keys.back().m_path = key;
        m_changed = true;
    }
    return &m_keys[slot->second];
}

int LcUSysRegistryStore::RemoveTree(const std::string &key)
{
    // With an empty key IsBelow would match every entry and the whole store would be erased.
    if (key.empty())
        return 0;
    size_t before = m_keys.size();
    std::string rest;
    std::erase_if(m_keys, [&](const Key &k) {
        return SameText(k.m_path.data(), k.m_path.size(), key.data(), key.size()) ||
               IsBelow(k.m_path, key, &rest);
    });
    if (m_keys.size() == before)
        return 0;
    RebuildKeyIndex();
    m_changed = true;
    return 1;
}

// Appends in stored order, neither clearing out nor checking for names already in it. An unknown
// key adds nothing.
void LcUSysRegistryStore::ValueNames(const std::string &key, std::vector<std::string> *out) const
{
    const Key *k = FindKey(key);
    if (!k)
        return;
    for (const Value &v : k->m_values)
        out->push_back(v.m_name);
}

void LcUSysRegistryStore::SubKeyNames(const std::string &key, std::vector<std::string> *out) const
{
    std::string rest;
    // Names already in out count as seen, so several calls can fill one list without repeats.
    std::unordered_set<std::string> seen;
    for (const std::string &name : *out)
        seen.insert(Folded(name));
    for (const Key &k : m_keys) {
        if (!IsBelow(k.m_path, key, &rest))
            continue;
        // For key "A", the paths "A\B\C" and "A\b" together give one name, "B", the spelling met
        // first. A direct child has no further separator, and substr then takes all of rest.
        std::string child = rest.substr(0, rest.find('\\'));
        if (seen.insert(Folded(child)).second)
            out->push_back(child);
    }
}

// Each pair holds the path relative to key, empty for key itself, and a pointer into this store
// that is good only until the store changes. For key "A", the entry "A\B\C" comes with "B\C".
void LcUSysRegistryStore::KeysBelow(const std::string &key,
                                    std::vector<std::pair<std::string, const Key *>> *out) const
{
    std::string rest;
    for (const Key &k : m_keys) {
        if (SameText(k.m_path.data(), k.m_path.size(), key.data(), key.size()))
            out->emplace_back(std::string(), &k);
        else if (IsBelow(k.m_path, key, &rest))
            out->emplace_back(rest, &k);
    }
}
