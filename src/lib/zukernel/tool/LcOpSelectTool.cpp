#include "tool/LcOpSelectTool.h"

#include <cstdint>
#include <vector>

#include "box/LcLBox2f.h"
#include "container/LcUPtrVector.h"
#include "error/LcUComponent.h"
#include "fragment/LcOaFragment.h"
#include "kernel/LcOpKernel.h"
#include "options/LcOpGlobalProps.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "path/LcOaPathLinkSet.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaGroup.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "tool/LcOpKernelTool.h"
#include "viewer/LcOaViewer.h"

namespace
{

LcUComponent s_component;

// Modifier bits of mouse events.
constexpr unsigned kShift = 0x1;
constexpr unsigned kControl = 0x4;

// Pick arguments: the last rendered frame, and the fragment properties a
// click asks for.
constexpr int kPickLastRendered = 1;
constexpr unsigned kPickProperties = 16;

LcOaViewer *MainViewer(LcOpState *state)
{
    LcOpKernel *kernel = dynamic_cast<LcOpKernel *>(state);
    return kernel ? kernel->GetMainViewer() : nullptr;
}

LcOpSelectProps SelectProps(const LcOpState *state)
{
    const LcOpGlobalProps *props = state ? state->GetGlobalProps() : nullptr;
    return props ? props->m_select : LcOpSelectProps();
}

// Runs edit on the current selection under a lock of the selection
// element (parts may carry the no-undo flag). Taking the selection for
// change forgets the search that found it. A refused lock changes nothing.
template <class F>
void EditSelection(LcOpState *state, unsigned parts, F edit)
{
    const LcOpElementClass *selectionClass = LcOpSelectionElement::GetClass();
    if (!selectionClass)
        return;
    LcOpAutoLock lock(selectionClass, state, parts);
    if (!lock.IsLocked())
        return;
    if (LcOpSelectionElement *element = LcOpSelectionElement::Edit(state, lock))
        edit(element->Edit());
}

// Every model's top path.
void SelectEveryModel(const LcOpState *state, LcOpSelection *selection)
{
    selection->SelectNone();
    for (int i = 0; i < state->GetFileCount(); ++i)
        selection->AddPath(state->FileToPath(i));
}

// Replaces the selection by exactly link.
void SelectOnly(LcOpState *state, const LcOaPathLink *link)
{
    EditSelection(state, 0, [link](LcOpSelection *selection) {
        selection->SelectNone();
        selection->AddPath(link);
    });
}

int NumChildren(const LcOaNode *node)
{
    return node && node->IsGroup() ? static_cast<const LcOaGroup *>(node)->GetNumChildren() : 0;
}

// The length the behaviour cuts the path of nodes to, model at index model.
int CutLength(const LcOaBasePath &path, int model, int behaviour)
{
    const int length = path.GetLength();
    switch (behaviour) {
    case LcOpSelectProps::eBY_MODEL:
        return model + 1;
    case LcOpSelectProps::eBY_LAYER:
        return model + 1 < length && path.GetNode(model + 1)->IsDirect() ? model + 2 : model + 1;
    case LcOpSelectProps::eFIRST_OBJECT:
        for (int i = model + 1; i < length; ++i)
            if (!path.GetNode(i)->IsDirect())
                return i + 1;
        return length;
    case LcOpSelectProps::eLAST_UNIQUE:
        for (int i = model + 1; i < length; ++i)
            if (path.GetNode(i)->GetCount() > 1)
                return i;
        return length;
    case LcOpSelectProps::eUNIQUE_EQUIVALENT_GEOMETRY: {
        // Upwards from the geometry's parent, as long as each node has at
        // most one child; the walk may pass the model.
        int cut = length;
        for (int i = length - 2; i >= 0 && NumChildren(path.GetNode(i)) <= 1; --i)
            cut = i + 1;
        return cut;
    }
    case LcOpSelectProps::eNO_SELECTION_CHANGE:
    case LcOpSelectProps::eLAST_COMPOSITE:
        for (int i = length - 1; i > model; --i)
            if (path.GetNode(i)->IsComposite())
                return i + 1;
        return length;
    default:
        return length;
    }
}

// The picked fragments of each geometry path of a box, in the order first
// met: each path's run is found through one open-addressed table of the
// paths met, with no allocation per path and no sort.
struct BoxRun
{
    const LcOaFragPath *path;
    int count;
    size_t slot;
};

// The pick's list, the runs and their table are kept for the thread from
// box to box, so that a large box takes no room anew; the table is left
// empty after each box. None of them is used past a box's links, so a
// selection change that boxes again finds them free.
struct BoxScratch
{
    LcUPtrVector<LcOaFragment> fragments;
    std::vector<BoxRun> runs;
    std::vector<unsigned> slots;
};

// Out of line, so that a box's loops hold the thread's copy where it was
// found rather than look it up through the thread's storage at each use.
__attribute__((noinline)) BoxScratch &ThreadBoxScratch()
{
    thread_local BoxScratch scratch;
    return scratch;
}

} // namespace

