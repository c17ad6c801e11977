// Pieces of the selection tree tests: a small site model written by the
// project's own writer, whose names and shape the tests know; a tree
// interface over a table of items that records what the control asks of
// it; and helpers that click and paint a tree control as a user would.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <map>
#include <string>
#include <vector>

#include "../view/ViewTestKit.h"
#include "attribute/LcOaExNameAttribute.h"
#include "find/LcOpFindSelectionLocator.h"
#include "find/LcOpFindSelectionPath.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geomnode/LcOaExGeometry.h"
#include "partition/LcOaPartition.h"
#include "scene/LcOaExGroup.h"
#include "selection/LcOpSelection.h"
#include "seltree/LcOmSelectionTreeCtrl.h"
#include "string/LcUWideString.h"
#include "tree/LcOpSelectionTreeInterface.h"
#include "tree/LcOpSelectionTreePlugin.h"
#include "tree/LcOpStdSelectionTreeInterface.h"
#include "vector/LcLUnitVec3f.h"
#include "window/LcOmVirtualKey.h"

namespace seltreetest
{

using viewtest::U16;
using viewtest::W;

// One group of the site and the number of boxes in it, named
// "<group>-1", "<group>-2", ….
struct SiteGroup
{
    // Used for the group's own user name and as the prefix of its boxes' names, so "walls" with
    // two boxes gives "walls-1" and "walls-2".
    std::string name;
    // Zero writes the group with no children at all.
    int boxes = 0;
    bool direct = false;
    bool composite = false;
};

// Builds a cube of side 0.8 standing on z = 0 with its lowest corner at (x, y). The node comes
// back without a reference taken here; WriteSite hands it straight to its group.
inline LcOaExGeometry *SiteBox(const std::string &name, double x, double y)
{
    LcOaGeometryImpl store;
    store.Begin();
    store.BeginMesh(LcOaGeometryImpl::eNORMALS | LcOaGeometryImpl::eCOLORS, 0);
    // The bits of i choose the side on each axis: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5
    // (binary 101) is therefore (x + 0.8, y, 0.8).
    auto corner = [&](int i) {
        return LcLPos3f(x + ((i & 1) ? 0.8 : 0.0), y + ((i & 2) ? 0.8 : 0.0), (i & 4) ? 0.8 : 0.0);
    };
    // Corners of each face run counterclockwise as seen from outside, so the winding agrees with
    // the normal at the same index in the table below. Reordering one table means reordering the
    // other.
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    static const double normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    // Each face becomes the triangles 0-1-2 and 0-2-3, giving 36 vertices in all. Corners are
    // repeated rather than shared because every face has its own normal and its own green value,
    // from 0.3 up to 0.8.
    for (int f = 0; f < 6; ++f)
        for (int k : {0, 1, 2, 0, 2, 3}) {
            store.Color(0.7, 0.3 + 0.1 * f, 0.2, 1.0);
            store.Normal(LcLUnitVec3f(normals[f][0], normals[f][1], normals[f][2]));
            store.TriangleVertex(corner(quads[f][k]));
        }
    store.End();
    auto *node = new LcOaExGeometry;
    node->AddGeometry(&store);
    const std::u16string wide = U16(name);
    node->SetUserName(W(wide));
    return node;
}

// Writes a review of one partition holding the groups given (each a row of
// boxes) to path; "" on success, else the reason.
inline std::string WriteSite(const std::string &path, const std::vector<SiteGroup> &groups)
{
    // This reference keeps the partition alive while it is filled, and is given up once the
    // document has been handed the partition.
    auto *root = new LcOaPartition;
    root->Ref();
    root->SetUpVector(LcLVec3f(0.0, 0.0, 1.0));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        auto *group = new LcOaExGroup;
        const std::u16string name = U16(groups[g].name);
        group->SetUserName(W(name));
        group->SetDirect(groups[g].direct ? 1 : 0);
        group->SetComposite(groups[g].composite ? 1 : 0);
        // Boxes stand 2.0 apart along x and groups 2.0 apart along y, which leaves gaps of 1.2
        // between cubes. The third box of the second group starts at (4, 2).
        for (int b = 0; b < groups[g].boxes; ++b)
            group->AddChild(SiteBox(groups[g].name + "-" + std::to_string(b + 1), 2.0 * b, 2.0 * double(g)));
        root->AddChild(group);
    }
    LcOpTkdDocument document;
    document.SetPartition(root);
    // The code below still uses root, so from here on it relies on the document holding the
    // partition.
    root->Unref();
    // The update comes before the camera is set up, since the framing needs the bounding box of
    // the finished partition.
    if (root->Update() != 1)
        return "the site's partition could not be built";
    LcOpAnonView opening;
    opening.EditViewPoint()->SetCamera(viewtest::FramingCamera(root->GetBoundingBox(), 0.0));
    opening.EditViewPoint()->SetParadigm(LcNvViewPoint::eEXAMINE);
    document.EditSceneProps().SetCurrentView(opening);
    const std::u16string name = U16(path);
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    if (writer.Save(W(name), &document, nullptr) != LcOpTkdWriter::eSAVED)
        return "the writer failed";
    return "";
}

