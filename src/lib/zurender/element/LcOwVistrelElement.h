#pragma once
// LcOwVistrelElement: the review element of the materials-lighting module:
// the review's materials and their assignments to model items, the texture
// spaces of geometry nodes and the background shader.
//
// It is a delta element of the review kernel: the kernel makes one per
// state on demand, writes it into published and file-set documents as one
// element record, copies, appends and overlays it, and records every edit
// as a delta and its inverse for undo. Every change the module's panels,
// automation objects and rules make goes through the static Delta edits
// below, each one committed delta (LcOwCommitDelta).
//
// Its component also holds the rendering kit's start-up and termination,
// which the element's component runs once per process: the kit's modules
// installed in the module's order, its data library and message catalogue
// in the module's folders, its free-list memory counted, its renderer
// controls read from the settings section "Vistrel", and the callbacks
// through which the kit asks the module for help when memory runs out
// during a render or an image is too large to use.
//
// The memory hooks and the out-of-memory callback run on whatever thread the
// kit allocates on (its render queue and worker threads too): their counters
// and the large-render flag are atomics, and the re-preparation of sky
// lights runs under one module lock.

#include "dictionary/LcOwMaterialDict.h"
#include "element/LcOpDeltaElement.h"
#include "element/LcOpElementT.h"
#include "material/LcOwShaderEntity.h"
#include "texture/LcOwTextureSpaceDict.h"
#include "zucontrol/attribute/LcOwMaterialMappingElement.h"

#include <cstdio>

class LcOaExGeometry;
class LcOaNode;
class LcOaVistrelMaterial;
class LcOaVistrelTextureSpace;
class LcOaPartition;
class LcOaPathLink;
class LcOpLock;
class LcOpState;
class LcUComponent;
class LcUReadStream;
class LcUWideStringBuffer;
class LcUWriteStream;
class ZuglGeometry;
struct _LtEntity;
struct _LtShader;

