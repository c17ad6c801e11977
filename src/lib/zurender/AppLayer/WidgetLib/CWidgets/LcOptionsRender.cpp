/*
 * Lets the user pick the render method of a session view from radio buttons and start a render of
 * it. The constructor makes and places the controls, and Init fills in their texts.
 * LFM_SetSessionView brings the view in; while there is none, Refresh leaves the controls
 * disabled. A click writes the method into the view through OnRadio, and Refresh then reads it
 * back to decide which radio is on, so the view and not the buttons holds the choice.
 * PlaceControls fits the same controls to a new width.
 */
#include "CWidgets/LcOptionsRender.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfTexts.h"

#include "lisesman.h"
#include "lisystem.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>

#include <algorithm>
#include <iterator>

namespace
{
constexpr LtNat32 kViewMethod = 0xB08014;
// The render of a whole image, as the framework starts it.
constexpr unsigned kRenderMode = 5;
// Parallel to kRadios, kMethods and kContinuous: one index names the same radio in all four, so an
// entry must be added or moved in each. Index 10, for example, is radio 50017 with text 9349,
// method 0x190001 and the continuous switch at 1.
constexpr int kRadioTexts[LcOptionsRender::kRadioCount] = {9342, 9343, 9333, 9334, 9338, 9335,
                                                           9336, 9337, 9345, 9347, 9349};
constexpr unsigned kHeading = 50014;
struct Caption
{
    unsigned id;
    int text;
};
constexpr Caption kCaptions[] = {{50010, 9344}, {50011, 9346}, {50012, 9339},
                                 {50013, 9341}, {50014, 9340}, {50016, 9348}};

// The panel's layout: the heading, then a frame for each family of
// methods with its radios inside, then the Render button under them.
// Relayouts keep every top and height and spread the frames and radios
// over the panel's width.
struct Place
{
    unsigned id;
    int x, y, width, height;
};
constexpr int kWidth = 240, kInset = 12, kRadioWidth = kWidth - 2 * kInset;
// Positions are relative to the panel, not to the frames, because the radios are children of the
// panel too. The lowest control must stay last, as the constructor takes the panel's height from
// the last entry.
constexpr Place kTemplate608[] = {
    {50014, 0, 4, kWidth, 18},
    {50010, 0, 32, kWidth, 92},
    {50007, kInset, 52, kRadioWidth, 20},
    {50008, kInset, 74, kRadioWidth, 20},
    {50017, kInset, 96, kRadioWidth, 20},
    {50012, 0, 128, kWidth, 92},
    {50001, kInset, 148, kRadioWidth, 20},
    {50002, kInset, 170, kRadioWidth, 20},
    {50006, kInset, 192, kRadioWidth, 20},
    {50013, 0, 224, kWidth, 70},
    {50003, kInset, 244, kRadioWidth, 20},
    {50004, kInset, 266, kRadioWidth, 20},
    {50011, 0, 298, kWidth, 48},
    {50005, kInset, 318, kRadioWidth, 20},
    {50016, 0, 350, kWidth, 70},
    {50009, kInset, 370, kRadioWidth, 20},
    {50015, kInset, 392, kRadioWidth, 20},
    {50000, (kWidth - 100) / 2, 428, 100, 24},
};
// The space under the last control.
constexpr int kBottomMargin = 8;
} // namespace

LcOptionsRender::LcOptionsRender(QWidget *parent) : LcDialog(parent)
{
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    // The frames first, so that the radios lie above them.
    for (const Caption &c : kCaptions) {
        QWidget *caption = nullptr;
        if (c.id == kHeading) {
            caption = new QLabel(this);
            QFont bold = caption->font();
            bold.setBold(true);
            caption->setFont(bold);
        } else
            caption = new QGroupBox(this);
        LfSetControlId(caption, c.id);
    }
    for (unsigned i = 0; i < kRadioCount; ++i) {
        m_radios[i] = new QRadioButton(this);
        // The dialog decides which radio is on: a view with another method
        // has none on.
        m_radios[i]->setAutoExclusive(false);
        // The id is what LfControl searches for, so it has to be set before the placing loop
        // below.
        LfSetControlId(m_radios[i], kRadios[i]);
        connect(m_radios[i], &QRadioButton::clicked, this, [this, i] { OnRadio(i); });
    }
    m_render = new QPushButton(this);
    LfSetControlId(m_render, kRender);
    connect(m_render, &QPushButton::clicked, this, [this] { OnRender(); });
    for (const Place &p : kTemplate608)
        if (QWidget *control = LfControl(this, p.id))
            control->setGeometry(p.x, p.y, p.width, p.height);
    // With the table as it stands the height is 428 + 24 + 8 = 460.
    resize(kWidth, kTemplate608[std::size(kTemplate608) - 1].y +
                       kTemplate608[std::size(kTemplate608) - 1].height + kBottomMargin);
}

