// The section bar: the current view's clip planes chosen, aligned, moved,
// linked, deleted and fitted, each change one undo step of the state.
#include "section/LcOmSectionBar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

#include "dialog/LcOmEditCommit.h"
#include "frame/LcOmFrame.h"
#include "options/LcOpGlobalProps.h"
#include "partition/LcOaPartition.h"
#include "rotation/LcLRotation3f.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpCurrentViewElement.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmString.h"
#include "unit/LcOaUnit.h"
#include "value/LcOaData.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"
#include "viewer/LcOaViewer.h"
#include "driver/LcNvNavigator.h"

namespace
{

// Undo names when the host's module has none.
struct UndoName
{
    // Looked up in the host's resource module first; BeginEdit turns to the text below when the
    // module has no string for it.
    unsigned id;
    const char *text;
};
// An id missing from this table, and from the module, gives an undo step with an empty name.
const UndoName kUndoNames[] = {
    {LcOmSectionBar::kUndoMove, "Move Section Plane"},
    {LcOmSectionBar::kUndoAlign, "Align Section Plane"},
    {LcOmSectionBar::kUndoEnable, "Enable Section Plane"},
    {LcOmSectionBar::kUndoDisable, "Disable Section Plane"},
    {LcOmSectionBar::kUndoLink, "Link Section Planes"},
    {LcOmSectionBar::kUndoSelect, "Select Section Plane"},
    {LcOmSectionBar::kUndoDelete, "Delete Section Plane"},
    {LcOmSectionBar::kUndoFit, "Fit Section to Selection"},
};

// The axis commands: the direction relative to an up of (0, 1, 0) and the
// alignment they give.
struct AxisCommand
{
    unsigned id;
    // A unit vector along one axis; AlignRelUp turns it to the world up and it becomes the plane's
    // normal.
    double x, y, z;
    LcOaClipPlane::Alignment alignment;
};
// OnCmdMsg and OnUpdateCmdUI search this table by id, FindAxis by alignment, so a new axis command
// needs a row here to be both run and shown.
const AxisCommand kAxisCommands[] = {
    {LcOmSectionBar::kCmdAlignTop, 0, -1, 0, LcOaClipPlane::eTOP},
    {LcOmSectionBar::kCmdAlignBottom, 0, 1, 0, LcOaClipPlane::eBOTTOM},
    {LcOmSectionBar::kCmdAlignFront, 0, 0, -1, LcOaClipPlane::eFRONT},
    {LcOmSectionBar::kCmdAlignBack, 0, 0, 1, LcOaClipPlane::eBACK},
    {LcOmSectionBar::kCmdAlignLeft, 1, 0, 0, LcOaClipPlane::eLEFT},
    {LcOmSectionBar::kCmdAlignRight, -1, 0, 0, LcOaClipPlane::eRIGHT},
};

// eVIEW and eNONE have no row, so they give null; OnEnable takes null as the sign to align to the
// view instead.
const AxisCommand *FindAxis(LcOaClipPlane::Alignment alignment)
{
    for (const AxisCommand &axis : kAxisCommands)
        if (axis.alignment == alignment)
            return &axis;
    return nullptr;
}

// The model unit of the state's partition, metres without one.
LcOaUnit::Linear ModelUnit(const LcOpState *state)
{
    const LcOaPartition *root = state ? state->GetPartition() : nullptr;
    return LcOaUnit::Linear(root ? root->GetLinearUnits() : 0);
}

// The result refers to the state's own properties, or to the shared defaults without them; it is
// not a copy, so use it before the state changes.
const LcOaGlobalProps &DisplayProps(const LcOpState *state)
{
    const LcOpGlobalProps *props = state ? state->GetGlobalProps() : nullptr;
    if (props)
        return *props;
    return LcOaGlobalProps::GetDefault();
}

// A typed position holds at least one digit; anything else is not a length
// and puts the shown position back.
bool HasDigit(const QString &text)
{
    // This is a first sieve: "abc" is turned away here, while "5 apples" passes and is left to the
    // parser's result type in OnEditKillFocus.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

LcOmSectionBar::LcOmSectionBar(LcOmFrame *frame) : LcOmSliderToolBar(frame)
{
    setObjectName(QStringLiteral("LcOmSectionBar"));
}

LcOmSectionBar::~LcOmSectionBar()
{
    // The watch ends while m_planes and the controls can still be used, because Notify reads and
    // changes them.
    EndWatch();
}

int LcOmSectionBar::Create(LcOmFrame *frame, LcOpState *state, unsigned controlId)
{
    // On failure nothing has been connected and no watch begun; the lines below use m_slider and
    // m_list without a test.
    if (!CreateControls(frame, controlId, kToolBarResource,
                        {kSliderId, kSliderWidth, kSliderMin, kSliderMax, "sectionSlider", kEditId,
                         kEditWidth, "sectionEdit", kPlaneListId, kPlaneListWidth, "sectionPlanes"}))
        return 0;
    setWindowTitle(QStringLiteral("Section"));
    // A drag arrives as a press, a run of value changes and a release. The press and release
    // bracket the viewer's interactive mode, and the value changes between them move the plane.
    QObject::connect(m_slider, &QSlider::sliderPressed, this, [this] { OnHScroll(kThumbTrack); });
    QObject::connect(m_slider, &QSlider::sliderReleased, this, [this] { OnHScroll(kEndTrack); });
    QObject::connect(m_slider, &QSlider::valueChanged, this, [this] { OnHScroll(kThumbPosition); });

    m_list->setMaxVisibleItems(LcOaClipPlaneSet::kMaxPlanes + 1);
    ResetPlaneList();
    // QComboBox emits activated for a choice made by the user, not for setCurrentIndex, so
    // rebuilding the list does not select a plane.
    QObject::connect(m_list, QOverload<int>::of(&QComboBox::activated), this, [this] { OnSelectPlane(); });

    // Notify reports later changes, so the present set is read once here. ReadState must come
    // before the other two, which show what m_planes holds.
    BeginWatch(state, kWatchMask);
    ReadState();
    RebuildPlaneList(&m_planes);
    Update();
    return 1;
}

// --- The plane list

void LcOmSectionBar::ResetPlaneList()
{
    // Two entries are what RebuildPlaneList gives for a set of one plane: that plane and the entry
    // for a new one.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    m_list->addItem(QStringLiteral("1"));
    m_list->addItem(QStringLiteral("2"));
    m_list->setCurrentIndex(0);
}

void LcOmSectionBar::RebuildPlaneList(const LcOaClipPlaneSet *set)
{
    if (!set) {
        ResetPlaneList();
        return;
    }
    const QSignalBlocker blocker(m_list);
    // One entry more than there are planes, until the set is full: 2 planes give "1", "2", "3",
    // while kMaxPlanes planes get no extra entry.
    const int wanted = set->Size() + (set->Size() < LcOaClipPlaneSet::kMaxPlanes ? 1 : 0);
    // Entries come and go at the end, so the entry at index i keeps the label i + 1 and the index
    // can serve as the plane's position.
    while (m_list->count() > wanted)
        m_list->removeItem(m_list->count() - 1);
    while (m_list->count() < wanted)
        m_list->addItem(QString::number(m_list->count() + 1));
    m_list->setCurrentIndex(set->GetCurrentPlanePos());
}

// --- Following the state

void LcOmSectionBar::ReadState()
{
    // The set is copied by value, so edits to m_planes stay in the bar until WriteState. Commands
    // call this first to start from the state's present planes; without a set the copy becomes an
    // empty one.
    const LcOaClipPlaneSet *set = GetState() ? GetState()->GetCurrentClipPlane() : nullptr;
    m_planes = set ? *set : LcOaClipPlaneSet();
}

void LcOmSectionBar::Notify(unsigned parts, Access)
{
    if (parts & ePART_CURRENT_VIEW) {
        // A set equal to the copy, as the bar's own WriteState leaves it, needs no rebuild.
        // Methods that change m_planes and write it must therefore refresh the controls
        // themselves.
        const LcOaClipPlaneSet *set = GetState() ? GetState()->GetCurrentClipPlane() : nullptr;
        if (set && *set == m_planes)
            return;
        // A null set resets the list to two entries. The copy must be replaced before Update,
        // which reads m_planes and not the set.
        RebuildPlaneList(set);
        m_planes = set ? *set : LcOaClipPlaneSet();
        Update();
    } else if (parts & ePART_GLOBAL_PROPS) {
        // The planes are the same, but the display units may not be, so the position is printed
        // anew.
        Update();
    }
}

// A disabled plane still shows its position, with slider and edit greyed. Without a current plane
// both keep their last values.
void LcOmSectionBar::Update()
{
    const LcOaClipPlane *plane = m_planes.GetCurrentPlane();
    const bool enabled = plane && plane->m_enabled;
    m_slider->setEnabled(enabled);
    m_edit->setEnabled(enabled);
    if (plane) {
        SetSliderValue(*plane);
        SetEditValue(*plane);
    }
    m_list->setEnabled(GetState() && GetState()->GetPartition());
}

// --- Limits and values

void LcOmSectionBar::GetLimits(const LcLUnitVec3f &n, double *low, double *high) const
{
    // On an early return low and high keep what the caller put in them, so callers must set both
    // first.
    LcOmView *view = ActiveView();
    LcOaViewer *viewer = ActiveViewer();
    if (!view || !viewer)
        return;
    LcLBox3f box = m_planes.GetRange();
    if (box.IsEmpty()) {
        const LcNvNavigator *nav = viewer->GetNavigator();
        if (!nav)
            return;
        box = nav->GetBoundingBox();
    }
    const LcLPos3f &lo = box.GetMin();
    const LcLPos3f &hi = box.GetMax();
    double most = 0, least = 0;
    for (int k = 0; k < 3; ++k) {
        // Each axis adds the box corner that lies furthest along n to most, and the opposite one
        // to least. For n = (0, -1, 0) and a box with y from 2 to 10, most is -2 and least is -10.
        most += n[k] * (n[k] > 0 ? hi[k] : lo[k]);
        least += n[k] * (n[k] > 0 ? lo[k] : hi[k]);
    }
    const double centre = (most + least) / 2;
    // Widening is about the centre: -10 to -2 has centre -6 and half-width 4, which becomes 4.004,
    // so the limits are -10.004 and -1.996. A box flat along n leaves low equal to high.
    const double half = (most - least) / 2 * kLimitsWiden;
    *low = centre - half;
    *high = centre + half;
}

void LcOmSectionBar::SetSliderValue(const LcOaClipPlane &plane)
{
    double low = 0, high = 0;
    GetLimits(plane.m_plane.GetNormal(), &low, &high);
    const double d = plane.m_plane.GetDistance();
    // Equal limits would divide by zero, so the thumb goes to the middle.
    const double t = high > low ? (d - low) / (high - low) : 0.5;
    const int min = m_slider->minimum(), max = m_slider->maximum();
    // A position the slider sets itself is no move of the user's.
    const QSignalBlocker blocker(m_slider);
    // The fraction is cut to a whole step: with limits 0 to 10 and a slider of 0 to 100, a
    // distance of 2.59 shows as 25. Were the signal not blocked, OnHScroll would read that step
    // back and shift the plane to 2.5.
    m_slider->setValue(min + int(std::trunc((max - min) * t)));
}

void LcOmSectionBar::SetEditValue(const LcOaClipPlane &plane)
{
    // A plane without an alignment has no position to show. The remembered text is cleared as
    // well, so that leaving the empty edit is not taken for typing.
    if (plane.m_alignment == LcOaClipPlane::eNONE) {
        m_edit->clear();
        m_shown_text.clear();
        return;
    }
    LcOaData value;
    // The position is counted against the normal, from m_distance. With normal (0, -1, 0),
    // m_distance 0 and a plane distance of -3 the edit shows 3, which is the plane's height y.
    // OnEditKillFocus inverts this.
    value.SetLinearFloat(plane.m_distance - plane.m_plane.GetDistance());
    LcUWideStringBuffer text;
    LcOmString::PrettyPrint(value, &text, LcOaUnit::eDEGREES, ModelUnit(GetState()), DisplayProps(GetState()),
                            0);
    m_shown_text = text.GetString() ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()))
                                    : QString();
    m_edit->setText(m_shown_text);
}

