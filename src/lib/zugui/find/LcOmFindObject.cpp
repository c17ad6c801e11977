/*
 * Ties a tree for the search scope, a grid of conditions and a few option controls into one find
 * specification, runs searches with it and puts what they find into the state's selection. Grid
 * rows go through MakeFindSpec into m_spec and from there through CommitFindSpecChanges into the
 * state's element; a specification loaded by the grid comes back through UpdateFindSpec. FindItem
 * searches for the three buttons, while m_found, m_last_scope and the grid's modified mark decide
 * whether find-next continues or starts again. BuildTemplate has to make the controls before Init
 * connects them to a state.
 */
#include "find/LcOmFindObject.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "find/LcOmFindListDate.h"
#include "find/LcOmGridCombo.h"
#include "find/LcOpFindCondition.h"
#include "kernelex/LcOpKernelEx.h"
#include "partition/LcOaPartition.h"
#include "search/LcOpFind.h"
#include "standard/LcOpFindSpecElement.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmString.h"
#include "text/LcOmWin32BasicString.h"

using namespace LcOmDlgItemEnum;

namespace
{

// The template's size: the controls below are laid out on it.
constexpr int kTemplateWidth = 500;
constexpr int kTemplateHeight = 190;

// A check box whose state only the bar sets: a click reports itself and
// changes nothing, so the bar can read the state before the click.
class LcOmManualCheckBox : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {}
};

