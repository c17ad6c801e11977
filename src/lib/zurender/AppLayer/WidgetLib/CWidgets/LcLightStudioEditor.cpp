/*
 * Turns clicks, typing and thumb drags into writes on one light studio, and turns the studio's
 * values back into the state of the controls. A command leaves at once while a refresh runs or
 * when no studio is set; otherwise it cancels the render, writes the studio and sends word to the
 * parent. Refresh goes the other way, reading the studio to enable, check and fill the controls,
 * and the commands other than OnFixed reach it after a write. m_refreshing and m_typing keep the
 * two directions from disturbing each other. When the studio entity is removed its pointer is
 * dropped, and the commands then do nothing.
 */
#include "CWidgets/LcLightStudioEditor.h"

#include "Api/LcApplication.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcButtons.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcThumbEdit.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfEntityHelpers.h"
#include "Utils/LfTexts.h"
#include "Api/LfRouting.h"

#include "lisesman.h"
#include "lisystem.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <locale.h>

namespace
{
// The kit's ray-traced shadow module.
constexpr LtNat32 kRayShadowModule = 138;

// The number in the text read as "%lf" does, in the C locale; 0 when it
// holds none.
double ReadNumber(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    double value = 0;
    // uselocale switches the calling thread alone, so "0.5" reads as 0.5 even where the user's
    // locale writes a decimal comma, and other threads keep their locale. If newlocale fails, the
    // number is read in the current locale.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    locale_t previous = c ? uselocale(c) : static_cast<locale_t>(nullptr);
    // sscanf stops at the first character that does not fit, so "2.5abc" gives 2.5, while an empty
    // text or "abc" gives 0.
    if (std::sscanf(bytes.constData(), "%lf", &value) != 1)
        value = 0;
    if (c) {
        // The old locale goes back before the new one is freed, because a locale still in use by a
        // thread must not be freed.
        uselocale(previous);
        freelocale(c);
    }
    return value;
}

// Writes the scale with six significant digits and a decimal point in any locale, so that
// ReadNumber can read it back: 0.3333333 becomes "0.333333" and 1e20 becomes "1e+20". OnThumb
// depends on this, as it takes its starting value from the box.
QString FormatScale(double value)
{
    char text[64];
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    locale_t previous = c ? uselocale(c) : static_cast<locale_t>(nullptr);
    std::snprintf(text, sizeof text, "%.6g", value);
    if (c) {
        uselocale(previous);
        freelocale(c);
    }
    return QString::fromLatin1(text);
}
} // namespace

LcLightStudioEditor::LcLightStudioEditor(QWidget *parent) : LcStudioDialog(parent)
{
    auto *grid = new QGridLayout(this);
    m_intensityGroup = new QLabel(this);
    m_used = new QCheckBox(this);
    m_mode2 = new QRadioButton(this);
    m_mode1 = new QRadioButton(this);
    m_mode4 = new QRadioButton(this);
    m_intensityLabel = new QLabel(this);
    m_intensity = new QLineEdit(this);
    // The thumb reports every move when the application's metric 2 says so.
    m_thumb = new LcThumbEdit(LfApp() ? int(LfApp()->GetMetrics(2)) : 1, this);
    m_fixedLabel = new QLabel(this);
    m_fixed = new QCheckBox(this);
    m_resolutionGroup = new QLabel(this);
    // These ids come back to OnResolution, which maps them to the sides 256, 512 and 1024.
    MakeResolutionRow({kRes256, kRes512, kRes1024});
    const std::pair<QWidget *, unsigned> controls[] = {{m_intensityGroup, kIntensityGroup},
                                                       {m_used, kUsed},
                                                       {m_mode2, kMode2},
                                                       {m_mode1, kMode1},
                                                       {m_mode4, kMode4},
                                                       {m_intensityLabel, kIntensityLabel},
                                                       {m_intensity, kIntensity},
                                                       {m_thumb, kThumb},
                                                       {m_fixedLabel, kFixedLabel},
                                                       {m_fixed, kFixed},
                                                       {m_resolutionGroup, kResolutionGroup}};
    for (const auto &[w, id] : controls)
        LfSetControlId(w, id);
    grid->addWidget(m_intensityGroup, 0, 0, 1, 3);
    grid->addWidget(m_intensityLabel, 1, 0);
    grid->addWidget(m_thumb, 1, 1);
    grid->addWidget(m_intensity, 1, 2);
    grid->addWidget(m_used, 2, 0);
    grid->addWidget(m_mode2, 2, 1, 1, 2);
    grid->addWidget(m_mode1, 3, 1, 1, 2);
    grid->addWidget(m_mode4, 4, 1, 1, 2);
    grid->addWidget(m_fixedLabel, 5, 0, 1, 2);
    grid->addWidget(m_fixed, 5, 2);
    grid->addWidget(m_resolutionGroup, 6, 0, 1, 3);
    grid->addWidget(m_buttonRow, 7, 0, 1, 3);
    // Qt refuses to uncheck the checked button of an auto-exclusive group. Refresh has to clear
    // all three when the studio is not used, so exclusion is switched off and Refresh picks the
    // one to check.
    for (QRadioButton *r : {m_mode2, m_mode1, m_mode4})
        r->setAutoExclusive(false);
    // clicked and textEdited are emitted for user input and not for setChecked or setText, so
    // filling the controls in Refresh does not start a command.
    connect(m_mode2, &QRadioButton::clicked, this, [this] { OnMode(kMode2); });
    connect(m_mode1, &QRadioButton::clicked, this, [this] { OnMode(kMode1); });
    connect(m_mode4, &QRadioButton::clicked, this, [this] { OnMode(kMode4); });
    connect(m_used, &QCheckBox::clicked, this, [this] { OnUsed(); });
    connect(m_fixed, &QCheckBox::clicked, this, [this] { OnFixed(); });
    connect(m_intensity, &QLineEdit::textEdited, this, [this] { OnIntensityText(); });
    // Shown with the widget's expose options.
    for (QWidget *w : std::initializer_list<QWidget *>{m_fixedLabel, m_fixed, m_resolutionGroup, m_buttonRow})
        w->hide();
}