void LcOmSectionBar::BeginEdit(unsigned textId)
{
    LcOpState *state = GetState();
    if (!state)
        return;
    // The module's string wins over the built-in text.
    const LcOmDesktopResourceModule *module = GetModule();
    if (const unsigned short *text = module ? module->FindString(textId) : nullptr) {
        state->BeginEditW(text);
        return;
    }
    for (const UndoName &name : kUndoNames)
        if (name.id == textId) {
            state->BeginEdit(name.text);
            return;
        }
    // The edit is opened even without a name, so that the caller's EndEdit has its partner.
    state->BeginEdit("");
}

void LcOmSectionBar::EndEdit()
{
    if (LcOpState *state = GetState())
        state->EndEdit();
}

// Replaces the state's whole set with the copy, so the copy should be fresh apart from the change
// being made. Callers place this between BeginEdit and EndEdit.
void LcOmSectionBar::WriteState()
{
    LcOpState *state = GetState();
    if (!state)
        return;
    // Without the lock nothing is written and EndWrite is skipped; the caller is not told. With
    // it, EndWrite runs even when no element could be edited.
    const int locked = BeginWrite(ePART_CURRENT_VIEW);
    if (locked)
        if (LcOpCurrentViewElement *element = LcOpCurrentViewElement::Edit(state, GetWriteLock()))
            *element->Edit()->EditClipPlanes() = m_planes;
    if (locked)
        EndWrite(1);
}