QSize LcOptionsRender::sizeHint() const
{
    // The template's width; the height reaches below the lowest control,
    // which font fitting may have moved down.
    int bottom = 0;
    // QRect::bottom() is y + height - 1, hence the + 1: a button at 428 that is 24 high ends at
    // 452, which gives a hint of 460.
    for (const Place &p : kTemplate608)
        if (const QWidget *control = LfControl(const_cast<LcOptionsRender *>(this), p.id))
            bottom = std::max(bottom, control->geometry().bottom() + 1);
    return QSize(kWidth, bottom + kBottomMargin);
}

LcOptionsRender::~LcOptionsRender() = default;

// Returns 0 on success, 0x40000006 when memory runs out and 0x40000002 for a null widget or a
// failed Create. The panel is deleted here if Create fails; after that it is handed to the widget,
// already initialised.
long LcOptionsRender::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned, unsigned,
                                      unsigned)
{
    if (!widget)
        return 0x40000002;
    widget->SetBaseType(14);
    LcOptionsRender *panel = nullptr;
    try {
        panel = new LcOptionsRender;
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

void LcOptionsRender::Init()
{
    LcResourceScope scope;
    m_render->setText(LfNotifyText(9332));
    ToolTipAddTool(m_render, LfGetWidgetHelpString(56, static_cast<int>(kRender)));
    for (unsigned i = 0; i < kRadioCount; ++i) {
        m_radios[i]->setText(LfNotifyText(kRadioTexts[i]));
        ToolTipAddTool(m_radios[i], LfGetWidgetHelpString(56, static_cast<int>(kRadios[i])));
    }
    for (const Caption &c : kCaptions) {
        QWidget *caption = LfControl(this, c.id);
        // The heading is a label and the other captions are group boxes, so the cast picks the
        // right setter. A control that is not found fails both casts and is skipped.
        if (auto *frame = qobject_cast<QGroupBox *>(caption))
            frame->setTitle(LfNotifyText(c.text));
        else if (auto *label = qobject_cast<QLabel *>(caption))
            label->setText(LfNotifyText(c.text));
    }
    Refresh();
}

// Brings the controls in line with the view. Without a view the radios are only disabled and keep
// their last checks.
void LcOptionsRender::Refresh()
{
    const bool live = m_sessionView != nullptr;
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->setEnabled(live);
    if (!live)
        return;
    LtData method{};
    // If the variable cannot be read, m_method keeps its former value and the radios show that
    // one.
    if (LiEntityGetVariable(m_sessionView, kViewMethod, &method) == 0)
        m_method = method.value.n32;
    LtData continuous{};
    const int joined = LiControlGet(kContinuousControl, &continuous) == 0 && continuous.value.n32 ? 1 : 0;
    // Two radios share method 0x190001, so the switch decides between them: with joined at 1,
    // index 1 wants 0 and goes off, while index 10 wants 1 and goes on. An entry of -1 matches on
    // the method alone. setChecked does not emit clicked, so this does not lead back into OnRadio.
    for (unsigned i = 0; i < kRadioCount; ++i)
        m_radios[i]->setChecked(kMethods[i] == m_method && (kContinuous[i] < 0 || kContinuous[i] == joined));
}

void LcOptionsRender::OnRadio(unsigned index)
{
    if (index >= kRadioCount)
        return;
    if (m_sessionView) {
        const LtData method = RlDataNat32(kMethods[index], LtTypeEnum);
        LiEntitySetVariable(m_sessionView, kViewMethod, &method);
        if (kContinuous[index] >= 0) {
            const LtData joined = RlDataNat32(static_cast<LtNat32>(kContinuous[index]), LtTypeBoolean);
            LiControlSet(kContinuousControl, &joined);
        }
    }
    // The radios are not exclusive, so a click merely toggles the one clicked: the old choice
    // would stay on, and a click on the checked radio would turn it off. Reading the view again
    // corrects both.
    Refresh();
}

unsigned LcOptionsRender::OnRender()
{
    LcApplication *app = LfApp();
    if (!m_sessionView || !app || !app->GetRenderer())
        return 0x40000002;
    app->RenderCancel();
    if (const int busy = app->IsRendererBusy())
        return static_cast<unsigned>(busy);
    // The view is handed over after the busy check, so a renderer that did not stop makes this
    // method return without setting another view.
    app->SetRenderSessionView(m_sessionView);
    return app->RenderExecute(kRenderMode);
}

unsigned LcOptionsRender::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    // The pointer is dropped before the base class is told, so that no later refresh or render
    // uses a deleted view. The test for null keeps a null entity from matching an empty panel.
    if (entity && entity == m_sessionView) {
        m_sessionView = nullptr;
        Refresh();
    }
    return LcDialog::LFM_DeleteEntity(entity, name);
}

// A null view is accepted and disables the controls.
unsigned LcOptionsRender::LFM_SetSessionView(_LtEntity *view, int)
{
    m_sessionView = view;
    Refresh();
    return 0;
}

unsigned LcOptionsRender::LFM_SetFont(void *font)
{
    LcDialog::LFM_SetFont(font);
    if (font)
        LfSetDialogFont(this, static_cast<const QFont *>(font), 1);
    return 0;
}

unsigned LcOptionsRender::LFM_ParentNotify(unsigned kind)
{
    return kind == 0 ? Layout() : 0;
}

// Also returns 0x40000000 when the heading is missing. A panel that is not auto-resizable is left
// where it is and answers 0.
unsigned LcOptionsRender::Layout()
{
    QWidget *parent = parentWidget();
    if (!parent || !LfControl(this, kHeading))
        return 0x40000000;
    if (!IsAutoResizable())
        return 0;
    LcApplication *app = LfApp();
    const int m0 = app ? app->GetMetrics(0) : 0, m1 = app ? app->GetMetrics(1) : 0;
    // The margins count on both sides: a parent 800 wide with m0 at 10 gives a panel 780 wide at x
    // 10. A parent smaller than its margins gives size 0, not a negative one.
    setGeometry(m0, m1, std::max(0, parent->width() - 2 * m0), std::max(0, parent->height() - 2 * m1));
    // Called directly because setGeometry brings no resize event when the size stays the same, and
    // delays it while the panel is hidden.
    PlaceControls();
    return 0;
}

void LcOptionsRender::PlaceControls()
{
    QWidget *heading = LfControl(this, kHeading);
    if (!heading || !IsAutoResizable())
        return;
    const int w = width();
    for (unsigned id : {50014u, 50012u, 50013u, 50011u, 50016u, 50010u})
        if (QWidget *frame = LfControl(this, id))
            frame->setGeometry(0, frame->y(), w, frame->height());
    m_render->setGeometry(w / 2 - m_render->width() / 2, m_render->y(), m_render->width(),
                          m_render->height());
    // The first radio's x serves as the margin on both sides: at x 12 in a panel 300 wide, the
    // radios become 276 wide.
    const int left = m_radios[0]->x();
    for (QRadioButton *radio : m_radios)
        radio->setGeometry(radio == m_radios[0] ? left : radio->x(), radio->y(), std::max(0, w - 2 * left),
                           radio->height());
    LcApplication *app = LfApp();
    // Runs last, so that the font is fitted to controls that already have their new widths.
    LfFitDialogToFont(this, m_radios[0], app ? static_cast<const QFont *>(app->GetFont()) : nullptr);
}

void LcOptionsRender::resizeEvent(QResizeEvent *e)
{
    LcDialog::resizeEvent(e);
    PlaceControls();
}
