/*
 * Keeps the scenery's size mode, size, vector and angle in members and moves them between the kit
 * and the controls. Input from the text boxes, thumbs and slider changes the members, then Commit
 * writes them to the scenery, refreshes the controls and notifies the parent. In the other
 * direction, entity notifications reread the scenery and show it again. Init has to run before
 * LFM_SetEntity takes up a scenery. While m_scenery is null, exchanges do nothing and the editing
 * controls are disabled.
 */
#include "Widgets/LcSceneryEditorConfiguration.h"
#include "Widgets/LfEditorDialog.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Misc/LcScrollWindow.h"
#include "PrintUtils/LfDialogNumber.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcThumbEdit.h"
#include "SubWidgets/LfNumberText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"

#include "lisesman.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <new>

namespace
{
constexpr LtNat32 kSizeMode = 0x90800B, kSize = 0x90800C, kRotation = 0x90800D, kVector = 0x90800E,
                  kKind = 0x908002, kCurrentScenery = 0xC08809;
constexpr LtNat32 kDoubleVector = 43, kSceneryType = 9;
constexpr unsigned kEntityChangedMsg = 0xC0009, kWidgetChangedMsg = 0xC0004;

// Six significant digits, as the value is printed and read back.
double Round6(double value)
{
    // 1234567 becomes 1234570. A member rounded this way equals what its text box reads back, so
    // the focus handlers can compare with == to see whether the user changed anything.
    double out = 0;
    LfReadNumber(LfFormatShortest(value, 6), out);
    return out;
}

// The kit status is ORed into status. A value of another type also gives false but adds no status
// bit, so callers must test the result as well. On failure out is left as it was.
bool ReadVector(_LtEntity *entity, LtNat32 code, double (&out)[3], LtStatus &status)
{
    LtData d{};
    const LtStatus s = LiEntityGetVariable(entity, code, &d);
    status |= s;
    if (s != 0 || d.type != kDoubleVector)
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = d.value.v[i];
    return true;
}

LtStatus WriteVector(_LtEntity *entity, LtNat32 code, const double (&v)[3])
{
    LtData d{};
    d.type = kDoubleVector;
    for (int i = 0; i < 3; ++i)
        d.value.v[i] = Round6(v[i]);
    return LiEntitySetVariable(entity, code, &d);
}


bool IsScenery(_LtEntity *entity)
{
    return entity && LiEntityGetType(entity, nullptr) == kSceneryType;
}
} // namespace

LcSceneryEditorConfiguration::LcSceneryEditorConfiguration(QWidget *parent) : LcDialog(parent)
{
    // The order matters: Init gives label i the text 8662 + i, so the label at index 4 gets text
    // 8666. Layout takes its left margin from the label at index 0.
    const unsigned labelIds[13] = {kSizeTitle,
                                   kSizeXLabel,
                                   kSizeYLabel,
                                   kSizeZLabel,
                                   kVectorTitle,
                                   kVectorXLabel,
                                   kVectorYLabel,
                                   kVectorZLabel,
                                   kAngleTitle,
                                   kAngleLabel,
                                   0,
                                   0,
                                   0};
    for (int i = 0; i < 10; ++i) {
        m_labels[i] = new QLabel(this);
        LfSetControlId(m_labels[i], labelIds[i]);
    }
    const unsigned sizeEdits[3] = {kSizeXEdit, kSizeYEdit, kSizeZEdit};
    const unsigned vectorEdits[3] = {kVectorXEdit, kVectorYEdit, kVectorZEdit};
    for (int axis = 0; axis < 3; ++axis) {
        m_sizeEdits[axis] = new QLineEdit(this);
        LfSetControlId(m_sizeEdits[axis], sizeEdits[axis]);
        connect(m_sizeEdits[axis], &QLineEdit::editingFinished, this,
                [this, axis] { OnSizeKillFocus(axis); });
        m_vectorEdits[axis] = new QLineEdit(this);
        LfSetControlId(m_vectorEdits[axis], vectorEdits[axis]);
        connect(m_vectorEdits[axis], &QLineEdit::editingFinished, this,
                [this, axis] { OnVectorKillFocus(axis); });
    }
    m_angleEdit = new QLineEdit(this);
    LfSetControlId(m_angleEdit, kAngleEdit);
    connect(m_angleEdit, &QLineEdit::editingFinished, this, [this] { OnAngleKillFocus(); });
    m_slider = new QSlider(Qt::Horizontal, this);
    LfSetControlId(m_slider, kAngleSlider);
    connect(m_slider, &QSlider::sliderMoved, this, [this](int position) { OnHScroll(position); });
    // Keyboard and page steps arrive here. At this point Qt has updated sliderPosition() but not
    // yet value(), so the position is read. SliderMove is left out because sliderMoved already
    // reports drags, which would otherwise be committed twice.
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            OnHScroll(m_slider->sliderPosition());
    });
}

