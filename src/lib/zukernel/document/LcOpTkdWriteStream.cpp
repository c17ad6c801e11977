/*
 * Sets up the container that review documents are written into and adds the chunks they share. The
 * archive is where settings are made: the setters here change it, then copy its configuration into
 * the directory stream, from which new chunks take theirs. Settings therefore have to be complete
 * before the first chunk is added.
 */
#include "document/LcOpTkdWriteStream.h"

#include "document/LcOpTkdElementWriteChunk.h"
#include "document/LcOpTkdScenePropsWriteChunk.h"
#include "element/LcOpElement.h"
#include "element/LcOpElementClass.h"
#include "element/LcOpElementCopy.h"
#include "scene/LcOpSceneProps.h"

LcOpTkdWriteStream::LcOpTkdWriteStream(LcUChunkFile *file, LcOpElementRWContext::Action action,
                                       LcOaPartition *root)
    : LcUWriteChunkStream(file), m_action(action), m_root(root), m_archive(nullptr)
{
    m_archive.SetPaged(1);
    m_archive.GetBaseStreamContext()->SetRootPartition(root);
    CopyArchiveConfig();
    // GetWriteVersion asks the directory stream, not the archive, so this has to follow the copy
    // above.
    SetVersion(ContainerVersionFor(GetWriteVersion()));
}

LcOpTkdWriteStream::~LcOpTkdWriteStream()
{
    // The chunks hold copies of the archive's configuration: they go first.
    DeleteChunks();
}

void LcOpTkdWriteStream::CopyArchiveConfig()
{
    CopyConfig(m_archive.GetWriteStream(), ConfigStream());
}

void LcOpTkdWriteStream::SetAscii(int ascii)
{
    m_archive.SetAscii(ascii);
    CopyArchiveConfig();
}

void LcOpTkdWriteStream::SetDebug(int debug)
{
    m_archive.SetDebug(debug);
    CopyArchiveConfig();
}

void LcOpTkdWriteStream::SetCompressed(int compressed)
{
    m_archive.SetCompressed(compressed);
    CopyArchiveConfig();
}

int LcOpTkdWriteStream::SetWriteVersion(int version)
{
    if (!m_archive.SetWriteVersion(version))
        return 0;
    CopyArchiveConfig();
    SetVersion(ContainerVersionFor(version));
    return 1;
}

// Tested from the newest down, first match wins: version 30 fails 44, 43 and 42, passes 27 and
// gives eVERSION_3, while 11 falls through to eVERSION_0.
LcUChunkStream::Version LcOpTkdWriteStream::ContainerVersionFor(int version)
{
    if (version >= 44)
        return eVERSION_6;
    if (version == 43)
        return eVERSION_5;
    if (version == 42)
        return eVERSION_4;
    if (version >= 27)
        return eVERSION_3;
    if (version >= 24)
        return eVERSION_2;
    if (version >= 12)
        return eVERSION_1;
    return eVERSION_0;
}

int LcOpTkdWriteStream::AddElementChunks(LcOpSceneProps *props, LcOpModelAction *action)
{
    m_scene_props = props;
    new LcOpTkdScenePropsWriteChunk(this, props);
    int count = LcOpElement::GetNumElements();
    // Null props end the loop at once: only the scene props chunk is added, yet count is still
    // returned.
    for (int i = 0; i < count && props; ++i) {
        LcOpElement *element = props->EditElements().GetElement(i);
        const LcOpElementClass *elementClass = LcOpElement::GetClass(i);
        if (!element || !elementClass)
            continue;
        unsigned flags = elementClass->GetFlags();
        if (m_action == LcOpElementRWContext::eACTION_TKD) {
            // Both bits are masked together, so flags 0x10 pass while 0x4010 is skipped: a shadow
            // element stays out even when marked as stored.
            if ((flags & (kShadowElement | kStoredInTkd)) != kStoredInTkd)
                continue;
        } else if (!(flags & kStoredInTkf)) {
            continue;
        }
        LcOpElementCopy *copy = nullptr;
        if (action) {
            if ((flags & (kShadowElement | kStoredAsCopy)) == (kShadowElement | kStoredAsCopy)) {
                copy = element->CreateCopy();
                if (copy) {
                    // The copy takes the element's state first, so the model action then works on
                    // what was captured.
                    element->Capture(copy, m_root);
                    copy->UpdateModel(action);
                }
            } else {
                element->UpdateModel(action);
            }
        }
        new LcOpTkdElementWriteChunk(this, elementClass->GetName(), element, copy);
    }
    return count;
}
