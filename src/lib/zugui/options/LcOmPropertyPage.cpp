// Options pages: lazily made controls, data exchange and class records.

#include "options/LcOmPropertyPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <cstring>

#include "options/LcOmDataExchange.h"
#include "options/LcOmOptionsSheet.h"
#include "text/LcOmUtils.h"

namespace
{

// Keeps a registry of page class records and gives options pages their lazy life cycle. The first
// show makes the controls, links label mnemonics to them and then lets OnInitDialog load the
// working values. UpdateData moves values in either direction through DoDataExchange, and its
// result decides whether a page may be left.
std::vector<const LcOmPageClass *> &Classes()
{
    // A local static is built on first use, so page classes in different source files can register
    // during static initialisation in whatever order that runs.
    static std::vector<const LcOmPageClass *> classes;
    return classes;
}

// The widget a label in a grid names: the first widget of the cell to its
// right; null when there is none.
QWidget *CellToTheRight(QGridLayout *grid, QLabel *label)
{
    const int index = grid->indexOf(label);
    if (index < 0)
        return nullptr;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    // Adding the span skips the cells the label itself covers: a label at column 0 that spans two
    // columns looks in column 2.
    QLayoutItem *item = grid->itemAtPosition(row, column + columns);
    if (!item)
        return nullptr;
    if (item->widget())
        return item->widget();
    if (QLayout *inner = item->layout())
        for (int i = 0; i < inner->count(); ++i)
            if (QWidget *widget = inner->itemAt(i)->widget())
                return widget;
    return nullptr;
}

// Gives every label with a mnemonic the control beside it, so that the
// mnemonic reaches it; a label with none beside it shows its text plain.
void ConnectMnemonics(QWidget *page)
{
    auto *grid = qobject_cast<QGridLayout *>(page->layout());
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (label->buddy() || !label->text().contains(QLatin1Char('&')))
            continue;
        // QLabel treats "&" as a mnemonic only when it has a buddy, and would otherwise draw the
        // character.
        if (QWidget *buddy = grid ? CellToTheRight(grid, label) : nullptr)
            label->setBuddy(buddy);
        else
            label->setText(label->text().remove(QLatin1Char('&')));
    }
}

} // namespace

void LcOmPairSpin(QLineEdit *edit, QSpinBox *spin)
{
    if (!edit || !spin)
        return;
    QObject::connect(spin, &QSpinBox::valueChanged, edit, [edit](int value) {
        if (edit->text().trimmed() != QString::number(value))
            edit->setText(QString::number(value));
    });
    QObject::connect(edit, &QLineEdit::textChanged, spin, [spin](const QString &text) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok && value >= spin->minimum() && value <= spin->maximum()) {
            // Without the blocker the handler above would answer the typing: "07" would turn into
            // "7" under the user's cursor. Text that is no number or is out of range leaves the
            // spin where it was.
            const QSignalBlocker block(spin);
            spin->setValue(value);
        }
    });
}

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
    // The list holds bare pointers, so a record must outlive the lookups, as the static kClass
    // members do.
    Classes().push_back(this);
}

int LcOmPageClass::IsDerivedFrom(const LcOmPageClass *other) const
{
    // The walk starts at this record, so a class counts as derived from itself; a null other
    // matches nothing and gives 0.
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
    // Set before the calls below because UpdateData returns early while it is 0, which would leave
    // the new controls without their values.
    m_created = 1;
    CreateControls();
    ConnectMnemonics(this);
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
    // Counts as success, so a page that was never opened does not hold up the sheet.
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
    // The controls have to exist before the base class handles the show; on later shows Create
    // returns at once.
    Create();
    LcOmResizablePropertyPage::showEvent(event);
}