// Deleting a child widget takes it off its parent's list, so the base destructor does not delete
// it again. Before Init the pointers are null and the deletes do nothing.
LcSceneryEditorConfiguration::~LcSceneryEditorConfiguration()
{
    for (int axis = 0; axis < 3; ++axis) {
        delete m_sizeThumbs[axis];
        delete m_vectorThumbs[axis];
    }
}

long LcSceneryEditorConfiguration::CreateForWidget(LcWidget *widget, void *parent, const char *title,
                                                   unsigned, unsigned, unsigned)
{
    return LfCreateEditorDialog<LcSceneryEditorConfiguration>(widget, parent, title);
}

void LcSceneryEditorConfiguration::Init()
{
    LcResourceScope scope;
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    for (int i = 0; i < 10; ++i)
        m_labels[i]->setText(LfNotifyText(8662 + i));
    const int everyMove = LfEditorMetric(2);
    const unsigned sizeThumbs[3] = {kSizeXThumb, kSizeYThumb, kSizeZThumb};
    const unsigned vectorThumbs[3] = {kVectorXThumb, kVectorYThumb, kVectorZThumb};
    for (int axis = 0; axis < 3; ++axis) {
        m_sizeThumbs[axis] = new LcThumbEdit(everyMove, this);
        LfSetControlId(m_sizeThumbs[axis], sizeThumbs[axis]);
        m_sizeThumbs[axis]->setText(QStringLiteral("thumb"));
        m_sizeThumbs[axis]->Initialise();
        m_sizeThumbs[axis]->SetSubRange(0.01, 10.0);
        m_vectorThumbs[axis] = new LcThumbEdit(everyMove, this);
        LfSetControlId(m_vectorThumbs[axis], vectorThumbs[axis]);
        m_vectorThumbs[axis]->setText(QStringLiteral("thumb"));
        m_vectorThumbs[axis]->Initialise();
    }
    m_slider->setRange(-180, 180);
    LtData current{};
    // If the session has no current scenery, m_scenery stays null and the window opens with its
    // controls disabled until a scenery is set.
    if (LiEntityGetVariable(nullptr, kCurrentScenery, &current) == 0 &&
        IsScenery(static_cast<_LtEntity *>(current.value.ptr)))
        m_scenery = static_cast<_LtEntity *>(current.value.ptr);
    m_initialised = true;
    ExchangeSceneryConfiguration(false);
    ShowSceneryConfiguration();
}

// Pulling reads all seven boxes, not just the one being left. Text that is not a number leaves its
// member unchanged, and the next push replaces that text with the member's value.
void LcSceneryEditorConfiguration::UpdateData(bool fromControls)
{
    auto pull = [](QLineEdit *edit, double &value) {
        double read = 0;
        if (LfReadNumber(edit->text().toStdString(), read) == LtNumberRead::Number)
            value = read;
    };
    auto push = [](QLineEdit *edit, double value) {
        edit->setText(QString::fromStdString(LfFormatShortest(value, 6)));
    };
    for (int axis = 0; axis < 3; ++axis) {
        if (fromControls) {
            pull(m_sizeEdits[axis], m_size[axis]);
            pull(m_vectorEdits[axis], m_vector[axis]);
        } else {
            push(m_sizeEdits[axis], m_size[axis]);
            push(m_vectorEdits[axis], m_vector[axis]);
        }
    }
    if (fromControls)
        pull(m_angleEdit, m_angle);
    else
        push(m_angleEdit, m_angle);
}

