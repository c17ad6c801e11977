// LcOpTkdWriteStream: the chunk-file writer of the review documents
// (published documents, cache files and file sets).
//
// Besides the container it holds what the documents' chunks need: an object
// archive whose configuration (write version, stream format, compression
// filter, the scene-model and drawing-layer stream contexts) every chunk
// stream copies, the element action of the document kind, the scene props
// whose elements are stored and the root partition against which elements
// write their model references. The archive has no sink of its own: it only
// configures; the bytes go through the chunks into the container's file.
//
// AddElementChunks adds the chunks every document kind shares: the scene
// props record and one chunk per stored element class.
#pragma once

#include "archive/LcOaArchive.h"
#include "chunk/LcUWriteChunkStream.h"
#include "element/LcOpElementRWContext.h"

class LcOaPartition;
class LcOpModelAction;
class LcOpSceneProps;

class LcOpTkdWriteStream : public LcUWriteChunkStream
{
public:
    // The element class flags that choose what a document stores.
    static constexpr unsigned kStoredInTkd = 0x10;
    static constexpr unsigned kStoredInTkf = 0x100;
    static constexpr unsigned kShadowElement = 0x4000;
    static constexpr unsigned kStoredAsCopy = 0x10000;

    // file may be null (the container then fails to write); action: 4 for
    // published documents and cache files, 5 for file sets.
    LcOpTkdWriteStream(LcUChunkFile *file, LcOpElementRWContext::Action action, LcOaPartition *root);
    ~LcOpTkdWriteStream() override;
    LcOpTkdWriteStream(const LcOpTkdWriteStream &) = delete;
    LcOpTkdWriteStream &operator=(const LcOpTkdWriteStream &) = delete;

    void SetAscii(int ascii);
    void SetDebug(int debug);
    void SetCompressed(int compressed);
    // The archive write version N; the container version follows from it.
    // 0 when the archive refuses the version (nothing changes then).
    int SetWriteVersion(int version);
    int GetWriteVersion() const { return GetStream()->GetFormatVersion(); }

    // The container version of documents written at archive version N.
    static Version ContainerVersionFor(int version);

    // The scene props chunk, then one chunk per registered element class
    // whose element props holds and the document kind stores: for action 4
    // classes with flag 0x10 and without 0x4000, for any other action
    // classes with 0x100. With a model action (file sets) shadow classes
    // that store copies (0x14000) capture a copy, and every element or copy
    // records its model references with the action before anything is
    // written. Answers the number of registered element classes.
    int AddElementChunks(LcOpSceneProps *props, LcOpModelAction *action);

    LcOpElementRWContext::Action GetAction() const { return m_action; }
    LcOpSceneProps *GetSceneProps() const { return m_scene_props; }
    LcOaPartition *GetRootPartition() const { return m_root; }
    LcOaArchive *GetArchive() { return &m_archive; }

private:
    // Takes the archive's whole configuration into the directory stream, so
    // chunks made from now on copy it.
    void CopyArchiveConfig();

    LcOpElementRWContext::Action m_action;
    LcOaPartition *m_root;
    LcOpSceneProps *m_scene_props = nullptr;
    LcOaArchive m_archive;
};