LcOpSelectTool::LcOpSelectTool(LcOpKernelTool *kernel) : m_kernel(kernel)
{
    if (m_kernel)
        m_kernel->EditToolInputHandlers().AddHandler(this);
}

LcOpSelectTool::~LcOpSelectTool()
{
    if (m_kernel)
        m_kernel->EditToolInputHandlers().RemoveHandler(this);
}

int LcOpSelectTool::MouseDown(LcOpKernelViewer *, unsigned int, unsigned short button, int x, int y, double)
{
    if (button != 1 || !m_kernel)
        return 0;
    switch (m_kernel->GetTool()) {
    case LcOpKernelTool::eSELECT:
        return 1;
    case LcOpKernelTool::eADV_SELECT_BOX:
        m_box_start_x = x;
        m_box_start_y = y;
        return 1;
    default:
        return 0;
    }
}

int LcOpSelectTool::MouseUp(LcOpKernelViewer *, unsigned int modifiers, unsigned short button, int x, int y,
                            double)
{
    if (button != 1 || !m_kernel)
        return 0;
    LcOpSelectProps props = SelectProps(m_kernel);
    BehaviourType behaviour = (BehaviourType)props.m_behaviour;
    switch (m_kernel->GetTool()) {
    case LcOpKernelTool::eSELECT:
        DoSelect(m_kernel, x, y, props.m_radius, 0, modifiers, behaviour);
        return 1;
    case LcOpKernelTool::eADV_SELECT_BOX: {
        int width = 0, height = 0;
        if (LcOaViewer *viewer = MainViewer(m_kernel))
            viewer->GetWindowSize(&width, &height);
        // A window without size has no box to select in.
        if (width <= 0 || height <= 0)
            return 1;
        LcLBox2f box;
        box.MakeEmpty();
        box.ExtendBy(LcLPos2f((float)m_box_start_x / width, (float)m_box_start_y / height));
        box.ExtendBy(LcLPos2f((float)x / width, (float)y / height));
        DoSelectBox(m_kernel, box, modifiers, behaviour);
        return 1;
    }
    default:
        return 0;
    }
}

const LcOaPathLink *LcOpSelectTool::GetSelPath(LcOpState *state, const LcOaFragPath *path,
                                               BehaviourType behaviour)
{
    if (!state || !path)
        return nullptr;
    int file = state->PathToFile(path);
    const LcOaPathLink *top = file >= 0 ? state->FileToPath(file) : nullptr;
    if (!top)
        return nullptr;
    // The geometry behaviour keeps the picked path whole: no node on it
    // needs looking at, only that it reaches below its model.
    if (behaviour == LcOpSelectProps::eGEOMETRY) {
        int model = top->GetLength() - 1;
        return model >= 0 && model < path->GetLength() ? path : nullptr;
    }
    LcOaTempPath nodes;
    path->MakePath(&nodes);
    int model = top->GetLength() - 1;
    if (model < 0 || model >= nodes.GetLength())
        return nullptr;
    // The cut path's link lies on the picked path's own way up.
    int cut = CutLength(nodes, model, behaviour);
    if (cut < 1 || cut > nodes.GetLength())
        return path;
    return path->GetLinkFromTail(nodes.GetLength() - cut);
}

const LcOaPathLink *LcOpSelectTool::GetSelPath(LcOpState *state, LcOaFragment *fragment,
                                               BehaviourType behaviour)
{
    return fragment ? GetSelPath(state, fragment->GetFragPath(), behaviour) : nullptr;
}

int LcOpSelectTool::DoSelect(LcOpState *state, int x, int y, int radius, int keep, unsigned int modifiers,
                             BehaviourType behaviour)
{
    LcOaViewer *viewer = MainViewer(state);
    if (behaviour == LcOpSelectProps::eNO_SELECTION_CHANGE || !viewer)
        return 0;
    LcOaFragment *fragment = viewer->PickPixel(x, y, radius, kPickLastRendered, nullptr, 0, kPickProperties);
    const LcOpSelection *current = state->GetSelection();
    if (!fragment) {
        if (keep || (modifiers & (kShift | kControl)) || !current || current->IsNoneSelected())
            return 0;
        EditSelection(state, 0, [](LcOpSelection *selection) { selection->SelectNone(); });
        return 1;
    }
    const LcOaPathLink *picked = GetSelPath(state, fragment, behaviour);

    if (modifiers & kShift) {
        // Drill down: each Shift-click selects the next link below the
        // first selected path on the way to the picked item.
        const LcOaPathLink *first = current ? current->GetSelectedPath() : nullptr;
        if (!first) {
            EditSelection(state, 0,
                          [state](LcOpSelection *selection) { SelectEveryModel(state, selection); });
            return 1;
        }
        const LcOaPathLink *link = fragment->GetFragPath();
        if (!link) {
            SelectOnly(state, picked);
            return 1;
        }
        for (;;) {
            if (link->GetParent() == first) {
                SelectOnly(state, link);
                return 1;
            }
            if (!link->GetParent()) {
                SelectOnly(state, link);
                return 1;
            }
            link = link->GetParent();
        }
    }

    if (keep && picked && current && current->IsContained(picked))
        return 1;
    EditSelection(state, keep ? (unsigned)LcOpPluginEnum::ePART_UNDO : 0u,
                  [picked, modifiers](LcOpSelection *selection) {
                      if (!(modifiers & kControl))
                          selection->SelectNone();
                      if (!picked)
                          return;
                      if (modifiers & kControl)
                          selection->TogglePath(picked);
                      else
                          selection->AddPath(picked);
                  });
    return 1;
}

