// The bar's texture-space page.
#include "lisesman.h"

#include "panels/ZurenderTextureSpacePage.h"

#include "app/LcOmWaitCursor.h"
#include "element/LcOwVistrelElement.h"
#include "geomnode/LcOaExGeometry.h"
#include "kernel/LcOpKernel.h"
#include "panels/ZurenderTextureSpaceEditDialog.h"
#include "panels/ZurenderTextureSpaceFit.h"
#include "path/LcOaPathLink.h"
#include "resource/LcOwVistrelResourceFile.h"
#include "scope/ZurenderEditScope.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpSelectionElement.h"
#include "texture/LcOwTextureSpace.h"
#include "texture/LcOwTextureSpaceDict.h"

#include <QPushButton>
#include <QRadioButton>

namespace
{
// The three arrays kIds, kTexts and m_buttons run in parallel, so an entry's position matters:
// kIds[5] is kEdit, kTexts[5] is "Edit...". The five mappings must come first, because
// OnInitDialog makes a radio button for each index below 5 and a push button for the rest.
constexpr int kIds[9] = {ZurenderTextureSpacePage::kBox,      ZurenderTextureSpacePage::kPlane,
                         ZurenderTextureSpacePage::kCylinder, ZurenderTextureSpacePage::kSphere,
                         ZurenderTextureSpacePage::kExplicit, ZurenderTextureSpacePage::kEdit,
                         ZurenderTextureSpacePage::kReset,    ZurenderTextureSpacePage::kAlign,
                         ZurenderTextureSpacePage::kFit};
constexpr const char *kTexts[9] = {"Box",     "Plane", "Cylinder", "Sphere", "Explicit",
                                   "Edit...", "Reset", "Align",    "Fit"};
constexpr int kMappingButtons[5] = {ZurenderTextureSpacePage::kBox, ZurenderTextureSpacePage::kPlane,
                                    ZurenderTextureSpacePage::kCylinder, ZurenderTextureSpacePage::kSphere,
                                    ZurenderTextureSpacePage::kExplicit};

const LcOpSelection *SelectionOf(LcOpState *state)
{
    const LcOpSelectionElement *element =
        state ? LcOpSelectionElement::Get(static_cast<const LcOpState *>(state)) : nullptr;
    return element ? &element->Get() : nullptr;
}

const LcOwVistrelElement *ElementOf(LcOpState *state)
{
    return state ? LcOwVistrelElement::Get(static_cast<const LcOpState *>(state)) : nullptr;
}

// The static cast is valid only because IsGeometry is asked first. A null link, a link without a
// node and a node of another kind all give null, which SelectedGeometry skips.
const LcOaExGeometry *GeometryOf(const LcOaPathLink *link)
{
    const LcOaNode *node = link ? link->GetNode() : nullptr;
    return node && node->IsGeometry() ? static_cast<const LcOaExGeometry *>(node) : nullptr;
}
} // namespace

ZurenderTextureSpacePage::ZurenderTextureSpacePage(QWidget *parent)
    : LcOmResizablePropertyPage(kTemplate, parent)
{
    setObjectName(QStringLiteral("ZurenderTextureSpacePage"));
}

ZurenderTextureSpacePage::~ZurenderTextureSpacePage()
{
    m_dialog.reset();
    EndWatch();
}

void ZurenderTextureSpacePage::AttachState(LcOpState *state)
{
    m_state = state;
    if (!state)
        return;
    // The two bits are the ones Notify tests, and the element class is the one NotifyElement
    // compares against. A new reaction in either method needs its bit or class here too.
    BeginWatch(state, kSelectionBit | kSceneBit);
    AddWatch(LcOwVistrelElement::GetClass());
}

