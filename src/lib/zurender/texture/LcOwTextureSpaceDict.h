#pragma once
// LcOwTextureSpaceDict: the texture spaces of the Vistrel element, one per
// geometry node that has one, owned, in a path dictionary keyed by the
// node (every instance of a node shares its texture space).
//
// Its record is the path dictionary's, each node followed by its texture
// space's record with the action of the element write or read. A file set
// of a version that stores entity types leaves out the texture spaces of
// the published model (type 1): the model brings them again. Documents of
// the older form (up to version 38) name the nodes through a path map.
//
// AddMapping is how the element sets a node's mapping: with a shader of the
// user's, or fitted to the node for a projection picked without one.

#include "element/LcOpElementRWContext.h"
#include "pathset/LcOaPathVoidPtrDict.h"
#include "texture/LcOwTextureSpace.h"

#include <memory>

class LcOaExGeometry;
class LcOaPathMap;
class LcOpElementReadContext;
class LcOpModelAction;
class LcOwTextureSpaceProtocol;
class LcUComponent;
class LcUReadStream;
class LcUWriteStream;
struct _LtEntity;

class LcOwTextureSpaceDict
{
public:
    using Action = LcOpElementRWContext::Action;

    LcOwTextureSpaceDict();
    ~LcOwTextureSpaceDict();
    LcOwTextureSpaceDict(const LcOwTextureSpaceDict &) = delete;
    LcOwTextureSpaceDict &operator=(const LcOwTextureSpaceDict &) = delete;

    // Component "LcOwTextureSpaceDict" (starts the oriented-box builder).
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    const LcOaPathVoidPtrDict &GetDict() const { return m_dict; }
    int Size() const { return m_dict.Size(); }

    // The node's texture space, or null.
    LcOwTextureSpace *Find(const LcOaExGeometry *geometry) const;
    // A new empty texture space entered for the node; one it had is
    // destroyed. The second form enters a copy of textureSpace.
    LcOwTextureSpace *Enter(const LcOaExGeometry *geometry);
    LcOwTextureSpace *Enter(const LcOaExGeometry *geometry, const LcOwTextureSpace &textureSpace);
    // 1 when the node had a texture space, now destroyed.
    int Remove(const LcOaExGeometry *geometry);
    void RemoveAll();

    // The kernel's model pass: before a write (prewrite) the partial form is
    // chosen for a file set above version 66, so that only the nodes whose
    // texture spaces are written enter the path-link map; then the action
    // re-keys or validates the entries.
    void UpdateModel(LcOpModelAction *action);
    // Texture spaces add nothing to the element's estimate.
    unsigned EstimateWriteSize() const { return 0; }
    void WriteContents(LcUWriteStream *stream, Action action);
    // Replaces every entry by those read. Entries that are not of a
    // geometry node (a damaged record) are dropped.
    void ReadContents(LcUReadStream *stream, Action action);

    // Every node entry of other becomes ours (replacing ours) as a copy;
    // other keeps its entries. Overlaying a file set does the same.
    void AppendContents(const LcOwTextureSpaceDict &other);
    void OverlayContents(const LcOwTextureSpaceDict &other) { AppendContents(other); }
    // 1 when nothing is left to overlay: the dictionary is empty.
    int RemoveOverlayContents() const { return m_dict.IsEmpty() ? 1 : 0; }
    // After a published document was written: every texture space is the
    // model's.
    void PostWriteSceneOk();
    // Exchanges the entries and the protocols.
    void Swap(LcOwTextureSpaceDict &other);

    // The older form: the paths from the partition to every node go into
    // the path map, the record names each node through it.
    void WritePathsToPathMapTK3(LcOaPathMap *pathMap) const;
    void WriteTK3(LcUWriteStream *stream, const LcOaPathMap *pathMap) const;
    // A form other than 1 fails the stream with error 16; an entry whose
    // node is not found or is no geometry node is read and dropped.
    void ReadTK3(LcUReadStream *stream, LcOpElementReadContext *context, const LcOaPathMap *pathMap);

    // Sets the node's mapping; 1 done, 0 refused (the node keeps what it
    // had). With an entity the node gets (mapping, a copy of entity).
    // Without one: box (0) is entered without a shader when it overrides a
    // texture space of the model (type 1) or the node's texture
    // coordinates, else the entry goes (box is the default); explicit (5)
    // is entered when it overrides a texture space of the model, else the
    // entry goes (explicit is the default of a node with coordinates);
    // plane (1), cylinder (2) and sphere (3) are fitted to the node
    // (refused when it has nothing to fit or the kit makes no shader); fold
    // (4) needs a shader. Mappings outside 0 to 5 are refused, as their
    // records could not be read back.
    int AddMapping(_LtEntity *entity, const LcOaExGeometry *geometry, int mapping, int hasTextureCoordinates);

private:
    std::unique_ptr<LcOwTextureSpaceProtocol> m_protocol;
    LcOaPathVoidPtrDict m_dict;
};
