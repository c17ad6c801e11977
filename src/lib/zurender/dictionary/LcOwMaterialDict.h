#pragma once
// LcOwMaterialDict: the materials of a review in their order, and the
// assignments of materials to model items: one instance of a node (a path
// link) or every instance of it (the node), to a material or to nothing,
// which suppresses a material that the model itself assigns there.
//
// Assignment records refer to materials by position in the list. Which
// assignments a write keeps depends on the document: a file set stores
// stubs in place of scene materials and so leaves out their assignments but
// keeps those to nothing; a published document keeps every assignment to a
// material and none to nothing. Names are kept unique by the base library's
// unique-name rule. Reads trust no count: room is reserved for at most
// kMaxReserve materials, records are read one by one while the stream stays
// sound, and an index outside the list fails the stream with error 16, as
// does a kit entity of a list that the kit cannot read (nothing records
// where an entity ends, so nothing after it can be found).

#include "element/LcOpElementRWContext.h"
#include "pathset/LcOaPathVoidPtrDict.h"
#include "zucontrol/attribute/LcOwMaterialMapping.h"

#include <memory>
#include <unordered_set>
#include <vector>

class LcOaNode;
class LcOaPathLink;
class LcOaPathMap;
class LcOpElementReadContext;
class LcOpElementWriteContext;
class LcUWideTempStrVoidPtrDict;
class LcOaVistrelMaterial;
class LcOpModelAction;
class LcOwMaterial;
class LcUReadStream;
class LcUWideStringBuffer;
class LcUWriteStream;
struct _LtEntity;
struct _LtMaterial;

class LcOwMaterialDict
{
public:
    // A list count is trusted for reserving room up to this many entries.
    static constexpr int kMaxReserve = 1000;

    LcOwMaterialDict();
    ~LcOwMaterialDict();
    LcOwMaterialDict(const LcOwMaterialDict &) = delete;
    LcOwMaterialDict &operator=(const LcOwMaterialDict &) = delete;

    // Materials.
    int GetNumMaterials() const;
    LcOwMaterial *GetMaterial(int index) const;
    // Position of the first material of that wide name, -1 when none.
    int GetMaterialIndex(const unsigned short *name) const;
    LcOwMaterial *GetMaterial(const unsigned short *name) const;
    // The first material whose kit name is name; its kit entity is made
    // when it has none yet.
    LcOwMaterial *FindMaterialHandle(const char *name) const;
    // A material of that wide name, else a new scene material described so.
    LcOwMaterial *AddTKMaterial(const unsigned short *name, const LcOaVistrelMaterial &description);
    // The material of that name when its description is equal, else a new
    // scene material under a unique name made with the qualifier.
    LcOwMaterial *AddTKMaterialNonLossy(const unsigned short *name, const LcOaVistrelMaterial &description,
                                        const unsigned short *qualifier);
    // The material of that kit name, else a new one holding a copy of
    // entity under that name (or the entity's own).
    LcOwMaterial *AddEntity(_LtEntity *entity, const char *name);
    LcOwMaterial *AddEntity(_LtEntity *entity);
    // A new material holding a copy of entity under a unique name.
    LcOwMaterial *AddMaterialNonLossy(_LtEntity *entity, const unsigned short *name,
                                      const unsigned short *qualifier);
    // Removes the material's assignments and the material, destroying it.
    void RemoveMaterial(LcOwMaterial *material);
    void RemoveAllMaterials();
    // The first material of kit name oldName gets a copy of entity and,
    // unless a material called newName existed already, that name; 0 when
    // no material has the old name.
    int ReplaceMaterial(const char *oldName, const char *newName, _LtEntity *entity);
    // 0 and the name itself when no material has it; else 1 and a free name.
    int MakeUniqueName(LcUWideStringBuffer *result, const unsigned short *name,
                       const unsigned short *qualifier) const;
    void ResolveFilenames();

