// The kit's shader header names a member "slots": before Qt's headers.
#include "lishader.h"

#include "Widgets/LcSceneryEditorBasic.h"
#include "Widgets/LfEditorDialog.h"

#include "Api/LcApplication.h"
#include "Api/LcPrompter.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcThumbEdit.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfEntityHelpers.h"
#include "Utils/LfImage.h"
#include "Utils/LfPickSessionEntityOfType.h"
#include "Utils/LfTexts.h"
#include "Widgets/LcSEMatDropZone.h"
#include "Widgets/LcWidgetSceneryEditorBasic.h"

#include "liitface.h"
#include "lisesman.h"
#include "sn_api.h"
#include "sn_shidx.h"

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <new>

namespace
{
using Ed = LcSceneryEditorBasic;
// Bit 1 of kPartFlags hides a part, so a clear bit reads as shown. kKind steers the whole dialog:
// with 1 no part is shown, with 2 the parts can be edited, and with another value the box size
// alone stays enabled.
constexpr LtNat32 kKind = 0x908002, kSize = 0x90800C, kPartKind = 0xA08005, kPartFlags = 0xA0C001,
                  kImage = 0x8040, kAccess = 0x8000A;
constexpr LtNat32 kSceneType = 8, kSceneryType = 9, kMaterialType = 3, kTextureSpaceType = 13;
// These go into a bitfield write together with the bits concerned: kSetBits | 1 turns bit 1 on,
// kClearBits | 1 turns it off, so no caller has to read the old flags and merge them.
constexpr LtNat32 kSetBits = 0x40000000, kClearBits = 0x80000000;
constexpr LtNat32 kTextureSpaceClass = 0x50005;
constexpr unsigned kWidgetChangedMsg = 0xC0004, kEntityChangedMsg = 0xC0009;
// A marker value, not an address: it is handed to LiEntityMaskOperation as the starting mask and
// must not be dereferenced.
_LtEntityMask *const kEmptyMask = reinterpret_cast<_LtEntityMask *>(1);

// Ties one part's control numbers to the value its entity carries in kPartKind. The row order must
// agree with kBase, kSides and kTop, because the same index is used for m_parts, m_zones and the
// control arrays.
struct PartIds
{
    unsigned shown, group, button, scaleLabel, name, thumb;
    LtNat32 kind;
};
constexpr PartIds kIds[3] = {{Ed::kBaseShown, Ed::kBaseGroup, Ed::kBaseMaterial, Ed::kBaseScaleLabel,
                              Ed::kBaseName, Ed::kBaseScaleThumb, 2},
                             {Ed::kSidesShown, Ed::kSidesGroup, Ed::kSidesMaterial, Ed::kSidesScaleLabel,
                              Ed::kSidesName, Ed::kSidesScaleThumb, 3},
                             {Ed::kTopShown, Ed::kTopGroup, Ed::kTopMaterial, Ed::kTopScaleLabel,
                              Ed::kTopName, Ed::kTopScaleThumb, 4}};


// Null gives 0, which equals none of the type constants above, so callers can compare the result
// without a null test of their own.
LtNat32 TypeOf(_LtEntity *entity)
{
    return entity ? LiEntityGetType(entity, nullptr) : 0;
}

// Leaves out untouched when the entity is null or the variable can't be read. Callers therefore
// set their variable to 0 first, and some ignore the result and go on with that 0.
bool ReadWord(_LtEntity *entity, LtNat32 code, LtNat32 &out)
{
    LtData d{};
    if (!entity || LiEntityGetVariable(entity, code, &d) != 0)
        return false;
    out = d.value.n32;
    return true;
}

LtStatus WriteFlags(_LtEntity *entity, LtNat32 code, LtNat32 value)
{
    const LtData d = RlDataNat32(value, LtTypeBitfield);
    return LiEntitySetVariable(entity, code, &d);
}

// The entity's image as a 48 by 48 bitmap; none when it has no image.
QImage ImageOf(_LtEntity *entity)
{
    LtData d{};
    QImage picture;
    if (entity && LiEntityGetVariable(entity, kImage, &d) == 0 && d.value.ptr)
        LfImageToBitmap(static_cast<const _LtImage *>(d.value.ptr), 48, 48, &picture);
    return picture;
}

// Looks up the number of the scale argument in the "auto axis" texture space shader. ChangeScale
// takes 0 as not found and leaves the scale alone.
unsigned ScaleArgument()
{
    return LiShaderStringGetIndex("texture space", "auto axis", "scale");
}
} // namespace

