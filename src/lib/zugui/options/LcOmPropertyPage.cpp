// Options pages: lazily made controls, data exchange and class records.

#include "options/LcOmPropertyPage.h"

#include <QShowEvent>
#include <cstring>

#include "options/LcOmDataExchange.h"
#include "options/LcOmOptionsSheet.h"
#include "text/LcOmUtils.h"

namespace
{

std::vector<const LcOmPageClass *> &Classes()
{
    static std::vector<const LcOmPageClass *> classes;
    return classes;
}

} // namespace

void LcOmSetControlId(QWidget *control, int id)
{
    if (!control)
        return;
    LcOmUtils::SetDlgCtrlID(control, id);
    control->setObjectName(QString::number(id));
}

LcOmPageClass::LcOmPageClass(const char *name, const LcOmPageClass *base, Factory factory)
    : m_name(name), m_base(base), m_factory(factory)
{
    Classes().push_back(this);
}

int LcOmPageClass::IsDerivedFrom(const LcOmPageClass *other) const
{
    for (const LcOmPageClass *cls = this; cls; cls = cls->m_base)
        if (cls == other)
            return 1;
    return 0;
}

const LcOmPageClass *LcOmPageClass::Find(const char *name)
{
    if (!name)
        return nullptr;
    for (const LcOmPageClass *cls : Classes())
        if (std::strcmp(cls->m_name, name) == 0)
            return cls;
    return nullptr;
}

LcOmPropertyPage *LcOmPageClass::CreateObject(const char *name)
{
    const LcOmPageClass *cls = Find(name);
    return cls && cls->m_factory ? cls->m_factory() : nullptr;
}

const LcOmPageClass LcOmPropertyPage::kClass("LcOmPropertyPage", nullptr, nullptr);

LcOmPropertyPage::LcOmPropertyPage(int templateId) : LcOmResizablePropertyPage(templateId)
{
    setObjectName(QString::number(templateId));
}

LcOmPropertyPage::~LcOmPropertyPage() = default;

int LcOmPropertyPage::Create()
{
    if (m_created)
        return 1;
    m_created = 1;
    CreateControls();
    OnInitDialog();
    return 1;
}

int LcOmPropertyPage::OnInitDialog()
{
    UpdateData(0);
    return 1;
}

int LcOmPropertyPage::UpdateData(int save)
{
    if (!m_created)
        return 1;
    LcOmDataExchange exchange(this, save);
    DoDataExchange(&exchange);
    return exchange.HasFailed() ? 0 : 1;
}

void LcOmPropertyPage::OnOK()
{
    SetModified(0);
}

int LcOmPropertyPage::OnApply()
{
    OnOK();
    return 1;
}

void LcOmPropertyPage::SetModified(int modified)
{
    m_modified = modified ? 1 : 0;
    if (m_options_sheet)
        m_options_sheet->UpdateApplyButton();
}

QWidget *LcOmPropertyPage::GetDlgItem(int id) const
{
    return LcOmUtils::GetDlgItem(this, id);
}

void LcOmPropertyPage::EnableItem(int id, bool enable)
{
    if (QWidget *control = GetDlgItem(id))
        control->setEnabled(enable);
}

void LcOmPropertyPage::showEvent(QShowEvent *event)
{
    Create();
    LcOmResizablePropertyPage::showEvent(event);
}