// Writes the plane together with whatever MoveLinkedPlanes has already changed in m_planes, so a
// linked move is one undo step. Within AlignRelUp or OnEnable this edit lies inside the one they
// opened.
void LcOmSectionBar::SetTargetValue(const LcOaClipPlane &plane)
{
    if (LcOaClipPlane *current = m_planes.EditCurrentPlane())
        *current = plane;
    BeginEdit(kUndoMove);
    WriteState();
    EndEdit();
    if (LcOaViewer *viewer = ActiveViewer())
        viewer->RequestRedraw(LcOaViewer::eREDRAW_VIEWER);
}

void LcOmSectionBar::MoveLinkedPlanes(double delta, int index, const LcLPlane3f &plane,
                                      const LcOaViewer *viewer)
{
    // The link is asked of the viewer, not of the copy's own flag.
    if (delta == 0 || !viewer || !viewer->IsClipPlaneSetLinked())
        return;
    // The shift as a vector in space. The other planes take its share along their own normals: for
    // normal (0, -1, 0) and delta 2, u is (0, -2, 0), so a plane with normal (0, 1, 0) changes by
    // -2 and one with (0, 0, -1) by 0.
    const LcLVec3f u = plane.GetNormal().Vec() * delta;
    for (int i = 0; i < m_planes.Size(); ++i) {
        // The caller moves this plane itself; moving it here too would count the shift twice.
        if (i == index)
            continue;
        if (LcOaClipPlane *other = m_planes.Edit(i))
            other->m_plane.SetDistance(other->m_plane.GetDistance() + other->m_plane.GetNormal().Dot(u));
    }
}

