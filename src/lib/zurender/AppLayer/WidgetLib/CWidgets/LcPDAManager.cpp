/*
 * Shows the session's archive list in a framework list widget and changes it through the session's
 * list action. The constructor does the whole setup in OnInitDialog. Adding and removing follow
 * one path: run the action under a wait cursor, let ShowList bring the widget up to date, then let
 * UpdateControls set the Remove button. The list entity is asked for anew each time and not kept,
 * since it may not exist until the first add.
 */
#include "CWidgets/LcPDAManager.h"

#include "Api/LcPrompter.h"
#include "CWidgets/LcBaseWnd.h"
#include "CWidgets/LcCWndContainer.h"
#include "CWidgets/LcListCtrl.h"
#include "Managers/LcWndMgr.h"
#include "PrintUtils/LfNotifyText.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfDialogFont.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcWidgetCWndContainer.h"
#include "Widgets/LcWidgetListCtrl.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace
{
// Contains the kTakesEntities bit (0x361 & 0x40 is 0x40), so the list widget accepts an entity
// from its creation until OnInitDialog clears the bit.
constexpr unsigned long long kPartStyle = 0x361;
constexpr unsigned long long kTakesEntities = 0x40;
// Entity view type of the list: names with small images.
constexpr unsigned kViewType = 3;
} // namespace

LcPDAManager::LcPDAManager(QWidget *parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplate));
    OnInitDialog();
}

LcPDAManager::~LcPDAManager()
{
    // The list goes before the container that lays it out.
    if (m_container)
        if (auto *window = dynamic_cast<LcCWndContainer *>(m_container->GetWindow()))
            if (LcWndMgr *manager = window->GetWndMgr(); manager && m_list)
                manager->RemoveWidget(m_list, 0);
    // Neither widget has a Qt parent, so both are deleted here. They are made before the first
    // check in OnInitDialog that can fail, so this also holds for a dialog whose setup stopped
    // early.
    delete m_list;
    delete m_container;
}

