/*
 * Shows a scenery's size, the third component of its vector and its turn angle, and writes back
 * what is typed, slid or dragged. m_edited is the entity handed in; ReadSimpleScenery finds
 * m_scenery from it and refills the controls. OnValueKillFocus, OnHScroll and LFM_GenUserMsg take
 * the input, and each then writes, rereads and calls Announce. m_reading and m_busy keep signals
 * raised during that work from counting as new input. The thumb wheels exist only after
 * OnInitDialog, and until then a read just disables or skips.
 */
#include "Widgets/LcSceneryEditorSimple.h"

#include "Widgets/LfSceneryValues.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcThumbEdit.h"
#include "SubWidgets/LfNumberText.h"
#include "Utils/LcResourceScope.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <cmath>
#include <new>

using namespace LfScenery;

namespace
{
constexpr LtNat32 kAccessRights = 10, kLinkTarget = 4;
// The first is a bit of the edited entity's kAccessRights, the second a bit of a part's
// kPartFlags.
constexpr LtNat32 kWriteRight = 0x2, kPartOff = 0x1;
constexpr int kTexts[3] = {8733, 8734, 8735};
constexpr double kSmallest = 0.02, kLargest = 1e20;

void CancelRender()
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
}

QString Shown(double v)
{
    std::string text;
    LfFormatValue(3, v, text);
    return QString::fromStdString(text);
}

// The number at the start of an edit ("%lf"), 0 when there is none or it
// is no number; one too large for a double reads as an infinity of its
// sign, which the ranges then hold.
double Typed(const QLineEdit *edit)
{
    const std::string text = edit->text().left(255).toStdString();
    double v = 0;
    switch (LfReadNumber(text, v)) {
    case LtNumberRead::Number:
        // With NaN turned into 0 the callers can use std::clamp, which needs ordered values.
        return std::isnan(v) ? 0 : v;
    case LtNumberRead::OutOfRange:
        // Only a minus before the first digit counts as the sign: "-1e999" gives minus infinity,
        // "1e999" plus infinity.
        return text.find('-') < text.find_first_of("0123456789") ? -HUGE_VAL : HUGE_VAL;
    default:
        return 0;
    }
}

// Empty text and -5 both give 0.02, while 1e999 reads as infinity and is held to 1e20.
double SizeOf(const QLineEdit *edit)
{
    double v = std::clamp(Typed(edit), 0.0, kLargest);
    return v < kSmallest ? kSmallest : v;
}

// The kit's parts of a scenery: its children of kind 5.
_LtEntityRef *PartsOf(_LtEntity *scenery)
{
    // The list belongs to the caller, who has to release it with LiEntityRefDestroy.
    _LtEntityRef *list = nullptr;
    LiEntityGetChildren(scenery, reinterpret_cast<_LtEntityMask *>(5), 0, &list);
    return list;
}

// A scenery stands for itself, a scene for the first scenery among its children, and other
// entities give null. The child list is released here, after the entity pointer has been taken out
// of its node.
_LtEntity *SceneryOf(_LtEntity *entity)
{
    if (IsOfType(entity, kSceneryType))
        return entity;
    if (!IsOfType(entity, kSceneType))
        return nullptr;
    _LtEntityRef *children = PartsOf(entity);
    _LtEntity *found = nullptr;
    for (_LtEntityRef *c = children; c && !found; c = c->next)
        if (IsOfType(c->entity, kSceneryType))
            found = c->entity;
    LiEntityRefDestroy(children);
    return found;
}
} // namespace

