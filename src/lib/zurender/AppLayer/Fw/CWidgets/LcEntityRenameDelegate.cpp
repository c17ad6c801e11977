// Renaming entities from their labels.
#include "CWidgets/LcEntityRenameDelegate.h"

#include "Utils/LfEntityHelpers.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <QLineEdit>

LcEntityRenameDelegate::LcEntityRenameDelegate(int entityRole, std::function<void(_LtEntity *)> renamed,
                                               QObject *parent)
    : QStyledItemDelegate(parent), m_entityRole(entityRole), m_renamed(std::move(renamed))
{}

void LcEntityRenameDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                          const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    auto *entity = static_cast<_LtEntity *>(index.data(m_entityRole).value<void *>());
    if (!line || !entity)
        return;
    QString text = line->text();
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    // The bytes are held in a variable so that the pointer taken from them stays valid through the
    // call that sets the name.
    const QByteArray utf8 = text.toUtf8();
    const LtData name = RlDataText(utf8.constData());
    // A name of white space only is empty by now and is dropped, as is one answered with bit 2;
    // neither changes the label nor reaches m_renamed.
    if (text.isEmpty() || (LiEntitySetVariable(entity, 0x8001, &name) & 2))
        return;
    // The label takes the name read back from the entity, which need not equal the typed text.
    model->setData(index, QString::fromStdString(LfEntityName(entity)), Qt::EditRole);
    if (m_renamed)
        m_renamed(entity);
}