// Makes the plain Qt controls and the default material. The thumbs and drop zones come later, in
// Init, and until then m_initialised keeps Refresh and Layout from touching those null pointers.
LcSceneryEditorBasic::LcSceneryEditorBasic(QWidget *parent) : LcDialog(parent)
{
    for (int part = 0; part < 3; ++part) {
        const PartIds &ids = kIds[part];
        m_groups[part] = new QLabel(this);
        LfSetControlId(m_groups[part], ids.group);
        m_shown[part] = new QCheckBox(this);
        LfSetControlId(m_shown[part], ids.shown);
        // The signal is clicked, not toggled, because Refresh calls setChecked: that call must not
        // come back as a user's click and change the scenery.
        connect(m_shown[part], &QCheckBox::clicked, this, [this, part] { OnPartShown(part); });
        m_buttons[part] = new QPushButton(this);
        m_buttons[part]->setIconSize(QSize(48, 48));
        LfSetControlId(m_buttons[part], ids.button);
        connect(m_buttons[part], &QPushButton::clicked, this, [this, part] { OnPickMaterial(part); });
        m_scaleLabels[part] = new QLabel(this);
        LfSetControlId(m_scaleLabels[part], ids.scaleLabel);
        m_names[part] = new QLabel(this);
        LfSetControlId(m_names[part], ids.name);
    }
    m_boxLabel = new QLabel(this);
    LfSetControlId(m_boxLabel, kBoxSizeLabel);
    m_boxLabelTop = new QLabel(this);
    LfSetControlId(m_boxLabelTop, kBoxSizeLabelTop);
    // The default material stands in for a part that has none. Its
    // thumbnail is not rendered here: a ray-traced thumbnail rendered on
    // the user-interface thread waits for workers whose progress reports
    // wait for that same thread.
    if (LtMaterial material = LiMaterialCreate()) {
        const QByteArray name = LfNotifyText(9519).toUtf8();
        m_defaultMaterial = LiEntityCreateMaterial(name.isEmpty() ? "Default" : name.constData(), material);
        LiMaterialDestroy(material);
    }
}

// A zone's window is deleted before the zone that hands it out. Thumbs and zone windows that are
// children of the dialog leave its child list when deleted here, so QWidget's destructor does not
// delete them a second time.
LcSceneryEditorBasic::~LcSceneryEditorBasic()
{
    if (m_defaultMaterial)
        LiEntityDestroy(m_defaultMaterial);
    for (LcSEMatDropZone *&zone : m_zones) {
        if (zone) {
            delete static_cast<QWidget *>(zone->GetWindow());
            delete zone;
        }
        zone = nullptr;
    }
    for (LcThumbEdit *thumb : m_scaleThumbs)
        delete thumb;
    delete m_boxThumb;
}

long LcSceneryEditorBasic::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned,
                                           unsigned, unsigned)
{
    return LfCreateEditorDialog<LcSceneryEditorBasic>(widget, parent, title);
}