// The states of a check box as the bar's options count them: 0 unchecked,
// 1 checked, 2 indeterminate.
int CheckValue(const QCheckBox *box)
{
    // A null box counts as unchecked, so callers need not test whether the control exists.
    if (!box)
        return 0;
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void SetCheckValue(QCheckBox *box, int value)
{
    if (box)
        box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

} // namespace

LcOmFindObject::LcOmFindObject(QWidget *) : m_sheet(this)
{
    setObjectName(QStringLiteral("LcOmFindObject"));
    // The trees update only while the bar is shown.
    m_sheet.SetEnableUpdate(0);
    m_grid.setObjectName(QStringLiteral("LcOmFindList"));
}

LcOmFindObject::~LcOmFindObject()
{
    // The members below go before the bases: focus moves while they go
    // must not reach the bar's handlers.
    QObject::disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // BuildTemplate hooked OnUpdateFindButtons to the dispatcher, which can outlive the bar, so
    // the idle callback is cut before the buttons and the grid go.
    QObject::disconnect(QAbstractEventDispatcher::instance(), nullptr, this, nullptr);
    if (m_header)
        m_header->removeEventFilter(this);
    m_header = nullptr;
    m_grid.SaveColumns();
    // The search was built with pointers to m_state and m_spec, so it goes while both are still
    // there.
    m_find.reset();
    EndWatch();
    // The sheet and the grid are members: they must not also be deleted as
    // children.
    m_sheet.setParent(nullptr);
    m_grid.setParent(nullptr);
}

QSize LcOmFindObject::BuildTemplate(QWidget *client, const char *)
{
    const int w = kTemplateWidth, h = kTemplateHeight;
    const int half = w / 2;
    auto place = [](QWidget *control, int id, const QRect &rect) {
        LcOmDesktopResourceModule::SetControlId(control, id);
        control->setGeometry(rect);
    };
    // An empty widget that only marks the place LayOutSheet lays the tree sheet over. With w 500
    // and half 250 it spans x 4 to 246 and the grid starts at 252; the grid is 86 high and ends at
    // y 90, just above the match-case box at 94.
    m_scope_place = new QWidget(client);
    place(m_scope_place, kScopeId, QRect(4, 4, half - 8, h - 36));
    m_grid.setParent(client);
    place(&m_grid, kGridId, QRect(half + 2, 4, half - 6, h - 104));
    m_grid.show();

    m_find_first = new QPushButton(LayerText(kFindFirstId, "Find &First"), client);
    m_find_next = new QPushButton(LayerText(kFindNextId, "Find &Next"), client);
    m_find_all = new QPushButton(LayerText(kFindAllId, "Find &All"), client);
    place(m_find_first, kFindFirstId, QRect(4, h - 28, 76, 24));
    place(m_find_next, kFindNextId, QRect(84, h - 28, 76, 24));
    place(m_find_all, kFindAllId, QRect(164, h - 28, 76, 24));

    // The options lie in rows below the grid, each as wide as the grid.
    const int width = w - half - 6;
    m_match_case = new LcOmManualCheckBox(LayerText(kMatchCaseId, "Match &case"), client);
    m_match_case->setTristate(true);
    // Checked from the start, so the grid's first new row matches case as
    // the box says.
    SetCheckValue(m_match_case, 1);
    place(m_match_case, kMatchCaseId, QRect(half + 2, h - 96, width, 20));
    m_prune_below = new QCheckBox(LayerText(kPruneBelowId, "&Prune below"), client);
    place(m_prune_below, kPruneBelowId, QRect(half + 2, h - 74, width, 20));
    m_label = new QLabel(LayerText(kLabelId, "Search in:"), client);
    place(m_label, kLabelId, QRect(half + 2, h - 50, width, 20));
    m_search_mode = new QComboBox(client);
    place(m_search_mode, kSearchModeId, QRect(half + 2, h - 28, width, 22));

    QObject::connect(m_find_first, &QPushButton::clicked, this, [this] { OnFindFirst(); });
    QObject::connect(m_find_next, &QPushButton::clicked, this, [this] { OnFindNext(); });
    QObject::connect(m_find_all, &QPushButton::clicked, this, [this] { OnFindAll(); });
    QObject::connect(m_match_case, &QCheckBox::clicked, this, [this] { OnCaseSensitiveChange(); });
    QObject::connect(m_prune_below, &QCheckBox::clicked, this, [this] { OnPruneBelowChange(); });
    QObject::connect(m_search_mode, &QComboBox::activated, this, [this] { OnFindBelowChange(); });
    // The end of a divider drag is the release of the button on the header.
    m_header = m_grid.horizontalHeader()->viewport();
    m_header->installEventFilter(this);
    // The find buttons follow the grid whenever the GUI thread goes idle.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                         [this] { OnUpdateFindButtons(); });
    return QSize(w, h);
}

// Connects the bar to a state and returns 0 with or without one. The order counts: the search
// modes and the columns have to be there before m_grid.Init, which loads the state's specification
// and is given the bar as the owner to call back.
int LcOmFindObject::Init(LcOpState *state)
{
    if (!state)
        return 0;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_state = state;
    BeginWatch(state, kPartScene);
    // The first size, each side no larger than the screen's.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->geometry().size() : QSize(kInitialWidth, kInitialHeight);
    const QSize initial(std::min(kInitialWidth, available.width()),
                        std::min(kInitialHeight, available.height()));
    // expandedTo takes the larger of each side, so the template size wins over a smaller screen
    // and the controls keep their room.
    m_szHorz = m_szVert = m_szFloat = initial.expandedTo(GetTemplateSize());
    GetClient()->resize(m_szFloat);
    setWindowTitle(LayerText(kTitle));

    // The four rules stand for the left, right, top and bottom edges: the buttons hold to the
    // lower left, the scope and the grid meet at half the width and take up the height, and the
    // options stay at the bottom of the right half.
    AddControl(kFindNextId, eRT_ANCHOR, eRT_NONE, eRT_NONE, eRT_ANCHOR);
    AddControl(kFindAllId, eRT_ANCHOR, eRT_NONE, eRT_NONE, eRT_ANCHOR);
    AddControl(kFindFirstId, eRT_ANCHOR, eRT_NONE, eRT_NONE, eRT_ANCHOR);
    AddControl(kScopeId, eRT_ANCHOR, eRT_HALF, eRT_ANCHOR, eRT_ANCHOR);
    AddControl(kGridId, eRT_HALF, eRT_ANCHOR, eRT_ANCHOR, eRT_ANCHOR);
    for (int id : {kMatchCaseId, kSearchModeId, kLabelId, kPruneBelowId})
        AddControl(id, eRT_HALF, eRT_ANCHOR, eRT_NONE, eRT_ANCHOR);
    ResizeControls();

    // The search modes first: the grid shows a loaded specification's.
    if (m_search_mode) {
        m_search_mode->clear();
        // Each entry carries its mode as data, which MakeFindSpec reads and UpdateFindBelow
        // searches for. The order of entries matters only to the preset index 2 below, which is
        // eALL.
        m_search_mode->addItem(LayerText(kModeSelectedText), QVariant(unsigned(LcOpFindSpec::eSELECTED)));
        m_search_mode->addItem(LayerText(kModeBelowText), QVariant(unsigned(LcOpFindSpec::eBELOW)));
        m_search_mode->addItem(LayerText(kModeAllText), QVariant(unsigned(LcOpFindSpec::eALL)));
        m_search_mode->setCurrentIndex(2);
    }

    // Loading order gives the column numbers 0 to 3; MakeFindSpec and CanFind count on the value
    // being column 3.
    m_grid.LoadColumn(kColumnSection, "Category", kCategoryTitle);
    m_grid.LoadColumn(kColumnSection, "Property", kPropertyTitle);
    m_grid.LoadColumn(kColumnSection, "Condition", kConditionTitle);
    m_grid.LoadColumn(kColumnSection, "Value", kValueTitle);
    m_grid.Init(state, this);

    if (const LcOpSelectionElement *selection = LcOpSelectionElement::Get(state))
        m_results = selection->Get();
    m_scope.SelectNone();
    m_sheet.SetSelection(&m_scope);
    m_sheet.Create(GetClient());
    LayOutSheet();
    m_sheet.SetState(state);
    QGuiApplication::restoreOverrideCursor();
    return 0;
}

void LcOmFindObject::LayOutSheet()
{
    if (m_scope_place)
        m_sheet.ResizeOver(m_scope_place);
}

bool LcOmFindObject::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the release before the header does and still passes it on, as the header
    // needs it to end its own drag.
    if (event->type() == QEvent::MouseButtonRelease && m_header && watched == m_header)
        OnEnddragListCtrl();
    return LcOmResizableDialogBar::eventFilter(watched, event);
}