// Turns UTF-16 text into plain ASCII for comparing and printing. Each unit from 0x80 up becomes
// one '?', so a surrogate pair gives two; a null pointer gives an empty string.
inline std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(*text < 0x80 ? char(*text) : '?');
    return out;
}

// A selection-tree plug-in that only gives trees their creator's name.
class NamedTreePlugin : public LcOpSelectionTreePlugin
{
public:
    explicit NamedTreePlugin(const char *name) : LcOpSelectionTreePlugin(0, name, 1) {}

protected:
    void IGetUserString(LcUWideStringBuffer *out) override { out->SetString(W(U16(GetName()))); }
    // No tree can be made through this plug-in; tests build their tree objects themselves.
    LcOpSelectionTreeInterface *ICreateInterface(LcOpState *, int) override { return nullptr; }
};

// A tree over a table of items. Item 0 is the hidden top; every other item
// has a name, children and the model paths it stands for. Handles are item
// numbers plus one; an item marked gone answers a null handle.
class RecordingTree : public LcOpSelectionTreeInterface
{
public:
    struct Entry
    {
        std::string name;
        // Item numbers, that is indices into m_items. An index path instead holds positions within
        // this list, so the two must not be mixed.
        std::vector<int> children;
        std::vector<const LcOaPathLink *> paths;
        // The item stays in its parent's list, so it still counts as a child and its siblings keep
        // their index paths.
        bool gone = false;
    };

    // Item 0 must exist before anything else, because Add, Find and GetNumRootChildren all start
    // from it.
    RecordingTree() { m_items.push_back(Entry{}); }
    // A tree that watches state for parts, as plug-in trees do.
    RecordingTree(LcOpState *state, unsigned parts) : LcOpSelectionTreeInterface(state, parts)
    {
        m_items.push_back(Entry{});
    }

    // A new item under parent (0: top level); its number.
    int Add(int parent, const std::string &name, std::vector<const LcOaPathLink *> paths = {})
    {
        // New items go to the end of the table and of their parent's list, so earlier numbers and
        // index paths stay valid. On a new tree Add(0, "a") returns 1 and Add(1, "b") returns 2,
        // found at path 0/0.
        m_items.push_back(Entry{name, {}, std::move(paths)});
        const int id = int(m_items.size()) - 1;
        m_items[std::size_t(parent)].children.push_back(id);
        return id;
    }
    // The item number at an index path; -1 when none.
    int Find(const LcUInt32Vector &path) const
    {
        // An empty path yields 0, the hidden top.
        int id = 0;
        for (int i = 0; i < path.Size(); ++i) {
            const auto &children = m_items[std::size_t(id)].children;
            if (path[i] < 0 || std::size_t(path[i]) >= children.size())
                return -1;
            id = children[std::size_t(path[i])];
        }
        return id;
    }
    static std::string Text(const LcUInt32Vector &path)
    {
        std::string s;
        for (int i = 0; i < path.Size(); ++i)
            s += (i ? "/" : "") + std::to_string(path[i]);
        return s;
    }
    static LcUInt32Vector Path(std::initializer_list<int> indices)
    {
        LcUInt32Vector path;
        for (int i : indices)
            path.PushBack(i);
        return path;
    }
    // A null handle gives -1, which is no index, so callers test the handle first.
    int Id(void *handle) const { return int(reinterpret_cast<std::intptr_t>(handle)) - 1; }

