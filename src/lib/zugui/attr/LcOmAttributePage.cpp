/*
 * Ties an attribute page to its sheet: coming to the front reports the page's category name to the
 * sheet, and renaming the page also renames its tab. Both steps are skipped for a page without a
 * sheet.
 */
#include "attr/LcOmAttributePage.h"

#include "attr/LcOmAttributeSheet.h"

#include <QTabWidget>

LcOmAttributePage::LcOmAttributePage(unsigned templateId, LcOmAttributeSheet *sheet,
                                     const char *classUserName)
    : LcOmAttributePage(templateId, sheet, QString::fromUtf8(classUserName ? classUserName : ""))
{}

LcOmAttributePage::LcOmAttributePage(unsigned templateId, LcOmAttributeSheet *sheet,
                                     const QString &classUserName)
    : LcOmResizablePropertyPage(int(templateId)), m_class_user_name(classUserName), m_sheet(sheet)
{}

LcOmAttributePage::~LcOmAttributePage() = default;

int LcOmAttributePage::OnInitDialog()
{
    return 1;
}

int LcOmAttributePage::OnSetActive()
{
    if (m_sheet)
        m_sheet->SetLastUserSelectedPage(m_class_user_name);
    return 1;
}

void LcOmAttributePage::EnsureCreated()
{
    if (m_created)
        return;
    // Set before OnInitDialog runs, so a nested call returns at once instead of initialising the
    // controls twice.
    m_created = 1;
    OnInitDialog();
}

void LcOmAttributePage::showEvent(QShowEvent *event)
{
    EnsureCreated();
    LcOmResizablePropertyPage::showEvent(event);
}

void LcOmAttributePage::UpdateClassUserName(const QString &name)
{
    m_class_user_name = name;
    if (!m_sheet)
        return;
    // The index is -1 while the page is not in the sheet; then only the stored name changes.
    const int index = m_sheet->GetPageIndex(this);
    if (index >= 0 && index < m_sheet->GetTabControl()->count())
        m_sheet->GetTabControl()->setTabText(index, name);
}