LcLightStudioEditor::~LcLightStudioEditor() = default;

long LcLightStudioEditor::CreateForWidget(LcWidget *widget, void *parent, const char *title, unsigned,
                                          unsigned, unsigned)
{
    return CreateIn(widget, parent, title, kTemplate,
                    []() -> LcStudioDialog * { return new LcLightStudioEditor; });
}

// Fills in texts and tool tips and then shows the current state. The resource scope is opened
// first and lasts to the end of the method, so it covers the text lookups.
void LcLightStudioEditor::Init()
{
    LcResourceScope scope;
    // The qualified call goes straight to the base version and passes by this class's override,
    // which handles the expose options.
    LcMsgMap::LFM_ModifyStyle(0, 0x80);
    m_intensityGroup->setText(LfNotifyText(9406));
    m_used->setText(LfNotifyText(9407));
    m_mode2->setText(LfNotifyText(9408));
    m_mode1->setText(LfNotifyText(9409));
    m_mode4->setText(LfNotifyText(9520));
    m_intensityLabel->setText(LfNotifyText(9405));
    m_fixedLabel->setText(LfNotifyText(9565));
    m_resolutionGroup->setText(LfNotifyText(9569));
    m_thumb->Initialise();
    m_thumb->SetSubRange(0.005, 10.0);
    // The ids of the resolution buttons serve three purposes: control id, number of the caption
    // text and key of the help string. Changing one changes the caption and the tool tip too.
    const unsigned ids[3] = {kRes256, kRes512, kRes1024};
    for (int i = 0; i < 3; ++i) {
        m_resolution[i]->setText(LfNotifyText(int(ids[i])));
        ToolTipAddTool(m_resolution[i], LfGetWidgetHelpString(kWidgetType, int(ids[i])));
        m_resolution[i]->setFont(m_mode2->font());
    }
    for (auto [w, id] : std::initializer_list<std::pair<QWidget *, unsigned>>{{m_used, kUsed},
                                                                              {m_mode2, kMode2},
                                                                              {m_mode1, kMode1},
                                                                              {m_mode4, kMode4},
                                                                              {m_intensity, kIntensity},
                                                                              {m_thumb, kThumb},
                                                                              {m_fixed, kFixed}})
        ToolTipAddTool(w, LfGetWidgetHelpString(kWidgetType, int(id)));
    Refresh();
}

void LcLightStudioEditor::WriteScale(double scale)
{
    const LtData d = RlDataReal(scale);
    LiEntitySetVariable(m_studio, kScaleVariable, &d);
}

void LcLightStudioEditor::SetAllEnabled(bool enabled)
{
    // The children are set one by one because a widget disabled on its own stays disabled when its
    // parent is enabled again. Refresh relies on this to start from a fully enabled dialog before
    // it disables single controls.
    for (QWidget *w : findChildren<QWidget *>())
        w->setEnabled(enabled);
    setEnabled(enabled);
}