    void Notify(unsigned, Access) override {}
    int GetNumRootChildren() override { return int(m_items[0].children.size()); }
    void *CreateHandle(const LcUInt32Vector &path) override
    {
        const int id = Find(path);
        if (id < 0 || m_items[std::size_t(id)].gone)
            return nullptr;
        // The offset of one keeps item 0 from looking like a null handle. Nothing is allocated,
        // which is why DestroyHandle has nothing to free.
        return reinterpret_cast<void *>(std::intptr_t(id + 1));
    }
    void DestroyHandle(const LcUInt32Vector &, void *) override {}
    int GetNumChildren(const LcUInt32Vector &path, void *handle) override
    {
        // Logged before the handle is looked at, so a question about a gone item is recorded too.
        // HasChildren leaves no record, which lets a test tell real counting from a mere check for
        // children.
        m_children_asked.push_back(Text(path));
        return handle ? int(m_items[std::size_t(Id(handle))].children.size()) : 0;
    }
    int HasChildren(const LcUInt32Vector &, void *handle) override
    {
        return handle && !m_items[std::size_t(Id(handle))].children.empty() ? 1 : 0;
    }
    void GetSelection(const LcUInt32Vector &, void *handle, LcOpSelection *out) override
    {
        out->SelectNone();
        if (handle)
            for (const LcOaPathLink *p : m_items[std::size_t(Id(handle))].paths)
                out->AddPath(p);
    }
    int GetFindSpec(const LcUInt32Vector &path, void *handle, LcOpFindSpec *out) override
    {
        if (!handle)
            return 0;
        LcOpSelection selection;
        GetSelection(path, handle, &selection);
        out->Clear();
        out->SetExplicitSelection(selection);
        return 1;
    }
    void GetName(const LcUInt32Vector &, void *handle, LcUWideStringBuffer *out) override
    {
        m_names.push_back(handle ? m_items[std::size_t(Id(handle))].name : "");
        out->SetString(handle ? W(U16(m_items[std::size_t(Id(handle))].name)) : nullptr);
    }
    // The selection passed in is ignored: the paths a test put in m_reported are replayed with
    // null handles. The count includes the path at which the callback stopped, so a refusal on the
    // second of three leaves 2.
    void SelectionToItems(const LcOpSelection &, ItemCallback callback, void *data) override
    {
        m_reported_count = 0;
        for (const LcUInt32Vector &path : m_reported) {
            ++m_reported_count;
            if (!callback(eITEM_SELECTED, path, nullptr, data))
                break;
        }
    }
    void UpdateSelectionByItem(const LcUInt32Vector &path, void *handle, int remove,
                               LcOpSelection *selection) override
    {
        LcOpSelection item;
        GetSelection(path, handle, &item);
        if (remove)
            selection->SubtractSelection(item);
        else
            selection->UniteSelection(item);
    }
    int IsItemSelected(const LcUInt32Vector &path, void *handle, const LcOpSelection &selection) override
    {
        LcOpSelection item;
        GetSelection(path, handle, &item);
        // An item without paths, or with a null handle, never counts as selected, whatever the
        // selection answers for an empty one.
        return !item.IsNoneSelected() && selection.IsSelectionSelected(item) ? 1 : 0;
    }
    int IsItemContainsSelection(const LcUInt32Vector &, void *, const LcOpSelection &) override { return 0; }
    // Writes the names along the path, one part per level. The path must exist in the table, as
    // its indices are not checked. On a refusal the parts of the levels above have already been
    // pushed.
    int WriteItemImplicit(LcOpFindSelectionPath *out, const LcUInt32Vector &path, void *) override
    {
        int id = 0;
        for (int i = 0; i < path.Size(); ++i) {
            id = m_items[std::size_t(id)].children[std::size_t(path[i])];
            if (m_items[std::size_t(id)].name == m_unnameable)
                return 0;
            out->PushPart(W(U16(m_items[std::size_t(id)].name)));
        }
        return 1;
    }
    // Walks down by name, the reverse of WriteItemImplicit. When siblings share a name the last
    // one wins. On failure outPath keeps the levels matched so far and outHandle is left alone.
    // Names are compared after Narrow, so only ASCII names can be found again.
    int ReadItemImplicit(const LcOpFindSelectionPath *in, LcUInt32Vector *outPath, void **outHandle) override
    {
        outPath->Clear();
        int id = 0;
        for (int i = 0; i < in->GetNumParts(); ++i) {
            const std::string part = Narrow(in->GetPart(i));
            const auto &children = m_items[std::size_t(id)].children;
            int found = -1;
            for (std::size_t k = 0; k < children.size(); ++k)
                if (m_items[std::size_t(children[k])].name == part)
                    found = int(k);
            if (found < 0)
                return 0;
            outPath->PushBack(found);
            id = children[std::size_t(found)];
        }
        // The gone mark is not consulted here, so a gone item still gets a handle this way, unlike
        // in CreateHandle.
        if (outHandle)
            *outHandle = reinterpret_cast<void *>(std::intptr_t(id + 1));
        return 1;
    }
    void OnCollapsed(const LcUInt32Vector &path, void *) override { m_collapsed.push_back(Text(path)); }
    int AllowIncrementalSelectionChange() override { return m_incremental; }

