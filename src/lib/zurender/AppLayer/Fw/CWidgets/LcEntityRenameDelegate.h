#pragma once
// LcEntityRenameDelegate: the label editor of the entity list and tree.
// When an edit ends, the new name (trailing white space removed) is set on
// the item's entity; the label shows the name the kit then reads back, so
// a name the kit refuses leaves the old label. The control hears of each
// rename that took, to tell its parent.
#include <QStyledItemDelegate>

#include <functional>

struct _LtEntity;

class LcEntityRenameDelegate : public QStyledItemDelegate
{
public:
    // The item data role that holds an item's entity.
    LcEntityRenameDelegate(int entityRole, std::function<void(_LtEntity *)> renamed, QObject *parent);

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    int m_entityRole;
    std::function<void(_LtEntity *)> m_renamed;
};