// Finishes what the constructor began: texts, thumbs, drop zones and tool tips, then the first
// Refresh and Layout. Those two need the thumbs to exist, so they come last.
void LcSceneryEditorBasic::Init()
{
    LcResourceScope scope;
    // The qualified call goes past this class's own LFM_ModifyStyle, which could otherwise ask for
    // a layout before the thumbs are made.
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    // Both box size labels use text 9512, since Layout shows one or the other, depending on
    // whether the top part is visible.
    const std::pair<unsigned, int> texts[] = {
        {kBaseShown, 9502},       {kBaseGroup, 9503},   {kBaseMaterial, 9504},  {kSidesShown, 9505},
        {kBaseScaleLabel, 9506},  {kBaseName, 9507},    {kSidesGroup, 9508},    {kSidesMaterial, 9509},
        {kSidesScaleLabel, 9510}, {kSidesName, 9511},   {kBoxSizeLabel, 9512},  {kTopShown, 9513},
        {kTopGroup, 9514},        {kTopMaterial, 9515}, {kTopScaleLabel, 9516}, {kTopName, 9517},
        {kBoxSizeLabelTop, 9512}};
    for (const auto &[id, key] : texts) {
        QWidget *w = LfControl(this, id);
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            button->setText(LfNotifyText(key));
        else if (auto *label = qobject_cast<QLabel *>(w))
            label->setText(LfNotifyText(key));
    }
    const int everyMove = LfEditorMetric(2);
    auto makeThumb = [this, everyMove](unsigned id) {
        auto *thumb = new LcThumbEdit(everyMove, this);
        LfSetControlId(thumb, id);
        thumb->setText(QStringLiteral("thumb"));
        thumb->Initialise();
        thumb->SetSubRange(0.005, 10.0);
        return thumb;
    };
    for (int part = 0; part < 3; ++part)
        m_scaleThumbs[part] = makeThumb(kIds[part].thumb);
    m_boxThumb = makeThumb(kBoxSizeThumb);
    for (int part = 0; part < 3; ++part) {
        auto *zone = new LcSEMatDropZone;
        zone->SetDialog(this);
        // A zone whose creation reports bit 2, or which has no window, is thrown away and its slot
        // stays null. That is why later code tests m_zones[part] before using it.
        if ((zone->Create(this, "", 0x261) & 2) || !zone->GetWindow()) {
            delete static_cast<QWidget *>(zone->GetWindow());
            delete zone;
            continue;
        }
        m_zones[part] = zone;
        zone->SetDZWindow(m_buttons[part]);
        const LtNat32 material = kMaterialType;
        zone->SetDZEntityFilter(LiEntityMaskOperation(kEmptyMask, 0, 1, &material));
        if (auto *w = static_cast<QWidget *>(zone->GetWindow()))
            w->setToolTip(QString::fromUtf8(LfGetWidgetHelpString(76, static_cast<int>(kIds[part].button))));
    }
    // Control numbers are read back from the object names. Children with a name that is no number,
    // or with a number outside the range, are passed over, so a new control needs a number between
    // kBaseShown and kBoxSizeThumb to get a tip here and to be reached by EnableAll.
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        bool numbered = false;
        const unsigned id = w->objectName().toUInt(&numbered);
        if (numbered && id >= kBaseShown && id <= kBoxSizeThumb)
            ToolTipAddTool(w, LfGetWidgetHelpString(76, static_cast<int>(id)));
    }
    // The flag must be set before Refresh and Layout, which both return at once without it; Layout
    // also needs m_sizing.
    m_initialised = true;
    Refresh();
    m_sizing = true;
    Layout();
}

void LcSceneryEditorBasic::EnableAll(bool on)
{
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        bool numbered = false;
        const unsigned id = w->objectName().toUInt(&numbered);
        if (numbered && id >= kBaseShown && id <= kBoxSizeThumb)
            w->setEnabled(on);
    }
}

// Rebuilds m_parts from the scenery's children. A child of kind 3, for example, fills index 1. The
// first child of a kind wins and later ones are ignored; a part with no child keeps a null entity,
// which the editing methods test for.
void LcSceneryEditorBasic::ReadParts()
{
    m_parts = {};
    if (!m_scenery)
        return;
    for (_LtEntity *child : LfEntityChildren(m_scenery)) {
        LtNat32 kind = 0;
        if (!ReadWord(child, kPartKind, kind))
            continue;
        for (int part = 0; part < 3; ++part) {
            if (kind != kIds[part].kind || m_parts[part].entity)
                continue;
            PartState &p = m_parts[part];
            p.entity = child;
            LtNat32 flags = 0;
            // A part whose flags can't be read counts as hidden.
            p.shown = ReadWord(child, kPartFlags, flags) && !(flags & 1);
            p.material = LfEntityGetChildOfType(child, kMaterialType);
            p.textureSpace = LfEntityGetChildOfType(child, kTextureSpaceType);
        }
    }
}

