/*
 * Shows and changes the render settings of the session's current view: when it updates, its render
 * method, one view flag and the session's radiosity switch. The kit holds the real state. A
 * handler writes one variable, then Refresh reads everything back into the controls and Announce
 * tells the rest of the program, with m_selfNotify keeping the panel from answering its own
 * message. Init must run before the panel is used, as it finds the view and fills the method list.
 * Layout fits the controls to the parent or to the panel's own new size.
 */
#include "CWidgets/LcRenderOptionsBasic.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfTexts.h"

#include "lisesman.h"
#include "lisystem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QGroupBox>
#include <QResizeEvent>

#include <algorithm>

namespace
{
constexpr LtNat32 kViewMethod = 0xB08014, kViewUpdateFlags = 0xB08024, kViewFlags = 0xB0800B;
constexpr LtNat32 kCurrentSessionView = 0xC0880B, kSessionFlags = 0xC0C00B;
constexpr LtNat32 kViewFlagBit = 0x40000, kRadiosityBit = 0x100;
// A flag variable takes a mask with the top bits saying set or clear.
constexpr LtNat32 kSetBits = 0x40000000, kClearBits = 0x80000000;
// The three update modes, one bit for each radio button; a new choice replaces the whole group.
constexpr LtNat32 kUpdateBits = 0x01 | 0x08 | 0x10;
// Runs parallel to kMethodTexts: the same index gives a method's code and its text, and the list
// shows them in this order.
constexpr LtNat32 kMethods[3] = {0x170001, 0x170002, 0x170003};
constexpr int kMethodTexts[3] = {9428, 9429, 9430};
// The kit's radiosity module.
constexpr LtNat32 kRadiosityModule = 6;
constexpr LtNat32 kSessionViewType = 11;

// Succeeds only on status 0 and otherwise leaves *out untouched, so callers set a default first.
bool ReadNat(_LtEntity *entity, LtNat32 code, unsigned *out)
{
    LtData d{};
    if (LiEntityGetVariable(entity, code, &d) != 0)
        return false;
    *out = d.value.n32;
    return true;
}

// Writes a bit mask as a bitfield. With the top bits added, 0x40040000 sets the view flag 0x40000
// and 0x80040000 clears it.
LtStatus WriteBits(_LtEntity *entity, LtNat32 code, LtNat32 value)
{
    const LtData d = RlDataNat32(value, LtTypeBitfield);
    return LiEntitySetVariable(entity, code, &d);
}

// The panel's layout: the update radios in their frame, the method's
// label and list side by side over the view flag in the second frame, the
// radiosity box in the third. Relayouts keep every top and height.
struct Place
{
    unsigned id;
    int x, y, width, height;
};
// The height is the bottom of the last frame plus the margin: 188 + 48 + 8 = 244.
constexpr int kWidth = 260, kLeft = 12, kHeight = 244, kBottomMargin = 8;
constexpr Place kTemplate622[] = {
    {50000, 0, 4, kWidth, 92},   {50001, kLeft, 26, 110, 20},       {50006, kLeft, 48, 150, 20},
    {50009, kLeft, 70, 160, 20}, {50007, 0, 100, kWidth, 84},       {50002, kLeft, 124, 75, 22},
    {50003, 90, 123, 155, 24},   {50004, kLeft + 10, 154, 150, 20}, {50008, 0, 0, 0, 0},
    {50010, 0, 188, kWidth, 48}, {50011, kLeft, 210, 150, 20},
};

// The handlers that write to the view call this before the write. Without an application object it
// does nothing.
void CancelRender()
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
}
} // namespace

