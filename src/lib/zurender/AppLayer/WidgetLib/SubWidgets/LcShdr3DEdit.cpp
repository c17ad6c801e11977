/*
 * Edits a shader argument of three numbers with a caption, three value boxes and, if the host
 * offers picking, a button that takes the point from the host. The button files itself as the
 * pending pick and asks the host, whose answer arrives in the static PickCallback. That writes the
 * point to the argument and hands it to the editor through SetPoint. SetPoint ends in
 * ApplyComponents, which compares the boxes with m_components, writes a change and notifies the
 * parent. Writing can trigger notices that destroy the controls, so the callback watches the
 * button with a guarded pointer.
 */
#include "SubWidgets/LcShdr3DEdit.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LfRouting.h"
#include "Api/LfShaderArg.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LfArgControl.h"
#include "Utils/LfTexts.h"
#include "lisesman.h"
#include "sn_api.h"
#include "sn_shidx.h"

#include <QFont>
#include <QMouseEvent>
#include <QPointer>
#include <string>

namespace
{
// The pending pick: the button that asked last (guarded, so it reads null
// once the button is destroyed) and the point the host writes.
QPointer<LcShdrPtPickButt> g_pendingPick;
double g_pickedPoint[3] = {0, 0, 0};

bool IsVectorType(unsigned type)
{
    return type == 8 || type == 9 || type == 42 || type == 43;
}

constexpr int kPickCaption = 8613;
} // namespace

LcShdrPtPickButt::LcShdrPtPickButt(LcShdr3DEdit *owner, _LtEntity *entity, unsigned short argument,
                                   void *font, QWidget *parent)
    : QPushButton(parent), m_owner(owner), m_entity(entity), m_argument(argument)
{
    if (font)
        setFont(*static_cast<const QFont *>(font));
    setFocusPolicy(Qt::TabFocus);
    // The click is sent as a message to the button itself, so the pick starts in LFM_GenUserMsg,
    // as it does for the same message from elsewhere.
    connect(this, &QPushButton::clicked, this,
            [this] { LfSendGenMsgToWindow(this, kPickMessage, nullptr, nullptr, nullptr, 0); });
}

bool LcShdrPtPickButt::event(QEvent *event)
{
    if (DeliverFrameworkMessage(event))
        return true;
    const bool handled = QPushButton::event(event);
    if (event->type() == QEvent::MouseButtonRelease && parentWidget())
        parentWidget()->setFocus();
    return handled;
}

unsigned LcShdrPtPickButt::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id != kPickMessage)
        return LcMsgMap::LFM_GenUserMsg(id, param0, param1, param2);
    LcApplication *app = LfApp();
    LcCallBackHandler *host = app ? app->GetCallBackHandler() : nullptr;
    if (!host)
        return 2;
    // Set before the host is asked, so that an answer given inside the call already finds its
    // button. A later request replaces an earlier one, as there is a single pending slot.
    g_pendingPick = this;
    return static_cast<unsigned>(host->Pick3DPoint(this, g_pickedPoint, &LcShdrPtPickButt::PickCallback));
}

LcShdrPtPickButt *LcShdrPtPickButt::Pending()
{
    return g_pendingPick.data();
}

