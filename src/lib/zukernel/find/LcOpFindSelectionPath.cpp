/*
 * Turns a path into escaped text and back, and looks up the tree item it names. Writing escapes
 * the separators inside each label, so reading can split at raw "/" first and unescape each piece
 * afterwards. Resolving lists the state's trees through one installed function, picks a tree by
 * root name, lets it locate the item, and then asks it for either a selection or a find
 * specification.
 */
#include "find/LcOpFindSelectionPath.h"

#include "container/LcUInt32Vector.h"
#include "find/LcOpFindSpec.h"
#include "selection/LcOpSelection.h"
#include "tree/LcOpSelectionTreeInterface.h"
#include "tree/LcOpSelectionTreePlugin.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

constexpr LcUWideLiteral kEmpty(u"");

// Escaping "?" as well keeps the text unambiguous: a label "?1" is written as "?31" and read back
// as "?1", not as "/". A null text appends nothing.
void AppendEscaped(LcUWideStringBuffer *out, const unsigned short *text)
{
    for (const unsigned short *c = text; c && *c; ++c) {
        if (*c == '?') {
            out->Append('?');
            out->Append('3');
        } else if (*c == ';') {
            out->Append('?');
            out->Append('2');
        } else if (*c == '/') {
            out->Append('?');
            out->Append('1');
        } else {
            out->Append(*c);
        }
    }
}

// Undoes AppendEscaped on text[0, length). A "?" that no escape digit
// follows stays as it is.
void Unescape(const unsigned short *text, int length, LcUWideStringBuffer *out)
{
    out->SetString(kEmpty);
    // The result never outgrows the input, as an escape shrinks from two code units to one.
    out->Reserve(length);
    for (int i = 0; i < length; ++i) {
        unsigned short c = text[i];
        if (c == '?' && i + 1 < length) {
            unsigned short d = text[i + 1];
            if (d == '1' || d == '2' || d == '3') {
                out->Append(d == '1' ? '/' : d == '2' ? ';' : '?');
                ++i;
                continue;
            }
        }
        out->Append(c);
    }
}

} // namespace

void LcOpFindSelectionPath::Clear()
{
    // The root becomes null, not "": the locator takes a single path with a null root for select
    // all.
    m_root.SetString(nullptr);
    m_parts.Clear();
}

void LcOpFindSelectionPath::PushPart(const unsigned short *part)
{
    m_parts.PushBackCopy(LcUWideString(part));
}

void LcOpFindSelectionPath::PopPart()
{
    if (!m_parts.Empty())
        m_parts.PopBack();
}

int LcOpFindSelectionPath::operator==(const LcOpFindSelectionPath &other) const
{
    if (!LcUString::Equal(m_root.GetString(), other.m_root.GetString()) ||
        m_parts.Size() != other.m_parts.Size())
        return 0;
    for (int i = 0; i < m_parts.Size(); ++i)
        if (!LcUWideString::Equal(*m_parts[i], *other.m_parts[i]))
            return 0;
    return 1;
}

void LcOpFindSelectionPath::WriteContents(LcUWideStringBuffer *out) const
{
    if (m_root.GetString()) {
        LcUWideString root;
        root.SetFromMultiString(m_root.GetString());
        AppendEscaped(out, root);
    }
    for (int i = 0; i < m_parts.Size(); ++i) {
        out->Append('/');
        AppendEscaped(out, *m_parts[i]);
    }
}

