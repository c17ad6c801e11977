/*
 * Lets the user edit six angles and two frame counts of a QuickTime VR movie in a modal dialog
 * that works directly on the caller's variables. Run stores the pointers, Init fills the edits
 * from them and exec blocks; meanwhile the letter filter calls Validate when the focus leaves an
 * edit, and Validate clamps the texts and writes the values through the pointers. RunOnKitControls
 * wraps this with local copies read from the kit. The edits follow the order of the kit controls
 * while the values are kept as angles and counts, so kSlot translates between the two.
 */
#include "CWidgets/LcCustomiseQTVR.h"

#include "PrintUtils/LcLetterFilter.h"
#include "PrintUtils/LfDialogNumber.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LfNumberText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfTexts.h"
#include "liqtvr.h"
#include "lisystem.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
// Edit index to angle slot (0-5) or frame slot (6, 7), and each angle's
// range: the first three pan, the other three tilt.
constexpr int kSlot[8] = {0, 1, 2, 6, 3, 4, 5, 7};
// Indexed by slot, not by edit: edit 4 has slot 3 and so the range -90 to 90.
constexpr double kLow[6] = {0, 0, 0, -90, -90, -90};
constexpr double kHigh[6] = {360, 360, 360, 90, 90, 90};
constexpr int kFewestFrames = 1, kMostFrames = 1000;

// Caption labels with their texts.
struct Caption
{
    unsigned id;
    int text;
};
constexpr Caption kCaptions[] = {{50078, 9373}, {50075, 9374}, {50068, 9375}, {50069, 9377}, {50070, 9378},
                                 {50079, 9380}, {50071, 9381}, {50072, 9382}, {50073, 9384}, {50074, 9385}};
} // namespace

