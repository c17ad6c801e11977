#pragma once
// LcPDAManager: the modal dialog that manages the session's archive list
// (the archives the session always offers): the user adds archive files to
// it and removes the selected one. The list is a framework entity list
// that follows the session's list variable, inside a framework container.
#include <QDialog>

class QPushButton;
class LcWidgetCWndContainer;
class LcWidgetListCtrl;
struct _LtEntity;

class LcPDAManager : public QDialog
{
public:
    static constexpr int kTemplate = 632;
    static constexpr unsigned kAdd = 50000, kRemove = 50001, kClose = 50002, kPlaceholder = 50003;
    static constexpr int kTitleText = 8686, kAddText = 8651, kRemoveText = 8652, kCloseText = 8653;
    // The session's archive list and the action that adds to it (1) or
    // removes from it (0); the archive name variable cleared on a new one.
    static constexpr unsigned kListVariable = 0xC00002, kListAction = 0xC08009,
                              kArchiveNameVariable = 0x508001;
    static constexpr const char *kFilter = "Archive Files (*.rla)|*.rla|All Files (*.*)|*.*||";

    explicit LcPDAManager(QWidget *parent = nullptr);
    ~LcPDAManager() override;

    QPushButton *AddButton() const { return m_add; }
    QPushButton *RemoveButton() const { return m_remove; }
    QPushButton *CloseButton() const { return m_close; }
    LcWidgetListCtrl *List() const { return m_list; }
    LcWidgetCWndContainer *Container() const { return m_container; }

    // The session's archive list directory, or null.
    static _LtEntity *ArchiveList();
    // The entity selected in the list, or null.
    _LtEntity *SelectedEntity() const;

    void OnPdaAdd();
    void OnPdaRemove();
    void UpdateControls();

private:
    void OnInitDialog();
    void ShowList();

    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_close = nullptr;
    QWidget *m_placeholder = nullptr;
    LcWidgetListCtrl *m_list = nullptr;
    LcWidgetCWndContainer *m_container = nullptr;
};
