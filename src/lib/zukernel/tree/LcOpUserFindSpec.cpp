/*
 * Compares level specifications and moves them to and from a stream. WriteContents and
 * ReadContents must handle the same fields in the same order and switch the search mode's form at
 * the same version, or every later field is read from the wrong place. A new field needs a place
 * in all three methods.
 */
#include "tree/LcOpUserFindSpec.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The stream format version from which the search mode is an Enum; older
// streams carry only whether the level searches below the parent's paths.
constexpr int kEnumSearchModeVersion = 6;

const unsigned short kEmpty[] = {0};

} // namespace

bool LcOpUserFindSpec::operator==(const LcOpUserFindSpec &other) const
{
    // A name that was never set equals an empty one. Format and icon are compared as stored
    // numbers, so two specifications can differ here although both read as plain text.
    return m_name_mode == other.m_name_mode &&
           LcUWideString::Equal(m_explicit_name.GetString() ? m_explicit_name.GetString() : kEmpty,
                                other.m_explicit_name.GetString() ? other.m_explicit_name.GetString()
                                                                  : kEmpty) &&
           m_group_mode == other.m_group_mode && m_text_format_mode == other.m_text_format_mode &&
           m_explicit_text_format == other.m_explicit_text_format && m_icon_mode == other.m_icon_mode &&
           m_explicit_icon == other.m_explicit_icon && m_search_mode == other.m_search_mode &&
           m_selection_disjoint == other.m_selection_disjoint && m_continued == other.m_continued &&
           m_conditions == other.m_conditions;
}

void LcOpUserFindSpec::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteEnum(m_name_mode);
    stream->WriteWideString(m_explicit_name.GetString() ? m_explicit_name.GetString() : kEmpty);
    stream->WriteEnum(m_group_mode);
    stream->WriteEnum(m_text_format_mode);
    stream->WriteEnum(m_explicit_text_format);
    stream->WriteEnum(m_icon_mode);
    stream->WriteEnum(m_explicit_icon);
    // The Boolean keeps only bit 0 of the mode. Mode 0 is written as 1 and comes back as eBELOW,
    // so the other bits do not survive an older format.
    if (stream->GetFormatVersion() < kEnumSearchModeVersion)
        stream->WriteBoolean((m_search_mode & 1u) ? 0 : 1);
    else
        stream->WriteEnum(m_search_mode);
    stream->WriteBoolean(m_selection_disjoint);
    stream->WriteBoolean(m_continued);
    m_conditions.WriteContents(stream);
}

void LcOpUserFindSpec::ReadContents(LcUReadStream *stream)
{
    m_name_mode = (NameMode)stream->ReadEnum();
    LcUWideStringBuffer name;
    stream->ReadWideString(&name);
    m_explicit_name = name.GetString();
    m_group_mode = (GroupMode)stream->ReadEnum();
    m_text_format_mode = (TextFormatMode)stream->ReadEnum();
    m_explicit_text_format = stream->ReadEnum();
    m_icon_mode = (IconMode)stream->ReadEnum();
    m_explicit_icon = stream->ReadEnum();
    // Tests the version of the stream being read, as the writer tests the version it writes, so
    // both choose the same form.
    if (stream->GetCurrentReadVersion() < kEnumSearchModeVersion)
        m_search_mode = stream->ReadBoolean() ? LcOpFindSpec::eBELOW : LcOpFindSpec::eALL;
    else
        m_search_mode = stream->ReadEnum();
    m_selection_disjoint = stream->ReadBoolean();
    m_continued = stream->ReadBoolean();
    m_conditions.ReadContents(stream);
}
