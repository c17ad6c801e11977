/*
 * Keeps the links of one attribute as raw pointers that the list owns: copying clones each link,
 * and Clear deletes them. The stream form is a count followed by the links in order. GetProperties
 * turns the list into named properties, building an internal name and a display name for each
 * value with the helpers at the top. The first link's names carry no number; later ones carry
 * their index.
 */
#include "hyperlink/LcOaURLDefVector.h"

#include <algorithm>
#include <string>

#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "property/LcOaPropertyVector.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// The localised text of a key; empty when there is none.
LcUWideStringBuffer Text(const char *key)
{
    // A missing text becomes an empty string instead of a null one, so a number can still be
    // appended to it.
    LcUWideStringBuffer text;
    if (!LcOaName::GetOverride(key, &text))
        text.SetFromUTF8String("");
    return text;
}

LcUWideStringBuffer Concat(const LcUWideStringBuffer &head, const std::string &tail)
{
    // A null head would leave the buffer null; it is made an empty string first so that Append has
    // something to extend.
    LcUWideStringBuffer out(head.GetString() ? head.GetString() : nullptr);
    if (out.IsNull())
        out.SetFromUTF8String("");
    LcUWideStringBuffer suffix;
    suffix.SetFromUTF8String(tail.c_str());
    out.Append(suffix.GetString());
    return out;
}

LcOaName *Name(LcOaNameDict *names, const unsigned short *user, const std::string &internal)
{
    return LcOaNameDict::Find(user, internal.c_str(), names);
}

void AddPoints(LcOaPropertyVector *out, LcOaNameDict *names, const LcOaURLDef &link,
               const std::string &internalBase, const LcUWideStringBuffer &userBase)
{
    static const char *const kAxes[] = {".X", ".Y", ".Z"};
    // Each point gives three properties, one per axis. For base
    // "LcOaURLAttributeAttachmentPoint1", point 0 and axis 0 the internal name is
    // "LcOaURLAttributeAttachmentPoint1[0].X", and the display name ends in " [0].X" with a space
    // before the index.
    for (int j = 0; j < link.GetNumAttachmentPoints(); ++j) {
        const LcLPos3f &p = link.GetAttachmentPoint(j);
        for (int k = 0; k < 3; ++k) {
            std::string index = "[" + std::to_string(j) + "]" + kAxes[k];
            LcUWideStringBuffer user = Concat(userBase, " " + index);
            out->AddLinearFloat(Name(names, user.GetString(), internalBase + index), p[k]);
        }
    }
}

} // namespace

LcOaURLDefVector &LcOaURLDefVector::operator=(const LcOaURLDefVector &other)
{
    // Without this test a self-assignment would delete the links it is about to copy.
    if (this == &other)
        return *this;
    Clear();
    // Each link is cloned, so both lists can delete their own; only the categories are shared
    // between them.
    for (const LcOaURLDef *link : other.m_links)
        m_links.push_back(new LcOaURLDef(*link));
    return *this;
}

void LcOaURLDefVector::Clear()
{
    for (LcOaURLDef *link : m_links)
        delete link;
    m_links.clear();
}

void LcOaURLDefVector::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteInt32(Size());
    for (const LcOaURLDef *link : m_links)
        link->WriteContents(stream);
}

void LcOaURLDefVector::ReadContents(LcUReadStream *stream)
{
    // The old links go before the count is read, so a failed, zero or negative count leaves an
    // empty list.
    Clear();
    int count = stream->ReadInt32();
    if (stream->IsError() || count <= 0)
        return;
    // Caps only the advance reservation; a larger list still loads in full as long as its links
    // can be read.
    m_links.reserve((size_t)std::min(count, kMaxReserve));
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        LcOaURLDef *link = new LcOaURLDef;
        link->ReadContents(stream);
        // The link is appended even if its read failed, so that the list owns it and Clear deletes
        // it. The loop then stops, and the last link may be only partly filled.
        m_links.push_back(link);
    }
}

void LcOaURLDefVector::GetProperties(LcOaPropertyVector *out, LcOaNameDict *names,
                                     LcOaAttribute::WhichProps which) const
{
    // The output is emptied even when there are no links, so nothing from an earlier call remains.
    out->Clear();
    if (m_links.empty())
        return;
    int points = (which & LcOaAttribute::ePROPS_ATTACHMENTS) != 0;
    const LcOaURLDef &first = *m_links[0];
    out->AddWideString(Name(names, nullptr, "LcOaURLAttributeName"), first.GetName());
    out->AddWideString(Name(names, nullptr, "LcOaURLAttributeURL"), first.GetURL());
    out->AddName(Name(names, nullptr, "LcOaURLAttributeCategory"), first.GetCategory());
    if (points)
        AddPoints(out, names, first, "LcOaURLAttributeAttachmentPoint",
                  Text("LcOaURLAttributeAttachmentPoint"));
    // The number is the index, so the second link's name property is "LcOaURLAttributeName1". The
    // internal names are fixed strings, while the display names are built from localised base
    // texts.
    for (size_t i = 1; i < m_links.size(); ++i) {
        const LcOaURLDef &link = *m_links[i];
        std::string n = std::to_string(i);
        out->AddWideString(
            Name(names, Concat(Text("LcOaURLAttributeNameBase"), n).GetString(), "LcOaURLAttributeName" + n),
            link.GetName());
        out->AddWideString(
            Name(names, Concat(Text("LcOaURLAttributeURLBase"), n).GetString(), "LcOaURLAttributeURL" + n),
            link.GetURL());
        out->AddName(Name(names, Concat(Text("LcOaURLAttributeCategoryBase"), n).GetString(),
                          "LcOaURLAttributeCategory" + n),
                     link.GetCategory());
        if (points)
            AddPoints(out, names, link, "LcOaURLAttributeAttachmentPoint" + n,
                      Concat(Text("LcOaURLAttributeAttachmentPointBase"), n));
    }
}