LcRenderOptionsBasic::LcRenderOptionsBasic(QWidget *parent) : LcDialog(parent)
{
    // Any nonzero answer counts as unavailable, and ShowByOptions then keeps the radiosity frame
    // hidden whatever the style bits say.
    m_radiosityUnavailable = LiModuleIsInitialised(kRadiosityModule, 0) != 0 ? 1 : 0;
    m_updateFrame = new QGroupBox(this);
    m_onChange = new QRadioButton(this);
    m_onRequest = new QRadioButton(this);
    m_always = new QRadioButton(this);
    m_frame = new QGroupBox(this);
    m_methodCaption = new QLabel(this);
    m_methods = new QComboBox(this);
    m_viewFlag = new QCheckBox(this);
    auto *spacer = new QWidget(this);
    m_radiosityFrame = new QGroupBox(this);
    m_radiosity = new QCheckBox(this);
    // The frames come before what they hold, which lies above them.
    const std::pair<QWidget *, unsigned> ids[] = {{m_updateFrame, kUpdateFrame},
                                                  {m_onChange, kUpdateOnChange},
                                                  {m_onRequest, kUpdateOnRequest},
                                                  {m_always, kUpdateAlways},
                                                  {m_frame, kFrame},
                                                  {m_methodCaption, kMethodCaption},
                                                  {m_methods, kMethodList},
                                                  {m_viewFlag, kViewFlag},
                                                  {spacer, kSpacer},
                                                  {m_radiosityFrame, kRadiosityFrame},
                                                  {m_radiosity, kRadiosity}};
    for (const auto &[w, id] : ids)
        LfSetControlId(w, id);
    // Controls are found by id here, so the ids must have been given out first.
    for (const Place &p : kTemplate622)
        if (QWidget *control = LfControl(this, p.id))
            control->setGeometry(p.x, p.y, p.width, p.height);
    m_methodCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    resize(kWidth, kHeight);
    // Qt refuses to uncheck the checked button of an exclusive group, which would defeat the loop
    // in Refresh that clears all three. The price is that clicking the active radio turns it off,
    // which OnUpdateRadio undoes.
    for (QRadioButton *r : {m_onChange, m_onRequest, m_always})
        r->setAutoExclusive(false);
    // The numbers are the mode bits 0x10, 0x08 and 0x01. The signals used here come from clicks
    // and user choices, so the setters in Refresh do not start a handler.
    connect(m_onChange, &QRadioButton::clicked, this, [this] { OnUpdateRadio(16); });
    connect(m_onRequest, &QRadioButton::clicked, this, [this] { OnUpdateRadio(8); });
    connect(m_always, &QRadioButton::clicked, this, [this] { OnUpdateRadio(1); });
    connect(m_viewFlag, &QCheckBox::clicked, this, [this] { OnViewFlag(); });
    connect(m_radiosity, &QCheckBox::clicked, this, [this] { OnRadiosity(); });
    connect(m_methods, &QComboBox::activated, this, [this] { OnMethod(); });
}

LcRenderOptionsBasic::~LcRenderOptionsBasic() = default;

// Gives 0x40000002 for a null widget or a failed Create and 0x40000006 when memory runs out. The
// panel is deleted here if Create fails, and is handed to the widget only after Init.
long LcRenderOptionsBasic::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned,
                                           unsigned, unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    LcRenderOptionsBasic *panel = nullptr;
    try {
        panel = new LcRenderOptionsBasic;
    } catch (const std::bad_alloc &) {
        return 0x40000006;
    }
    if (!panel->Create(kTemplate, static_cast<QWidget *>(parent))) {
        delete panel;
        return 0x40000002;
    }
    panel->setWindowTitle(QString::fromUtf8(title ? title : ""));
    panel->Init();
    widget->SetWindow(panel);
    return 0;
}

