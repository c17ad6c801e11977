// LcOpSavedView: the base of the saved-view tree's nodes: plain views, cuts,
// animations and folders. Each has a name, comments, its kind and the group
// that holds it (none for a root or a free-standing view). Nodes are copied
// through Copy, deeply; the tree is written node by node, each one preceded
// by its kind.
//
// The XML form is one element per node ("view", "cutview", "animation",
// "viewfolder") with the attribute "name" and the child "comments" first;
// the same calls write or read it, as the stream's direction says.
#pragma once

#include <cstddef>

#include "comment/LcOpCommentList.h"
#include "container/LcUInt32Vector.h"
#include "string/LcUWideStringBuffer.h"

class LcOaPartition;
class LcOpGroupView;
class LcOpModelAction;
class LcUReadStream;
class LcUWriteStream;
class LcUXMLStream;

class LcOpSavedView
{
public:
    enum Type
    {
        eVIEW = 0,
        eANIM = 1,
        eCUT = 2,
        eGROUP = 3,
        eFOLDER = 4
    };

    virtual ~LcOpSavedView() = default;
    // A new node of the same class with equal contents and no parent.
    virtual LcOpSavedView *Copy() const = 0;
    // Folds another node into this one when documents are merged; suffix
    // tells the merged material apart in names made unique.
    virtual void Merge(LcOpSavedView *other, const unsigned short *suffix);
    // The name, then the comments.
    virtual void WriteContents(LcUWriteStream *stream) const;
    virtual void ReadContents(LcUReadStream *stream, LcOaPartition *partition);
    virtual void UpdateModel(LcOpModelAction *action);
    // The node's element: its attributes, then its contents.
    virtual void SerialiseXML(LcUXMLStream *stream) = 0;
    // "name".
    virtual void SerialiseAttributesXML(LcUXMLStream *stream);
    // "comments".
    virtual void SerialiseContentsXML(LcUXMLStream *stream);
    // The owning vectors' name for Copy.
    LcOpSavedView *Clone() const { return Copy(); }

    Type GetType() const { return m_type; }
    const LcOpGroupView *GetParent() const { return m_parent; }
    LcOpGroupView *GetParent() { return m_parent; }
    LcOpGroupView *&EditParent() { return m_parent; }
    int IsGroupView() const { return m_type == eANIM || m_type == eFOLDER; }

    const unsigned short *GetName() const { return m_name.GetString(); }
    void SetName(const unsigned short *name) { m_name.SetString(name); }
    const LcOpCommentList &GetComments() const { return m_comments; }
    LcOpCommentList *EditComments() { return &m_comments; }
    void AddComment(const unsigned short *body, std::uint64_t id);

    // From the process's small-block allocator, with the size of the
    // object's own class.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size);

    // This node's index path from the root folder; empty without a parent.
    void MakePath(LcUInt32Vector *out) const;
    // Corrects a remembered path after a view was inserted at (inserted
    // non-zero) or removed from the path changed: a path into the same group
    // at or after that place follows the shift of its siblings.
    static void CorrectPath(const LcUInt32Vector &changed, LcUInt32Vector *path, int inserted);

    // A new, empty node of kind 0, 1, 2 or 4; none for any other.
    static LcOpSavedView *CreateFromType(int type);
    // Enum the kind (3 for none), then the node's contents.
    static void WriteView(LcUWriteStream *stream, const LcOpSavedView *view);
    // The node read, or none: for kind 3, and with stream error 16 for an
    // unknown kind or a tree nested deeper than any document needs.
    static LcOpSavedView *ReadView(LcUReadStream *stream, LcOaPartition *partition);

protected:
    explicit LcOpSavedView(Type type) : m_type(type) {}
    // Name, comments and kind of the other; no parent.
    LcOpSavedView(const LcOpSavedView &other);
    LcOpSavedView &operator=(const LcOpSavedView &other);
    void Init(const LcOpSavedView &other);
    // Opens the node's element and describes its attributes and contents.
    void SerialiseElementXML(LcUXMLStream *stream, const unsigned short *element);

private:
    LcUWideStringBuffer m_name;
    LcOpCommentList m_comments;
    Type m_type;
    LcOpGroupView *m_parent = nullptr;
};