// Reads the studio and rebuilds the state of the controls from it. Without a studio, readable
// flags or write access the whole dialog is disabled and the old values stay visible. m_refreshing
// is set for the duration and must be cleared on each way out, or the commands would stay blocked.
void LcLightStudioEditor::Refresh()
{
    m_refreshing = 1;
    unsigned flags = 0;
    if (!m_studio || !ReadFlags(&flags) || !LfEntityHaveWriteAccess(m_studio)) {
        SetAllEnabled(false);
        m_refreshing = 0;
        return;
    }
    SetAllEnabled(true);
    const bool used = !(flags & kNotUsed);
    m_used->setChecked(used);
    for (QRadioButton *r : {m_mode1, m_mode2, m_mode4}) {
        r->setEnabled(used);
        r->setChecked(false);
    }
    // Shadow mode 1 wins when both bits are set, and mode 4 is what remains when neither is. Flags
    // 0x50 check mode 1, 0x90 mode 2 and 0x10 mode 4. An unused studio shows no mode at all.
    if (used)
        ((flags & kShadow1) ? m_mode1 : (flags & kShadow2) ? m_mode2 : m_mode4)->setChecked(true);
    m_fixed->setChecked(flags & kFixedStudio);
    ShowResolution();
    // Mode 2 (0x80 without 0x40) takes no resolution.
    const bool mode2 = !(flags & kShadow1) && (flags & kShadow2);
    EnableResolution(used && !mode2);
    // This has to follow the loop above, which enables the mode 2 button for a used studio. A
    // nonzero answer for the ray-traced shadow module takes that choice away but leaves a stored
    // mode 2 checked.
    if (LiModuleIsInitialised(kRayShadowModule, 0) != 0)
        m_mode2->setEnabled(false);
    LtData scale{};
    // A scale that cannot be read is shown as 1 without being written. A stored scale of 0 is
    // replaced by 1 in the studio as well, so this refresh can change the studio.
    double value = LiEntityGetVariable(m_studio, kScaleVariable, &scale) == 0 ? scale.value.d : 1.0;
    if (value == 0) {
        value = 1.0;
        WriteScale(value);
    }
    // While the user types, the box is left alone. Otherwise typing "0." would at once be replaced
    // by "0.02", the least scale, and the cursor would move.
    if (!m_typing)
        m_intensity->setText(FormatScale(value));
    m_refreshing = 0;
}

void LcLightStudioEditor::Announce(unsigned what, unsigned long long change)
{
    // Set before the message goes out, so that the flag is already up for anything that runs
    // during the send.
    m_ownChange = 1;
    LfSendGenMsgToParent(this, kStudioChangedMsg, m_studio, reinterpret_cast<void *>(uintptr_t(what)),
                         nullptr, 0);
    LfSendGenMsgToParent(this, kChangeMsg, reinterpret_cast<void *>(uintptr_t(change)), nullptr, nullptr, 0);
}

void LcLightStudioEditor::FlagsChanged()
{
    // Raised before the application is told, because listeners can be called while EntityChanged
    // is still running.
    m_ownChange = 1;
    if (LcApplication *app = LfApp())
        app->EntityChanged(m_studio, kStudioChanged);
    Refresh();
    LfSendGenMsgToParent(this, kChangeMsg, nullptr, nullptr, nullptr, 0);
}

void LcLightStudioEditor::OnMode(unsigned id)
{
    if (m_refreshing || !m_studio)
        return;
    CancelRender();
    unsigned flags = 0;
    if (!ReadFlags(&flags))
        return;
    // Mode 4 has no bit of its own and is stored by clearing both shadow bits. With flags 0x50,
    // choosing mode 2 gives 0x90: bit 0x40 goes, 0x80 comes, and the fixed bit 0x10 stays.
    const unsigned mode = id == kMode1 ? kShadow1 : id == kMode2 ? kShadow2 : 0;
    if ((flags & (kShadow1 | kShadow2)) != mode) {
        WriteFlags((flags & ~(kShadow1 | kShadow2)) | mode);
        FlagsChanged();
    }
}

void LcLightStudioEditor::OnUsed()
{
    if (m_refreshing || !m_studio)
        return;
    CancelRender();
    unsigned flags = 0;
    if (!ReadFlags(&flags))
        return;
    // The switch follows the stored flag and not the check box. The two lowest bits are cleared
    // and 1 is set if the studio was in use, so 0x40 becomes 0x41 and 0x41 becomes 0x40. The
    // shadow bits survive, so the earlier mode is back when the studio is used again.
    const bool wasUsed = !(flags & kNotUsed);
    WriteFlags((flags & ~3u) | (wasUsed ? kNotUsed : 0));
    FlagsChanged();
}

void LcLightStudioEditor::OnFixed()
{
    if (m_refreshing || !m_studio)
        return;
    CancelRender();
    // Passes a single bit with a set or clear marker, so the other flags need not be read first.
    WriteFlags((m_fixed->isChecked() ? kSetBits : kClearBits) | kFixedStudio);
    m_ownChange = 1;
    LfSendGenMsgToParent(this, kStudioChangedMsg, m_studio,
                         reinterpret_cast<void *>(uintptr_t(kFixedChanged)), nullptr, 0);
}

