// LcOpPropertyNode: the categories and properties of one model item (a path
// from a partition down to a node), as property views, find conditions,
// find caches and comparisons read them.
//
// Categories are numbered: 0 is the item itself (name, class, icon, hidden
// and required flags, material, layer, source file and, for the root of a
// loaded file, its file name, units and transform); 1 to N the attributes of
// the node at the end of the path; then the categories that property
// plug-ins of the per-class kind add to the item; then those of the
// multi-category plug-ins, one per (plug-in, index) pair. The plug-ins are
// asked in the database's order and are taken once, when the node is built.
//
// Lengths are shown in the units of the review's root partition: a model in
// millimetres under a root in metres lists its lengths in metres.
//
// A node is built once and re-pointed at many paths (SetPath), so a walk
// over the whole model allocates nothing per item for the item itself; the
// plug-in categories of an item are listed lazily, on the first question
// that needs them.
#pragma once

#include <vector>

#include "attribute/LcOaAttribute.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

class LcOaName;
class LcOaNode;
class LcOaPartition;
class LcOaPathLink;
class LcOaPropertyVector;
class LcOpGlobalProps;
class LcOpMultiPropertyPlugin;
class LcOpPropertyPlugin;
class LcOpPropertyPlugin2;
class LcOpState;

class LcOpPropertyNode
{
public:
    // What a state without options asks of attributes.
    static constexpr int kDefaultWhichProps = 12;
    // The bit of a which-properties setting that asks for internal
    // properties (internal attributes shown, the geometry category listed).
    static constexpr int kWhichInternal = 0x2;
    // The number of icon names ("LcOaNodeIcon:0" to "LcOaNodeIcon:7").
    static constexpr int kNumIconNames = 8;

    // A node on state pointed at path (may be null). showInternal shows
    // internal attributes whatever the which-properties setting says.
    LcOpPropertyNode(LcOpState *state, const LcOaPathLink *path, int showInternal);
    LcOpPropertyNode(const LcOpPropertyNode &other);
    LcOpPropertyNode &operator=(const LcOpPropertyNode &other);
    ~LcOpPropertyNode();

    // Points the node at another item. The plug-in lists and a preset
    // target stay; the item's plug-in categories are listed again when next
    // needed.
    void SetPath(const LcOaPathLink *path, LcOaAttribute::WhichProps which);
    // The which-properties setting of the state's options; 12 without.
    static LcOaAttribute::WhichProps WhichPropsFromState(const LcOpState *state);
    // The which-properties setting of a set of options; 12 for none.
    static LcOaAttribute::WhichProps WhichPropsOf(const LcOpGlobalProps *props);

    LcOpState *GetState() const { return m_state; }
    const LcOaPathLink *GetPath() const { return m_path; }
    LcOaAttribute::WhichProps GetWhichProps() const { return m_which; }
    LcOaNode *GetTail() const { return m_tail; }
    // The partition whose units the item's lengths are in; found on first
    // use.
    LcOaPartition *GetUnitPartition();

    // Standard names, each held by the node.
    LcOaName *GetStdClassNode() const { return m_std[eSTD_NODE]; }
    LcOaName *GetStdUserName() const { return m_std[eSTD_USER_NAME]; }
    LcOaName *GetStdClassUserName() const { return m_std[eSTD_CLASS_USER_NAME]; }
    LcOaName *GetStdClassName() const { return m_std[eSTD_CLASS_NAME]; }
    LcOaName *GetStdPartitionFilename() const { return m_std[eSTD_PARTITION_FILENAME]; }
    LcOaName *GetStdTextText() const { return m_std[eSTD_TEXT_TEXT]; }

    // The number of categories, the item's included; lists the item's
    // plug-in categories once per SetPath.
    int GetNumAttribs();

    // Internal class name of a category; null out of range and for an
    // internal attribute that is not shown.
    const char *GetAttribClassName(int index);
    // User name of a category's class; null out of range.
    void GetAttribClassUserName(int index, LcUWideStringBuffer *out);
    // The category's class as a name object (internal and user name); null
    // out of range.
    const LcOaName *GetAttribClassNameEx(int index);
    // The name shown for the category; null when it has none.
    void GetAttribName(int index, LcUWideStringBuffer *out);

    // Whether a plug-in lets users edit the category.
    int CanEdit(int index);
    // Whether the category is an internal attribute that is not shown.
    int IsAttribInternal(int index) const;

    // The category's properties, lengths in display units: from the
    // plug-ins or the item, else read from the attribute itself. withName
    // puts the category's own name first as "LcOaSceneBaseUserName".
    void GetAttribProps(int index, LcOaPropertyVector *props, int withName);
    // As GetAttribProps, but answers 0 and leaves props empty for an
    // attribute whose properties the caller may read from the attribute
    // directly (no plug-in treats it and its units are the display units).
    int GetAttribPropsIfPlugin(int index, LcOaPropertyVector *props, int withName);
    // The attribute's own properties (index names an attribute).
    void GetAttribPropsDirect(int index, LcOaPropertyVector *props, int withName);