// Builds the controls without texts or values; Init supplies those once Run has stored the
// pointers.
LcCustomiseQTVR::LcCustomiseQTVR(QWidget *parent, const QFont *font) : QDialog(parent), m_font(font)
{
    auto *grid = new QGridLayout(this);
    int row = 0;
    for (const Caption &c : kCaptions) {
        auto *label = new QLabel(this);
        LfSetControlId(label, c.id);
        grid->addWidget(label, row++, 0);
    }
    auto *letters = new LcLetterFilter(this);
    letters->OnFocusOut([this] { Validate(); });
    for (unsigned i = 0; i < 8; ++i) {
        m_edits[i] = new QLineEdit(this);
        LfSetControlId(m_edits[i], kEdits[i]);
        grid->addWidget(m_edits[i], static_cast<int>(i), 1);
        letters->Watch(m_edits[i]);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // After the ten captions row is 10, so the buttons lie below the labels and the eight edits.
    grid->addWidget(buttons, row, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

LcCustomiseQTVR::~LcCustomiseQTVR()
{
    // Deleting an edit also takes it off the dialog's child list, so the QWidget destructor does
    // not delete it a second time.
    for (QLineEdit *&edit : m_edits) {
        delete edit;
        edit = nullptr;
    }
}

// Keeps the pointers themselves, so the variables must live until exec returns. A null pointer is
// allowed: nothing is shown or stored for it. Validate writes while the dialog is still open, so
// the variables can have changed even when the result is Cancel; a caller that wants Cancel to
// discard the input passes locals, as RunOnKitControls does.
int LcCustomiseQTVR::Run(double *panStart, double *panEnd, double *panInitial, int *panFrames,
                         double *tiltStart, double *tiltEnd, double *tiltInitial, int *tiltFrames)
{
    double *angles[6] = {panStart, panEnd, panInitial, tiltStart, tiltEnd, tiltInitial};
    for (int i = 0; i < 6; ++i)
        m_angles[i] = angles[i];
    m_frames[0] = panFrames;
    m_frames[1] = tiltFrames;
    Init();
    return exec();
}

void LcCustomiseQTVR::Init()
{
    LcResourceScope scope;
    ToolTipCreate(this);
    setWindowTitle(LfNotifyText(9370));
    // The button box is not kept as a member, so it is looked up among the children.
    if (auto *box = findChild<QDialogButtonBox *>()) {
        box->button(QDialogButtonBox::Cancel)->setText(LfNotifyText(9371));
        box->button(QDialogButtonBox::Ok)->setText(LfNotifyText(9372));
    }
    for (const Caption &c : kCaptions)
        if (auto *label = qobject_cast<QLabel *>(LfControl(this, c.id)))
            label->setText(LfNotifyText(c.text));
    for (unsigned i = 0; i < 8; ++i) {
        const int slot = kSlot[i];
        // Slots 6 and 7 stand for m_frames[0] and m_frames[1]: edit 3 has slot 6 and shows the pan
        // count.
        if (slot < 6 && m_angles[slot])
            m_edits[i]->setText(QString::fromStdString(LfFormatFixed(*m_angles[slot], 2)));
        else if (slot >= 6 && m_frames[slot - 6])
            m_edits[i]->setText(QString::number(*m_frames[slot - 6]));
        ToolTipAddTool(m_edits[i], LfGetWidgetHelpString(75, static_cast<int>(kEdits[i])));
    }
    if (m_font)
        LfSetDialogFont(this, m_font, 1);
}

// Handles all eight edits whichever one lost the focus. Example: edit 5 holding 120 has slot 4,
// whose upper limit is 90, so the edit is rewritten and 90 is stored.
void LcCustomiseQTVR::Validate()
{
    for (unsigned i = 0; i < 8; ++i) {
        const std::string text = m_edits[i]->text().left(256).toStdString();
        const int slot = kSlot[i];
        if (slot < 6) {
            double value = 0;
            // An edit without a number keeps the value it had.
            if (LfReadNumber(text, value) != LtNumberRead::Number) {
                // With a null pointer there is no earlier value to restore, and the text stays as
                // typed.
                if (m_angles[slot])
                    m_edits[i]->setText(QString::fromStdString(LfFormatFixed(*m_angles[slot], 3)));
                continue;
            }
            if (value < kLow[slot] || value > kHigh[slot]) {
                value = value < kLow[slot] ? kLow[slot] : kHigh[slot];
                m_edits[i]->setText(QString::fromStdString(LfFormatFixed(value, 3)));
            }
            if (m_angles[slot])
                *m_angles[slot] = value;
        } else {
            int *out = m_frames[slot - 6];
            int value = 0;
            // Same rule as for the angles: an unreadable count is put back from the stored one.
            if (!LfReadInt(text, value)) {
                if (out)
                    m_edits[i]->setText(QString::number(*out));
                continue;
            }
            if (value < kFewestFrames || value > kMostFrames) {
                value = value < kFewestFrames ? kFewestFrames : kMostFrames;
                m_edits[i]->setText(QString::number(value));
            }
            if (out)
                *out = value;
        }
    }
}

int LcCustomiseQTVR::RunOnKitControls(QWidget *parent, const QFont *font)
{
    // These values stand when the kit does not return a control: 0 for an angle, 1 for a count.
    double angles[6] = {};
    int frames[2] = {1, 1};
    constexpr LtNat32 kAngleControls[6] = {RL_QTVR_CONTROL_PAN_START,   RL_QTVR_CONTROL_PAN_END,
                                           RL_QTVR_CONTROL_PAN_INITIAL, RL_QTVR_CONTROL_TILT_MIN,
                                           RL_QTVR_CONTROL_TILT_MAX,    RL_QTVR_CONTROL_TILT_INITIAL};
    constexpr LtNat32 kFrameControls[2] = {RL_QTVR_CONTROL_COLUMNS, RL_QTVR_CONTROL_ROWS};
    for (int i = 0; i < 6; ++i) {
        LtData d{};
        if (LiControlGet(kAngleControls[i], &d) == 0)
            angles[i] = d.value.d;
    }
    for (int i = 0; i < 2; ++i) {
        LtData d{};
        if (LiControlGet(kFrameControls[i], &d) == 0)
            frames[i] = static_cast<int>(d.value.n32);
    }
    LcCustomiseQTVR dialog(parent, font);
    const int result = dialog.Run(&angles[0], &angles[1], &angles[2], &frames[0], &angles[3], &angles[4],
                                  &angles[5], &frames[1]);
    if (result != QDialog::Accepted)
        return result;
    // Written back in control order; the kit refuses a value that would
    // leave a range inverted, and that value then stays as it was.
    const LtNat32 order[8] = {kAngleControls[0], kAngleControls[1], kAngleControls[2], kFrameControls[0],
                              kAngleControls[3], kAngleControls[4], kAngleControls[5], kFrameControls[1]};
    for (int i = 0; i < 8; ++i) {
        // order and kSlot run in step: i = 3 is the columns control with slot 6, hence frames[0];
        // i = 4 is the tilt minimum with slot 3, hence angles[3].
        const int slot = kSlot[i];
        const LtData d = slot < 6 ? RlDataReal(angles[slot], LtTypeFloat)
                                  : RlDataNat32(static_cast<LtNat32>(frames[slot - 6]));
        LiControlSet(order[i], &d);
    }
    return result;
}