LcSceneryEditorSimple::LcSceneryEditorSimple(QWidget *parent) : LcDialog(parent)
{
    auto *grid = new QGridLayout(this);
    const unsigned labelIds[3] = {kSizeLabel, kVectorLabel, kAngleLabel};
    // Column 0 holds the labels and column 2 the edits. Column 1 has the slider in row 2; its rows
    // 0 and 1 stay free for the thumbs added by OnInitDialog.
    for (int i = 0; i < 3; ++i) {
        m_labels[i] = new QLabel(this);
        LfSetControlId(m_labels[i], labelIds[i]);
        grid->addWidget(m_labels[i], i, 0);
    }
    m_sizeEdit = new QLineEdit(this);
    m_vectorEdit = new QLineEdit(this);
    m_angleEdit = new QLineEdit(this);
    m_slider = new QSlider(Qt::Horizontal, this);
    LfSetControlId(m_sizeEdit, kSizeEdit);
    LfSetControlId(m_vectorEdit, kVectorEdit);
    LfSetControlId(m_angleEdit, kAngleEdit);
    LfSetControlId(m_slider, kAngleSlider);
    grid->addWidget(m_sizeEdit, 0, 2);
    grid->addWidget(m_vectorEdit, 1, 2);
    grid->addWidget(m_slider, 2, 1);
    grid->addWidget(m_angleEdit, 2, 2);
    // One handler serves the three edits, since it reads them all whichever was left.
    for (QLineEdit *edit : {m_sizeEdit, m_vectorEdit, m_angleEdit})
        connect(edit, &QLineEdit::editingFinished, this, [this] { OnValueKillFocus(); });
    // valueChanged also fires when ReadSimpleScenery sets the slider, which is why OnHScroll tests
    // m_reading.
    connect(m_slider, &QSlider::valueChanged, this, [this] { OnHScroll(); });
}

LcSceneryEditorSimple::~LcSceneryEditorSimple()
{
    // Declared first, so the scope is still in force while the part list and the thumbs go.
    // Deleting a Qt child takes it off its parent, so QWidget does not delete it again.
    LcResourceScope scope;
    ReleaseParts();
    delete m_sizeThumb;
    delete m_vectorThumb;
}

void LcSceneryEditorSimple::ReleaseParts()
{
    if (m_parts)
        LiEntityRefDestroy(m_parts);
    // Reset to null so that a repeated call does not release the list twice.
    m_parts = nullptr;
}

QLineEdit *LcSceneryEditorSimple::Edit(unsigned id) const
{
    return id == kSizeEdit     ? m_sizeEdit
           : id == kVectorEdit ? m_vectorEdit
           : id == kAngleEdit  ? m_angleEdit
                               : nullptr;
}

int LcSceneryEditorSimple::OnInitDialog()
{
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    for (int i = 0; i < 3; ++i)
        m_labels[i]->setText(LfNotifyText(kTexts[i]));
    // The same limits to which OnValueKillFocus holds a typed angle.
    m_slider->setRange(-180, 180);
    const int everyMove = LfApp() ? LfApp()->GetMetrics(2) : 0;
    auto *grid = static_cast<QGridLayout *>(layout());
    LcThumbEdit **thumbs[2] = {&m_sizeThumb, &m_vectorThumb};
    const unsigned ids[2] = {kSizeThumb, kVectorThumb};
    for (int i = 0; i < 2; ++i) {
        LcThumbEdit *thumb = new LcThumbEdit(everyMove, this);
        thumb->setWindowTitle("thumb");
        thumb->SetSubRange(0.005, 10.0);
        LfSetControlId(thumb, ids[i]);
        thumb->Initialise();
        grid->addWidget(thumb, i, 1, Qt::AlignCenter);
        *thumbs[i] = thumb;
    }
    EnableSimpleSceneryControls(m_scenery != nullptr);
    return 1;
}

void LcSceneryEditorSimple::EnableSimpleSceneryControls(int on)
{
    // The list below uses both thumbs without a test, so nothing is switched before they exist.
    if (!m_sizeThumb || !m_vectorThumb)
        return;
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_labels[0], m_sizeEdit, m_labels[1], m_vectorEdit, m_labels[2],
                                          m_slider, m_angleEdit, m_sizeThumb, m_vectorThumb})
        w->setEnabled(on != 0);
}