void LcOmFindObject::OnClientSize()
{
    LcOmResizableDialogBar::OnClientSize();
    LayOutSheet();
}

void LcOmFindObject::DelayShow(int show)
{
    setVisible(show != 0);
}

void LcOmFindObject::showEvent(QShowEvent *event)
{
    LcOmResizableDialogBar::showEvent(event);
    m_sheet.SetEnableUpdate(1);
    LayOutSheet();
    // A refresh asked for while hidden runs now.
    m_grid.OnShow(1);
}

void LcOmFindObject::hideEvent(QHideEvent *event)
{
    LcOmResizableDialogBar::hideEvent(event);
    m_sheet.SetEnableUpdate(0);
}

void LcOmFindObject::OnUpdateCmdUI(QWidget *target, int disableIfNoHandler)
{
    LcOmResizableDialogBar::OnUpdateCmdUI(target, disableIfNoHandler);
    // Sets the same switch as showEvent and hideEvent, so the sheet also agrees with the bar's
    // visibility after a command update.
    m_sheet.SetEnableUpdate(isVisible() ? 1 : 0);
    LayOutSheet();
    OnUpdateFindButtons();
}

void LcOmFindObject::OnLButtonDblClk(const QPoint &point)
{
    // m_busy is set for as long as FindItem runs; a double-click arriving in that time is dropped.
    if (!m_busy)
        LcOmResizableDialogBar::OnLButtonDblClk(point);
}

void LcOmFindObject::Notify(unsigned, Access)
{
    // Init asked to watch kPartScene alone, so the arguments are not needed to tell what changed.
    UpdateDialog();
}

QPushButton *LcOmFindObject::GetFindButton(ItemSelection kind) const
{
    switch (kind) {
    case eFIND_FIRST:
        return m_find_first;
    case eFIND_NEXT:
        return m_find_next;
    case eFIND_ALL:
        return m_find_all;
    }
    return nullptr;
}

// --- The specification

