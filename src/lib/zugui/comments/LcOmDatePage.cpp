/*
 * Builds the four radio rows with their date and count editors and carries their values to and
 * from the page's fields. The getters answer from the fields, so a caller has to run Update(1)
 * first, as the find bar does at the start of a find. Until OnInitDialog has set its flag, Update
 * returns without touching either side.
 */
#include "comments/LcOmDatePage.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QRadioButton>
#include <QSpinBox>

#include "text/LcOmDesktopResourceModule.h"

LcOmDatePage::LcOmDatePage(QWidget *parent)
    : QWidget(parent), m_first(QDate::currentDate()), m_second(QDate::currentDate()),
      m_mode_group(new QButtonGroup(this)), m_first_edit(new QDateEdit(m_first, this)),
      m_second_edit(new QDateEdit(m_second, this)), m_months_edit(new QSpinBox(this)),
      m_days_edit(new QSpinBox(this))
{
    setObjectName(QStringLiteral("LcOmDatePage"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    const QString texts[] = {QStringLiteral("A&ny date"), QStringLiteral("&Between"),
                             QStringLiteral("In the last &months:"), QStringLiteral("In the last &hours:")};
    // The mode number serves as group id, grid row and offset of the control id: mode 1 gets id
    // 13220 and row 1, beside the two date editors.
    for (int mode = 0; mode < 4; ++mode) {
        auto *button = new QRadioButton(texts[mode], this);
        LcOmDesktopResourceModule::SetControlId(button, kModeId + mode);
        m_mode_group->addButton(button, mode);
        layout->addWidget(button, mode, 0);
    }
    m_mode_group->button(eANY_DATE)->setChecked(true);
    for (QDateEdit *edit : {m_first_edit, m_second_edit})
        edit->setCalendarPopup(true);
    LcOmDesktopResourceModule::SetControlId(m_first_edit, kFirstDateId);
    LcOmDesktopResourceModule::SetControlId(m_second_edit, kSecondDateId);
    LcOmDesktopResourceModule::SetControlId(m_months_edit, kMonthsId);
    LcOmDesktopResourceModule::SetControlId(m_days_edit, kDaysId);
    layout->addWidget(m_first_edit, 1, 1);
    layout->addWidget(m_second_edit, 1, 2);
    layout->addWidget(m_months_edit, 2, 1);
    layout->addWidget(m_days_edit, 3, 1);
    m_months_edit->setValue(m_months);
    m_days_edit->setValue(m_days);
}

void LcOmDatePage::OnInitDialog()
{
    // A QSpinBox starts with the range 0 to 99 and clamps what it is given, so the ranges are set
    // before Update(0) writes the counts.
    m_months_edit->setRange(0, kMaxCount);
    m_days_edit->setRange(0, kMaxCount);
    // Set before the call below, which would otherwise return at once.
    m_initialised = 1;
    Update(0);
}

void LcOmDatePage::Update(int save)
{
    if (!m_initialised)
        return;
    if (save) {
        // checkedId() is -1 when no button is checked; that counts as any date.
        m_mode = m_mode_group->checkedId() < 0 ? eANY_DATE : m_mode_group->checkedId();
        m_first = m_first_edit->date();
        m_second = m_second_edit->date();
        m_months = m_months_edit->value();
        m_days = m_days_edit->value();
        return;
    }
    if (QAbstractButton *button = m_mode_group->button(m_mode))
        button->setChecked(true);
    m_first_edit->setDate(m_first);
    m_second_edit->setDate(m_second);
    m_months_edit->setValue(m_months);
    m_days_edit->setValue(m_days);
}