// Writing sends the mode, size and vector first and the rotation last. Reading stops at the first
// failure, so members read before it hold new values and later ones keep their old ones.
unsigned LcSceneryEditorConfiguration::ExchangeSceneryConfiguration(bool toScenery)
{
    if (!m_scenery)
        return 0;
    LtStatus status = 0;
    if (toScenery) {
        const LtData mode = RlDataNat32(static_cast<LtNat32>(m_sizeMode), LtTypeEnum);
        status |= LiEntitySetVariable(m_scenery, kSizeMode, &mode);
        status |= WriteVector(m_scenery, kSize, m_size);
        status |= WriteVector(m_scenery, kVector, m_vector);
        double rotation[3] = {0, 0, 0};
        // The rotation is read first because this window edits its third component alone; the
        // other two go back as they were read. An earlier failure in status holds back both this
        // write and the message to the parent.
        const bool read = ReadVector(m_scenery, kRotation, rotation, status);
        if (read && status == 0) {
            rotation[2] = Round6(m_angle);
            LtData d{};
            d.type = kDoubleVector;
            std::copy(rotation, rotation + 3, d.value.v);
            status |= LiEntitySetVariable(m_scenery, kRotation, &d);
            if (status == 0)
                LfSendGenMsgToParent(this, kEntityChangedMsg, m_scenery,
                                     reinterpret_cast<void *>(uintptr_t{0x2000}), nullptr, 0);
        }
        return status;
    }
    LtData mode{};
    status |= LiEntityGetVariable(m_scenery, kSizeMode, &mode);
    if (status != 0)
        return status;
    m_sizeMode = static_cast<int>(mode.value.n32);
    double v[3];
    // Bit 2 is added because a value of the wrong type fails with a status of 0, which the caller
    // would take for success.
    if (!ReadVector(m_scenery, kSize, v, status) || status != 0)
        return status | 2;
    for (int i = 0; i < 3; ++i)
        m_size[i] = Round6(v[i]);
    if (!ReadVector(m_scenery, kVector, v, status) || status != 0)
        return status | 2;
    for (int i = 0; i < 3; ++i)
        m_vector[i] = Round6(v[i]);
    if (!ReadVector(m_scenery, kRotation, v, status) || status != 0)
        return status | 2;
    m_angle = Round6(v[2]);
    return status;
}

void LcSceneryEditorConfiguration::ShowSceneryConfiguration()
{
    {
        // While the user drags the slider, setValue can emit sliderMoved, which would run
        // OnHScroll and commit again from inside this refresh.
        const QSignalBlocker block(m_slider);
        // The slider holds whole numbers, so an angle of 45.7 puts it at 45 while the text box
        // still shows 45.7.
        m_slider->setValue(static_cast<int>(std::clamp(m_angle, -180.0, 180.0)));
    }
    UpdateData(false);
    LtData kind{};
    // Kind 1 has no geometry to edit here, so it disables the controls just as a missing scenery
    // does.
    const bool live = m_scenery && LiEntityGetVariable(m_scenery, kKind, &kind) == 0 && kind.value.n32 != 1;
    // Both loops rely on the control ids running without a gap, from kVectorTitle to kAngleSlider
    // and from kSizeTitle to kSizeZThumb. A new id must be placed in the range whose enabling rule
    // it follows.
    for (unsigned id = kVectorTitle; id <= kAngleSlider; ++id)
        if (QWidget *w = LfControl(this, id))
            w->setEnabled(live);
    // Size mode 0 disables the size group even when the vector and angle can be edited.
    for (unsigned id = kSizeTitle; id <= kSizeZThumb; ++id)
        if (QWidget *w = LfControl(this, id))
            w->setEnabled(live && m_sizeMode != 0);
}

// Mode 1 copies the changed component to the other two. Mode 2 ties the first two together and
// leaves the third free: with sizes 2, 2, 5, setting the second to 3 gives 3, 3, 5. In other modes
// the components are independent.
void LcSceneryEditorConfiguration::LinkSize(int axis)
{
    if (m_sizeMode == 2) {
        if (axis == 0)
            m_size[1] = m_size[0];
        else if (axis == 1)
            m_size[0] = m_size[1];
    } else if (m_sizeMode == 1) {
        for (int i = 0; i < 3; ++i)
            m_size[i] = m_size[axis];
    }
}

// The whole set of members is written, not just the changed one, so a handler must finish
// rounding, limiting and linking before it calls this. The refresh then shows the adjusted values
// in the boxes.
void LcSceneryEditorConfiguration::Commit()
{
    ExchangeSceneryConfiguration(true);
    ShowSceneryConfiguration();
    LfSendGenMsgToParent(this, kWidgetChangedMsg, nullptr, nullptr, nullptr, 0);
}