// Resolves the scenery, checks that it may be edited, then fills the controls. The rights' status
// is returned only when editing is refused; the other ways out give 0.
LtStatus LcSceneryEditorSimple::ReadSimpleScenery()
{
    m_reading = 1;
    // Each return below goes through this, so m_reading cannot stay set and block later input.
    const auto done = [this](LtStatus status) {
        m_reading = 0;
        return status;
    };
    if (!m_edited || !m_sizeThumb) {
        EnableSimpleSceneryControls(0);
        return done(0);
    }
    _LtEntity *scenery = SceneryOf(m_edited);
    if (!scenery) {
        EnableSimpleSceneryControls(0);
        return done(0);
    }
    m_scenery = scenery;
    EnableSimpleSceneryControls(1);
    ReleaseParts();
    m_parts = PartsOf(scenery);
    bool anyOn = false;
    // One part that is switched on is enough. An empty list, or parts whose flags cannot be read,
    // leave anyOn false and the controls disabled.
    for (_LtEntityRef *p = m_parts; p && !anyOn; p = p->next) {
        LtNat32 flags = 0;
        anyOn = ReadWord(p->entity, kPartFlags, &flags) && !(flags & kPartOff);
    }
    LtData rights{};
    const LtStatus status = LiEntityGetVariable(m_edited, kAccessRights, &rights);
    // The rights are those of the edited entity, which may be the scene. Rights that cannot be
    // read count as writable; a readable 0x5 lacks bit 0x2 and does not.
    const bool writable = (status & 2) || (rights.value.n32 & kWriteRight);
    if (!anyOn || !writable) {
        EnableSimpleSceneryControls(0);
        return done(status);
    }
    double size[3], vector[3], rotation[3];
    if (Read3(scenery, kScale, size) && Read3(scenery, kVector, vector)) {
        m_sizeEdit->setText(Shown(size[0]));
        m_vectorEdit->setText(Shown(vector[2]));
    }
    if (Read3(scenery, kRotation, rotation)) {
        // Converting a double outside the int range is undefined, so it is cut first and a
        // non-finite angle becomes 0. The slider then holds itself to its own range: 270 puts it
        // at 180 while the edit shows 270.
        const double z = std::isfinite(rotation[2]) ? std::clamp(rotation[2], -1e9, 1e9) : 0;
        m_slider->setValue(static_cast<int>(z));
        m_angleEdit->setText(Shown(rotation[2]));
    }
    return done(0);
}

// The change is announced before the preview is asked for. Without a parent nothing is sent.
void LcSceneryEditorSimple::Announce()
{
    if (!parentWidget())
        return;
    m_notifying = 1;
    LfSendGenMsgToParent(this, kEntityChangedMsg, m_scenery, reinterpret_cast<void *>(uintptr_t{0x2000}),
                         nullptr, 0);
    m_notifying = 0;
    LfSendGenMsgToParent(this, kPreviewMsg, nullptr, nullptr, nullptr, 0);
}

void LcSceneryEditorSimple::OnValueKillFocus()
{
    // Announce and the reread can move the focus or raise signals; m_busy keeps these from
    // starting a second write.
    if (m_busy || m_reading || !m_scenery)
        return;
    m_busy = 1;
    const double sizeValue = SizeOf(m_sizeEdit), vectorValue = SizeOf(m_vectorEdit);
    const double angle = std::clamp(Typed(m_angleEdit), -180.0, 180.0);
    double size[3], vector[3], rotation[3];
    // All three triples must be readable before one is written, so a failure leaves the scenery as
    // it was.
    if (!Read3(m_scenery, kScale, size) || !Read3(m_scenery, kVector, vector) ||
        !Read3(m_scenery, kRotation, rotation)) {
        m_busy = 0;
        return;
    }
    // A size component that is no finite number (from a damaged document)
    // takes the typed size; the others move by the typed change.
    const double d = std::isfinite(size[0]) ? sizeValue - size[0] : 0;
    // The size is judged by its first component alone. Size (1, 2, 3) with 1.5 typed gives d = 0.5
    // and ends as (1.5, 2.5, 3.5).
    const bool changed = std::fabs(d) > kTolerance || std::fabs(vectorValue - vector[2]) > kTolerance ||
                         std::fabs(angle - rotation[2]) > kTolerance;
    // Comparisons with NaN are false, so a damaged value would pass as unchanged; this test forces
    // the write that replaces it.
    bool unreadable = !std::isfinite(vector[2]) || !std::isfinite(rotation[2]);
    for (double c : size)
        unreadable |= !std::isfinite(c);
    if (!changed && !unreadable) {
        m_busy = 0;
        return;
    }
    CancelRender();
    for (double &c : size) {
        c = std::isfinite(c) ? c + d : sizeValue;
        // The common shift can push a smaller component below zero: (5, 1, 1) with 2 typed gives d
        // = -3, and the last two become the drag step, not -2.
        if (!(c >= 0))
            c = m_step;
    }
    vector[2] = vectorValue;
    rotation[2] = angle;
    Write3(m_scenery, kScale, size);
    Write3(m_scenery, kVector, vector);
    Write3(m_scenery, kRotation, rotation);
    // Shows the values as they were held to their ranges, so a typed 500 turns into 180.
    ReadSimpleScenery();
    Announce();
    m_busy = 0;
}