// Brings the controls in line with the entities and writes nothing to them. It finds the scenery
// again on every call, either m_entity itself or the scenery child of a scene, so after a change
// it is enough to update m_entity and call this.
void LcSceneryEditorBasic::Refresh()
{
    if (!m_initialised)
        return;
    m_scenery = nullptr;
    if (TypeOf(m_entity) == kSceneryType)
        m_scenery = m_entity;
    else if (TypeOf(m_entity) == kSceneType)
        m_scenery = LfEntityGetChildOfType(m_entity, kSceneryType);
    if (!m_scenery) {
        m_parts = {};
        for (int part = 0; part < 3; ++part) {
            m_shown[part]->setChecked(false);
            m_pictures[part] = QImage();
            m_buttons[part]->setIcon(QIcon());
            m_names[part]->clear();
            if (m_zones[part])
                m_zones[part]->SetPart(nullptr);
        }
        EnableAll(false);
        return;
    }
    // Everything is enabled first and then narrowed by texture space, kind and access. A later
    // EnableAll(true) would undo the narrowing.
    EnableAll(true);
    ReadParts();
    for (int part = 0; part < 3; ++part) {
        const PartState &p = m_parts[part];
        m_shown[part]->setChecked(p.shown);
        // The part's own material comes first, then the default one if the part is shown,
        // otherwise none. A hidden part with its own material thus keeps its picture, while its
        // name is left blank below.
        _LtEntity *material = p.material ? p.material : (p.shown ? m_defaultMaterial : nullptr);
        m_pictures[part] = ImageOf(material);
        if (m_pictures[part].isNull()) {
            // A blank picture where there is no image to show.
            m_pictures[part] = QImage(48, 48, QImage::Format_RGB888);
            m_pictures[part].fill(palette().color(QPalette::Button));
        }
        m_buttons[part]->setIcon(QPixmap::fromImage(m_pictures[part]));
        m_names[part]->setText(p.shown && material ? QString::fromStdString(LfEntityName(material))
                                                   : QString());
        // This asks about the part's own material, not the default one standing in for it, which
        // is shown but is not attached to the part.
        const bool textured = LfEntityMaterialUsesTextureSpace(p.material) != 0;
        m_scaleLabels[part]->setEnabled(textured);
        m_scaleThumbs[part]->setEnabled(textured);
        if (m_zones[part])
            m_zones[part]->SetPart(p.entity);
    }
    // With kind 1 the check boxes are cleared but stay enabled, because ticking one is how the
    // user turns the scenery into kind 2 (see OnPartShown).
    LtNat32 kind = 0;
    ReadWord(m_scenery, kKind, kind);
    if (kind == 1) {
        for (int part = 0; part < 3; ++part) {
            m_parts[part].shown = false;
            m_shown[part]->setChecked(false);
        }
        m_boxThumb->setEnabled(false);
        m_boxLabelTop->setEnabled(false);
    } else if (kind == 2) {
        if (!m_parts[kBase].shown && !m_parts[kSides].shown && !m_parts[kTop].shown) {
            m_boxThumb->setEnabled(false);
            m_boxLabelTop->setEnabled(false);
        }
    } else {
        EnableAll(false);
        m_boxThumb->setEnabled(true);
        m_boxLabelTop->setEnabled(true);
        WarnOnce();
    }
    // Comes last so that it overrules the choices above. An access value of 1 lacks bit 2 and
    // disables everything, 3 leaves the controls as they are, and so does a value that can't be
    // read.
    LtNat32 access = 0;
    if (ReadWord(m_entity, kAccess, access) && !(access & 2))
        EnableAll(false);
}

void LcSceneryEditorBasic::WarnOnce()
{
    // Once for each scenery, and never from inside the notification that
    // refreshed the dialog: the box is shown when the event loop runs next.
    if (m_warned == m_scenery || m_warningPosted)
        return;
    // The scenery is marked when the message is queued, not when it is shown, so further refreshes
    // in between queue nothing. A different scenery met while one message waits is not marked and
    // can still get its own warning on a later Refresh.
    m_warned = m_scenery;
    m_warningPosted = 1;
    QPointer<LcSceneryEditorBasic> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_warningPosted = 0;
        const QByteArray text = LfNotifyText(8635).toUtf8();
        LcPrompter::Get().Message(self, text.constData());
    });
}