void LcRenderOptionsBasic::Init()
{
    LcResourceScope scope;
    // The qualified call goes past this class's own override straight to LcMsgMap.
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    m_updateFrame->setTitle(LfNotifyText(9421));
    m_onChange->setText(LfNotifyText(9422));
    m_methodCaption->setText(LfNotifyText(9423));
    m_viewFlag->setText(LfNotifyText(9424));
    m_always->setText(LfNotifyText(9425));
    m_onRequest->setText(LfNotifyText(9426));
    m_frame->setTitle(LfNotifyText(9431));
    m_radiosityFrame->setTitle(LfNotifyText(9432));
    m_radiosity->setText(LfNotifyText(9564));
    LtData current{};
    if (LiEntityGetVariable(nullptr, kCurrentSessionView, &current) == 0 && current.value.ptr)
        m_sessionView = static_cast<_LtEntity *>(current.value.ptr);
    m_method = 0;
    if (m_sessionView)
        ReadNat(m_sessionView, kViewMethod, &m_method);
    m_methods->clear();
    m_emptyEntry = m_emptyRemoved = 0;
    // A method outside the three, or no view at all (m_method is then 0), gets a blank entry at
    // position 0, so the list does not claim a method that is not set. It shifts the real entries
    // by one.
    if (m_method != kMethods[0] && m_method != kMethods[1] && m_method != kMethods[2]) {
        m_methods->addItem(QString());
        m_emptyEntry = 1;
    }
    for (int text : kMethodTexts)
        m_methods->addItem(LfNotifyText(text));
    for (auto [w, id] : std::initializer_list<std::pair<QWidget *, unsigned>>{{m_onChange, kUpdateOnChange},
                                                                              {m_onRequest, kUpdateOnRequest},
                                                                              {m_always, kUpdateAlways},
                                                                              {m_methods, kMethodList},
                                                                              {m_viewFlag, kViewFlag}})
        ToolTipAddTool(w, LfGetWidgetHelpString(74, static_cast<int>(id)));
    Refresh();
}

void LcRenderOptionsBasic::ShowByOptions()
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_updateFrame, m_onChange, m_onRequest, m_always})
        w->setVisible(!m_hideUpdate);
    // Both conditions must allow it: the module has to be available and the style must not hide
    // the frame.
    const bool radiosity = !m_radiosityUnavailable && !m_hideRadiosity;
    m_radiosityFrame->setVisible(radiosity);
    m_radiosity->setVisible(radiosity);
}

// Rebuilds the whole display from the kit, so it can be called after any change and also corrects
// a control whose click was not carried out.
void LcRenderOptionsBasic::Refresh()
{
    const std::initializer_list<QWidget *> controls{m_methods,       m_always,    m_viewFlag, m_onChange,
                                                    m_methodCaption, m_onRequest, m_radiosity};
    // Without a view the controls keep their last contents but are disabled; visibility still
    // follows the options.
    if (!m_sessionView) {
        for (QWidget *w : controls)
            w->setEnabled(false);
        ShowByOptions();
        return;
    }
    unsigned flags = 0;
    m_viewFlag->setChecked(ReadNat(m_sessionView, kViewFlags, &flags) && (flags & kViewFlagBit));
    m_updateFlags = 0;
    ReadNat(m_sessionView, kViewUpdateFlags, &m_updateFlags);
    m_method = 0;
    ReadNat(m_sessionView, kViewMethod, &m_method);
    m_methods->setMaxVisibleItems(m_methods->count());
    int known = -1;
    for (int i = 0; i < 3; ++i)
        if (m_method == kMethods[i])
            known = i;
    if (known >= 0) {
        // Once the method is one of the three the empty entry goes for good.
        if (m_emptyEntry && !m_emptyRemoved) {
            m_methods->removeItem(0);
            m_emptyRemoved = 1;
        }
        // The second method (known is 1) sits at position 1, or at 2 while a blank entry stands
        // before it.
        m_methods->setCurrentIndex(known + (HasEmptyEntry() ? 1 : 0));
    } else {
        m_methods->setCurrentIndex(0);
    }
    for (QRadioButton *r : {m_onChange, m_onRequest, m_always})
        r->setChecked(false);
    // The first matching bit wins: 0x18 shows as on change. With neither bit, or after a failed
    // read, the panel shows always.
    if (m_updateFlags & 0x10)
        m_onChange->setChecked(true);
    else if (m_updateFlags & 0x08)
        m_onRequest->setChecked(true);
    else
        m_always->setChecked(true);
    unsigned session = 0;
    // The radiosity switch belongs to the session, hence the null entity; a failed read shows it
    // as off.
    m_radiosity->setChecked(ReadNat(nullptr, kSessionFlags, &session) && (session & kRadiosityBit));
    for (QWidget *w : controls)
        w->setEnabled(true);
    ShowByOptions();
}

void LcRenderOptionsBasic::Announce()
{
    // Must be set before the message goes out, because LFM_EntityChanged looks at it when the
    // message comes back here.
    m_selfNotify = 1;
    LFM_UpdateEntityChanged(m_sessionView, kViewChanged);
}

