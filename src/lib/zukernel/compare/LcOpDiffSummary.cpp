// The summary of a comparison: per type of difference its count and the
// number of distinct names, per name its count and, on request, the most
// frequent values. The three line formats come from the string tables; a
// format is used only when its conversions are exactly the ones its key
// names, so a damaged table can never make the formatting read arguments
// that were not passed.
#include <string>
#include <unordered_map>
#include <vector>

#include "compare/LcOpDiff.h"
#include "resource/LcUResource.h"
#include "string/LcUWideString.h"

namespace
{

struct Count
{
    std::u16string m_text;
    int m_count = 0;
};

// Keeps texts in the order first met, with their counts.
class CountList
{
public:
    Count &Enter(const unsigned short *text)
    {
        std::u16string key;
        for (const unsigned short *c = text; c && *c; ++c)
            key.push_back((char16_t)*c);
        auto found = m_index.find(key);
        if (found != m_index.end())
            return m_items[found->second];
        m_index.emplace(key, m_items.size());
        m_items.push_back(Count{key, 0});
        return m_items.back();
    }
    const std::vector<Count> &Items() const { return m_items; }
    size_t Size() const { return m_items.size(); }

private:
    std::vector<Count> m_items;
    std::unordered_map<std::u16string, size_t> m_index;
};

struct NameRecord
{
    int m_count = 0;
    CountList m_values;
};

struct TypeRecord
{
    int m_count = 0;
    CountList m_names;
    std::vector<NameRecord> m_records;
};

// The conversions of a printf format ('s', 'd', ...), "%%" skipped; false
// for anything but plain flags and widths before the conversion.
bool Conversions(const unsigned short *format, std::string *out)
{
    out->clear();
    for (const unsigned short *c = format; c && *c; ++c) {
        if (*c != '%')
            continue;
        ++c;
        if (*c == '%')
            continue;
        while (*c == '-' || *c == '+' || *c == ' ' || *c == '0' || *c == '#' || (*c >= '1' && *c <= '9'))
            ++c;
        if (*c != 's' && *c != 'd')
            return false;
        out->push_back((char)*c);
    }
    return true;
}

// The key's text when its conversions are exactly expected, else the key.
LcUWideStringBuffer Format(const char *key, const char *expected)
{
    LcUWideStringBuffer format;
    std::string found;
    if (!LcUResource::FindString(key, &format) || !Conversions(format.GetString(), &found) ||
        found != expected)
        format.SetFromUTF8String(key);
    return format;
}

const unsigned short *Wide(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

} // namespace

void LcOpDiff::MakeSummary(LcUWideStringBuffer *summary, LcUWideStringBuffer *details, int examples) const
{
    static const unsigned short kNewLine[] = {'\n', 0};
    static const unsigned short kMore[] = {'.', '.', '.', '\n', 0};
    TypeRecord types[LcOpDiffInfo::eNUM_TYPES];
    for (const std::unique_ptr<LcOpDiffDetail> &detail : m_details) {
        for (const LcOpDiffInfo &info : detail->GetInfos()) {
            const int type = info.GetType();
            if (type < 0 || type >= LcOpDiffInfo::eNUM_TYPES)
                continue;
            TypeRecord &record = types[type];
            ++record.m_count;
            const size_t before = record.m_names.Size();
            Count &name = record.m_names.Enter(info.GetName().GetString());
            ++name.m_count;
            if (record.m_names.Size() != before)
                record.m_records.emplace_back();
            const size_t index = (size_t)(&name - &record.m_names.Items()[0]);
            if (examples > 0 && !info.GetValue().IsEmpty())
                ++record.m_records[index].m_values.Enter(info.GetValue().GetString()).m_count;
        }
    }

    const LcUWideStringBuffer typeFormat = Format("LcOpDiffTypeSummary_%s_%d_%d", "sdd");
    const LcUWideStringBuffer nameFormat = Format("LcOpDiffInfoSummary_%s_%s_%d", "ssd");
    const LcUWideStringBuffer valueFormat = Format("LcOpDiffDetailSummary_%s_%d", "sd");
    LcUWideStringBuffer typeName;
    LcUWideStringBuffer line;
    for (int type = 0; type < LcOpDiffInfo::eNUM_TYPES; ++type) {
        const TypeRecord &record = types[type];
        if (!record.m_count)
            continue;
        LcOpDiffInfo::TypeName(type, &typeName);
        line.Format(typeFormat.GetString(), typeName.GetString(), record.m_count, (int)record.m_names.Size());
        summary->Append(line.GetString());
        summary->Append(kNewLine);
        for (size_t n = 0; n < record.m_names.Size(); ++n) {
            const Count &name = record.m_names.Items()[n];
            if (details) {
                line.Format(nameFormat.GetString(), typeName.GetString(), Wide(name.m_text), name.m_count);
                details->Append(line.GetString());
                details->Append(kNewLine);
            }
            if (examples <= 0)
                continue;
            LcUWideStringBuffer *out = details ? details : summary;
            const std::vector<Count> &values = record.m_records[n].m_values.Items();
            for (size_t v = 0; v < values.size() && (int)v < examples; ++v) {
                line.Format(valueFormat.GetString(), Wide(values[v].m_text), values[v].m_count);
                out->Append(line.GetString());
                out->Append(kNewLine);
            }
            if ((int)values.size() > examples)
                out->Append(kMore);
        }
    }
}
