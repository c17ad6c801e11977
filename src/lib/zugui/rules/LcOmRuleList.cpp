/*
 * Shows the rules of one type as a checkable list and runs the commands that edit, add, delete and
 * apply them. Row i of the widget stands for m_rules[i]; Refresh keeps this true by rebuilding all
 * rows after the vector changes. Changes made by the user, through a command or a check box, end
 * in ChangedAndSaved, while rules that are set, merged or read from the file are shown without
 * being written back. RefreshCmds then matches the parent's buttons to the selection and the
 * checks.
 */
#include "rules/LcOmRuleList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include <sys/stat.h>

#include <memory>

#include "file/LcUSysFile.h"
#include "plugin/LcOpPlugin.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "rules/LcOmNotifyRulesChanged.h"
#include "rules/LcOmRuleEditDlg.h"
#include "rules/LcOmRuleText.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

QString FromWide(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

} // namespace

LcOmRuleList::LcOmRuleList(LcOpState *state, LcOpRulePlugin::ERuleType type, unsigned editId, unsigned newId,
                           unsigned deleteId, unsigned applyId, QWidget *parent)
    : QListWidget(parent), m_rule_type(type), m_edit_id(editId), m_new_id(newId), m_delete_id(deleteId),
      m_apply_id(applyId), m_state(state)
{
    setObjectName(QStringLiteral("LcOmRuleList"));
    // Only rule plugins of this list's type become templates, so the edit dialog cannot offer one
    // of another type. The type test must precede the cast, which is unchecked.
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        if (!plugin || plugin->GetType() != LcOpPlugin::ePLUGIN_RULE)
            continue;
        auto *rulePlugin = static_cast<LcOpRulePlugin *>(plugin);
        if (rulePlugin->GetRuleType() == type)
            m_templates.PushBack(rulePlugin);
    }
    connect(this, &QListWidget::itemChanged, this, [this] { TakeChecks(); });
    connect(this, &QListWidget::itemSelectionChanged, this, [this] { RefreshCmds(); });
}

void LcOmRuleList::SetRuleVec(const LcOpRuleVec &rules)
{
    m_rules = rules;
    Refresh(false);
}

void LcOmRuleList::MergeRuleVec(const LcOpRuleVec &rules)
{
    m_rules.MergeInContents(rules);
    Refresh(false);
}

void LcOmRuleList::InitDlg()
{
    // The owner supplies first rules only when reading failed. A file that was read counts as
    // success even if it yields no rules, so a list the user emptied is not refilled here.
    if (!ReadContentsFile() && m_callback)
        m_callback->InitialiseRules(m_state);
}