// Must run before an edit: it marks the scenery as edited, reads the parts afresh and gives parts
// without a texture space an "auto axis" one, which ChangeScale needs. Since it replaces m_parts,
// values read from there earlier may be out of date afterwards.
void LcSceneryEditorBasic::PrepareForChange()
{
    if (!m_scenery)
        return;
    LtNat32 flags = 0;
    if (ReadWord(m_scenery, kSceneryFlags, flags) && !(flags & kEditedBit))
        WriteFlags(m_scenery, kSceneryFlags, kSetBits | kEditedBit);
    ReadParts();
    // The base part's texture space decides for the whole scenery: once it is there, the loop is
    // not entered.
    if (m_parts[kBase].textureSpace)
        return;
    // An index of 0 means the shader is not known; then no space is made and the parts stay as
    // they were.
    const LtNat32 autoAxis = LiShaderStringGetIndex("texture space", "auto axis", nullptr);
    for (PartState &p : m_parts) {
        if (!p.entity || p.textureSpace)
            continue;
        LtShader shader = autoAxis ? LiShaderCreateByIndex(kTextureSpaceClass, autoAxis) : nullptr;
        _LtEntity *space = shader ? LiEntityCreateTextureSpace("auto axis", shader) : nullptr;
        if (shader)
            LiShaderDestroy(shader);
        if (!space)
            continue;
        // Bit 2 of the part's flags is on just while the space is being attached. The clearing
        // write below runs whether or not the attachment worked.
        WriteFlags(p.entity, kPartFlags, kSetBits | 2);
        // Bit 2 in the status means the space was not attached, so it still belongs to this method
        // and has to be destroyed.
        if (LiEntitySetEntity(p.entity, space, nullptr, 0x30000) & 2)
            LiEntityDestroy(space);
        else
            p.textureSpace = space;
        WriteFlags(p.entity, kPartFlags, kClearBits | 2);
    }
}

// While m_selfReport is set, LFM_EntityChanged skips its Refresh, so the dialog does not rebuild
// itself in the middle of its own edit. The flag is put back to 0, not to its former value, so
// calls must not be nested.
void LcSceneryEditorBasic::ReportOwnChange(_LtEntity *entity, unsigned flags)
{
    m_selfReport = 1;
    if (LcApplication *app = LfApp())
        app->EntityChanged(entity, flags);
    m_selfReport = 0;
}

// Turns one part on or off. The new state comes from m_parts, not from the check box: a shown part
// gets bit 1 set and becomes hidden, a hidden one gets it cleared.
void LcSceneryEditorBasic::OnPartShown(int part)
{
    // The click has already flipped the check box, so Refresh is needed to put it back to the real
    // state.
    if (m_selfReport || !m_scenery) {
        Refresh();
        return;
    }
    LfEditorCancelRender();
    PrepareForChange();
    LtNat32 kind = 0;
    ReadWord(m_scenery, kKind, kind);
    // Turning a scenery into kind 2 leaves just the clicked part visible. Clicking the sides with
    // kind 1 sets the hidden bit on base and top; the sides are noted as not shown, so the write
    // below clears their bit. PrepareForChange runs again because the parts are read anew after
    // the change of kind.
    if (kind != 2) {
        const LtData box = RlDataNat32(2, LtTypeEnum);
        LiEntitySetVariable(m_scenery, kKind, &box);
        PrepareForChange();
        for (int other = 0; other < 3; ++other) {
            if (other == part || !m_parts[other].entity)
                continue;
            WriteFlags(m_parts[other].entity, kPartFlags, kSetBits | 1);
            m_parts[other].shown = false;
        }
        m_parts[part].shown = false;
    }
    if (_LtEntity *entity = m_parts[part].entity) {
        WriteFlags(entity, kPartFlags, (m_parts[part].shown ? kSetBits : kClearBits) | 1);
        ReportOwnChange(m_entity, 0x2000);
        ReportOwnChange(entity, 0x4000);
    }
    Refresh();
    LfSendGenMsgToParent(this, kWidgetChangedMsg, nullptr, nullptr, nullptr, 0);
}