void LcSceneryEditorConfiguration::OnSizeKillFocus(int axis)
{
    const double old = m_size[axis];
    LfEditorCancelRender();
    UpdateData(true);
    // editingFinished also comes when a box is left untouched; returning here avoids a needless
    // write and parent message.
    if (m_size[axis] == old)
        return;
    // A negative entry becomes 0: typing -5 stores 0. Linking comes afterwards, so the tied
    // components receive the limited value.
    m_size[axis] = std::max(0.0, Round6(m_size[axis]));
    LinkSize(axis);
    Commit();
}

void LcSceneryEditorConfiguration::OnVectorKillFocus(int axis)
{
    const double old = m_vector[axis];
    LfEditorCancelRender();
    UpdateData(true);
    if (m_vector[axis] == old)
        return;
    // Unlike a size, a vector component may be negative, so it is rounded but not limited.
    m_vector[axis] = Round6(m_vector[axis]);
    Commit();
}

void LcSceneryEditorConfiguration::OnAngleKillFocus()
{
    const double old = m_angle;
    LfEditorCancelRender();
    UpdateData(true);
    if (m_angle == old)
        return;
    // An entry of 200 is stored as 180, which keeps the angle within the slider's range.
    m_angle = std::clamp(Round6(m_angle), -180.0, 180.0);
    Commit();
}

// The position is a whole number within the range set in Init, so it needs no rounding or
// limiting.
void LcSceneryEditorConfiguration::OnHScroll(int position)
{
    m_angle = position;
    Commit();
}

// Turns a thumb's mouse reports into value changes. A press records the step and position, and
// each later report adds the distance since the last one times the step. With a step of 0.01,
// moving from x 100 to 104 raises a size of 1 to 1.04.
unsigned LcSceneryEditorConfiguration::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id != LcThumbEdit::kMouseReport)
        return 0x40000002;
    const auto message = static_cast<unsigned>(reinterpret_cast<uintptr_t>(param0));
    const auto *report = static_cast<const LtThumbReport *>(param2);
    if (!report)
        return 0;
    double change = 0;
    if (message == LcThumbEdit::kButtonDown) {
        m_dragging = 1;
        // A step that is not a double counts as 0, so the drag then changes nothing.
        m_step = report->step.type == LtTypeDouble ? report->step.value.d : 0;
        m_pressX = m_lastX = report->x;
    } else if ((message == LcThumbEdit::kMouseMove || message == LcThumbEdit::kButtonUp) && m_dragging) {
        // The release is measured like a move, so the last stretch counts. A release at the last
        // reported x gives no change and no further commit.
        if (report->x != m_lastX) {
            change = (report->x - m_lastX) * m_step;
            m_lastX = report->x;
        }
        if (message == LcThumbEdit::kButtonUp)
            m_dragging = 0;
    }
    if (change == 0)
        return 0;
    LfEditorCancelRender();
    for (int axis = 0; axis < 3; ++axis) {
        // param1 is the thumb that sent the report, and comparing it with the stored pointers
        // finds the axis and the value to change.
        if (param1 == m_sizeThumbs[axis]) {
            m_size[axis] = std::max(0.0, Round6(m_size[axis] + change));
            LinkSize(axis);
        } else if (param1 == m_vectorThumbs[axis]) {
            m_vector[axis] = Round6(m_vector[axis] + change);
        }
    }
    Commit();
    return 0;
}

void LcSceneryEditorConfiguration::Take(_LtEntity *scenery)
{
    m_scenery = scenery;
    ExchangeSceneryConfiguration(false);
    ShowSceneryConfiguration();
}

unsigned LcSceneryEditorConfiguration::LFM_SetEntity(_LtEntity *entity, int flag)
{
    // Before the dialog is made there is nothing to show it in.
    if (m_initialised && IsScenery(entity))
        Take(entity);
    return LcDialog::LFM_SetEntity(entity, flag);
}

unsigned LcSceneryEditorConfiguration::LFM_ExchangeEntity(_LtEntity *oldEntity, _LtEntity *newEntity,
                                                          unsigned flags)
{
    // A nonzero flags value with a scenery switches the window to it. Zero flags with no new
    // entity empties the window. Other combinations go straight to the base class.
    if (flags != 0 && IsScenery(newEntity)) {
        Take(newEntity);
    } else if (flags == 0 && !newEntity) {
        m_scenery = nullptr;
        ShowSceneryConfiguration();
    }
    return LcDialog::LFM_ExchangeEntity(oldEntity, newEntity, flags);
}