void LcRenderOptionsBasic::OnUpdateRadio(unsigned value)
{
    if (!m_sessionView || (m_updateFlags & value)) {
        // The radio that is already on writes nothing; the click must not
        // leave it off either.
        Refresh();
        return;
    }
    CancelRender();
    // Swaps the mode within the group and keeps other bits: 0x48 with value 0x10 becomes 0x50.
    // Refresh then replaces this copy with what the view reports.
    m_updateFlags = (m_updateFlags & ~kUpdateBits) | value;
    WriteBits(m_sessionView, kViewUpdateFlags, value);
    Refresh();
    Announce();
}

void LcRenderOptionsBasic::OnViewFlag()
{
    unsigned flags = 0;
    if (!m_sessionView || !ReadNat(m_sessionView, kViewFlags, &flags))
        return;
    CancelRender();
    // The new state is the opposite of the flag just read from the view, not the state of the
    // check box. If the read fails, nothing is written.
    WriteBits(m_sessionView, kViewFlags, kViewFlagBit | ((flags & kViewFlagBit) ? kClearBits : kSetBits));
    Refresh();
    Announce();
}

void LcRenderOptionsBasic::OnRadiosity()
{
    // Here the box itself decides, as Qt has already toggled it when the click arrives.
    WriteBits(nullptr, kSessionFlags, kRadiosityBit | (m_radiosity->isChecked() ? kSetBits : kClearBits));
    Refresh();
    Announce();
}

void LcRenderOptionsBasic::OnMethod()
{
    if (!m_sessionView)
        return;
    // Turns the list position into a number from 1 to 3. The second method is position 2 with a
    // blank entry (2 + 0) and position 1 without it (1 + 1). Choosing the blank gives 0 and writes
    // no method.
    const int index = m_methods->currentIndex() + (HasEmptyEntry() ? 0 : 1);
    CancelRender();
    if (index >= 1 && index <= 3) {
        const LtData method = RlDataNat32(kMethods[index - 1], LtTypeEnum);
        LiEntitySetVariable(m_sessionView, kViewMethod, &method);
    }
    Refresh();
    Announce();
}

unsigned LcRenderOptionsBasic::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    if (entity && entity == m_sessionView) {
        // The pointer has to be dropped before Refresh, which would otherwise read from the entity
        // being deleted.
        m_sessionView = nullptr;
        Refresh();
    }
    return LcDialog::LFM_DeleteEntity(entity, name);
}

unsigned LcRenderOptionsBasic::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    // Bit 0x10000 hides the update group and 0x20000 the radiosity frame. A bit in neither mask
    // keeps its setting, and one in both ends up hidden, since add decides.
    const unsigned long long named = remove | add;
    if (named & 0x10000)
        m_hideUpdate = (add & 0x10000) ? 1 : 0;
    if (named & 0x20000)
        m_hideRadiosity = (add & 0x20000) ? 1 : 0;
    if (named & 0x30000)
        Refresh();
    return LcDialog::LFM_ModifyStyle(remove, add);
}

// Also accepts null, which disables the controls. The second argument is not used.
unsigned LcRenderOptionsBasic::LFM_SetSessionView(_LtEntity *view, int)
{
    m_sessionView = view;
    Refresh();
    return 0;
}

unsigned LcRenderOptionsBasic::LFM_SetFont(void *font)
{
    LcDialog::LFM_SetFont(font);
    if (font)
        LfSetDialogFont(this, static_cast<const QFont *>(font), 1);
    return 0;
}

unsigned LcRenderOptionsBasic::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity, unsigned flags)
{
    // Only a new current view of the expected type is taken over, and the base class is then not
    // called. A null entity goes to the base class and leaves the present view in place.
    if (flags == kCurrentSessionView && newEntity && LiEntityGetType(newEntity, nullptr) == kSessionViewType)
        return LFM_SetSessionView(newEntity, 1);
    return LcDialog::LFM_ExchangeEntity(oldEntity, newEntity, flags);
}

unsigned LcRenderOptionsBasic::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    // A change made by this panel is skipped, as its handler has already refreshed. The mark is
    // cleared on each call, so later changes from elsewhere are followed again.
    if (entity && entity == m_sessionView && flags == kViewChanged && !m_selfNotify)
        LFM_SetSessionView(entity, 1);
    m_selfNotify = 0;
    return 0;
}