int ZurenderTextureSpacePage::MappingOf(int id)
{
    // The ids do not follow the order of the mapping values: kSphere is 15154 but maps to 3,
    // kPlane is 15155 but maps to 1, and the value 4 is not used. The table therefore cannot
    // become a subtraction. Since eBOX is 0, callers must test for >= 0 and not for nonzero.
    switch (id) {
    case kBox:
        return eBOX;
    case kPlane:
        return ePLANE;
    case kCylinder:
        return eCYLINDER;
    case kSphere:
        return eSPHERE;
    case kExplicit:
        return eEXPLICIT;
    default:
        return -1;
    }
}

int ZurenderTextureSpacePage::ButtonOf(int mapping)
{
    for (int id : kMappingButtons)
        if (MappingOf(id) == mapping)
            return id;
    // Zero is none of the button ids, so it marks a mapping without a button, such as 4.
    return 0;
}

// Before OnInitDialog the array holds nulls, so Checked then answers 0 and the two setters do
// nothing; callers need no test of their own.
QAbstractButton *ZurenderTextureSpacePage::Button(int id) const
{
    for (int i = 0; i < 9; ++i)
        if (kIds[i] == id)
            return m_buttons[i];
    return nullptr;
}

int ZurenderTextureSpacePage::Checked(int id) const
{
    QAbstractButton *button = Button(id);
    return button && button->isChecked() ? 1 : 0;
}

void ZurenderTextureSpacePage::SetChecked(int id, int on)
{
    if (QAbstractButton *button = Button(id))
        button->setChecked(on != 0);
}

void ZurenderTextureSpacePage::SetEnabled(int id, int on)
{
    if (QAbstractButton *button = Button(id))
        button->setEnabled(on != 0);
}

int ZurenderTextureSpacePage::OnInitDialog()
{
    if (m_initialised)
        return 1;
    // Set before the work below, because Enable only stores its argument and UpdateFromSelection
    // returns at once while this is 0.
    m_initialised = 1;
    for (int i = 0; i < 9; ++i) {
        const bool mapping = i < 5;
        QAbstractButton *button = mapping ? static_cast<QAbstractButton *>(new QRadioButton(kTexts[i], this))
                                          : static_cast<QAbstractButton *>(new QPushButton(kTexts[i], this));
        // The page decides which mapping shows checked, none included.
        if (mapping)
            static_cast<QRadioButton *>(button)->setAutoExclusive(false);
        button->setObjectName(QString("zurenderTextureSpace%1").arg(kIds[i]));
        // The column starts 110 pixels from the right edge but never left of 4: a width of 300
        // gives x = 190, a width of 90 gives 4 instead of -20. Rows are 28 apart, so the last one
        // (i = 8) is at y = 232.
        button->setGeometry(std::max(width() - 110, 4), 8 + i * 28, 100, 24);
        AddControl(button, LcOmDlgItemEnum::eRT_NONE, LcOmDlgItemEnum::eRT_ANCHOR,
                   LcOmDlgItemEnum::eRT_ANCHOR, LcOmDlgItemEnum::eRT_NONE);
        m_buttons[i] = button;
        const int id = kIds[i];
        // The signal is clicked and not toggled: setChecked does not emit clicked, so showing a
        // selection's mapping through SetChecked does not start an edit. A result of -1 from
        // MappingOf sends the id on to the command tests.
        QObject::connect(button, &QAbstractButton::clicked, this, [this, id] {
            if (MappingOf(id) >= 0)
                OnMapping(MappingOf(id));
            else if (id == kEdit)
                OnEdit();
            else if (id == kReset)
                OnReset();
            else if (id == kAlign)
                OnAlign();
            else if (id == kFit)
                OnFit();
        });
    }
    // Plays back the last request stored before the buttons existed; UpdateFromSelection then sets
    // the states from the actual selection.
    Enable(m_pending_enable);
    UpdateFromSelection();
    return 1;
}

// The number of items need not equal SelectedPathCount, since tails that are not geometry are
// dropped. Code that needs exactly one item therefore tests both counts.
std::vector<const LcOaExGeometry *> ZurenderTextureSpacePage::SelectedGeometry() const
{
    std::vector<const LcOaExGeometry *> out;
    const LcOpSelection *selection = SelectionOf(m_state);
    if (!selection)
        return out;
    for (LcOpSelectPathIt it = selection->BeginTailContained(); it.IsValid(); ++it)
        if (const LcOaExGeometry *geometry = GeometryOf(it.Current()))
            out.push_back(geometry);
    return out;
}