// --- Aligning

void LcOmSectionBar::Align(const LcLUnitVec3f &n, int use_focal_distance, int zero_offset,
                           LcOaClipPlane::Alignment alignment)
{
    LcOaViewer *viewer = ActiveViewer();
    LcNvNavigator *nav = viewer ? viewer->GetNavigator() : nullptr;
    if (!nav)
        return;
    double low = 0, high = 0;
    // Taken for the new normal, as the limits along the old one say nothing about this direction.
    GetLimits(n, &low, &high);
    const LcNvCamera &camera = nav->GetViewPoint().GetCamera();
    double s;
    if (use_focal_distance) {
        nav->PreEdit();
        s = nav->RequireFocalDistance();
        nav->PostEdit(0);
    } else {
        s = (camera.GetNear() + camera.GetFar()) / 2;
    }
    const LcLUnitVec3f v(camera.ViewDir());
    // The point on the line of sight at distance s from the camera.
    const LcLPos3f p = nav->GetViewPoint().GetCamera().GetPosition() + v.Vec() * s;
    // The plane with normal n through p has distance n·p. With p = (0, 5, 6) and n = (0, -1, 0)
    // that is -5, which limits of -10.004 to -1.996 leave alone. std::clamp needs its bounds in
    // order, hence min and max.
    const double d = std::clamp(n.Dot(p.Vec()), std::min(low, high), std::max(low, high));
    LcOaClipPlane plane;
    plane.m_enabled = 1;
    plane.m_alignment = alignment;
    plane.m_plane.SetValue(n, d);
    // The zero of the shown position: with d the edit starts at 0, with 0.0 it shows -d, so 5 for
    // a distance of -5.
    plane.m_distance = zero_offset ? 0.0 : d;
    SetSliderValue(plane);
    SetEditValue(plane);
    SetTargetValue(plane);
}