std::time_t LcOmFindObject::EndOfLocalDay(std::time_t time)
{
    // For 14:05:30 the answer is 23:59:59 of the same local date. When either conversion fails the
    // time comes back as it was given.
    std::tm local{};
    if (!localtime_r(&time, &local))
        return time;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 59;
    // Whether that second is in daylight-saving time is mktime's to find.
    local.tm_isdst = -1;
    // On a day the clocks go back, 00:30 is still daylight-saving time; with that flag kept,
    // 23:59:59 would be read as daylight time and come out as 22:59:59 standard time, an hour
    // short.
    const std::time_t end = std::mktime(&local);
    return end == std::time_t(-1) ? time : end;
}

void LcOmFindObject::SelectEverything(LcOpSelection *selection) const
{
    // An extended kernel knows how to select everything itself; for other states the path of the
    // partition's root stands for the whole model.
    if (auto *kernel = dynamic_cast<LcOpKernelEx *>(m_state)) {
        kernel->SelectAll(selection);
        return;
    }
    // Emptying the selection first is what makes the root path certain to be unique below. Without
    // a root the selection stays empty.
    selection->SelectNone();
    const LcOaPartition *root = m_state ? m_state->GetPartition() : nullptr;
    if (root && root->GetRootLink())
        selection->AddPathKnownUnique(root->GetRootLink());
}

void LcOmFindObject::TakeScope(LcOpFindSpec *spec)
{
    // The tree's choice is written straight into the specification; if it comes out clear, the
    // search covers everything instead of nothing.
    m_sheet.GetFindSelection(spec->EditSelection());
    if (spec->GetSelection().IsClear())
        spec->SelectAll();
}

// Rebuilds the specification from the grid, the tree and the options, and returns 1 if it has at
// least one condition. With none it returns 0 and writes nothing to the state, though spec has
// already been changed. CommitFindSpecChanges writes m_spec, so spec has to be &m_spec for the
// result to reach the state, as it is when CloseGridEditor calls.
int LcOmFindObject::MakeFindSpec(LcOpFindSpec *spec)
{
    if (!spec)
        return 0;
    spec->ClearConditions();
    for (int row = 0; row < m_grid.GetNumRows(); ++row) {
        LcOpFindCondition condition;
        // Rows not yet filled in, such as the empty new row at the end, give no condition and are
        // passed over.
        if (!m_grid.GetRowCondition(row, &condition))
            continue;
        const LcOmFindListRow *record = m_grid.GetRow(row);
        const LcOmFindListDate *date = record ? record->m_cells[3]->GetDate() : nullptr;
        // Only the within-day condition is moved: 15:00 picked in the editor becomes 23:59:59 of
        // that day, while other time conditions keep the picked second.
        if (date && condition.GetCondition() == LcOpFindCondition::eWITHIN_DAY) {
            // The kernel compares against the end of the day.
            LcOaData end;
            end.SetTime(long(EndOfLocalDay(std::time_t(date->GetTime()))));
            condition.SetValue(end);
        }
        spec->AddCondition(condition);
    }
    TakeScope(spec);
    spec->SetResultDisjoint(CheckValue(m_prune_below) & 3);
    // With no entry chosen the specification keeps the search mode it had.
    if (m_search_mode && m_search_mode->currentIndex() >= 0)
        spec->SetSearchMode(m_search_mode->currentData().toUInt());
    if (spec->GetNumConditions() == 0)
        return 0;
    CommitFindSpecChanges(kUndoFind);
    return 1;
}

void LcOmFindObject::CommitFindSpecChanges(unsigned undoText)
{
    if (!m_state)
        return;
    // The mark stays up until after EndEdit, so the grid, which follows this element, can tell the
    // bar's own change from one made elsewhere.
    m_grid.SetSelfUpdate(1);
    m_state->BeginEdit(LayerText(undoText).toUtf8().constData());
    {
        // The inner block releases the lock before the edit ends. If the lock is not granted,
        // nothing is copied but the edit is still closed.
        LcOpAutoLock lock(LcOpFindSpecElement::GetClass(), m_state, 0);
        LcOpFindSpecElement *element = lock.IsLocked() ? LcOpFindSpecElement::Edit(m_state, lock) : nullptr;
        if (element) {
            LcOpFindSpec *kept = element->Edit();
            kept->SetSelection(m_spec.GetSelection());
            kept->SetConditions(m_spec.GetConditions());
            kept->SetResultDisjoint(m_spec.IsResultDisjoint());
            kept->SetSearchMode(m_spec.GetSearchMode());
        }
    }
    m_state->EndEdit();
    m_grid.SetSelfUpdate(0);
}