void LcSceneryEditorSimple::OnHScroll()
{
    if (m_reading || m_busy || !m_scenery)
        return;
    double rotation[3];
    // An equal angle writes nothing. The slider knows whole degrees only: from 45.5 it stands at
    // 45, and one step up writes 46.
    if (!Read3(m_scenery, kRotation, rotation) || rotation[2] == m_slider->value())
        return;
    rotation[2] = m_slider->value();
    Write3(m_scenery, kRotation, rotation);
    ReadSimpleScenery();
    Announce();
}

// Handles the thumbs' mouse reports: param0 carries the message, param1 the thumb and param2 the
// report. A press picks the thumb and the step, and moves change the scenery until the button is
// released.
unsigned LcSceneryEditorSimple::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id != LcThumbEdit::kMouseReport)
        return 0x40000002;
    const auto message = static_cast<unsigned>(reinterpret_cast<uintptr_t>(param0));
    const auto *report = static_cast<const LtThumbReport *>(param2);
    if (!report)
        return 0;
    if (message == LcThumbEdit::kButtonDown) {
        m_dragging = 1;
        // A step of another type or a non-finite one is ignored, and the former step stays in use.
        if (report->step.type == 4 && std::isfinite(report->step.value.d))
            m_step = report->step.value.d;
        m_pressX = m_lastX = report->x;
        m_dragged = static_cast<LcThumbEdit *>(param1);
        m_moved = 0;
        return 0;
    }
    if ((message != LcThumbEdit::kMouseMove && message != LcThumbEdit::kButtonUp) || !m_dragging)
        return 0;
    double change = 0;
    if (report->x != m_lastX) {
        // Counted from the last report, not from the press: with a step of 0.01, going from x 100
        // to 103 adds 0.03.
        change = (report->x - m_lastX) * m_step;
        m_lastX = report->x;
    }
    // Ended only after the change is worked out, so movement reported with the release still
    // counts.
    if (message == LcThumbEdit::kButtonUp)
        m_dragging = 0;
    if (change == 0 || !m_scenery)
        return 0;
    m_moved = 1;
    CancelRender();
    double v[3];
    if (m_dragged == m_sizeThumb && Read3(m_scenery, kScale, v)) {
        // Only the first component decides: (0.02, 1, 1) with a change of -0.03 would reach -0.01,
        // so all three become the step.
        if (v[0] + change < 0) {
            v[0] = v[1] = v[2] = m_step;
        } else {
            for (double &c : v)
                c += change;
        }
        Write3(m_scenery, kScale, v);
    } else if (m_dragged == m_vectorThumb && Read3(m_scenery, kVector, v)) {
        v[2] += change;
        Write3(m_scenery, kVector, v);
    }
    ReadSimpleScenery();
    Announce();
    return 0;
}

unsigned LcSceneryEditorSimple::LFM_SetEntity(_LtEntity *entity, int)
{
    const bool sceneOrScenery = IsOfType(entity, kSceneryType) || IsOfType(entity, kSceneType);
    // The entity already being edited is refused as well, so handing it in again causes no reread.
    if (!CanSetEntity() || !sceneOrScenery || entity == m_edited)
        return 0x20000000;
    m_edited = entity;
    // ReadSimpleScenery sets m_scenery only when it finds one, so the old pointer must go first or
    // a scene without sceneries would keep it.
    m_scenery = nullptr;
    ReadSimpleScenery();
    return 0;
}