void LcOmSectionBar::AlignRelUp(const LcLUnitVec3f &direction, LcOaClipPlane::Alignment alignment)
{
    // This outer edit takes in both the change to the world up and the write made by Align.
    BeginEdit(kUndoAlign);
    LcOaViewer *viewer = ActiveViewer();
    if (LcNvNavigator *nav = viewer ? viewer->GetNavigator() : nullptr) {
        LcNvViewPoint *vp = nav->BeginEditing();
        if (!vp->HasPart(LcNvViewPoint::eWORLD_UP_VECTOR))
            vp->SetWorldUpVector(nav->GetDefaultWorldUpVector());
        const LcLUnitVec3f up = vp->GetWorldUpVector();
        nav->EndEditing(0);
        // The rotation that carries (0, 1, 0) to the world up. With z up, the top command's (0,
        // -1, 0) becomes (0, 0, -1).
        const LcLRotation3f turn(LcLUnitVec3f(0, 1, 0), up);
        const LcLUnitVec3f normal(LcLRotation3f::MultVecRot(direction.Vec(), turn));
        Align(normal, 0, 1, alignment);
    }
    // Outside the test for a navigator, so the edit is closed when there is none.
    EndEdit();
}

// --- Commands

LcOaClipPlane::Alignment LcOmSectionBar::ChooseAlignment(unsigned taken)
{
    using A = LcOaClipPlane;
    auto has = [taken](A::Alignment a) { return (taken & (1u << a)) != 0; };
    // The free side opposite a taken one, pair by pair.
    const A::Alignment pairs[3][2] = {{A::eTOP, A::eBOTTOM}, {A::eFRONT, A::eBACK}, {A::eLEFT, A::eRIGHT}};
    // With top alone taken the answer is bottom; with top and bottom both taken this pair gives
    // nothing and the next is tried.
    for (const auto &pair : pairs) {
        if (has(pair[0]) && !has(pair[1]))
            return pair[1];
        if (has(pair[1]) && !has(pair[0]))
            return pair[0];
    }
    // Right needs no test: past the loop above, both sides of a pair are taken or both are free,
    // so a taken left means a taken right. With top and bottom taken the answer is front.
    for (A::Alignment first : {A::eTOP, A::eBOTTOM, A::eFRONT, A::eBACK, A::eLEFT})
        if (!has(first))
            return first;
    return A::eVIEW;
}