int ZurenderTextureSpacePage::SelectedPathCount() const
{
    const LcOpSelection *selection = SelectionOf(m_state);
    return selection ? selection->GetNumPaths() : 0;
}

int ZurenderTextureSpacePage::MappingOf(const LcOaExGeometry *geometry) const
{
    const LcOwVistrelElement *element = ElementOf(m_state);
    if (element)
        if (const LcOwTextureSpace *record = element->GetTextureSpaceDict().Find(geometry))
            return int(record->GetMapping());
    return LcOwVistrelElement::HasTextureCoordinates(geometry) ? eEXPLICIT : eBOX;
}

// Enable reads the checked buttons to decide on Edit, Align and Fit. A caller that changes the
// checks afterwards must set these three again, as UpdateFromSelection does. With on = 0 all nine
// buttons go off.
void ZurenderTextureSpacePage::Enable(int on)
{
    if (!m_initialised) {
        m_pending_enable = on;
        return;
    }
    for (int id : {kBox, kSphere, kCylinder, kPlane, kReset})
        SetEnabled(id, on);
    // Explicit needs texture coordinates on every selected item.
    int explicitOk = on && ElementOf(m_state) && SelectedPathCount() > 0;
    // The count above must be positive, or an empty selection would pass this loop untested. It
    // also guarantees that the selection is not null here. The loop ends at the first path without
    // texture coordinates.
    if (explicitOk) {
        const LcOpSelection *selection = SelectionOf(m_state);
        for (int i = 0; i < selection->GetNumPaths() && explicitOk; ++i)
            explicitOk = LcOwVistrelElement::HasTextureCoordinates(selection->GetPath(i));
    }
    SetEnabled(kExplicit, explicitOk);
    // With no mapping checked, as for a mixed selection, this branch is taken too: Align and Fit
    // go on, while Edit gets 0 because none of its three mappings is checked.
    if (on && !Checked(kBox) && !Checked(kExplicit)) {
        SetEnabled(kAlign, 1);
        SetEnabled(kFit, 1);
        SetEnabled(kEdit, Checked(kSphere) || Checked(kPlane) || Checked(kCylinder));
    } else {
        SetEnabled(kEdit, 0);
        SetEnabled(kAlign, 0);
        SetEnabled(kFit, 0);
    }
}

void ZurenderTextureSpacePage::UpdateFromSelection()
{
    if (!m_initialised)
        return;
    if (SelectedPathCount() == 0) {
        Enable(0);
        for (int id : kMappingButtons)
            SetChecked(id, 0);
        return;
    }
    Enable(1);
    const int single = SelectedPathCount() == 1;
    // -1 means that no item has been seen yet; 0 would not do, as it is eBOX. Items with mappings
    // 3, 3, 1 set common to 3 and leave through the mixed branch at the third.
    int common = -1;
    const std::vector<const LcOaExGeometry *> items = SelectedGeometry();
    for (const LcOaExGeometry *geometry : items) {
        const int mapping = MappingOf(geometry);
        if (common < 0) {
            common = mapping;
        } else if (mapping != common) {
            // Mixed: no mapping shows, Align and Fit act on each item.
            for (int id : kMappingButtons)
                SetChecked(id, 0);
            // Enable(1) ran above with the checks of the previous selection, so the three states
            // are set again here.
            SetEnabled(kEdit, 0);
            SetEnabled(kAlign, 1);
            SetEnabled(kFit, 1);
            UpdateEditDialog();
            return;
        }
    }
    // Paths are selected but none gave a geometry item: the page shows Box, which also turns Edit,
    // Align and Fit off below.
    if (common < 0)
        common = eBOX;
    for (int id : kMappingButtons)
        SetChecked(id, MappingOf(id) == common);
    const int flat = common == eBOX || common == eEXPLICIT;
    SetEnabled(kAlign, !flat);
    SetEnabled(kFit, !flat);
    // One path is not enough for Edit: it must also give exactly one geometry item, because the
    // dialog takes a single target.
    if (flat || !single || items.size() != 1) {
        SetEnabled(kEdit, 0);
        UpdateEditDialog();
    } else {
        SetEnabled(kEdit, 1);
        // Must come after the checks are set, because this method closes the dialog unless Plane,
        // Cylinder or Sphere is checked.
        ShowSelectionInEditDialog();
    }
}

