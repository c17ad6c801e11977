// LcOaURLDef: one link of a hyperlink attribute: a display name, the link
// text (any text; nothing here opens it), a category name and, optionally,
// attachment points in model space.
#pragma once

#include <memory>
#include <vector>

#include "string/LcUWideStringBuffer.h"
#include "vector/LcLPos3f.h"

class LcOaName;
class LcUReadStream;
class LcUWriteStream;

class LcOaURLDef
{
public:
    LcOaURLDef() = default;
    // Copies the texts and points and shares the category.
    LcOaURLDef(const LcOaURLDef &other);
    LcOaURLDef &operator=(const LcOaURLDef &other);
    ~LcOaURLDef();

    static const char *DefaultCategoryInternalName() { return "LcOaURLCategoryUserDefined"; }

    const unsigned short *GetName() const { return m_name.GetString(); }
    void SetName(const unsigned short *name) { m_name = name; }
    const unsigned short *GetURL() const { return m_url.GetString(); }
    void SetURL(const unsigned short *url) { m_url = url; }
    LcOaName *GetCategory() const { return m_category; }
    // Takes a reference on the new category, releases the old one.
    void SetCategory(LcOaName *category);

    int GetNumAttachmentPoints() const { return m_points ? (int)m_points->size() : 0; }
    const LcLPos3f &GetAttachmentPoint(int i) const { return (*m_points)[(size_t)i]; }
    void AddAttachmentPoint(const LcLPos3f &point);
    void ClearAttachmentPoints() { m_points.reset(); }

    // Names, links, points (in order, exactly) and categories agree.
    bool operator==(const LcOaURLDef &other) const;
    bool operator!=(const LcOaURLDef &other) const { return !(*this == other); }

    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

private:
    LcUWideStringBuffer m_name;
    LcUWideStringBuffer m_url;
    LcOaName *m_category = nullptr;
    std::unique_ptr<std::vector<LcLPos3f>> m_points;
};