void LcShdrPtPickButt::PickCallback(const double *point)
{
    LcShdrPtPickButt *button = g_pendingPick.data();
    // Cleared at once, so one request takes one answer; a further answer finds no button and is
    // dropped.
    g_pendingPick = nullptr;
    // A control destroyed before the host answered: the pick is dropped.
    if (!button || !button->m_owner)
        return;
    // The point comes from the argument or, when that is null, from the buffer given to
    // Pick3DPoint. The local copy keeps it unchanged if the calls below lead to a new pick.
    double picked[3];
    for (int i = 0; i < 3; ++i)
        picked[i] = point ? point[i] : g_pickedPoint[i];
    LtData record{};
    record.type = 9;
    for (int i = 0; i < 3; ++i)
        record.value.v[i] = picked[i];
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    // The module's marked entity carries bit 0x10 while the pick writes.
    LtData held{};
    _LtEntity *marked = nullptr;
    // A result with bit 2 set counts as a failed read; without a marked entity the point is still
    // written, just without the mark.
    if (!(LiEntityGetVariable(nullptr, LcShdr3DEdit::kPickMarkEntity, &held) & 2))
        marked = static_cast<_LtEntity *>(held.value.ptr);
    bool setBit = false;
    QWidget *parent = button->parentWidget();
    auto *mask = reinterpret_cast<void *>(static_cast<uintptr_t>(LcShdr3DEdit::kPickMarkMask));
    if (marked) {
        LtData flags{};
        if (!(LiEntityGetVariable(marked, LcShdr3DEdit::kPickMarkFlags, &flags) & 2) &&
            !(flags.value.n32 & LcShdr3DEdit::kPickMarkBit)) {
            const LtData set = RlDataNat32(0x40000000u | LcShdr3DEdit::kPickMarkBit, 39);
            LiEntitySetVariable(marked, LcShdr3DEdit::kPickMarkFlags, &set);
            // Remembers that the bit was set here. A bit that was already set before the pick is
            // left alone afterwards.
            setBit = true;
            if (parent)
                LfSendGenMsgToParent(button, LcShdr3DEdit::kEntityChanged, marked, mask, nullptr, 0);
        }
    }
    QPointer<LcShdrPtPickButt> guard(button);
    LfShaderArgSet(button->m_entity, button->m_argument, record);
    // The mark is taken back even if the write destroyed the button; just the message to the
    // parent needs the button alive.
    if (setBit) {
        const LtData clear = RlDataNat32(0x80000000u | LcShdr3DEdit::kPickMarkBit, 39);
        LiEntitySetVariable(marked, LcShdr3DEdit::kPickMarkFlags, &clear);
        if (guard && parent)
            LfSendGenMsgToParent(button, LcShdr3DEdit::kEntityChanged, marked, mask, nullptr, 0);
    }
    // The write's notices may have rebuilt the editor.
    if (guard && guard->m_owner)
        guard->m_owner->SetPoint(picked, 1);
}

LcShdr3DEdit::LcShdr3DEdit(QWidget *parent) : LcStatic(nullptr, parent) {}

LcShdr3DEdit::~LcShdr3DEdit()
{
    // The boxes and the button are children of this control's parent, not of the control, so Qt
    // would not delete them along with it.
    for (LcEdit *&box : m_boxes) {
        delete box;
        box = nullptr;
    }
    delete m_pick;
}

bool LcShdr3DEdit::event(QEvent *event)
{
    if (DeliverFrameworkMessage(event))
        return true;
    return LcStatic::event(event);
}

unsigned LcShdr3DEdit::Initialise(unsigned *nextChildId, _LtEntity *entity, unsigned short argument,
                                  int rowHeight, unsigned editorWord, int rowTop, void *font)
{
    (void)editorWord;
    m_entity = entity;
    m_argument = argument;
    m_rowHeight = rowHeight;
    m_rowTop = rowTop;
    LtData value{};
    // Leaves before any child is made when the argument cannot be read or is not of a vector type.
    if ((LfShaderArgGet(entity, argument, kArgQueryValue, value) & 2) || !IsVectorType(value.type))
        return kNotAVector;
    m_valueType = value.type;
    for (int i = 0; i < 3; ++i)
        m_components[i] = value.value.v[i];
    if (font)
        setFont(*static_cast<const QFont *>(font));
    const char *caption = LiShaderIndexGetString(argument);
    SetCaption(QString::fromUtf8(caption ? caption : ""));
    QWidget *parent = parentWidget();
    LcApplication *app = LfApp();
    LcCallBackHandler *host = app ? app->GetCallBackHandler() : nullptr;
    // A call with null arguments asks whether the host can pick at all; 0 means yes, and otherwise
    // the row has no button.
    if (host && host->Pick3DPoint(this, nullptr, nullptr) == 0) {
        m_pick = new LcShdrPtPickButt(this, entity, argument, font, parent);
        std::string text;
        LfGetNotifyResourceString(kPickCaption, text);
        m_pick->setText(QString::fromStdString(text));
        LfArgNameChild(m_pick, nextChildId);
        LfArgAddToolTip(parent, m_pick, argument);
        m_pick->show();
    }
    for (int i = 0; i < 3; ++i) {
        auto *box = new LcEdit(&m_boxOwner, m_valueType, m_components[i], m_minimum, m_maximum, parent);
        if (font)
            box->setFont(*static_cast<const QFont *>(font));
        box->setFrame(true);
        LfArgNameChild(box, nextChildId);
        LfArgAddToolTip(parent, box, argument);
        box->show();
        m_boxes[i] = box;
    }
    if (m_autoLayout)
        Layout(1);
    update();
    return 0;
}

