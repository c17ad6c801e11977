// The enable-list dialog.

#include "options/LcOmEnableListDialog.h"

#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>

#include "app/LcOmApp.h"
#include "options/LcOmPropertyPage.h"
#include "plugin/LcOpPlugin.h"
#include "registry/LcOpRegistryEnableList.h"
#include "registry/LcOpRegistryItemInterface.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The template: the check list over the OK and Cancel buttons.
constexpr int kTemplateWidth = 260;
constexpr int kTemplateHeight = 220;
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 24;

// Adapts the plug-in callback to RunModal. A null list opens nothing and a null title becomes an
// empty one. The result is dropped, because accept has already written the switches into the list
// by the time RunModal returns.
void RunForPlugin(LcOpRegistryEnableList *list, const unsigned short *title, void *)
{
    if (!list)
        return;
    const QString text = title ? QString::fromUtf16(reinterpret_cast<const char16_t *>(title)) : QString();
    LcOmEnableListDialog::RunModal(text, list->GetSection().GetString(), list, LcOmApp::GetMainWnd());
}

} // namespace

LcOmEnableListDialog::LcOmEnableListDialog(const QString &title, const char *name,
                                           LcOpRegistryEnableList *list, QWidget *parent)
    : LcOmResizableDialog(name, eTEMPLATE, parent), m_title(title), m_enable_list(list)
{
    setObjectName(QString::number(eTEMPLATE));
    SetMinSize(kMinWidth, kMinHeight);
    resize(kTemplateWidth, kTemplateHeight);
    // The buttons start at 220 - 7 - 24 = 189. The list is then 189 - 14 = 175 high and ends at
    // 182, one margin above them.
    const int buttonTop = kTemplateHeight - kMargin - kButtonHeight;
    m_list = LcOmWithId(new QListWidget(this), eIDC_LIST);
    m_list->setGeometry(kMargin, kMargin, kTemplateWidth - 2 * kMargin, buttonTop - 2 * kMargin);
    auto *ok = LcOmWithId(new QPushButton(QStringLiteral("OK"), this), eIDOK);
    ok->setGeometry(kMargin, buttonTop, kButtonWidth, kButtonHeight);
    ok->setDefault(true);
    auto *cancel = LcOmWithId(new QPushButton(QStringLiteral("Cancel"), this), eIDCANCEL);
    cancel->setGeometry(2 * kMargin + kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    // accept is virtual, so connecting to QDialog::accept still runs the override below, which
    // stores the switches.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

LcOmEnableListDialog::~LcOmEnableListDialog() = default;

bool LcOmEnableListDialog::RunModal(const QString &title, const char *name, LcOpRegistryEnableList *list,
                                    QWidget *parent)
{
    LcOmEnableListDialog dialog(title, name, list, parent);
    return dialog.exec() == QDialog::Accepted;
}

void LcOmEnableListDialog::InstallForPlugins()
{
    LcOpPlugin::SetEnableListDialogCB(RunForPlugin, nullptr);
}

int LcOmEnableListDialog::OnInitDialog()
{
    LcOmResizableDialog::OnInitDialog();
    using namespace LcOmDlgItemEnum;
    AddControl(eIDC_LIST, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR);
    AddControl(eIDOK, eRT_ANCHOR, eRT_NONE, eRT_NONE, eRT_ANCHOR);
    AddControl(eIDCANCEL, eRT_ANCHOR, eRT_NONE, eRT_NONE, eRT_ANCHOR);
    setWindowTitle(m_title);
    // Emptied before filling, so initialising again does not double the rows. Without an enable
    // list the dialog stays empty.
    m_list->clear();
    if (!m_enable_list)
        return 1;
    // The interface may be null; the rows then have empty names and cannot be edited, but still
    // show their state.
    auto *items = const_cast<LcOpRegistryItemInterface *>(m_enable_list->GetInterface());
    for (int i = 0; i < m_enable_list->GetSize(); ++i) {
        LcUWideStringBuffer name;
        if (items)
            items->GetUserName(i, &name);
        auto *item = new QListWidgetItem(
            name.GetString() ? QString::fromUtf16(reinterpret_cast<const char16_t *>(name.GetString()))
                             : QString(),
            m_list);
        // Qt greys an item without ItemIsEnabled and ignores clicks on its box, so the flag is
        // added only for items that CanEdit allows.
        Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
        if (items && items->CanEdit(i))
            flags |= Qt::ItemIsEnabled;
        item->setFlags(flags);
        // Row i stands for item i of the enable list. accept relies on this match, so the rows
        // must not be sorted or filtered.
        item->setCheckState(m_enable_list->IsEnabled(i) ? Qt::Checked : Qt::Unchecked);
    }
    return 1;
}

void LcOmEnableListDialog::accept()
{
    // Both counts bound the loop, so a list that changed size while the dialog was open is not
    // read past its rows. Locked rows are passed to SetEnabled too, with the state they were
    // loaded with. The base class accepts only after the values are stored.
    if (m_enable_list)
        for (int i = 0; i < m_enable_list->GetSize() && i < m_list->count(); ++i)
            m_enable_list->SetEnabled(i, m_list->item(i)->checkState() == Qt::Checked ? 1 : 0);
    LcOmResizableDialog::accept();
}