// Lets the widget's own handler choose a material first and falls back on the session's chooser,
// then binds a reference to the choice, not the chosen entity itself.
void LcSceneryEditorBasic::OnPickMaterial(int part)
{
    _LtEntity *target = m_parts[part].entity;
    if (!target)
        return;
    // Starts at a non-zero value so that the chooser opens when there is no widget to ask. A
    // handler that sets it to 0 has the last word: if it then returns null, nothing changes.
    unsigned status = 2;
    _LtEntity *chosen = nullptr;
    LcApplication *app = LfApp();
    if (auto *widget =
            dynamic_cast<LcWidgetSceneryEditorBasic *>(app ? app->WidgetFromWinObject(this) : nullptr)) {
        if (part == kTop)
            chosen = widget->OnPickTopMaterial(&status);
        else if (part == kSides)
            chosen = widget->OnPickSidesMaterial(&status);
        else
            chosen = widget->OnPickBaseMaterial(&status);
    }
    if (status != 0)
        chosen = LfPickSessionEntityOfType(kMaterialType, this, Font(), 1);
    if (!chosen)
        return;
    LfEditorCancelRender();
    PrepareForChange();
    if (_LtEntity *reference = LiEntityCreateReference(nullptr, chosen)) {
        if (LiEntitySetEntity(target, reference, nullptr, 0x30000) & 2)
            LiEntityDestroy(reference);
    }
    Refresh();
    LfSendGenMsgToParent(this, kWidgetChangedMsg, nullptr, nullptr, nullptr, 0);
}

void LcSceneryEditorBasic::MaterialDropped()
{
    Refresh();
    LfSendGenMsgToParent(this, kWidgetChangedMsg, nullptr, nullptr, nullptr, 0);
}

// Adds change to the scale of the part's texture space and returns the new value, or 0 when there
// is no space, no argument or no real number to change.
double LcSceneryEditorBasic::ChangeScale(int part, double change, double step)
{
    _LtEntity *space = m_parts[part].textureSpace;
    const unsigned argument = ScaleArgument();
    LtData d{};
    if (!space || !argument || (LfShaderArgGet(space, argument, kArgQueryValue, d) & 2) ||
        (d.type != LtTypeFloat && d.type != LtTypeDouble))
        return 0;
    // A result that goes too low becomes one step: 0.3 with a change of -0.5 and a step of 0.01
    // gives 0.01, not -0.2. The top part does not accept exactly 0 either, while base and sides
    // do.
    double scale = d.value.d + change;
    if (part == kTop ? scale <= 0 : scale < 0)
        scale = step;
    LfShaderArgSet(space, argument, RlDataReal(scale, d.type));
    return scale;
}

// Adds the same change to all three sizes, each with its own lower limit: (1, 2, 0.25) with a
// change of -0.5 and a step of 0.01 becomes (0.5, 1.5, 0.01). A box pushed to the limit therefore
// loses its proportions.
void LcSceneryEditorBasic::ChangeBoxSize(double change, double step)
{
    LtData d{};
    if (!m_scenery || LiEntityGetVariable(m_scenery, kSize, &d) != 0)
        return;
    for (int i = 0; i < 3; ++i) {
        d.value.v[i] += change;
        if (d.value.v[i] < 0)
            d.value.v[i] = step;
    }
    LiEntitySetVariable(m_scenery, kSize, &d);
}

// Follows a thumb drag from button down through the moves to button up. param0 holds the message,
// param1 the thumb and param2 the report; without a report nothing happens.
unsigned LcSceneryEditorBasic::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id != LcThumbEdit::kMouseReport)
        return LcDialog::LFM_GenUserMsg(id, param0, param1, param2);
    const auto message = static_cast<unsigned>(reinterpret_cast<uintptr_t>(param0));
    const auto *report = static_cast<const LtThumbReport *>(param2);
    if (!report)
        return 0;
    if (message == LcThumbEdit::kButtonDown) {
        m_dragging = 1;
        m_dragChanged = 0;
        // A step that is not a double counts as 0, which makes every change in this drag 0, so
        // nothing is edited.
        m_step = report->step.type == LtTypeDouble ? report->step.value.d : 0;
        m_lastX = report->x;
        m_dragThumb = param1;
        return 0;
    }
    if ((message != LcThumbEdit::kMouseMove && message != LcThumbEdit::kButtonUp) || !m_dragging)
        return 0;
    // The change is measured from the last report, not from the start of the drag: moving from x
    // 100 to 104 with a step of 0.01 adds 0.04. m_lastX has to follow at once, or the same
    // distance would be added again.
    const double change = (report->x - m_lastX) * m_step;
    m_lastX = report->x;
    const bool ending = message == LcThumbEdit::kButtonUp;
    if (ending)
        m_dragging = 0;
    bool applied = false;
    if (change != 0) {
        LfEditorCancelRender();
        PrepareForChange();
        for (int part = 0; part < 3; ++part)
            if (param1 == m_scaleThumbs[part]) {
                ChangeScale(part, change, m_step);
                applied = true;
            }
        if (param1 == m_boxThumb) {
            ChangeBoxSize(change, m_step);
            applied = true;
        }
        m_dragChanged |= applied ? 1 : 0;
    }
    // A release often brings no movement of its own, so m_dragChanged makes sure that a drag which
    // did change something still ends with a final notice. The widget message carries 1 during the
    // drag and 0 at its end.
    if (applied || (ending && m_dragChanged)) {
        m_selfReport = 1;
        LfSendGenMsgToParent(this, kEntityChangedMsg, m_entity, reinterpret_cast<void *>(uintptr_t{0x2000}),
                             nullptr, 0);
        m_selfReport = 0;
        LfSendGenMsgToParent(this, kWidgetChangedMsg, reinterpret_cast<void *>(uintptr_t{ending ? 0u : 1u}),
                             nullptr, nullptr, 0);
    }
    return 0;
}