// The argument is written as a whole: if it is {1, 2, 3} and the second box now holds 5, {1, 5, 3}
// is written. A missing box counts with its stored component. When nothing differs there is no
// write, and the parent hears of it only with notifyAlways, which the pick uses because its
// callback has already written the point.
void LcShdr3DEdit::ApplyComponents(int notifyAlways)
{
    double values[3];
    for (int i = 0; i < 3; ++i)
        values[i] = m_boxes[i] ? m_boxes[i]->GetValue() : m_components[i];
    const bool same =
        values[0] == m_components[0] && values[1] == m_components[1] && values[2] == m_components[2];
    if (same) {
        if (notifyAlways && parentWidget())
            LfSendGenMsgToParent(this, LcShdrEditBase::kArgumentChanged, nullptr, nullptr, nullptr, 0);
        return;
    }
    // Stored before the write, so a call that comes back here during the write's notices finds
    // equal numbers and does not write again.
    for (int i = 0; i < 3; ++i)
        m_components[i] = values[i];
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    LtData record{};
    record.type = m_valueType;
    for (int i = 0; i < 3; ++i)
        record.value.v[i] = values[i];
    LfShaderArgSet(m_entity, m_argument, record);
    if (parentWidget())
        LfSendGenMsgToParent(this, LcShdrEditBase::kArgumentChanged, nullptr, nullptr, nullptr, 0);
}

// Changes the boxes but not m_components, since ApplyComponents needs the old numbers to see the
// difference.
void LcShdr3DEdit::SetPoint(const double point[3], int notifyAlways)
{
    for (int i = 0; i < 3; ++i)
        if (m_boxes[i])
            m_boxes[i]->SetValue(point[i]);
    ApplyComponents(notifyAlways);
}

// Brings the boxes up to the argument's current value without writing or notifying. If the read
// fails or the type is no longer a vector, the boxes show the last known components again.
void LcShdr3DEdit::Refresh()
{
    LtData value{};
    if (!(LfShaderArgGet(m_entity, m_argument, kArgQueryValue, value) & 2) && IsVectorType(value.type))
        for (int i = 0; i < 3; ++i)
            m_components[i] = value.value.v[i];
    for (int i = 0; i < 3; ++i)
        if (m_boxes[i])
            m_boxes[i]->SetValue(m_components[i]);
}

// Takes two rows: caption and button in the first, the boxes below. With a row top of 40 and a
// height of 20, the boxes start at 60. The button shares the middle box's column.
void LcShdr3DEdit::Layout(int enabled)
{
    (void)enabled;
    LfArgPlace(this, 0.025, 0.325, m_rowTop, m_rowHeight);
    LfArgPlace(m_pick, 0.35, 0.65, m_rowTop, m_rowHeight);
    static const double kCells[3][2] = {{0.025, 0.325}, {0.35, 0.65}, {0.675, 0.975}};
    for (int i = 0; i < 3; ++i)
        LfArgPlace(m_boxes[i], kCells[i][0], kCells[i][1], m_rowTop + m_rowHeight, m_rowHeight);
}

unsigned LcShdr3DEdit::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0 && m_autoLayout)
        Layout(1);
    return 0;
}
