/*
 * Decides which chunks a published document holds and in what order, turns a password into key
 * text and describes compression settings as text. The functions keep no state between calls: each
 * works from its arguments alone.
 */
#include "document/LcOpTkdFormat.h"

#include <cstdio>

#include "compress/ZuglCompress.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"

std::vector<std::string> LcOpTkdFormat::PlanChunks(const Contents &c)
{
    std::vector<std::string> names;
    if (c.m_version >= kPublishVersion && c.m_has_publish)
        names.push_back(kPublish);
    if (c.m_version >= kGeometryCompressVersion)
        names.push_back(kGeometryCompress);
    // The pageable argument is fixed at 1 because m_paged already holds the archive's outcome, so
    // here only the version limit is applied on top of it.
    int paged = IsPagedWrite(c.m_paged, 1, c.m_version);
    if (paged)
        names.push_back(kGeometry);
    names.push_back(kPartition);
    // A paged document of version 26 gets the geometry chunk but none of these four, which need
    // version 28 as well as a root partition.
    if (paged && c.m_has_root_partition && c.m_version >= kPartitionPropsVersion) {
        names.push_back(kPartitionProps);
        names.push_back(kLogicalHierarchy);
        names.push_back(kFragments);
        names.push_back(kSpatialHierarchy);
    }
    if (c.m_has_stats)
        names.push_back(kStats);
    names.push_back(kSceneProps);
    return names;
}

void LcOpTkdFormat::PasswordKey(const unsigned short *password, LcUStringBuffer *out)
{
    LcUWideString::ExtractUTF8String(password, out);
}

void LcOpTkdFormat::SummarizeCompress(const ZuglCompress &compress, LcUStringBuffer *out)
{
    static const struct
    {
        unsigned flag;
        const char *name;
    } kNames[] = {{ZuglCompress::eCOORDS, "COORDS"},         {ZuglCompress::eNORMALS, "NORMALS"},
                  {ZuglCompress::eCOLOURS, "COLOURS"},       {ZuglCompress::eTEXCOORDS, "TEXCOORDS"},
                  {ZuglCompress::eSTRIP_LENS, "STRIP_LENS"}, {ZuglCompress::eINDICES, "INDICES"}};
    std::string text = "Flags: ";
    int first = 1;
    for (const auto &n : kNames) {
        if (!(compress.GetFlags() & n.flag))
            continue;
        // The bar goes before every name but the first, so COORDS and INDICES alone give
        // "COORDS|INDICES", and no flags leave the line empty after its label.
        if (!first)
            text += "|";
        text += n.name;
        first = 0;
    }
    char line[128];
    std::snprintf(line, sizeof line, "\nCoord Precision: %g world space units\n",
                  (double)compress.GetCoordinatePrecision());
    text += line;
    std::snprintf(line, sizeof line, "Normal Precision: %d bits\n", (int)compress.GetNormalPrecision());
    text += line;
    std::snprintf(line, sizeof line, "Color Precision: %d bits\n", (int)compress.GetColourPrecision());
    text += line;
    std::snprintf(line, sizeof line, "TexCoord Precision: %d bits\n",
                  (int)compress.GetTextureCoordinatePrecision());
    text += line;
    out->SetString(text.c_str());
}
