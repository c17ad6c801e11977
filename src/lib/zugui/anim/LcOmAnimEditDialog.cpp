// The animation edit dialog: an animation's length, smoothing and loop flag,
// stored on OK.
#include "anim/LcOmAnimEditDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "anim/LcOmAnimCutEditDialog.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmUtils.h"
#include "text/LcOmWin32BasicString.h"

namespace
{

// Edits three caller-owned values, a duration, a smoothing and a loop flag, through pointers that
// must stay valid while the dialog lives. OnInitDialog loads the controls on the first show and
// OnOK copies them back. The title and the smoothing entries come from the host's resource module
// through ModuleText, which supplies a built-in English text as fallback. Duration parsing, its
// refusal message and its format are borrowed from LcOmAnimCutEditDialog, so both dialogs treat
// typed numbers alike.
QString ModuleText(unsigned id, const char *fallback)
{
    return LcOmDesktopResourceModule::FindText(LcOmWin32GetGResourceHandle(), id,
                                               QString::fromUtf8(fallback));
}

} // namespace

LcOmAnimEditDialog::LcOmAnimEditDialog(const QString &name, double *duration,
                                       LcOpAnimView::Smoothing *smoothing, int *loop, QWidget *parent)
    : QDialog(parent), m_duration(duration), m_smoothing(smoothing), m_loop(loop), m_name(name)
{
    setObjectName(QStringLiteral("AnimEditDialog"));
    auto *form = new QFormLayout(this);
    m_edit = new QLineEdit(this);
    LcOmUtils::SetDlgCtrlID(m_edit, eIDC_DURATION);
    form->addRow(QStringLiteral("&Duration (s):"), m_edit);
    m_list = new QComboBox(this);
    LcOmUtils::SetDlgCtrlID(m_list, eIDC_SMOOTHING);
    form->addRow(QStringLiteral("&Smoothing:"), m_list);
    m_loop_box = new QCheckBox(QStringLiteral("&Loop playback"), this);
    LcOmUtils::SetDlgCtrlID(m_loop_box, eIDC_LOOP);
    form->addRow(m_loop_box);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    LcOmUtils::SetDlgCtrlID(buttons->button(QDialogButtonBox::Ok), 1);
    LcOmUtils::SetDlgCtrlID(buttons->button(QDialogButtonBox::Cancel), 2);
    // OnOK decides whether the dialog closes: it calls accept only after the duration has passed
    // its check.
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

LcOmAnimEditDialog::~LcOmAnimEditDialog() = default;

int LcOmAnimEditDialog::RunModal(const QString &name, double *duration, LcOpAnimView::Smoothing *smoothing,
                                 int *loop)
{
    // All three pointers are required here, and 0 comes back without a dialog if one is null. The
    // constructor is more lenient: the methods test each pointer before using it.
    if (!duration || !smoothing || !loop)
        return 0;
    LcOmAnimEditDialog dialog(name, duration, smoothing, loop);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

void LcOmAnimEditDialog::showEvent(QShowEvent *event)
{
    // Filling happens on the first show only, so showing the dialog again keeps the user's edits.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

int LcOmAnimEditDialog::OnInitDialog()
{
    m_initialised = 1;
    m_loop_box->setChecked(m_loop && *m_loop != 0);
    // The name is shown as it is: no window-title placeholder applies to it.
    setWindowTitle(ModuleText(kTitleString, "Edit Animation: ") + m_name);
    LcOmAnimCutEditDialog::ShowDuration(m_edit, m_duration ? *m_duration : 0.0);
    // Emptying the list first keeps a repeated call from adding the two entries twice.
    m_list->clear();
    m_list->addItem(ModuleText(kSmoothingNoneString, "None"));
    m_list->addItem(ModuleText(kSmoothingSyncString, "Synchronise Angular and Linear Speeds"));
    // The order of the two addItem calls matters: index 0 must stay "none" and index 1
    // "synchronised", because OnOK turns the index back into a smoothing value.
    m_list->setCurrentIndex(m_smoothing && *m_smoothing == LcOpAnimView::eSMOOTHING_SYNC ? 1 : 0);
    return 1;
}

void LcOmAnimEditDialog::OnOK()
{
    if (m_smoothing)
        *m_smoothing =
            m_list->currentIndex() > 0 ? LcOpAnimView::eSMOOTHING_SYNC : LcOpAnimView::eSMOOTHING_NONE;
    double length = 0;
    // The limits are this class's own, not those of the cut dialog: a typed 0 is accepted for a
    // cut but refused here, where the minimum is 0.1. ReadDuration has already shown the message
    // when it returns 0.
    if (!LcOmAnimCutEditDialog::ReadDuration(m_edit, kMinDuration, kMaxDuration, &length))
        return;
    if (m_duration)
        *m_duration = length;
    // Any nonzero flag loads as checked, but what is written back is exactly 1 or 0.
    if (m_loop)
        *m_loop = m_loop_box->isChecked() ? 1 : 0;
    accept();
}
