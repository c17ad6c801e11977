// LcOaBaseStreamContext: the scene model's state for one document stream:
// the proxy replacements made while writing or reading an older version,
// the stream's interned names, the paging flags, object identifiers, the
// root partition, and the run paths that readers record. One per document
// writer or reader, attached to each of its streams.
#pragma once

#include <utility>
#include <vector>

#include "container/LcUVoidPtrDict.h"
#include "name/LcOaNameDict.h"

class LcOaAttribute;
class LcOaBase;
class LcOaPartition;
class LcOaPathLinkMap;
class LcOaRunPath;

class LcOaBaseStreamContext
{
public:
    LcOaBaseStreamContext();
    ~LcOaBaseStreamContext();
    LcOaBaseStreamContext(const LcOaBaseStreamContext &) = delete;
    LcOaBaseStreamContext &operator=(const LcOaBaseStreamContext &) = delete;

    int GetProxyWriteVersion() const { return m_proxy_write_version; }
    void SetProxyWriteVersion(int version) { m_proxy_write_version = version; }
    // The replacement recorded for an object, or null.
    LcOaBase *FindProxy(const LcOaBase *object) const;
    // Records object -> replacement with a reference on each; 0 when the
    // object already has one.
    int EnterProxy(LcOaBase *object, LcOaBase *replacement);

    LcOaNameDict *EditNameDict() { return &m_name_dict; }
    LcOaName *FindName(const unsigned short *userName, const char *internalName)
    {
        return m_name_dict.Find(userName, internalName);
    }

    void SetPaged(int paged) { m_paged = paged; }
    int IsPaged() const { return m_paged; }
    void SetPagedProps(int paged) { m_paged_props = paged; }
    int IsPagedProps() const { return m_paged_props; }
    // Whether an attribute is a property that the partition's property
    // chunk carries: held by one node only, not a render attribute and not
    // a geometry attribute.
    static int IsPropAttribute(const LcOaAttribute *attribute);
    // False exactly when properties are paged and the attribute is one:
    // the node then writes an empty entry in its place.
    int ShouldNodeWriteAttribute(const LcOaAttribute *attribute) const;

    // 1 when the object was new.
    int EnterObjectId(const void *object, unsigned id);
    // 1 and the identifier when known.
    int FindObjectId(const void *object, unsigned *id) const;

    // Also roots the path link map at the partition's root link.
    void SetRootPartition(LcOaPartition *partition);
    LcOaPartition *GetRootPartition() const { return m_root_partition; }

    // The stream's path link map, through which review data writes links
    // and nodes as numbers (made on first use).
    LcOaPathLinkMap *GetPathLinkMap();

    // Run paths the readers found dead; the context destroys them in Clear.
    void AddDeadRunPath(LcOaBase *path);
    int GetNumDeadRunPaths() const { return m_dead_run_paths.Size(); }
    // Run paths by position, as older review data names instances (null
    // for a position that names none).
    std::vector<LcOaRunPath *> *Get15688CompatibilityRunPaths() { return &m_compatibility_run_paths; }

    int CouldHaveTransformOverrideTK3() const { return m_could_have_transform_override; }
    void SetCouldHaveTransformOverrideTK3(int flag) { m_could_have_transform_override = flag; }

    // Scene objects whose contents were read through a stream of this
    // context, so that an object number can be told to be one of them.
    // Only a reader that asks (the archive's object numbers) keeps them:
    // a document read would otherwise enter every node, attribute and
    // transform it reads into a table nobody looks at. Off by default.
    void SetNoteReadObjects(int note) { m_note_read_objects = note ? 1 : 0; }
    int IsNotingReadObjects() const { return m_note_read_objects; }
    void NoteReadObject(const LcOaBase *object)
    {
        if (m_note_read_objects)
            m_read_objects.Enter(object, nullptr);
    }
    int WasReadObject(const void *object) const { return m_read_objects.Find(object, nullptr); }
    void ForgetReadObjects() { m_read_objects.RemoveAll(); }

    // An object of a raw class that a reader made and that the stream's
    // later references may still name: kept until Clear, which hands it to
    // release.
    void KeepReadObject(void *object, void (*release)(void *));

    // Releases the proxies and the kept read objects, clears the names, the
    // identifiers, the path link map and the run paths; the versions, flags
    // and root partition stay.
    void Clear();

private:
    int m_proxy_write_version;
    LcUVoidPtrDict m_proxies;
    LcOaNameDict m_name_dict;
    int m_paged = 0;
    int m_paged_props = 0;
    LcUVoidPtrDict m_object_ids;
    LcOaPartition *m_root_partition = nullptr;
    LcOaPathLinkMap *m_path_link_map = nullptr;
    LcUVoidPtrDict m_dead_run_paths;
    std::vector<LcOaRunPath *> m_compatibility_run_paths;
    int m_could_have_transform_override = 1;
    int m_note_read_objects = 0;
    LcUVoidPtrDict m_read_objects;
    std::vector<std::pair<void *, void (*)(void *)>> m_kept_read_objects;
};