void LcLightStudioEditor::OnIntensityText()
{
    if (m_refreshing || !m_studio)
        return;
    CancelRender();
    // Keeps the Refresh below from rewriting the text under the cursor. It is cleared at the end,
    // so a later refresh shows the scale in its stored form.
    m_typing = 1;
    // Not a number counts as 0, and so becomes the least scale.
    double value = std::clamp(ReadNumber(m_intensity->text()), 0.0, kMaximumScale);
    value = std::max(value, kMinimumScale);
    WriteScale(value);
    Refresh();
    Announce(kStudioChanged, 0);
    m_typing = 0;
}

void LcLightStudioEditor::OnResolution(unsigned id)
{
    if (m_buttonUpdate || m_refreshing || !m_studio)
        return;
    CancelRender();
    // An id other than those for 256 and 512 counts as 1024.
    WriteResolution(id == kRes256 ? 256 : id == kRes512 ? 512 : 1024);
    Refresh();
    Announce(kStudioChanged, 0);
}

// Turns a drag into steps of the scale. Button down stores the step and the starting x and changes
// nothing; later reports count only while the drag lasts, and button up ends it.
void LcLightStudioEditor::OnThumb(unsigned message, int x, double step)
{
    if (m_refreshing || !m_studio)
        return;
    double change = 0;
    if (message == LcThumbEdit::kButtonDown) {
        m_dragging = true;
        m_step = step;
        m_lastX = x;
        return;
    }
    if (!m_dragging)
        return;
    // The change is measured from the last report and not from the start of the drag. With a step
    // of 0.05, moving from x 100 to 104 adds 0.2, so a scale of 1 becomes 1.2, and the next report
    // counts from 104.
    change = (x - m_lastX) * m_step;
    m_lastX = x;
    const bool ending = message == LcThumbEdit::kButtonUp;
    if (ending)
        m_dragging = false;
    // A release without movement still sends the closing message with 0, since earlier moves were
    // announced with 1 as part of a running drag.
    if (change == 0) {
        if (ending)
            LfSendGenMsgToParent(this, kChangeMsg, nullptr, nullptr, nullptr, 0);
        return;
    }
    CancelRender();
    // The box holds the result of the previous step, because Refresh rewrites it after each write
    // made here.
    double scale = ReadNumber(m_intensity->text()) + change;
    // Below the least scale the step is dropped.
    if (scale < kMinimumScale)
        return;
    scale = std::min(scale, kMaximumScale);
    WriteScale(scale);
    Refresh();
    Announce(kStudioChanged, ending ? 0 : 1);
}

unsigned LcLightStudioEditor::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    if (id == LcButtons::kButtonMessage) {
        OnResolution(unsigned(reinterpret_cast<uintptr_t>(param0)));
        return 0;
    }
    if (id == LcThumbEdit::kMouseReport && param1 == m_thumb && param2) {
        const auto *report = static_cast<const LtThumbReport *>(param2);
        // The step is taken as a real number only if its type tag is 4; with another type the
        // union holds something else, and 0 is passed instead.
        OnThumb(unsigned(reinterpret_cast<uintptr_t>(param0)), report->x,
                report->step.type == 4 ? report->step.value.d : 0.0);
        return 0;
    }
    return LcDialog::LFM_GenUserMsg(id, param0, param1, param2);
}

// The pointer must be forgotten here, since the commands would otherwise write to an entity that
// is gone. Refresh then disables the dialog.
unsigned LcLightStudioEditor::LFM_RemoveEntity(_LtEntity *, _LtEntity *entity)
{
    if (entity && entity == m_studio) {
        m_studio = nullptr;
        Refresh();
    }
    return 0;
}

// Shows or hides the optional controls. An option named in neither mask keeps its state, and one
// named in both ends up shown because add decides. The full masks still go on to the base class.
unsigned LcLightStudioEditor::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    if ((add | remove) & kExposeFixed) {
        m_exposeFixed = (add & kExposeFixed) ? 1 : 0;
        m_fixedLabel->setVisible(m_exposeFixed);
        m_fixed->setVisible(m_exposeFixed);
        Refresh();
    }
    if ((add | remove) & kExposeResolution) {
        m_exposeResolution = (add & kExposeResolution) ? 1 : 0;
        m_resolutionGroup->setVisible(m_exposeResolution);
        m_buttonRow->setVisible(m_exposeResolution);
        Refresh();
    }
    return LcDialog::LFM_ModifyStyle(remove, add);
}

unsigned LcLightStudioEditor::LFM_ParentNotify(unsigned kind)
{
    if (kind == 0 && parentWidget())
        resize(parentWidget()->size());
    return 0;
}