void ZurenderTextureSpacePage::OnMapping(int mapping)
{
    LcOmWaitCursor wait;
    const std::vector<const LcOaExGeometry *> items = SelectedGeometry();
    if (SelectedPathCount() > 0) {
        // While this is set NotifyElement returns at once, so the element changes made between
        // Begin and End do not refresh the page item by item. The code after the scope brings the
        // buttons and the dialog up to date instead.
        m_applying = 1;
        ZurenderEditScope scope;
        scope.Begin(m_state, static_cast<LcOwVistrelResourceFile::StringId>(kEditTitle));
        for (const LcOaExGeometry *geometry : items)
            LcOwVistrelElement::DeltaAddTextureSpaceMapping(m_state, geometry, mapping, nullptr);
        scope.End();
        m_applying = 0;
    }
    // The radio buttons are not exclusive, so a click on the checked one unchecks it and a click
    // on another leaves the old one checked. This loop restores exactly one check, and does so
    // even when nothing is selected.
    for (int id : kMappingButtons)
        SetChecked(id, MappingOf(id) == mapping);
    ShowSelectionInEditDialog();
    if (mapping == eBOX || mapping == eEXPLICIT) {
        SetEnabled(kEdit, 0);
        SetEnabled(kAlign, 0);
        SetEnabled(kFit, 0);
        // A box or the model's coordinates have nothing to edit.
        if (m_dialog && m_dialog->isVisible())
            m_dialog->OnCancel();
    } else {
        // Edit needs one path with one item, whereas Align and Fit run over every selected item
        // that has a record.
        SetEnabled(kEdit, ElementOf(m_state) && items.size() == 1 && SelectedPathCount() == 1);
        SetEnabled(kAlign, 1);
        SetEnabled(kFit, 1);
    }
}

void ZurenderTextureSpacePage::RunOnRecords(Command command)
{
    if (SelectedPathCount() == 0 || !ElementOf(m_state))
        return;
    LcOmWaitCursor wait;
    m_applying = 1;
    ZurenderEditScope scope;
    scope.Begin(m_state, static_cast<LcOwVistrelResourceFile::StringId>(kEditTitle));
    for (const LcOaExGeometry *geometry : SelectedGeometry()) {
        // The element and the record are looked up again on each pass, so no pointer obtained
        // before the previous item's edit is used after it.
        const LcOwVistrelElement *element = ElementOf(m_state);
        const LcOwTextureSpace *record = element ? element->GetTextureSpaceDict().Find(geometry) : nullptr;
        // An item without a record is left as it is; none of the three commands creates one for
        // it.
        if (!record)
            continue;
        switch (command) {
        case eRESET_COMMAND:
            // Reset makes the same call as choosing the item's current mapping again, so a sphere
            // (3) stays a sphere.
            LcOwVistrelElement::DeltaAddTextureSpaceMapping(m_state, geometry, int(record->GetMapping()),
                                                            nullptr);
            break;
        case eALIGN_COMMAND:
            ZurenderTextureSpaceFit::Align(m_state, geometry);
            break;
        case eFIT_COMMAND:
            ZurenderTextureSpaceFit::Fit(m_state, geometry);
            break;
        }
    }
    scope.End();
    m_applying = 0;
    // NotifyElement ignored the changes made above, so an open dialog is refreshed here.
    ShowSelectionInEditDialog();
}