// Takes a scene or a scenery and answers 0x20000000 to anything else, including null and the
// entity already being edited.
unsigned LcSceneryEditorBasic::LFM_SetEntity(_LtEntity *entity, int flag)
{
    const LtNat32 type = TypeOf(entity);
    if (!CanSetEntity() || !entity || entity == m_entity || (type != kSceneType && type != kSceneryType))
        return 0x20000000;
    m_entity = entity;
    Refresh();
    return LcDialog::LFM_SetEntity(entity, flag);
}

unsigned LcSceneryEditorBasic::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags)
{
    // Lets through flags whose low twelve bits lie from 0x800 to 0xBFF: 0x900 passes, 0xD00 does
    // not. If it is the scenery inside a scene that was exchanged, m_entity stays and Refresh
    // looks up the scenery again.
    if ((flags & 0x800) && (flags & 0xFFF) < 0xC00) {
        if (oldEntity && oldEntity == m_entity) {
            m_entity = newEntity;
            Refresh();
        } else if (oldEntity && oldEntity == m_scenery) {
            Refresh();
        }
    }
    return LcDialog::LFM_ExchangeEntity(oldEntity, newEntity, flags);
}

unsigned LcSceneryEditorBasic::LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    // Losing the scenery ends the editing even when m_entity is the scene around it. With m_entity
    // null, Refresh clears m_scenery and the parts and disables the controls.
    if (entity && (entity == m_entity || entity == m_scenery)) {
        m_entity = nullptr;
        Refresh();
    }
    return LcDialog::LFM_RemoveEntity(parent, entity);
}

unsigned LcSceneryEditorBasic::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    if (entity && (entity == m_entity || entity == m_scenery)) {
        m_entity = nullptr;
        m_scenery = nullptr;
        // A new scenery may be given the address of the deleted one; without this reset it would
        // be taken as already warned about.
        if (m_warned == entity)
            m_warned = nullptr;
        Refresh();
    }
    return LcDialog::LFM_DeleteEntity(entity, name);
}

unsigned LcSceneryEditorBasic::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    if (!m_selfReport && (flags & (0x2000 | 0x4)))
        Refresh();
    return LcDialog::LFM_EntityChanged(entity, flags);
}

unsigned LcSceneryEditorBasic::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    // A bit named in neither argument keeps its setting, and one named in both ends up on, because
    // add decides.
    const unsigned long long named = remove | add;
    if (named & LcWidgetSceneryEditorBasic::kBoxTopBit)
        m_boxTop = (add & LcWidgetSceneryEditorBasic::kBoxTopBit) ? 1 : 0;
    if (named & LcWidgetSceneryEditorBasic::kDropZonesBit)
        m_dropZones = (add & LcWidgetSceneryEditorBasic::kDropZonesBit) ? 1 : 0;
    const unsigned result = LcDialog::LFM_ModifyStyle(remove, add);
    if (named & (LcWidgetSceneryEditorBasic::kBoxTopBit | LcWidgetSceneryEditorBasic::kDropZonesBit)) {
        m_sizing = true;
        Layout();
    }
    return result;
}

