/*
 * Collects the differences of one matched pair in the order they are added and turns them into
 * text, one line each. Both ways of adding end in the same append, which also tells the caller
 * when to stop.
 */
#include "compare/LcOpDiffDetail.h"

#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"

bool LcOpDiffDetail::operator==(const LcOpDiffDetail &other) const
{
    // The paths are compared by address, not by content, and the differences must agree in order
    // as well.
    return m_first == other.m_first && m_second == other.m_second && m_infos == other.m_infos;
}

int LcOpDiffDetail::AddInfo(int limit, LcOpDiffInfo::DiffType type, const unsigned short *name,
                            const unsigned short *value)
{
    // The entry is stored before the limit is tested: with a limit of 50 the 50th is kept and its
    // call answers 1.
    m_infos.emplace_back(type, name, value);
    return HasMaxInfo(limit);
}

int LcOpDiffDetail::AddInfo(int limit, LcOpDiffInfo::DiffType type, const char *nameKey,
                            const unsigned short *value)
{
    LcUWideStringBuffer name;
    if (nameKey)
        LcUResource::FindString(nameKey, &name);
    return AddInfo(limit, type, name.GetString(), value);
}

void LcOpDiffDetail::FormatInfo(LcUWideStringBuffer *out) const
{
    static const unsigned short kSpace[] = {' ', 0};
    static const unsigned short kColon[] = {':', ' ', ' ', 0};
    static const unsigned short kNewLine[] = {'\n', 0};
    static const unsigned short kEmpty[] = {0};
    out->SetString(kEmpty);
    LcUWideStringBuffer typeName;
    for (const LcOpDiffInfo &info : m_infos) {
        info.TypeName(&typeName);
        // A null text is left out, but the separators around it stay.
        if (!typeName.IsNull())
            out->Append(typeName.GetString());
        out->Append(kSpace);
        if (!info.GetName().IsNull())
            out->Append(info.GetName().GetString());
        out->Append(kColon);
        if (!info.GetValue().IsNull())
            out->Append(info.GetValue().GetString());
        out->Append(kNewLine);
    }
}