int LcOpSelectTool::DoSelectBox(LcOpState *state, const LcLBox2f &box, unsigned int modifiers,
                                BehaviourType behaviour)
{
    LcOaViewer *viewer = MainViewer(state);
    if (behaviour == LcOpSelectProps::eNO_SELECTION_CHANGE || !viewer)
        return 0;
    const int contained = (modifiers & kShift) ? 0 : 1;
    BoxScratch &scratch = ThreadBoxScratch();
    LcUPtrVector<LcOaFragment> &fragments = scratch.fragments;
    std::vector<BoxRun> &runs = scratch.runs;
    std::vector<unsigned> &slots = scratch.slots;
    // The pick leaves the list as it was when the viewer has no scene.
    fragments.Clear();
    viewer->PickBoxIntersecting(&fragments, box, contained, 0);
    runs.clear();
    runs.reserve((size_t)fragments.Size());
    // Slots hold a run's index plus one; kept at most half full.
    size_t capacity = 16;
    while (capacity < (size_t)fragments.Size() * 2)
        capacity *= 2;
    if (slots.size() < capacity)
        slots.assign(capacity, 0u);
    else
        capacity = slots.size();
    for (int i = 0; i < fragments.Size(); ++i) {
        const LcOaFragPath *path = fragments[i] ? fragments[i]->GetFragPath() : nullptr;
        if (!path)
            continue;
        // Paths are heap objects: the low bits say little, the multiply
        // spreads the rest over the table.
        const unsigned long long bits = (unsigned long long)(uintptr_t)path >> 4;
        size_t slot = (size_t)((bits * 0x9E3779B97F4A7C15ull) >> 32) & (capacity - 1);
        while (slots[slot] && runs[slots[slot] - 1].path != path)
            slot = (slot + 1) & (capacity - 1);
        if (slots[slot]) {
            ++runs[slots[slot] - 1].count;
        } else {
            runs.push_back({path, 1, slot});
            slots[slot] = (unsigned)runs.size();
        }
    }
    for (const BoxRun &run : runs)
        slots[run.slot] = 0u;
    const int geometry = behaviour == LcOpSelectProps::eGEOMETRY;
    // The geometry behaviour keeps a path whole when it reaches below its
    // file's model. A path's file is that of the model on its way up, which
    // children of one link other than the head share, and with one file it
    // is decided by the head alone; siblings have one length too. So the
    // answer for the first child of such a link holds for its siblings.
    const int oneFile = state->GetFileCount() == 1;
    const LcOaPathLink *askedParent = nullptr;
    int askedKeeps = 0;
    // At most one link a run, written into room taken once.
    LcUConstPtrVector<LcOaPathLink> links;
    if (!links.SetSize((int)runs.size()))
        return 0;
    const LcOaPathLink **out = links.Begin();
    for (const BoxRun &run : runs) {
        // In contained mode the pick lists only fragments wholly inside the
        // box; an item counts only when every one of its fragments is listed.
        if (contained && run.count != run.path->GetNumFragments())
            continue;
        const LcOaPathLink *parent = run.path->GetParent();
        if (geometry && parent && parent == askedParent) {
            if (askedKeeps)
                *out++ = run.path;
            continue;
        }
        const LcOaPathLink *link = GetSelPath(state, run.path, behaviour);
        if (geometry) {
            askedParent = parent && (oneFile || parent->GetParent()) ? parent : nullptr;
            askedKeeps = link == run.path;
        }
        if (link)
            *out++ = link;
    }
    links.SetSize((int)(out - links.Begin()));
    // The fewest links that cover the same items, each once. The geometry
    // behaviour gives each picked path itself, so its links are distinct.
    if (geometry)
        LcOaPathLinkSet::MinimizeDistinct(&links);
    else
        LcOaPathLinkSet::Minimize(&links);
    LcOpSelection chosen;
    chosen.TakePathsKnownUnique(&links);
    EditSelection(state, 0, [&chosen, modifiers](LcOpSelection *selection) {
        if (modifiers & kControl)
            selection->UniteContents(chosen);
        else
            selection->Swap(chosen);
    });
    return 1;
}

int LcOpSelectTool::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpSelectTool", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpInputHandler::Initialise();
    return 1;
}

int LcOpSelectTool::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    LcOpInputHandler::Terminate();
    return 1;
}

int LcOpSelectTool::IsInitialised()
{
    return s_component.IsInitialised();
}