    // Assignments (material null: an assignment to nothing).
    void AddMaterialMapping(const LcOaPathLink *path, LcOwMaterial *material);
    void AddMaterialMapping(const LcOaNode *node, LcOwMaterial *material);
    int RemoveMaterialMapping(const LcOaPathLink *path);
    int RemoveMaterialMapping(const LcOaNode *node);
    void RemoveAllMappings();
    int GetNumMappings() const;
    LcOwMaterial *GetMaterial(const LcOaPathLink *path) const;
    LcOwMaterial *GetMaterial(const LcOaNode *node) const;
    // The nearest assignment from the link up: the link's own, then its
    // node's, then the parent link's...
    LcOwMaterial *FindMaterial(const LcOaPathLink *path) const;
    // A new kit string of the material's name, which the caller releases.
    char *GetMaterialName(const LcOaPathLink *path) const;
    char *GetMaterialName(const LcOaNode *node) const;
    char *GetMaterialName(LcOwMaterial *material) const;
    _LtMaterial *GetMaterial(const LcOwMaterial *material) const;
    int MaterialIsMapped(const LcOwMaterial *material) const;
    // One mapping per assignment, paths first, then nodes.
    void GetMappings(std::vector<std::unique_ptr<LcOwMaterialMapping>> *out) const;
    void GetMappingsForMaterial(const LcOwMaterial *material,
                                std::vector<std::unique_ptr<LcOwMaterialMapping>> *out) const;
    void RemoveMappings(const LcOwMaterial *material);
    void SwitchMappingsBetweenMaterials(const LcOwMaterial *from, LcOwMaterial *to);

    // Lifecycle and persistence.
    void UpdateModel(LcOpModelAction *action);
    int EstimateWriteSize() const;
    void WriteContents(LcUWriteStream *stream, LcOpElementRWContext::Action action);
    void ReadContents(LcUReadStream *stream, LcOpElementRWContext::Action action);
    // Takes other's materials and assignments (other is left empty): a
    // material of a name we have is dropped when equal to ours, its
    // assignments moved to ours, and renamed with the qualifier otherwise.
    void AppendContents(LcOwMaterialDict *other, const unsigned short *qualifier);
    // Lays other's assignments over ours and takes its materials: scene
    // materials left with no assignment of ours go.
    void OverlayContents(LcOwMaterialDict *other, const unsigned short *qualifier);
    // 1 when nothing of the review's own would be lost (no user material).
    int RemoveOverlayContents() const;
    // After a publish every material belongs to the scene.
    void PostWriteSceneOk();
    void Swap(LcOwMaterialDict &other);

    // The form of documents up to version 38, whose paths go through the
    // element's path map: the map first takes every path the assignments
    // name (and, for a node, the paths down to it), then the record refers
    // to them. Reading takes form 2, or the oldest form 1 with its own path
    // table; any other form fails the stream with error 16.
    void WritePathsToPathMapTK3(LcOaPathMap *pathMap) const;
    void WriteTK3(LcUWriteStream *stream, LcOpElementWriteContext *context, const LcOaPathMap *pathMap);
    void ReadTK3(LcUReadStream *stream, LcOpElementReadContext *context, const LcOaPathMap *pathMap);
    void ReadFileVersion1(LcUReadStream *stream, LcOpElementReadContext *context);
    void ReadFileVersion2(LcUReadStream *stream, LcOpElementReadContext *context, const LcOaPathMap *pathMap);

    // Material library lists.
    void WriteMaterialList(LcUWriteStream *stream);
    void ReadAppendMaterialList(LcUReadStream *stream, const unsigned short *qualifier);
    void ReadMergeMaterialList(LcUReadStream *stream);

private:
    class Protocol;

    // The protocol's flags for a write of that stream and action.
    void SetWriteFlags(const LcUWriteStream *stream, LcOpElementRWContext::Action action);
    LcOwMaterial *Append(LcOwMaterial *material);
    // The first material of that wide name, through the name index.
    LcOwMaterial *FirstNamed(const unsigned short *name) const;
    void DestroyAll();
    // Empties the dictionary and reads a counted list of materials into it;
    // 0 when not even the count could be read.
    int ReadMaterialList(LcUReadStream *stream, LcOpElementRWContext::Action action);
    // The materials by name (the first of a name), for merges that look up
    // and name many materials at once; the material a name finds in them.
    static void EnterName(LcUWideTempStrVoidPtrDict *names, LcOwMaterial *material);
    void EnterNames(LcUWideTempStrVoidPtrDict *names) const;
    LcOwMaterial *FindByName(const LcUWideTempStrVoidPtrDict &names, const unsigned short *name) const;
    // The materials some mapping assigns, in one pass over the mappings.
    std::unordered_set<const void *> MappedMaterials() const;
    // Reads a material list's entities, handing each to take.
    template <typename Take>
    void ReadMaterialList(LcUReadStream *stream, Take take);

    std::unique_ptr<Protocol> m_protocol;
    LcOaPathVoidPtrDict m_mappings;
};