unsigned LcSceneryEditorBasic::LFM_ModifyControl(unsigned id, void *value, int children)
{
    // The number travels inside the pointer itself, so value must not be dereferenced for these
    // two codes.
    const auto n = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
    if (id == LcWidgetSceneryEditorBasic::kTextureResolutionCode) {
        if (m_boxThumb)
            m_boxThumb->SetResolution(n);
        return 0;
    }
    if (id == LcWidgetSceneryEditorBasic::kScaleResolutionCode) {
        for (LcThumbEdit *thumb : m_scaleThumbs)
            if (thumb)
                thumb->SetResolution(n);
        return 0;
    }
    return LcDialog::LFM_ModifyControl(id, value, children);
}

unsigned LcSceneryEditorBasic::LFM_SetFont(void *font)
{
    LcDialog::LFM_SetFont(font);
    if (font)
        LfSetDialogFont(this, static_cast<const QFont *>(font), 1);
    return 0;
}

unsigned LcSceneryEditorBasic::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0) {
        m_sizing = true;
        Layout();
    }
    return 0;
}

void LcSceneryEditorBasic::resizeEvent(QResizeEvent *event)
{
    LcDialog::resizeEvent(event);
    m_sizing = true;
    Layout();
}

// Places the controls from top to bottom. Callers set m_sizing to ask for it, and a call without
// that request does nothing.
void LcSceneryEditorBasic::Layout()
{
    if (!m_sizing || !m_initialised)
        return;
    // Cleared before setGeometry, which can raise a resize event that sets it again and runs
    // Layout from within. That inner call asks for the same geometry, so it goes no deeper.
    m_sizing = false;
    QWidget *parent = parentWidget();
    const int a = std::max(LfEditorMetric(0), 4), b = std::max(LfEditorMetric(1), 4);
    if (parent && IsAutoResizable())
        setGeometry(a, b, std::max(0, parent->width() - 2 * a), std::max(0, parent->height() - 2 * b));
    const int w = std::max(width(), 200);
    const int row = std::max(fontMetrics().height() + 6, 22);
    int y = b;
    for (int part : {kBase, kSides, kTop}) {
        const bool visible = part != kTop || m_boxTop;
        for (QWidget *c :
             std::initializer_list<QWidget *>{m_groups[part], m_shown[part], m_buttons[part],
                                              m_scaleLabels[part], m_names[part], m_scaleThumbs[part]})
            c->setVisible(visible);
        if (!visible)
            continue;
        m_groups[part]->setGeometry(a, y, w - 2 * a, row);
        y += row;
        // With a and b at 4, a width of 200 and rows of 22, the button starts at 200 - 12 - 52 =
        // 136 and the texts are 124 wide. The first group sits at y 4, its controls at 26, and the
        // next part begins at 26 + 66 + 4 = 96.
        const int buttonX = w - 3 * a - 52;
        m_buttons[part]->setGeometry(buttonX, y, 52, 52);
        m_shown[part]->setGeometry(2 * a, y, buttonX - 3 * a, row);
        m_names[part]->setGeometry(2 * a, y + row, buttonX - 3 * a, row);
        m_scaleLabels[part]->setGeometry(2 * a, y + 2 * row, (buttonX - 3 * a) / 2, row);
        m_scaleThumbs[part]->MoveAndSizeToBitmap(2 * a + (buttonX - 3 * a) / 2, y + 2 * row);
        y += std::max(52, 3 * row) + b;
        if (LcSEMatDropZone *zone = m_zones[part])
            if (auto *window = static_cast<QWidget *>(zone->GetWindow())) {
                const bool covers = m_dropZones && visible;
                // The zone's window lies exactly over the button to receive drops there, and is
                // raised because the button would otherwise cover it. With drop zones turned off
                // it shrinks to an empty rectangle.
                window->setGeometry(covers ? m_buttons[part]->geometry() : QRect());
                window->raise();
            }
    }
    // The two labels take turns, but there is one box thumb for both, placed below the last
    // visible part.
    m_boxLabel->setVisible(!m_boxTop);
    m_boxLabelTop->setVisible(m_boxTop);
    QLabel *boxLabel = m_boxTop ? m_boxLabelTop : m_boxLabel;
    boxLabel->setGeometry(2 * a, y, w / 2, row);
    m_boxThumb->MoveAndSizeToBitmap(2 * a + w / 2, y);
}