class LcOwVistrelElement : public LcOpElementT<LcOwVistrelElement, LcOpDeltaElement>,
                           public LcOwMaterialMappingElement
{
public:
    // The class record.
    static constexpr const char *kClassName = "LcOwVistrelElement";
    static constexpr unsigned kClassFlags = 0x29333;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;
    // The module's text of the class, else "Undo Vistrel".
    static const unsigned short *ClassUserName();
    // The kit's shader class of the background.
    static constexpr unsigned kBackgroundClass = 0x50007;
    // Documents up to this version hold the older form of the value.
    static constexpr int kOlderFormVersion = 38;

    // Counted start and stop of the element's component: the first start
    // starts the rendering kit (a failure is a warning; the element stays
    // usable as data), the resource, material and texture-space
    // components, and registers the class; the last stop undoes that.
    static int Initialise();
    static int Terminate();
    // One more count on the started component for an owner of kit
    // entities (LcOwKitHold); 0 when it has not started. Terminate gives
    // the count back.
    static int HoldKit();
    static int IsInitialised();

    LcOwVistrelElement() = default;
    ~LcOwVistrelElement() override;

    // LcOpElement.
    // The kernel's copy through a stream with action 6, with the paths of
    // the other element's model numbered as a document of it numbers them
    // (the keys are the same items of the same model); the pending deltas
    // are cleared. A copy that fails leaves this element as it was.
    void CopyFrom(const LcOpElement *other) override;
    void AppendContents(LcOpElement *other, const unsigned short *qualifier) override;
    void OverlayContents(LcOpElement *other, const unsigned short *qualifier) override;
    int RemoveOverlayContents() override;
    void PostWriteSceneOrSet(LcOpElementWriteContext *context, SaveStatus status) override;
    unsigned EstimateWriteSize(LcOpElementWriteContext *context, void *detail) const override;

    // LcOpDeltaElement.
    LcOpDelta *CreateDelta() override;
    void UpdateValue(LcOpModelAction *action) override;
    void WriteValue(LcOpElementWriteContext *context, void *detail) const override;
    void ReadValue(LcOpElementReadContext *context, void *detail) override;
    LcOpDelta *ApplyDelta(LcOpDelta *delta) override;

    // Materials and assignments.
    const LcOwMaterialDict &GetMaterialDict() const { return m_materials; }
    LcOwMaterialDict &EditMaterialDict() { return m_materials; }
    int GetNumMaterials() const { return m_materials.GetNumMaterials(); }
    LcOwMaterial *GetMaterial(int index) const { return m_materials.GetMaterial(index); }
    LcOwMaterial *FindMaterialHandle(const char *kitName) const override;
    int MaterialIsMapped(const LcOwMaterial *material) const
    {
        return m_materials.MaterialIsMapped(material);
    }
    // The key's own assignment; the nearest one from the link up.
    LcOwMaterial *FindExactUserMaterial(const LcOaPathLink *path) const
    {
        return m_materials.GetMaterial(path);
    }
    LcOwMaterial *FindExactUserMaterial(const LcOaNode *node) const { return m_materials.GetMaterial(node); }
    LcOwMaterial *FindUserMaterial(const LcOaPathLink *path) const { return m_materials.FindMaterial(path); }
    void AddMaterialMapping(const LcOaPathLink *path, LcOwMaterial *material);
    void AddMaterialMapping(const LcOaNode *node, LcOwMaterial *material);
    int RemoveMaterialMapping(const LcOaPathLink *path) { return m_materials.RemoveMaterialMapping(path); }
    int RemoveMaterialMapping(const LcOaNode *node) { return m_materials.RemoveMaterialMapping(node); }
    void ClearAllMaterialMappings() { m_materials.RemoveAllMappings(); }
    // The old entity is not used.
    int ReplaceMaterial(const char *oldName, _LtEntity *oldEntity, const char *newName, _LtEntity *newEntity);
    void WriteMaterialList(LcUWriteStream *stream) { m_materials.WriteMaterialList(stream); }
    void ReadAppendMaterialList(LcUReadStream *stream, const unsigned short *qualifier)
    {
        m_materials.ReadAppendMaterialList(stream, qualifier);
    }
    void ReadMergeMaterialList(LcUReadStream *stream) { m_materials.ReadMergeMaterialList(stream); }
    // A kit material entity assigned to the key (a material of its name is
    // reused); null for any other entity or no key.
    LcOwMaterial *AddUserMaterial(const LcOaPathLink *path, _LtEntity *entity);
    LcOwMaterial *AddUserMaterial(const LcOaNode *node, _LtEntity *entity);
    // The material of that kit name and its assignments go, when there is one.
    void RemoveMaterial(const char *kitName);

    // What model readers bring (through the module's reader interface).
    // Installs the interface when the scene plug-ins have none yet; true.
    static bool RegisterVistrelInterface();
    // The materials and texture spaces that node and everything below it
    // carry as attributes: one material per attribute object (and one per
    // name and equal description), every instance of a node assigned to
    // it, a texture space for each geometry node that has one; then the
    // file names are resolved. Materials made here belong to the model.
    void AddTKVistrelAttributes(LcOaNode *node);
    // The material of that name (made from description when there is none)
    // assigned to the key; null without a key.
    LcOwMaterial *AddTKUserMaterial(const LcOaPathLink *path, const unsigned short *name,
                                    const LcOaVistrelMaterial &description);
    LcOwMaterial *AddTKUserMaterial(const LcOaNode *node, const unsigned short *name,
                                    const LcOaVistrelMaterial &description);
    // A new texture space for the geometry node with the mapping and shader
    // description of textureSpace; null without a node.
    LcOwTextureSpace *AddTKTextureSpace(const LcOaExGeometry *geometry,
                                        const LcOaVistrelTextureSpace &textureSpace);

    // Texture spaces.
    const LcOwTextureSpaceDict &GetTextureSpaceDict() const { return m_texture_spaces; }
    // The stored mapping, else 5 when the node has texture coordinates, else 0.
    int GetTextureSpaceMapping(const LcOaExGeometry *geometry) const;
    void ClearAllTextureSpaceMappings() { m_texture_spaces.RemoveAll(); }
    // 1 when every fragment reached from the node's first instance has
    // geometry with texture coordinates; 0 as soon as one has not (or the
    // node reaches none).
    static int HasTextureCoordinates(const LcOaPathLink *link);
    static int HasTextureCoordinates(const LcOaNode *node);
    static int HasTextureCoordinates(const ZuglGeometry *geometry);

    // Background: its kit entity (built from a description when needed),
    // a copy of entity in its place, and the shader entity itself.
    _LtEntity *GetBackgroundShader() { return m_background.GetEntity(kBackgroundClass); }
    void SetBackgroundShader(_LtEntity *entity) { m_background.SetEntity(entity); }
    LcOwShaderEntity &EditBackgroundShader() { return m_background; }
    const LcOwShaderEntity &GetBackground() const { return m_background; }

    // The "colour" argument of the entity's shader (or of a shader): red,
    // green, blue; 0 when there is none.
    static int GetColour(_LtEntity *entity, double (*colour)[3]);
    static int GetColour(_LtShader *shader, double (*colour)[3]);

    // Edits, each one committed delta; 1 when committed, else 0. Those
    // marked "creates" make the element when the state has none.
    // Adds a copy of the material entity (creates).
    static int DeltaAddMaterial(LcOpState *state, _LtEntity *entity);
    static int DeltaRemoveMaterial(LcOpState *state, _LtEntity *entity);
    // The material called name takes a copy of entity.
    static int DeltaEditMaterial(LcOpState *state, const char *name, _LtEntity *entity);
    static int DeltaRenameMaterial(LcOpState *state, const char *oldName, const char *newName);
    // Only for a name some material has.
    static int DeltaAddMapping(LcOpState *state, const char *name, const LcOaPathLink *path);
    static int DeltaAddMapping(LcOpState *state, const char *name, const LcOaNode *node);
    static int DeltaRemoveMapping(LcOpState *state, const char *name, const LcOaPathLink *path);
    static int DeltaRemoveMapping(LcOpState *state, const char *name, const LcOaNode *node);
    // The background takes a copy of entity (creates).
    static int DeltaChangeBackground(LcOpState *state, _LtEntity *entity);
    // The node's texture space (creates); entity may be null.
    static int DeltaAddTextureSpaceMapping(LcOpState *state, const LcOaExGeometry *geometry, int mapping,
                                           _LtEntity *entity);

    // LcOwMaterialMappingElement, for the scripts' mapping collection.
    LcOpElement *GetMappingElement() override { return this; }
    int GetNumMappings() const override { return m_materials.GetNumMappings(); }
    void GetMappings(std::vector<std::unique_ptr<LcOwMaterialMapping>> *out) const override
    {
        m_materials.GetMappings(out);
    }
    void GetMaterialName(LcOwMaterial *material, LcUStringBuffer *out) const override;
    void RemoveAllMappings() override { m_materials.RemoveAllMappings(); }
    int DeltaAddMappingImpl(LcOpState *state, const char *name, const LcOaPathLink *link,
                            const LcOaNode *node) override;
    // The mapping's link, else its node.
    int DeltaRemoveMapping(LcOpState *state, const char *name, const LcOwMaterialMapping &mapping) override;

    // The kit's file-open routine: a multi-byte path, the kit's open mode and
    // the kit's file context.
    typedef FILE *(*FileOpenCallback)(const char *path, unsigned mode, void *context);

    // Component "LcOwVistrelElement": the module's posts go under it.
    static LcUComponent *GetComponent();

    // The kit's file-open callback saved at start-up; null before.
    static FileOpenCallback GetFileOpenCallback();

    // A large render is bracketed by these; both clear the large-memory
    // render flag.
    static void StartLargeMemoryRender();
    static void EndLargeMemoryRender();
    // 1 when the flag is set and the base library still reports that memory
    // ran out.
    static int IsLargeMemoryRenderOutOfMemory();

private:
    friend class LcOwVistrelElementKitAccess;

    // The kit's start-up over its data library dataDir (the plug-in folder's
    // Vistrel/kivo/tessaly_data); 0 on success, else the failing step's kit
    // status.
    static unsigned InitialiseKIVO(const unsigned short *dataDir);
    // Stops the kit; posts warnings for free lists the kit still holds.
    static void TerminateKIVO();

    friend class LcOwVistrelDelta;

    static int AddMapping(LcOpState *state, const char *name, const LcOaPathLink *path, const LcOaNode *node);
    static int RemoveMapping(LcOpState *state, const char *name, const LcOaPathLink *path,
                             const LcOaNode *node);
    int AddTextureSpaceMapping(_LtEntity *entity, const LcOaExGeometry *geometry, int mapping);
    int RemoveTextureSpaceMapping(const LcOaExGeometry *geometry)
    {
        return m_texture_spaces.Remove(geometry);
    }
    // The root partition of the model the keys belong to; null without keys.
    LcOaPartition *FindRootPartition() const;
    // The older form of documents up to kOlderFormVersion.
    void WriteOlderForm(LcOpElementWriteContext *context) const;
    void ReadOlderForm(LcOpElementReadContext *context);

    // Written through const writes: the dictionaries' records set write
    // flags and list positions, and the background builds its entity.
    mutable LcOwMaterialDict m_materials;
    mutable LcOwTextureSpaceDict m_texture_spaces;
    mutable LcOwShaderEntity m_background;
};
