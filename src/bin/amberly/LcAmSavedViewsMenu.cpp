#include "LcAmSavedViewsMenu.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace
{

// The marks of the two kinds of entry: a film strip for an animation, a
// camera for a view.
QIcon Mark(bool animation)
{
    QPixmap pixmap(11, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (animation) {
        p.fillRect(1, 1, 9, 10, QColor(40, 40, 40));
        for (int y = 2; y < 11; y += 3) {
            p.fillRect(2, y, 1, 1, Qt::white);
            p.fillRect(8, y, 1, 1, Qt::white);
        }
        p.fillRect(4, 3, 3, 6, QColor(120, 180, 240));
    } else {
        p.fillRect(1, 4, 9, 6, QColor(60, 60, 60));
        p.fillRect(3, 2, 3, 2, QColor(60, 60, 60));
        p.setBrush(QColor(120, 180, 240));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(5, 7), 2, 2);
    }
    return QIcon(pixmap);
}

} // namespace

bool LcAmSavedViewsMenu::Build(const LcAmDispatch &state, QMenu *top, std::vector<LcAmDispatch> *entries)
{
    entries->clear();
    LcAmDispatch views = state.CallObject("SavedViews");
    std::int32_t count = 0;
    if (!views || !views.GetInt("Count", &count))
        return false;
    int nextId = kFirstId;
    bool failed = false;
    for (std::int32_t i = 1; i <= count; ++i) {
        LcAuVariant item;
        if (!views.Invoke("Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)}, &item) ||
            item.vt != VT_DISPATCH || !item.pdispVal)
            return false;
        if (!AddSavedViewToMenu(LcAmDispatch(item.pdispVal), &nextId, top, top, entries, &failed))
            break;
    }
    return !failed;
}

bool LcAmSavedViewsMenu::AddSavedViewToMenu(const LcAmDispatch &item, int *nextId, QMenu *top, QMenu *current,
                                            std::vector<LcAmDispatch> *entries, bool *failed)
{
    if (*nextId == kMoreId) {
        QAction *more = top->addAction(QStringLiteral("..."));
        more->setData(kMoreId);
        return false;
    }
    std::string kind;
    if (!item.GetText("ObjectName", &kind)) {
        *failed = true;
        return false;
    }
    const bool isView = kind == "tkOpView", isAnimation = kind == "tkOpAnimView",
               isFolder = kind == "tkOpFolderView";
    if (!isView && !isAnimation && !isFolder)
        return true;
    std::string name;
    if (!item.GetText("name", &name)) {
        *failed = true;
        return false;
    }
    if (!isFolder) {
        entries->push_back(item);
        QAction *action = current->addAction(Mark(isAnimation), QString::fromStdString(name));
        action->setData(*nextId);
        action->setCheckable(true);
        action->setChecked(isAnimation);
        ++*nextId;
        return true;
    }
    QMenu *sub = current->addMenu(QString::fromStdString(name));
    LcAmDispatch children = item.CallObject("SavedViews");
    std::int32_t count = 0;
    if (!children || !children.GetInt("Count", &count)) {
        *failed = true;
        return false;
    }
    for (std::int32_t i = 1; i <= count; ++i) {
        LcAuVariant child;
        if (!children.Invoke("Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)}, &child) ||
            child.vt != VT_DISPATCH || !child.pdispVal) {
            *failed = true;
            return false;
        }
        if (!AddSavedViewToMenu(LcAmDispatch(child.pdispVal), nextId, top, sub, entries, failed))
            return false;
    }
    return true;
}