void LcOmSectionBar::OnEnable()
{
    LcOaViewer *viewer = ActiveViewer();
    if (!viewer || !GetState())
        return;
    ReadState();
    const LcOaClipPlane *current = m_planes.GetCurrentPlane();
    // Kept now because Align sets the plane enabled, and the toggle below must go by the earlier
    // value.
    const int wasEnabled = current ? current->m_enabled : 0;
    BeginEdit(wasEnabled ? kUndoDisable : kUndoEnable);
    // A plane that has no alignment yet is placed first, on a side chosen from what the other
    // planes use.
    if (!current || current->m_alignment == LcOaClipPlane::eNONE) {
        unsigned taken = 0;
        for (int i = 0; i < m_planes.Size(); ++i)
            if (i != m_planes.GetCurrentPlanePos())
                if (const LcOaClipPlane *other = m_planes.Get(i))
                    if (other->m_alignment < 32)
                        taken |= 1u << other->m_alignment;
        using A = LcOaClipPlane;
        const A::Alignment choice = ChooseAlignment(taken);
        if (const AxisCommand *axis = FindAxis(choice)) {
            AlignRelUp(LcLUnitVec3f(axis->x, axis->y, axis->z), choice);
        } else if (LcNvNavigator *nav = viewer->GetNavigator()) {
            Align(LcLUnitVec3f(nav->GetViewPoint().GetCamera().ViewDir()), 1, 0, A::eVIEW);
        }
    }
    if (!viewer->IsClipPlaneSetLinked()) {
        if (LcOaClipPlane *plane = m_planes.EditCurrentPlane())
            plane->m_enabled = !wasEnabled;
    } else {
        // Linked planes all take the current plane's new value and are not toggled one by one, so
        // a mixed set becomes uniform.
        for (int i = 0; i < m_planes.Size(); ++i)
            m_planes.Edit(i)->m_enabled = !wasEnabled;
    }
    WriteState();
    viewer->RequestDelayedRedraw(LcOaViewer::eREDRAW_VIEWER);
    EndEdit();
    Update();
}

void LcOmSectionBar::OnDelete()
{
    if (!ActiveViewer() || !GetState())
        return;
    ReadState();
    BeginEdit(kUndoDelete);
    // The plane erased is the one the list shows. If that leaves the current position past the
    // end, it moves to the last plane: with 3 planes and position 2, erasing gives position 1.
    if (m_planes.Erase(m_list->currentIndex()) && m_planes.GetCurrentPlanePos() >= m_planes.Size())
        m_planes.SetCurrentPlanePos(m_planes.Size() - 1);
    WriteState();
    EndEdit();
    // Read back so that the list shows what the state really holds, even if the write did not take
    // place.
    ReadState();
    {
        const QSignalBlocker blocker(m_list);
        if (m_list->count() > 0)
            m_list->removeItem(m_list->count() - 1);
    }
    RebuildPlaneList(&m_planes);
    Update();
}

void LcOmSectionBar::OnLink()
{
    if (!GetState())
        return;
    ReadState();
    BeginEdit(kUndoLink);
    // Linking changes the flag and moves no plane. No control of the bar shows it; the command's
    // check mark comes from OnUpdateCmdUI.
    m_planes.SetLinked(!m_planes.IsLinked());
    WriteState();
    EndEdit();
}

void LcOmSectionBar::OnFitSelection()
{
    LcOpState *state = GetState();
    if (!state)
        return;
    ReadState();
    BeginEdit(kUndoFit);
    const LcOpSelection *selection = state->GetSelection();
    LcLBox3f box;
    if (selection)
        box = selection->BoundingBox(0);
    if (box.IsEmpty())
        box = LcLBox3f();
    // Set before the loop, because GetLimits reads the range from m_planes. Without a selection
    // the range is empty, which brings back the navigation's box as the limit, and the planes stay
    // put.
    m_planes.SetRange(box);
    if (!box.IsEmpty())
        for (int i = 0; i < m_planes.Size(); ++i) {
            LcOaClipPlane *plane = m_planes.Edit(i);
            // Both bounds start at the plane's own distance, so the clamp changes nothing if
            // GetLimits returns early.
            double low = plane->m_plane.GetDistance(), high = low;
            GetLimits(plane->m_plane.GetNormal(), &low, &high);
            // Planes outside the box come to its widened face: for y from 2 to 10 and normal (0,
            // 1, 0), a distance of 14 becomes 10.004.
            plane->m_plane.SetDistance(std::clamp(plane->m_plane.GetDistance(), low, high));
        }
    WriteState();
    EndEdit();
    RebuildPlaneList(&m_planes);
    Update();
}

