/*
 * Builds the form that describes a comment search and fills its status box. The constructor makes
 * the controls and gives them their ids and rows; the status box has no entries until OnInitDialog
 * has run.
 */
#include "comments/LcOmFindNamePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "comments/LcOmFindCommentList.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"

LcOmFindNamePage::LcOmFindNamePage(QWidget *parent)
    : QWidget(parent), m_author(new QLineEdit(this)), m_body(new QLineEdit(this)),
      m_match_case(new QCheckBox(QStringLiteral("Match &case"), this)), m_id(new QLineEdit(this)),
      m_status(new QComboBox(this))
{
    setObjectName(QStringLiteral("LcOmFindNamePage"));
    LcOmDesktopResourceModule::SetControlId(m_author, kAuthorId);
    LcOmDesktopResourceModule::SetControlId(m_body, kBodyId);
    LcOmDesktopResourceModule::SetControlId(m_match_case, kMatchCaseId);
    LcOmDesktopResourceModule::SetControlId(m_id, kIdId);
    LcOmDesktopResourceModule::SetControlId(m_status, kStatusId);
    auto *layout = new QFormLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addRow(QStringLiteral("&Author:"), m_author);
    layout->addRow(QStringLiteral("&Text:"), m_body);
    layout->addRow(QStringLiteral("&Id:"), m_id);
    layout->addRow(QStringLiteral("&Status:"), m_status);
    layout->addRow(QString(), m_match_case);
}

void LcOmFindNamePage::OnInitDialog()
{
    // Emptying the box first keeps a second call from doubling the entries.
    m_status->clear();
    // A row's index is the status value it stands for: values 0 to 3 are added in order, so the
    // "..." entry lands at index 4, which is kAnyStatus itself. Another entry or a different order
    // would break that match.
    for (int status = 0; status < kAnyStatus; ++status) {
        LcUWideStringBuffer text;
        LcOmFindCommentList::GetStatusText(status, &text);
        m_status->addItem(QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()),
                                             qsizetype(text.GetLength())));
    }
    m_status->addItem(QStringLiteral("..."));
    m_status->setCurrentIndex(kAnyStatus);
}