void LcPDAManager::OnInitDialog()
{
    LcResourceScope scope;
    setWindowTitle(LfNotifyText(kTitleText));
    m_add = new QPushButton(LfNotifyText(kAddText), this);
    m_remove = new QPushButton(LfNotifyText(kRemoveText), this);
    m_close = new QPushButton(LfNotifyText(kCloseText), this);
    m_add->setObjectName(QString::number(kAdd));
    m_remove->setObjectName(QString::number(kRemove));
    m_close->setObjectName(QString::number(kClose));
    m_placeholder = new QWidget(this);
    m_placeholder->setObjectName(QString::number(kPlaceholder));
    m_placeholder->setMinimumSize(240, 160);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto *row = new QHBoxLayout(this);
    row->addWidget(m_placeholder, 1);
    row->addLayout(buttons);
    connect(m_add, &QPushButton::clicked, this, [this] { OnPdaAdd(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { OnPdaRemove(); });
    // Closing has nothing to apply: each add or remove has already gone to the session.
    connect(m_close, &QPushButton::clicked, this, [this] { accept(); });

    m_container = new LcWidgetCWndContainer;
    m_list = new LcWidgetListCtrl;
    // Bit 2 of a status marks failure. If the container or the list cannot be made, the dialog
    // still opens with its buttons but without a working list.
    if ((m_container->Create(m_placeholder, "", kPartStyle) & 2) || !m_container->GetWindow()) {
        UpdateControls();
        return;
    }
    auto *window = dynamic_cast<LcCWndContainer *>(m_container->GetWindow());
    if (!window || (m_list->Create(window, "", kPartStyle) & 2) || !window->GetWndMgr()) {
        UpdateControls();
        return;
    }
    window->GetWndMgr()->AddWidget(m_list, nullptr, 0, 0.0);
    window->setGeometry(0, 0, m_placeholder->width(), m_placeholder->height());
    // Must come before the ModifyStyle below, which makes the list refuse entities. With no
    // archive list yet the widget starts without one, and ShowList supplies it later.
    if (_LtEntity *list = ArchiveList())
        m_list->SetEntity(list, 1);
    m_list->MonitorEntityVarType(kListVariable);
    m_list->SetEntityViewType(kViewType);
    m_list->ModifyStyle(kTakesEntities, 0);
    m_container->SetActive(1, 1);
    LfSetDialogFont(this, nullptr, 1);
    UpdateControls();
}

// Gives null both when the query fails and when the session holds no list, so callers need just
// one test.
_LtEntity *LcPDAManager::ArchiveList()
{
    LtData d{};
    if (LiEntityGetVariable(nullptr, kListVariable, &d) & 2)
        return nullptr;
    return static_cast<_LtEntity *>(d.value.ptr);
}

_LtEntity *LcPDAManager::SelectedEntity() const
{
    auto *list = m_list ? dynamic_cast<LcListCtrl *>(m_list->GetWindow()) : nullptr;
    if (!list)
        return nullptr;
    // With several items selected, the first one that is not a parent item and has an entity is
    // taken; the others are ignored.
    for (QListWidgetItem *item : list->selectedItems()) {
        const int index = list->row(item);
        if (!list->IsParentItem(index))
            if (_LtEntity *entity = list->EntityAt(index))
                return entity;
    }
    return nullptr;
}

void LcPDAManager::OnPdaAdd()
{
    std::string path;
    if (!LcPrompter::Get().ChooseFileToOpenOrSave(this, 0, kFilter, "rla", "", path) || path.empty())
        return;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    _LtEntity *archive = LiEntityCreateArchive(path.c_str(), path.c_str(), nullptr);
    bool added = false;
    if (archive) {
        LtData none{};
        none.type = LtTypeString;
        LiEntitySetVariable(archive, kArchiveNameVariable, &none);
        LtData args[2] = {RlDataNat32(1), RlDataPointer(archive)};
        // On a failure status the archive's parent decides. The separate test of ArchiveList()
        // matters: without it, a null parent would equal a null list and a refused archive would
        // count as added.
        const unsigned status = LiEntityAction(nullptr, kListAction, args);
        // The session may report a failure of its library's follow-up
        // while the archive joined the list: the list is what counts. An
        // archive the session refused and left is not kept.
        added = !(status & 2) || (ArchiveList() && LfEntityParent(archive) == ArchiveList());
        // Destroyed only while it has no parent. An archive that hangs under some other entity is
        // neither counted as added nor destroyed here.
        if (!added && !LfEntityParent(archive))
            LiEntityDestroy(archive);
        if (added)
            ShowList();
    }
    QApplication::restoreOverrideCursor();
    if (added)
        UpdateControls();
}

void LcPDAManager::OnPdaRemove()
{
    if (_LtEntity *selected = SelectedEntity()) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        LtData args[2] = {RlDataNat32(0), RlDataPointer(selected)};
        // The status is not looked at; the list is read again either way, so the widget shows what
        // the session really holds. The selected pointer must not be used after this call, as the
        // archive may be gone.
        LiEntityAction(nullptr, kListAction, args);
        ShowList();
        QApplication::restoreOverrideCursor();
    }
    UpdateControls();
}

void LcPDAManager::ShowList()
{
    // The list refuses entities from the framework; the dialog gives it the
    // session's list itself (made by the first add).
    auto *list = dynamic_cast<LcListCtrl *>(m_list->GetWindow());
    if (list && list->GetEntity() == ArchiveList()) {
        // The same list again: its entries are read anew.
        list->UpdateControls();
        return;
    }
    // ModifyStyle takes the bits to clear first and the bits to set second: the list is opened for
    // this one SetEntity and closed again right after it.
    m_list->ModifyStyle(0, kTakesEntities);
    m_list->SetEntity(ArchiveList(), 1);
    m_list->ModifyStyle(kTakesEntities, 0);
}

void LcPDAManager::UpdateControls()
{
    _LtEntity *list = ArchiveList();
    // Depends on the list having entries, not on a selection; OnPdaRemove itself does nothing to
    // the list when no entry is selected.
    m_remove->setEnabled(list && !LfEntityChildren(list).empty());
}