    // The index of the category of that class, or -1. Plug-in categories
    // not yet listed are asked for this class only.
    int FindAttrib(const char *className);
    int FindAttrib(const unsigned short *userName);
    int FindAttrib(const LcOaName *name);
    // The same for the target preset with SetAttrib, for callers that look
    // for one category on many items.
    int FindAttrib();
    void SetAttrib(const char *className);
    void SetAttrib(const unsigned short *userName);
    void SetAttrib(const LcOaName *name);
    void ClearSetAttrib();

private:
    enum StdName
    {
        eSTD_NODE,
        eSTD_USER_NAME,
        eSTD_CLASS_USER_NAME,
        eSTD_CLASS_NAME,
        eSTD_PARTITION_FILENAME,
        eSTD_TEXT_TEXT,
        eSTD_HIDDEN,
        eSTD_REQUIRED,
        eSTD_PARTITION_SOURCE_FILENAME,
        eSTD_LAYER,
        eSTD_MATERIAL,
        eSTD_SOURCE_FILE,
        eSTD_ICON,
        eNUM_STD
    };
    enum TargetKind
    {
        eTARGET_NONE,
        eTARGET_CLASS_NAME,
        eTARGET_USER_NAME,
        eTARGET_NAME
    };
    struct MultiCategory
    {
        LcOpMultiPropertyPlugin *plugin;
        int index;
    };

    void CopyFrom(const LcOpPropertyNode &other);
    void TakeNames();
    void ReleaseNames();
    void CollectPlugins();

    int GetNumOwn() const { return m_num_attribs; }
    // The attribute of category index (1 to N), or null.
    const LcOaAttribute *Attribute(int index) const;
    int IsHiddenInternal(const LcOaAttribute *attribute) const;
    // The adder or multi category of index, or null.
    LcOpPropertyPlugin2 *Added(int index) const;
    const MultiCategory *Multi(int index) const;
    // Whether an attribute of the tail node has that class name.
    int TailHasClass(const char *className) const;
    void Enumerate();
    // Unit partition and file-root flag, found once per path.
    void FindUnits();
    // The user class name of an adder: the display text of its class name,
    // else the class name widened.
    void AdderUserName(LcOpPropertyPlugin2 *adder, LcUWideStringBuffer *out);
    // The dictionary's name of an adder's class.
    const LcOaName *AdderName(LcOpPropertyPlugin2 *adder);
    // Appends adder to the added categories when it accepts the item;
    // answers its index or -1.
    int AddAdder(LcOpPropertyPlugin2 *adder);
    // The multi search of FindAttrib.
    int FindMulti(const char *className, const unsigned short *userName);
    // Searches the categories known so far.
    int FindKnown(const char *className);
    int FindKnown(const unsigned short *userName);
    int FindKnown(const LcOaName *name);
    void ItemProps(LcOaPropertyVector *props, int withName);
    void FileRootProps(LcOaPropertyVector *props);
    // Puts text first in props as "LcOaSceneBaseUserName" when not empty.
    void InsertName(LcOaPropertyVector *props, const unsigned short *text);

    LcOpState *m_state = nullptr;
    const LcOaPathLink *m_path = nullptr;
    int m_base_internal = 0;
    int m_show_internal = 0;
    LcOaAttribute::WhichProps m_which = LcOaAttribute::ePROPS_DEFAULT;

    std::vector<LcOpPropertyPlugin *> m_name_plugins;
    std::vector<LcOpPropertyPlugin *> m_text_plugins;
    std::vector<LcOpPropertyPlugin2 *> m_adders;
    std::vector<LcOpPropertyPlugin2 *> m_namers;
    std::vector<LcOpPropertyPlugin2 *> m_replacers;
    std::vector<LcOpMultiPropertyPlugin *> m_multis;

    LcOaName *m_std[eNUM_STD] = {};
    LcOaName *m_icons[kNumIconNames] = {};

    TargetKind m_target_kind = eTARGET_NONE;
    LcUString m_target_class;
    LcUWideString m_target_user;
    const LcOaName *m_target_name = nullptr;
    std::vector<LcOpPropertyPlugin2 *> m_candidates;

    LcOaNode *m_tail = nullptr;
    int m_num_attribs = 0;
    LcOaPartition *m_unit_partition = nullptr;
    int m_units_known = 0;
    int m_file_root = 0;
    int m_enumerated = 0;
    std::vector<LcOpPropertyPlugin2 *> m_added;
    std::vector<MultiCategory> m_multi;

    LcUWideStringBuffer m_wide;
    LcUStringBuffer m_narrow;
};