// The way back from the state: the loaded specification replaces m_spec and is shown in the tree,
// and nothing is written to the state.
void LcOmFindObject::UpdateFindSpec(const LcOpFindSpec &spec)
{
    m_spec.SetSelection(spec.GetSelection());
    m_spec.SetConditions(spec.GetConditions());
    m_spec.SetResultDisjoint(spec.IsResultDisjoint());
    m_spec.SetSearchMode(spec.GetSearchMode());
    m_sheet.SetFindSelection(&spec.GetSelection());
}

void LcOmFindObject::UpdateCaseSensitivity(int summary)
{
    // The earlier mark is put back instead of cleared, since this may be called in the middle of a
    // self-update. Setting the box from code emits no clicked signal, so OnCaseSensitiveChange
    // does not run.
    const int selfUpdate = m_grid.IsSelfUpdate();
    m_grid.SetSelfUpdate(1);
    switch (summary) {
    case LcOmFindList::eCASE_ALL:
        SetCheckValue(m_match_case, 1);
        break;
    case LcOmFindList::eCASE_NONE:
        SetCheckValue(m_match_case, 0);
        break;
    case LcOmFindList::eCASE_MIXED:
        SetCheckValue(m_match_case, 2);
        break;
    default:
        break;
    }
    m_grid.SetSelfUpdate(selfUpdate);
}

int LcOmFindObject::GetMatchCase()
{
    switch (CheckValue(m_match_case)) {
    case 1:
        return eMATCH_CASE_CHECKED;
    case 2:
        return eMATCH_CASE_INDETERMINATE;
    default:
        return eMATCH_CASE_UNCHECKED;
    }
}

void LcOmFindObject::ShowSearchOptions(int pruneBelow, unsigned searchMode)
{
    UpdatePruneBelow(pruneBelow);
    UpdateFindBelow(searchMode);
}

void LcOmFindObject::UpdatePruneBelow(int pruneBelow)
{
    const int selfUpdate = m_grid.IsSelfUpdate();
    m_grid.SetSelfUpdate(1);
    SetCheckValue(m_prune_below, pruneBelow ? 1 : 0);
    m_grid.SetSelfUpdate(selfUpdate);
}

void LcOmFindObject::UpdateFindBelow(unsigned searchMode)
{
    if (!m_search_mode)
        return;
    const int selfUpdate = m_grid.IsSelfUpdate();
    m_grid.SetSelfUpdate(1);
    // A mode that is not in the list leaves the choice as it is. Changing the index from code does
    // not emit activated, so no commit follows from here.
    for (int i = 0; i < m_search_mode->count(); ++i)
        if (m_search_mode->itemData(i).toUInt() == searchMode) {
            m_search_mode->setCurrentIndex(i);
            break;
        }
    m_grid.SetSelfUpdate(selfUpdate);
}

void LcOmFindObject::UpdateDialog()
{
    if (!m_state)
        return;
    // The earlier results are dropped with or without an element; the element only decides whether
    // the tree shows its scope or starts empty.
    if (const LcOpFindSpecElement *element = LcOpFindSpecElement::Get(m_state)) {
        m_sheet.SetFindSelection(&element->Get().GetSelection());
        m_results.SelectNone();
        return;
    }
    m_results.SelectNone();
    m_scope.SelectNone();
    m_sheet.GetLocator().Clear();
    m_sheet.SetSelection(&m_scope);
}

// --- Finding

void LcOmFindObject::ShowMessage(unsigned textId) const
{
    // The text is held in a local so that the pointer stays valid until the message box returns.
    const std::u16string text = LayerText(textId).toStdU16String();
    LcOmString::AfxMessageBox(reinterpret_cast<const unsigned short *>(text.c_str()));
}

