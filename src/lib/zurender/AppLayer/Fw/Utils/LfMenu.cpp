#include "Utils/LfMenu.h"

#include <QAction>
#include <QMenu>

unsigned LfMenuTidySeparators(QMenu *menu)
{
    if (!menu)
        return 0;
    for (bool removed = true; removed;) {
        removed = false;
        const QList<QAction *> actions = menu->actions();
        QAction *remove = nullptr;
        bool afterSeparator = false, anyItem = false;
        for (int i = 0; i < actions.size() && !remove; ++i) {
            QAction *a = actions[i];
            if (a->menu())
                continue;
            if (a->isSeparator()) {
                if (!anyItem || afterSeparator)
                    remove = a;
                afterSeparator = true;
            } else {
                anyItem = true;
                afterSeparator = false;
            }
        }
        if (!remove) {
            // The last plain entry may be a separator.
            for (int i = static_cast<int>(actions.size()) - 1; i >= 0; --i) {
                if (actions[i]->menu())
                    continue;
                if (actions[i]->isSeparator())
                    remove = actions[i];
                break;
            }
        }
        if (remove) {
            menu->removeAction(remove);
            if (remove->parent() == menu)
                delete remove;
            removed = true;
        }
    }
    return 0;
}