    // An item's number is its index here, so entries must not be removed or reordered.
    std::vector<Entry> m_items;
    std::vector<std::string> m_children_asked;
    std::vector<std::string> m_collapsed;
    std::vector<std::string> m_names;
    // Filled by the test: the index paths SelectionToItems is to report.
    std::vector<LcUInt32Vector> m_reported;
    int m_reported_count = 0;
    int m_incremental = 0;
    // Give this an item's name to make WriteItemImplicit fail for every path that passes through
    // or ends at that item.
    std::string m_unnameable = "\x01";
};

// Paints the control now and clicks the middle of an item's text.
inline void Paint(LcOmWin32TreeCtrl *tree)
{
    // A shown window the display has not exposed yet paints nothing, and a
    // loaded display may take a while to expose it.
    if (tree->isVisible())
        (void)QTest::qWaitForWindowExposed(tree->window(), 60000);
    tree->viewport()->repaint();
    QCoreApplication::processEvents();
}

// Looks through the rows the control recorded when painting, so it needs a fresh Paint. The point
// is used in viewport coordinates; (-1, -1) means the item has no row.
inline QPoint TextPoint(const LcOmWin32TreeCtrl *tree, LcOmWin32TreeCtrl::Item *item)
{
    for (const auto &row : tree->GetHitData())
        if (row->item == item)
            return row->textRect.center();
    return QPoint(-1, -1);
}

inline void Click(LcOmWin32TreeCtrl *tree, LcOmWin32TreeCtrl::Item *item,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
{
    // Painting first brings the row positions up to date with changes made since the last paint.
    Paint(tree);
    const QPoint p = TextPoint(tree, item);
    // A failed assertion leaves only this helper; the calling test runs on unless it checks for a
    // fatal failure itself.
    ASSERT_NE(p, QPoint(-1, -1)) << "item not painted";
    QTest::mouseClick(tree->viewport(), button, modifiers, p);
    LcOmVirtualKey::SyncModifiers(Qt::NoModifier);
}

// The names of a selection's paths' last nodes, in order.
inline std::vector<std::string> Names(const LcOpSelection &selection)
{
    std::vector<std::string> names;
    for (int i = 0; i < selection.GetNumPaths(); ++i) {
        LcUWideStringBuffer caption;
        // The caption is taken from the model node, so the result shows model names and not those
        // in a RecordingTree's table.
        LcOpStdSelectionTreeInterface::GetCaptionForNode(selection.GetPath(i)->GetNode(), &caption);
        names.push_back(Narrow(caption.GetString()));
    }
    return names;
}

} // namespace seltreetest