// Splits at "/": the first segment is the root, the later ones are parts. For "a/b?1c" with length
// 6, i = 1 gives the root "a" and i = 6 gives the part "b/c". A length of 0 still yields one empty
// segment, so the root is "" and there are no parts.
int LcOpFindSelectionPath::ReadContents(const unsigned short *text, int length)
{
    Clear();
    int start = 0;
    int segment = 0;
    LcUWideStringBuffer piece;
    for (int i = 0; i <= length; ++i) {
        if (i < length && text[i] != '/')
            continue;
        Unescape(text + start, i - start, &piece);
        if (segment == 0) {
            LcUStringBuffer root;
            if (!LcUWideString::ExtractMultiString(piece.GetString(), &root)) {
                Clear();
                return 0;
            }
            // A path that was read has a non-null root even when its text is empty, so it is not
            // taken for select all.
            m_root.SetString(root.GetString() ? root.GetString() : "");
        } else {
            PushPart(piece.GetString());
        }
        ++segment;
        start = i + 1;
    }
    return 1;
}

namespace
{

LcOpFindSelectionPath::TreeLister s_tree_lister = nullptr;

std::vector<LcOpSelectionTreeInterface *> Trees(LcOpState *state)
{
    std::vector<LcOpSelectionTreeInterface *> trees;
    if (state && s_tree_lister)
        s_tree_lister(state, &trees);
    return trees;
}

// The first tree whose creating plug-in has that name; null when none.
LcOpSelectionTreeInterface *FindTree(const std::vector<LcOpSelectionTreeInterface *> &trees, const char *root)
{
    for (LcOpSelectionTreeInterface *tree : trees) {
        // Null entries and trees without a creating plug-in are passed over.
        const LcOpSelectionTreePlugin *creator = tree ? tree->GetCreator() : nullptr;
        if (creator && LcUString::Equal(creator->GetName(), root))
            return tree;
    }
    return nullptr;
}

// Finds the item that path names in its tree (the tree named root) and
// hands it to take, which fills the answer from the tree; 0 when the tree
// or the item is not there.
template <class Take>
int ResolveItem(const LcOpFindSelectionPath *path, const char *root,
                const std::vector<LcOpSelectionTreeInterface *> &trees, Take take)
{
    LcOpSelectionTreeInterface *tree = FindTree(trees, root);
    if (!tree)
        return 0;
    LcUInt32Vector item;
    void *handle = nullptr;
    if (!tree->ReadItemImplicit(path, &item, &handle))
        return 0;
    take(tree, item, handle);
    // The handle belongs to this lookup and take is given it as well, so it is released only after
    // take has run.
    if (handle)
        tree->DestroyHandle(item, handle);
    return 1;
}

} // namespace

void LcOpFindSelectionPath::SetTreeLister(TreeLister lister)
{
    s_tree_lister = lister;
}

LcOpFindSelectionPath::TreeLister LcOpFindSelectionPath::GetTreeLister()
{
    return s_tree_lister;
}

int LcOpFindSelectionPath::Resolve(LcOpState *state, LcOpSelection *selection) const
{
    return Resolve(Trees(state), selection);
}

int LcOpFindSelectionPath::Resolve(const std::vector<LcOpSelectionTreeInterface *> &trees,
                                   LcOpSelection *selection) const
{
    // Emptied before the lookup, so a path that does not resolve leaves an empty selection and no
    // earlier result.
    selection->SelectNone();
    return ResolveItem(this, m_root.GetString(), trees,
                       [selection](LcOpSelectionTreeInterface *tree, const LcUInt32Vector &item,
                                   void *handle) { tree->GetSelection(item, handle, selection); });
}

int LcOpFindSelectionPath::Resolve(LcOpState *state, LcOpFindSpec *spec) const
{
    return Resolve(Trees(state), spec);
}

int LcOpFindSelectionPath::Resolve(const std::vector<LcOpSelectionTreeInterface *> &trees,
                                   LcOpFindSpec *spec) const
{
    // Clear leaves the search mode and the disjoint flag alone, so these keep the caller's values
    // unless the tree's GetFindSpec sets them.
    spec->Clear();
    return ResolveItem(this, m_root.GetString(), trees,
                       [spec](LcOpSelectionTreeInterface *tree, const LcUInt32Vector &item, void *handle) {
                           tree->GetFindSpec(item, handle, spec);
                       });
}