unsigned LcRenderOptionsBasic::LFM_ParentNotify(unsigned kind)
{
    return kind == 0 ? Layout(false) : 0;
}

QSize LcRenderOptionsBasic::sizeHint() const
{
    // The template's width; the height reaches below the lowest control,
    // which font fitting may have moved down.
    int bottom = 0;
    // QRect::bottom() is the last row inside the control, hence the + 1. The radiosity frame at
    // 188 with height 48 gives 236, and 244 with the margin. Hidden controls are left out, so the
    // hint shrinks when the last frame is not shown.
    for (const Place &p : kTemplate622)
        if (const QWidget *control = LfControl(const_cast<LcRenderOptionsBasic *>(this), p.id);
            control && control->isVisibleTo(this))
            bottom = std::max(bottom, control->geometry().bottom() + 1);
    return QSize(kWidth, bottom + kBottomMargin);
}

void LcRenderOptionsBasic::resizeEvent(QResizeEvent *e)
{
    LcDialog::resizeEvent(e);
    // The size a relayout from the parent gave the panel is laid out
    // already; any other size is the panel's own.
    if (size() != m_placedFor)
        Layout(true);
}

// Spreads the controls across the width, either after the parent changed (resizing false, which
// also places the panel itself) or after the panel's own size did. Gives 0x40000000 without a
// parent or the update frame, and 0 without moving anything when the panel is not auto-resizable.
unsigned LcRenderOptionsBasic::Layout(bool resizing)
{
    QWidget *parent = parentWidget();
    if (!parent || !LfControl(this, kUpdateFrame))
        return 0x40000000;
    if (!IsAutoResizable())
        return 0;
    LcApplication *app = LfApp();
    const int m0 = app ? app->GetMetrics(0) : 0, m1 = app ? app->GetMetrics(1) : 0;
    const QRect r = resizing ? rect() : parent->rect();
    const int w = r.width() - 2 * m0;
    // Inset of the frames. It is 0 when the panel itself is placed inside the parent's margins, so
    // the margin is not applied twice.
    int c = m0;
    if (!resizing) {
        c = 0;
        // Recorded before setGeometry, because the resize event that follows compares the new size
        // with it and must find them equal to avoid a second layout.
        m_placedFor = QSize(std::max(0, w), std::max(0, r.height() - 2 * m1));
        setGeometry(m0, m1, m_placedFor.width(), m_placedFor.height());
    }
    // The left edge is taken from the radio's present position, which the placing below keeps, so
    // repeated layouts do not drift. t is the width left between equal side margins.
    const int l = m_onChange->x(), t = w - 2 * l;
    const auto place = [](QWidget *control, int left, int width) {
        control->setGeometry(left, control->y(), std::max(0, width), control->height());
    };
    for (QWidget *frame : std::initializer_list<QWidget *>{m_updateFrame, m_frame, m_radiosityFrame})
        place(frame, c, w - 2 * c);
    if (QWidget *spacer = LfControl(this, kSpacer))
        spacer->setGeometry(0, 0, 0, 0);
    place(m_onChange, l, (w - 2 * l) / 2 - m0);
    // The caption gets one third and the list two thirds, with a gap of m0 on either side of the
    // split. With w 292, l 12 and m0 4, t is 268: the caption runs from 12 to 97 and the list from
    // 105 to 279.
    place(m_methodCaption, l, t / 3 - m0);
    place(m_methods, l + t / 3 + m0, 2 * t / 3 - m0);
    place(m_viewFlag, l + 10, 2 * (t / 3) - m0 - 10);
    place(m_radiosity, l, 2 * (t / 3) - m0 - 10);
    place(m_onRequest, l, 2 * (t / 3) - m0 - 10);
    place(m_always, l, 2 * (t / 3) - m0);
    // Comes last so that the fitting starts from the widths just set; it gets a null font when
    // there is no application object.
    LfFitDialogToFont(this, m_methodCaption, app ? static_cast<const QFont *>(app->GetFont()) : nullptr);
    return 0;
}