// Steps the present search and returns its path without touching the selection or showing a
// message, unlike FindItem.
const LcOaPathLink *LcOmFindObject::FindNext()
{
    if (!m_find)
        return nullptr;
    m_find->FindNext();
    return m_find->GetCurrentPath();
}

// Runs one search and selects what it finds. The answer is 1 only when find-first or find-next has
// a path to show; find-all returns 0 even when it finds items, so the answer tells whether there
// is a hit to continue from.
int LcOmFindObject::FindItem(ItemSelection kind)
{
    m_busy = 1;
    if (LcOmFindListCell *open = m_grid.GetOpenEditor())
        open->Close();
    int answer = 0;
    LcOpFind::Result result = LcOpFind::eNO_FIND_SPEC;
    LcOpSelection found;
    switch (kind) {
    case eFIND_FIRST:
    case eFIND_ALL:
        // The old search refers to m_spec, so it is destroyed before the scope in m_spec is
        // changed and a new one is built on it.
        m_find.reset();
        TakeScope(&m_spec);
        m_find = std::make_unique<LcOpFind>(m_state, &m_spec);
        result = kind == eFIND_FIRST ? m_find->FindFirst() : m_find->FindAll(&found);
        break;
    case eFIND_NEXT:
        // Without a find to continue there is nothing to step.
        result = m_find ? m_find->FindNext() : LcOpFind::eNO_FIND_SPEC;
        break;
    }
    switch (result) {
    case LcOpFind::eFOUND:
        if (kind == eFIND_ALL) {
            m_results.Swap(found);
        } else if (const LcOaPathLink *path = m_find->GetCurrentPath()) {
            m_results.SelectNone();
            m_results.AddPath(path);
            answer = 1;
        }
        SetSelection();
        break;
    // A cancelled search gets the same message as one without a hit, and the selection stays as it
    // was.
    case LcOpFind::eNOT_FOUND:
    case LcOpFind::eCANCELLED:
        ShowMessage(kNothingFoundText);
        break;
    // Find-next with no search to continue ends here too, through eNO_FIND_SPEC.
    default:
        ShowMessage(kNoSpecText);
        break;
    }
    m_busy = 0;
    return answer;
}

void LcOmFindObject::SetSelection()
{
    if (!m_state)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // EndWrite belongs to a BeginWrite that succeeded; if writing is refused, the state's
    // selection stays unchanged and only the cursor is restored.
    if (BeginWrite(LcOpSelectionElement::GetClass(), 0)) {
        if (LcOpSelectionElement *element = LcOpSelectionElement::Edit(m_state, GetWriteLock()))
            element->Set(m_results, LcOpFindSelectionLocator());
        EndWrite(1);
    }
    QGuiApplication::restoreOverrideCursor();
}

void LcOmFindObject::CloseGridEditor()
{
    // A value typed but not entered yet counts: the closed editor leaves
    // it in its cell, where the specification reads it.
    if (LcOmFindListCell *open = m_grid.GetOpenEditor()) {
        open->Close();
        MakeFindSpec(&m_spec);
    }
}

void LcOmFindObject::OnFindFirst()
{
    CloseGridEditor();
    // An empty scope stands for the whole model, as find-next takes it, so
    // a find-next after this continues instead of starting again.
    if (m_scope.IsNoneSelected())
        SelectEverything(&m_scope);
    // Kept for OnFindNext, which starts again when the scope no longer equals this one.
    m_last_scope = m_scope;
    // Cleared only after the editor is closed, so changes made by closing belong to this search
    // and do not restart the next one.
    m_grid.SetModified(0);
    m_found = FindItem(eFIND_FIRST);
}