void LcOmRuleList::Refresh(bool save)
{
    // Setting text, flags or check state emits itemChanged. While m_filling is above zero
    // TakeChecks ignores it; otherwise it would compare a half-built row with its rule and could
    // save a wrong flag.
    ++m_filling;
    clear();
    for (int i = 0; i < m_rules.Size(); ++i) {
        const LcOpRule *rule = m_rules[i];
        const QString name = FromWide(rule->GetName());
        // Constructing the item with the list as parent appends it and gives the list ownership.
        auto *item = new QListWidgetItem(this);
        if (LcOpRulePlugin::FindPlugin(rule)) {
            item->setText(name);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(rule->IsEnabled() ? Qt::Checked : Qt::Unchecked);
        } else {
            // Without its template a rule stays listed and can be deleted, but its box is fixed
            // and unchecked whatever its enabled flag says.
            item->setText(
                QStringLiteral("%1: %2").arg(LcOmRuleText::ResString(LcOmRuleText::kTemplateMissing), name));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    --m_filling;
    if (save)
        ChangedAndSaved();
    RefreshCmds();
}

void LcOmRuleList::ChangedAndSaved()
{
    if (m_callback)
        m_callback->RulesChanged();
    WriteContentsFile();
}

void LcOmRuleList::RefreshCmds()
{
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    const int row = currentRow();
    // A current row need not be selected, so both are tested. The range test also covers calls
    // made while the vector and the rows differ in length.
    const bool selected = row >= 0 && row < m_rules.Size() && currentItem() && currentItem()->isSelected();
    bool anyChecked = false;
    for (int i = 0; i < count(); ++i)
        anyChecked = anyChecked || item(i)->checkState() == Qt::Checked;
    // Buttons are found by object name, which is the id in decimal: id 100 looks for a QPushButton
    // named "100" below the parent. An id of 0 stands for no button.
    const auto enable = [owner](unsigned id, bool on) {
        if (id == 0)
            return;
        if (auto *button = owner->findChild<QPushButton *>(QString::number(id)))
            button->setEnabled(on);
    };
    // The selected test comes first because it proves that row is a valid index into m_rules.
    enable(m_edit_id, selected && LcOpRulePlugin::FindPlugin(m_rules[row]) != nullptr);
    enable(m_new_id, true);
    enable(m_apply_id, anyChecked);
    enable(m_delete_id, selected);
}

void LcOmRuleList::TakeChecks()
{
    if (m_filling)
        return;
    bool changed = false;
    // The signal's item is not passed on, so every row is compared with its rule. Changes such as
    // a new text leave all flags equal and end without a write.
    for (int i = 0; i < count() && i < m_rules.Size(); ++i) {
        LcOpRule *rule = m_rules[i];
        // A rule without its template keeps its flag: its box is no choice.
        if (!LcOpRulePlugin::FindPlugin(rule))
            continue;
        const int checked = item(i)->checkState() == Qt::Checked ? 1 : 0;
        if (checked != rule->IsEnabled()) {
            rule->SetEnabled(checked);
            changed = true;
        }
    }
    if (!changed)
        return;
    ChangedAndSaved();
    RefreshCmds();
}

void LcOmRuleList::CmdApplyRules(LcOpState *state, int option)
{
    // Override cursors form a stack, so each set needs its restore; an exit added between the two
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Rules run in list order; disabled ones and those without a template are skipped.
    for (int i = 0; i < m_rules.Size(); ++i) {
        LcOpRule *rule = m_rules[i];
        LcOpRulePlugin *plugin = LcOpRulePlugin::FindPlugin(rule);
        if (rule->IsEnabled() && plugin)
            plugin->ApplyRule(rule, state, option);
    }
    QApplication::restoreOverrideCursor();
}

void LcOmRuleList::CmdEditRule()
{
    const int row = currentRow();
    if (row < 0 || row >= m_rules.Size() || !LcOpRulePlugin::FindPlugin(m_rules[row]))
        return;
    // The dialog edits a copy, so the rule in the list stays as it was unless OK is pressed.
    LcOmRuleEditDlg dialog(m_state, m_rules[row], m_templates, this);
    if (dialog.DoModal() != LcOmWin32LocaleDlg::eIDOK)
        return;
    // The list may have changed while the dialog ran.
    if (row < m_rules.Size())
        *m_rules[row] = dialog.GetRule();
    Refresh(true);
}

void LcOmRuleList::CmdNewRule()
{
    LcOmRuleEditDlg dialog(m_state, nullptr, m_templates, this);
    if (dialog.DoModal() != LcOmWin32LocaleDlg::eIDOK)
        return;
    auto *copy = new LcOpRule(dialog.GetRule());
    // On success the vector owns the copy; when it refuses, the copy is still ours to delete.
    if (!m_rules.PushBackOwn(copy))
        delete copy;
    Refresh(true);
}

void LcOmRuleList::CmdDeleteRule()
{
    const int row = currentRow();
    if (row < 0 || row >= m_rules.Size() || !currentItem() || !currentItem()->isSelected())
        return;
    // Later rules move up by one: erasing row 1 of three makes the old row 2 the new row 1. The
    // refresh must follow so that the rows match again.
    m_rules.Erase(m_rules.Begin() + row);
    Refresh(true);
}

const char *LcOmRuleList::GetContentsFolder(LcOpRulePlugin::ERuleType type)
{
    switch (type) {
    case LcOpRulePlugin::eRULE_COLLIDOR:
        return "collidor";
    case LcOpRulePlugin::eRULE_CHRONEL:
        return "chronel";
    case LcOpRulePlugin::eRULE_VISTREL:
        return "vistrel";
    // A null folder makes GetContentsFileName answer 0, so rules of any other type are neither
    // read nor written.
    default:
        return nullptr;
    }
}

int LcOmRuleList::GetContentsFileName(bool forReading, LcOpRulePlugin::ERuleType type,
                                      LcUWideStringBuffer *path)
{
    const char *folder = GetContentsFolder(type);
    if (!folder || !path)
        return 0;
    LcUWideStringBuffer sub;
    sub.SetFromUTF8String(folder);
    // Reading goes through the data file search, while writing below always targets the user's
    // folder, so the two paths may differ.
    if (forReading)
        return LcUResource::FindDataFile(sub.GetString(), "rules", path, kReadMask) ? 1 : 0;
    // Without a user data folder the name would be relative to the working
    // folder; nothing is written then.
    const unsigned short *base = LcUResource::GetDataSearchDir(LcUResource::eSearchUser);
    if (LcUWideString::IsEmpty(base))
        return 0;
    LcUWideStringBuffer dir;
    LcUSysFile::PushPathW(base, sub.GetString(), &dir);
    LcUStringBuffer utf8;
    LcUWideString::ExtractUTF8String(dir.GetString(), &utf8);
    struct stat info;
    if (!utf8.GetString())
        return 0;
    // The subfolder is created on the first write. For collidor rules the finished path is the
    // user folder, then "collidor", then the file "rules".
    if (stat(utf8.GetString(), &info) != 0) {
        if (!LcUSysFile::CreateDirW(dir.GetString()))
            return 0;
    } else if (!S_ISDIR(info.st_mode)) {
        // Something else in the folder's place: never written through.
        return 0;
    }
    LcUWideStringBuffer name;
    name.SetFromUTF8String("rules");
    LcUSysFile::PushPathW(dir.GetString(), name.GetString(), path);
    return 1;
}

int LcOmRuleList::ReadContentsFile()
{
    LcUWideStringBuffer path;
    if (!GetContentsFileName(true, m_rule_type, &path))
        return 0;
    // Read into a local vector first, so a failed read leaves the current rules and rows alone.
    LcOpRuleVec read;
    if (!read.ReadContentsFile(path.GetString()))
        return 0;
    m_rules = read;
    Refresh(false);
    return 1;
}

int LcOmRuleList::WriteContentsFile()
{
    LcUWideStringBuffer path;
    if (!GetContentsFileName(false, m_rule_type, &path))
        return 0;
    return m_rules.WriteContentsFile(path.GetString()) ? 1 : 0;
}

void LcOmRuleList::keyPressEvent(QKeyEvent *event)
{
    // The key is consumed whenever there is a current row, even if CmdDeleteRule then finds it
    // unselected and does nothing.
    if (event->key() == Qt::Key_Delete && currentRow() >= 0) {
        CmdDeleteRule();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void LcOmRuleList::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidgetItem *hit = itemAt(event->position().toPoint());
    if (!hit) {
        QListWidget::mouseDoubleClickEvent(event);
        return;
    }
    // CmdEditRule works on the current row, so the item that was hit must become current first.
    // For a rule without its template the command returns without opening a dialog.
    setCurrentItem(hit);
    RefreshCmds();
    CmdEditRule();
    event->accept();
}