void LcOmSectionBar::OnSelectPlane()
{
    const int a = m_list->currentIndex();
    if (a < 0 || a >= LcOaClipPlaneSet::kMaxPlanes || !GetState())
        return;
    ReadState();
    // The entry for a new plane was chosen, so another is added after it: with 2 planes, choosing
    // index 2 ("3") adds "4". At the last possible plane none is added.
    if (a >= m_planes.Size() && a == m_list->count() - 1 && a < LcOaClipPlaneSet::kMaxPlanes - 1) {
        const QSignalBlocker blocker(m_list);
        m_list->addItem(QString::number(a + 2));
    }
    // Called for its effect on the set and not for its result: a may stand for a plane the set
    // does not have yet, and the next line makes it current.
    m_planes.Edit(a);
    m_planes.SetCurrentPlanePos(a);
    BeginEdit(kUndoSelect);
    WriteState();
    EndEdit();
    Update();
}

void LcOmSectionBar::OnHScroll(int code)
{
    LcOaViewer *viewer = ActiveViewer();
    if (!viewer)
        return;
    // The flag pairs the calls: a second press does not start interactive mode again, and a
    // release without a start ends nothing. Other codes pass through and just move the plane.
    if (code == kThumbTrack && !m_interactive) {
        viewer->StartInteractive();
        m_interactive = 1;
    } else if (code == kEndTrack && m_interactive) {
        viewer->EndInteractive();
        m_interactive = 0;
    }
    const int min = m_slider->minimum(), max = m_slider->maximum();
    // The inverse of SetSliderValue: 25 on a slider of 0 to 100 gives 0.25, which with limits 0 to
    // 10 is a distance of 2.5.
    const double t = max > min ? double(m_slider->value() - min) / double(max - min) : 0.5;
    // The move starts from the viewer's planes. The current one is copied below, before anything
    // is written.
    const LcOaClipPlaneSet &live = viewer->GetClipPlaneSet();
    const LcOaClipPlane *current = live.GetCurrentPlane();
    if (!current)
        return;
    LcOaClipPlane plane = *current;
    double low = 0, high = 0;
    GetLimits(plane.m_plane.GetNormal(), &low, &high);
    const double d = low + (high - low) * t;
    // Taking or letting go of the thumb where it stands moves nothing and
    // writes no undo step.
    if (d == plane.m_plane.GetDistance())
        return;
    // Must run before the plane gets its new distance, since the shift is the difference from the
    // old one. SetTargetValue then writes all the planes together.
    MoveLinkedPlanes(d - plane.m_plane.GetDistance(), live.GetCurrentPlanePos(), plane.m_plane, viewer);
    plane.m_plane.SetDistance(d);
    SetEditValue(plane);
    SetTargetValue(plane);
}

void LcOmSectionBar::OnEditKillFocus()
{
    const LcOaClipPlane *current = m_planes.GetCurrentPlane();
    if (!current)
        return;
    const QString typed = m_edit->text();
    // Leaving the edit without typing moves nothing and writes no undo step.
    if (typed == m_shown_text)
        return;
    if (!HasDigit(typed)) {
        SetEditValue(*current);
        return;
    }
    LcOaData data;
    const std::u16string text = typed.toStdU16String();
    LcOmString::FromLocalisedString(&data, reinterpret_cast<const unsigned short *>(text.c_str()),
                                    LcOaData::eTYPE_LINEAR_FLOAT);
    // The result's type is how a failed parse shows; the edit then goes back to the plane's
    // present position.
    if (data.GetType() != LcOaData::eTYPE_LINEAR_FLOAT) {
        SetEditValue(*current);
        return;
    }
    const LcOaUnitProps &units = DisplayProps(GetState()).m_unit_props;
    // The typed number is in the display unit, while the planes are kept in the model's: 1500
    // typed as millimetres is 1.5 in a model in metres.
    const double value = LcOaUnit::Convert(data.GetLinearFloat(), LcOaUnit::Linear(units.m_linear_unit),
                                           ModelUnit(GetState()));
    LcOaClipPlane plane = *current;
    double low = plane.m_plane.GetDistance(), high = low;
    GetLimits(plane.m_plane.GetNormal(), &low, &high);
    // Solves the shown position for the distance: with m_distance 0, typing 3 gives -3. A value
    // beyond the limits stops at the nearer one.
    const double d = std::clamp(plane.m_distance - value, std::min(low, high), std::max(low, high));
    LcOaViewer *viewer = ActiveViewer();
    if (!viewer) {
        SetEditValue(*current);
        return;
    }
    MoveLinkedPlanes(d - plane.m_plane.GetDistance(), viewer->GetCurrentClipPlanePos(), plane.m_plane,
                     viewer);
    plane.m_plane.SetDistance(d);
    SetSliderValue(plane);
    SetTargetValue(plane);
    // Prints the position actually reached, which may be a clamped one, and remembers it, so
    // leaving the edit again commits nothing.
    SetEditValue(plane);
}