// Continues the last search if it had a hit and neither the scope nor the grid has changed since.
// After a find-first with a hit, m_found is 1 and the same scope with an unmodified grid gives
// restart 0, so this steps on; another scope or an edited condition gives restart 1 and a new
// find-first. Once stepping finds nothing, m_found becomes 0 and the next press begins from the
// start.
void LcOmFindObject::OnFindNext()
{
    CloseGridEditor();
    int restart = 0;
    // Without a selection in the sheet there is no scope to compare: an empty last scope forces a
    // new start, otherwise only the grid's modified mark does.
    if (m_sheet.GetSelection()) {
        LcOpSelection *scope = m_sheet.GetSelection();
        if (scope->IsNoneSelected())
            SelectEverything(scope);
        if (*scope == m_last_scope) {
            restart = m_grid.IsModified();
        } else {
            m_last_scope = *scope;
            restart = 1;
        }
    } else if (m_last_scope.IsNoneSelected()) {
        m_last_scope.SelectNone();
        restart = 1;
    } else {
        restart = m_grid.IsModified();
    }
    m_grid.SetModified(0);
    m_found = m_found && !restart ? FindItem(eFIND_NEXT) : FindItem(eFIND_FIRST);
}

void LcOmFindObject::OnFindAll()
{
    CloseGridEditor();
    FindItem(eFIND_ALL);
    // Find-all leaves no single hit to step from, so the next find-next starts with find-first.
    m_found = 0;
}

// A search is possible with a complete grid, or while a value is still being entered, because
// CloseGridEditor takes that value in before searching.
int LcOmFindObject::CanFind() const
{
    if (m_grid.IsComplete())
        return 1;
    const LcOmFindListCell *open = m_grid.GetOpenEditor();
    if (!open)
        return 0;
    if (open->GetDate() && open->GetDate()->isVisible())
        return 1;
    // Only a visible combo box in the value column counts; one open in an earlier column belongs
    // to a condition that is not finished.
    const LcOmGridCombo *combo = open->GetCombo();
    return combo && combo->isVisible() && combo->GetColumn() == 3;
}

void LcOmFindObject::OnUpdateFindButtons()
{
    const bool enable = CanFind() != 0;
    // This runs each time the event loop is about to wait, so buttons already in the right state
    // are left alone.
    for (QPushButton *button : {m_find_first.data(), m_find_next.data(), m_find_all.data()})
        if (button && button->isEnabled() != enable)
            button->setEnabled(enable);
}

void LcOmFindObject::OnCaseSensitiveChange()
{
    // The click itself does not alter this box, so was is the old state. Unchecked becomes checked
    // and clears eIGNORE_CASE in the rows; checked and mixed both become unchecked and set it, so
    // a mixed box (2) ends with every row ignoring case.
    const int was = CheckValue(m_match_case) & 3;
    SetCheckValue(m_match_case, was ? 0 : 1);
    for (int row = 0; row < m_grid.GetNumRows(); ++row) {
        const unsigned flags = m_grid.GetRowFlags(row);
        m_grid.SetRowFlags(row, was ? flags | LcOpFindCondition::eIGNORE_CASE
                                    : flags & ~unsigned(LcOpFindCondition::eIGNORE_CASE));
    }
    // The conditions differ now, so find-next must not continue the old search.
    m_found = 0;
    if (MakeFindSpec(&m_spec) == 1) {
        CommitFindSpecChanges(kUndoCase);
        m_grid.UpdateRowIcons();
    }
}

void LcOmFindObject::OnFindBelowChange()
{
    if (!m_search_mode || m_search_mode->currentIndex() < 0)
        return;
    const unsigned mode = m_search_mode->currentData().toUInt();
    // Choosing the mode already in force neither ends the present search nor starts another edit
    // of the state.
    if (mode == m_spec.GetSearchMode())
        return;
    m_found = 0;
    m_spec.SetSearchMode(mode);
    CommitFindSpecChanges(kUndoMode);
}

void LcOmFindObject::OnPruneBelowChange()
{
    // Unlike the match-case box, this one has already changed when clicked arrives, so the value
    // read is the new one. It has two states, so prune is 0 or 1.
    const int prune = CheckValue(m_prune_below) & 3;
    if (prune == m_spec.IsResultDisjoint())
        return;
    m_found = 0;
    m_spec.SetResultDisjoint(prune);
    CommitFindSpecChanges(kUndoPrune);
}

void LcOmFindObject::OnEnddragListCtrl()
{
    // The open editor follows its cell on the next paint; the widths the
    // user left are the ones to keep.
    m_grid.viewport()->update();
    m_grid.CacheColumnWidths();
}
