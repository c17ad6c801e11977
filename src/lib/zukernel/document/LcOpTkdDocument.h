// LcOpTkdDocument: what a published document holds, as its writer takes it
// and its reader fills it: the root partition (with its publish attribute,
// when it was published), the geometry compression record, the statistics
// text of the scene and the scene props with the review elements.
#pragma once

#include "compress/ZuglCompress.h"
#include "scene/LcOpSceneProps.h"
#include "string/LcUWideString.h"

class LcOaExPublishAttribute;
class LcOaPartition;

class LcOpTkdDocument
{
public:
    LcOpTkdDocument() = default;
    ~LcOpTkdDocument();
    LcOpTkdDocument(const LcOpTkdDocument &) = delete;
    LcOpTkdDocument &operator=(const LcOpTkdDocument &) = delete;

    // One reference is held; null empties it.
    void SetPartition(LcOaPartition *partition);
    LcOaPartition *GetPartition() const { return m_partition; }
    // The root partition's stored publish attribute, or null.
    LcOaExPublishAttribute *FindPublishAttribute() const;

    const ZuglCompress &GetCompress() const { return m_compress; }
    ZuglCompress &EditCompress() { return m_compress; }

    int HasStats() const { return m_has_stats; }
    const LcUWideString &GetStats() const { return m_stats; }
    void SetStats(const unsigned short *text)
    {
        m_stats = text;
        m_has_stats = 1;
    }
    void ClearStats()
    {
        m_stats = LcUWideString();
        m_has_stats = 0;
    }
    LcUWideString &EditStats() { return m_stats; }
    void SetHasStats(int has) { m_has_stats = has ? 1 : 0; }

    const LcOpSceneProps &GetSceneProps() const { return m_props; }
    LcOpSceneProps &EditSceneProps() { return m_props; }

private:
    LcOaPartition *m_partition = nullptr;
    ZuglCompress m_compress;
    int m_has_stats = 0;
    LcUWideString m_stats;
    LcOpSceneProps m_props;
};