// Returns 1 for the bar's own commands even when there is no viewer to act on, and 0 for ids it
// does not know.
int LcOmSectionBar::OnCmdMsg(unsigned id)
{
    for (const AxisCommand &axis : kAxisCommands)
        if (axis.id == id) {
            if (ActiveViewer()) {
                // AlignRelUp and Align do not read the state themselves, so without this they
                // would write back an older copy of the other planes.
                ReadState();
                AlignRelUp(LcLUnitVec3f(axis.x, axis.y, axis.z), axis.alignment);
            }
            return 1;
        }
    switch (id) {
    case kCmdAlignView:
        if (LcOaViewer *viewer = ActiveViewer())
            if (LcNvNavigator *nav = viewer->GetNavigator()) {
                ReadState();
                Align(LcLUnitVec3f(nav->GetViewPoint().GetCamera().ViewDir()), 1, 0, LcOaClipPlane::eVIEW);
            }
        return 1;
    case kCmdEnable:
        OnEnable();
        return 1;
    case kCmdDelete:
        OnDelete();
        return 1;
    case kCmdLink:
        OnLink();
        return 1;
    case kCmdFitSelection:
        OnFitSelection();
        return 1;
    default:
        return 0;
    }
}

int LcOmSectionBar::OnUpdateCmdUI(LcOmCmdUI *cmdUI)
{
    const LcOaViewer *viewer = ActiveViewer();
    // Buttons follow the viewer's planes, not the bar's copy.
    const LcOaClipPlane *plane = viewer ? viewer->GetClipPlaneSet().GetCurrentPlane() : nullptr;
    const bool enabled = plane && plane->m_enabled;
    const unsigned id = cmdUI->GetID();
    for (const AxisCommand &axis : kAxisCommands)
        if (axis.id == id) {
            cmdUI->Enable(enabled);
            // enabled comes first because plane may be null; it is true only when there is a plane
            // to read.
            cmdUI->SetCheck(enabled && plane->m_alignment == axis.alignment);
            return 1;
        }
    switch (id) {
    case kCmdAlignView:
        cmdUI->Enable(enabled);
        cmdUI->SetCheck(enabled && plane->m_alignment == LcOaClipPlane::eVIEW);
        return 1;
    case kCmdEnable:
        cmdUI->Enable(viewer != nullptr);
        cmdUI->SetCheck(enabled);
        return 1;
    case kCmdDelete:
        // With a single plane the command is greyed, so the last plane cannot be deleted from
        // here.
        cmdUI->Enable(viewer && viewer->GetClipPlaneSet().Size() >= 2);
        return 1;
    case kCmdLink:
        cmdUI->Enable(viewer && viewer->GetClipPlaneSet().Size() >= 2);
        cmdUI->SetCheck(viewer && viewer->IsClipPlaneSetLinked());
        return 1;
    case kCmdFitSelection:
        // Needs a state but no selection, since running it with nothing selected clears the range.
        cmdUI->Enable(GetState() != nullptr);
        return 1;
    default:
        return 0;
    }
}