void ZurenderTextureSpacePage::OnReset()
{
    RunOnRecords(eRESET_COMMAND);
}

void ZurenderTextureSpacePage::OnAlign()
{
    RunOnRecords(eALIGN_COMMAND);
}

void ZurenderTextureSpacePage::OnFit()
{
    RunOnRecords(eFIT_COMMAND);
}

// The dialog is made at the first press and then kept. It is shown only for one path with one item
// that has a record, since the record supplies the entity to edit.
void ZurenderTextureSpacePage::OnEdit()
{
    if (!m_dialog)
        m_dialog = std::make_unique<ZurenderTextureSpaceEditDialog>(m_state, window());
    if (!ElementOf(m_state) || SelectedPathCount() != 1)
        return;
    const std::vector<const LcOaExGeometry *> items = SelectedGeometry();
    if (items.size() != 1)
        return;
    // The cast gives access to a record that is not const, whose entity goes to the dialog;
    // nothing is written here.
    auto *element = const_cast<LcOwVistrelElement *>(ElementOf(m_state));
    LcOwTextureSpace *record = element->GetTextureSpaceDict().Find(items.front());
    if (!record)
        return;
    m_dialog->SetTarget(record->GetEntity(), items.front(), int(record->GetMapping()));
    m_dialog->show();
    m_dialog->raise();
}

// Refreshes or closes a dialog that is already visible and never opens one; that is left to
// OnEdit.
void ZurenderTextureSpacePage::ShowSelectionInEditDialog()
{
    if (!m_dialog || !m_dialog->isVisible())
        return;
    _LtEntity *entity = nullptr;
    const LcOaExGeometry *node = nullptr;
    int mapping = 0;
    if (SelectedPathCount() == 1) {
        const LcOpSelection *selection = SelectionOf(m_state);
        node = GeometryOf(selection->GetPath(0));
        if (!node) {
            m_dialog->OnCancel();
            SetEnabled(kEdit, 0);
            return;
        }
        auto *element = const_cast<LcOwVistrelElement *>(ElementOf(m_state));
        if (LcOwTextureSpace *record = element ? element->GetTextureSpaceDict().Find(node) : nullptr) {
            entity = record->GetEntity();
            mapping = int(record->GetMapping());
        } else {
            // Without a record there is no entity, so the node is cleared too and the dialog does
            // not get one without the other.
            node = nullptr;
        }
    }
    if (Checked(kBox) || Checked(kExplicit) || !(Checked(kPlane) || Checked(kSphere) || Checked(kCylinder))) {
        m_dialog->OnCancel();
        return;
    }
    // Several items that share a plane, cylinder or sphere mapping arrive here with a null entity,
    // a null node and mapping 0, so the dialog stays open without a target.
    m_dialog->SetTarget(entity, node, mapping);
    m_dialog->show();
}

void ZurenderTextureSpacePage::UpdateEditDialog()
{
    if (!m_dialog || !m_dialog->isVisible())
        return;
    if (Checked(kBox) || Checked(kExplicit))
        m_dialog->OnCancel();
    else
        ShowSelectionInEditDialog();
}

void ZurenderTextureSpacePage::Notify(unsigned parts, Access)
{
    // One call can carry both bits (0x60000). The selection goes first, so that Enable in the
    // second step reads the checks of the new selection.
    if (parts & kSelectionBit)
        UpdateFromSelection();
    if (parts & kSceneBit) {
        // Only a kernel can say whether it is empty; a null state or one of another type gives
        // null here and turns the buttons off.
        const auto *kernel = dynamic_cast<const LcOpKernel *>(m_state);
        Enable(kernel && !kernel->IsEmpty() && SelectedPathCount() > 0);
        UpdateEditDialog();
    }
}

void ZurenderTextureSpacePage::NotifyElement(const LcOpElementClass *elementClass, unsigned, Access)
{
    if (m_applying || elementClass != LcOwVistrelElement::GetClass())
        return;
    UpdateFromSelection();
    UpdateEditDialog();
}