unsigned LcSceneryEditorSimple::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned how)
{
    // Lets through low twelve bits from 0x800 to 0xBFF: 0x800 passes, 0x400 and 0xC00 do not.
    if (!(how & 0x800) || (how & 0xFFF) >= 0xC00)
        return 0;
    if (!m_edited && !oldEntity) {
        m_edited = newEntity;
    } else if (oldEntity && oldEntity == m_edited) {
        m_edited = newEntity;
        m_scenery = nullptr;
    } else if (!oldEntity || oldEntity != m_scenery) {
        // When only the scenery inside an edited scene was exchanged, m_edited stays and the
        // reread looks through the scene again.
        return 0;
    }
    ReadSimpleScenery();
    return 0;
}

unsigned LcSceneryEditorSimple::LFM_RemoveEntity(_LtEntity *, _LtEntity *entity)
{
    if (!entity)
        return 0;
    if (entity == m_edited) {
        // Cleared before the read, which then finds nothing to edit and disables the controls.
        m_edited = nullptr;
        m_scenery = nullptr;
        ReleaseParts();
        ReadSimpleScenery();
    } else if (entity == m_scenery) {
        ReadSimpleScenery();
    }
    return 0;
}

unsigned LcSceneryEditorSimple::LFM_DeleteEntity(_LtEntity *entity, const char *)
{
    if (!entity || (entity != m_edited && entity != m_scenery))
        return 0;
    if (entity == m_edited)
        m_edited = nullptr;
    // Dropped in both cases, because the scenery is either the edited entity itself or a child of
    // it.
    m_scenery = nullptr;
    ReleaseParts();
    ReadSimpleScenery();
    return 0;
}

unsigned LcSceneryEditorSimple::LFM_EntityChanged(_LtEntity *entity, unsigned)
{
    if (!entity || !m_edited)
        return 0;
    LtData target{};
    // The edited entity may point at another one through kLinkTarget; a change there calls for a
    // reread too.
    const bool linked =
        !(LiEntityGetVariable(m_edited, kLinkTarget, &target) & 2) && target.value.ptr == entity;
    if (entity == m_edited || linked)
        ReadSimpleScenery();
    return 0;
}

unsigned LcSceneryEditorSimple::LFM_ModifyControl(unsigned id, void *value, int children)
{
    if (id != kResolutionControl)
        return LcDialog::LFM_ModifyControl(id, value, children);
    const auto resolution = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value));
    // May arrive before OnInitDialog, when the thumbs are still null.
    for (LcThumbEdit *thumb : {m_sizeThumb, m_vectorThumb})
        if (thumb)
            thumb->SetResolution(resolution);
    return 0;
}

unsigned LcSceneryEditorSimple::LFM_SetFont(void *font)
{
    const unsigned result = LcDialog::LFM_SetFont(font);
    if (font)
        for (QWidget *child : findChildren<QWidget *>())
            child->setFont(*static_cast<const QFont *>(font));
    return result;
}

void LcSceneryEditorSimple::LayoutSimpleScenery()
{
    if (!parentWidget())
        return;
    // Not while the dialog's own size changes: the framework's fit to the
    // parent within the margins, then the grid places the rows.
    if (!m_sizing)
        LcDialog::LFM_ParentNotify(0);
    ReadSimpleScenery();
}

void LcSceneryEditorSimple::resizeEvent(QResizeEvent *event)
{
    LcDialog::resizeEvent(event);
    // Tells LayoutSimpleScenery to leave out the fit to the parent, which would resize the dialog
    // from within its own resize. Resizes before the thumbs exist are passed over.
    m_sizing = 1;
    if (m_sizeThumb)
        LayoutSimpleScenery();
    m_sizing = 0;
}

unsigned LcSceneryEditorSimple::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0)
        LayoutSimpleScenery();
    return 0;
}

// Gives 0x40000006 when allocation fails and 0x40000002 without a widget or when Create fails.
// OnInitDialog runs before SetWindow, so the widget gets a dialog whose thumbs exist.
long LcSceneryEditorSimple::CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned,
                                            unsigned, unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    LcSceneryEditorSimple *dialog = nullptr;
    try {
        dialog = new LcSceneryEditorSimple;
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!dialog->Create(kTemplate, static_cast<QWidget *>(parent))) {
        delete dialog;
        return 0x40000002;
    }
    dialog->setWindowTitle(QString::fromUtf8(name ? name : ""));
    dialog->OnInitDialog();
    widget->SetWindow(dialog);
    return 0;
}