unsigned LcSceneryEditorConfiguration::LFM_EntityChanged(_LtEntity *entity, unsigned flags)
{
    // The window's own commits are announced to the parent and may come back here. The values were
    // rounded before writing, so reading them again gives the same members.
    if (entity && entity == m_scenery) {
        ExchangeSceneryConfiguration(false);
        ShowSceneryConfiguration();
    }
    return LcDialog::LFM_EntityChanged(entity, flags);
}

unsigned LcSceneryEditorConfiguration::LFM_AddEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (parent && parent == m_scenery) {
        ExchangeSceneryConfiguration(false);
        ShowSceneryConfiguration();
    }
    return LcDialog::LFM_AddEntity(parent, entity);
}

unsigned LcSceneryEditorConfiguration::LFM_RemoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    // Two cases differ: when something is removed from the scenery it is read again, but when the
    // scenery itself is removed the pointer is dropped and the controls are disabled.
    if (parent && parent == m_scenery) {
        ExchangeSceneryConfiguration(false);
        ShowSceneryConfiguration();
    } else if (entity && entity == m_scenery) {
        m_scenery = nullptr;
        ShowSceneryConfiguration();
    }
    return LcDialog::LFM_RemoveEntity(parent, entity);
}

unsigned LcSceneryEditorConfiguration::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    if (entity && entity == m_scenery) {
        // The pointer is cleared before the refresh, which would otherwise read the kind from the
        // entity being deleted.
        m_scenery = nullptr;
        ShowSceneryConfiguration();
    }
    return LcDialog::LFM_DeleteEntity(entity, name);
}

unsigned LcSceneryEditorConfiguration::LFM_SetFont(void *font)
{
    LcDialog::LFM_SetFont(font);
    // A null font still reaches the base class, but the controls keep the font they have.
    if (font)
        LfSetDialogFont(this, static_cast<const QFont *>(font), 1);
    return 0;
}

unsigned LcSceneryEditorConfiguration::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0) {
        // Layout returns at once unless this flag is set, so controls are placed only in answer to
        // this notification.
        m_sizing = 1;
        Layout();
        m_sizing = 0;
    }
    return 0;
}

void LcSceneryEditorConfiguration::resizeEvent(QResizeEvent *event)
{
    LcDialog::resizeEvent(event);
}

// Columns follow the parent's width, and controls keep their y and height. With a parent 340 wide,
// a = 10 and x0 = 10, w is 300 and c is 100: the columns start at 10, 120 and 220 and are 90, 90
// and 70 wide.
void LcSceneryEditorConfiguration::Layout()
{
    QWidget *parent = parentWidget();
    if (!m_sizing || !parent)
        return;
    const int a = LfEditorMetric(0);
    const int x0 = m_labels[0]->x();
    int w = parent->width() - 2 * a - 2 * x0;
    if (dynamic_cast<LcScrollWindow *>(parent))
        w -= 16;
    // A parent narrower than the margins would give a negative width, so it is held at 0 here and
    // again for each column.
    w = std::max(w, 0);
    const int c = w / 3;
    for (unsigned id : {kSizeTitle, kVectorTitle, kAngleTitle})
        if (QWidget *t = LfControl(this, id))
            t->setGeometry(x0, t->y(), w, t->height());
    const unsigned rows[7][3] = {
        {kSizeXLabel, kSizeXThumb, kSizeXEdit},       {kSizeYLabel, kSizeYThumb, kSizeYEdit},
        {kSizeZLabel, kSizeZThumb, kSizeZEdit},       {kVectorXLabel, kVectorXThumb, kVectorXEdit},
        {kVectorYLabel, kVectorYThumb, kVectorYEdit}, {kVectorZLabel, kVectorZThumb, kVectorZEdit},
        {kAngleLabel, kAngleSlider, kAngleEdit}};
    for (const auto &row : rows) {
        const int x[3] = {x0, x0 + c + a, x0 + 2 * c + a};
        const int widths[3] = {c - a, c - a, c - 3 * a};
        for (int i = 0; i < 3; ++i)
            if (QWidget *control = LfControl(this, row[i]))
                control->setGeometry(x[i], control->y(), std::max(widths[i], 0), control->height());
    }
}
