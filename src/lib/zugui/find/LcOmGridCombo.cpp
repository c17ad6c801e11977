/*
 * Runs the in-place editor of a grid cell and reports to the grid how the edit ends. Keys reach
 * HandleKey by three ways: event for Tab, keyPressEvent for the others, and the event filter for
 * Delete pressed in the open list. What HandleKey does not use up goes on to the plain combo box.
 * A closed list is reported through a queued call instead, so the grid does not act while Qt is
 * still hiding the list. An editor built without a grid skips these reports.
 */
#include "find/LcOmGridCombo.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>

#include "find/LcOmFindList.h"

LcOmGridCombo::LcOmGridCombo(LcOmFindList *grid, int row, int column, const QStringList &initial)
    : QComboBox(grid->viewport()), m_grid(grid), m_row(row), m_column(column), m_initial(initial)
{
    setObjectName(QString("LcOmGridCombo%1").arg(column));
    setEditable(column == 3);
    setInsertPolicy(QComboBox::NoInsert);
    setFont(grid->font());
    setMaxVisibleItems(8);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(1);
    addItems(initial);
    // Adding entries to an empty combo box selects the first one. Clearing the index keeps an
    // untouched editor from returning that entry as the cell's text.
    setCurrentIndex(-1);
    setGeometry(0, 0, 1, 1);
    hide();
    // The open list is a widget of its own and receives the keys, so Delete can be caught there
    // only through a filter.
    view()->installEventFilter(this);
}

LcOmGridCombo::LcOmGridCombo(QWidget *list, int row, int column, bool editable)
    : QComboBox(list), m_grid(nullptr), m_row(row), m_column(column)
{
    setObjectName(QString("LcOmGridCombo%1").arg(column));
    setEditable(editable);
    setInsertPolicy(QComboBox::NoInsert);
    setFont(list->font());
    setMaxVisibleItems(8);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(1);
    setCurrentIndex(-1);
    setGeometry(0, 0, 1, 1);
    hide();
    view()->installEventFilter(this);
}

LcOmGridCombo::~LcOmGridCombo() = default;

void LcOmGridCombo::CopyFrom(const LcOmGridCombo &other)
{
    m_row = other.m_row;
    m_column = other.m_column;
    m_grid = other.m_grid;
    m_initial = other.m_initial;
    m_cancelled = other.m_cancelled;
    clear();
    for (int i = 0; i < other.count(); ++i)
        addItem(other.itemText(i), other.itemData(i));
    // Comes after the entries, because the first entry added would change the current index.
    setCurrentIndex(other.currentIndex());
}

QString LcOmGridCombo::GetCellText() const
{
    // Typing leaves the current index where it was. With "Red" chosen and then "Reddish" typed,
    // the index still points to "Red", but the texts differ and the typed one is returned.
    if (currentIndex() >= 0 && (!isEditable() || currentText() == itemText(currentIndex())))
        return itemText(currentIndex());
    return isEditable() ? currentText() : QString();
}

quintptr LcOmGridCombo::GetEntryData(int index) const
{
    if (index < 0 || index >= count())
        return 0;
    return itemData(index).value<quintptr>();
}

void LcOmGridCombo::hidePopup()
{
    // Must be read before the base call hides the list; hidePopup can also be called with no list
    // open, which is no close-up to report.
    const bool wasShown = view()->isVisible();
    QComboBox::hidePopup();
    if (!wasShown || !m_grid)
        return;
    // The grid hears of the close-up once the list is gone, as after the
    // list's own close-up; the editor may be gone by then.
    QPointer<LcOmGridCombo> self(this);
    // With the grid as context, Qt drops the queued call if the grid is destroyed first. An editor
    // hidden in the meantime is not reported either.
    QMetaObject::invokeMethod(
        m_grid,
        [self] {
            if (self && self->isVisible())
                self->GetGrid()->OnComboCloseUp(self);
        },
        Qt::QueuedConnection);
}

int LcOmGridCombo::HandleKey(QKeyEvent *event)
{
    if (!m_grid || (event->modifiers() & Qt::ControlModifier))
        return 0;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (m_column == 3)
            m_grid->OnComboCloseUp(this);
        // Used up in the other columns too, so Tab does nothing there and the focus stays in the
        // editor.
        return 1;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (view()->isVisible())
            return 0; // the list chooses its entry and closes up
        m_grid->OnComboCloseUp(this);
        return 1;
    case Qt::Key_Escape:
        if (view()->isVisible())
            return 0;
        // Set before the close, so that IsCancelled already answers 1 while CloseCombo runs.
        m_cancelled = 1;
        m_grid->CloseCombo(this);
        return 1;
    case Qt::Key_Delete:
        // Calls the base version to get past the override, which would queue a close-up for a row
        // that is about to be deleted.
        if (view()->isVisible())
            QComboBox::hidePopup();
        m_grid->OnComboDelete(this);
        return 1;
    default:
        return 0;
    }
}

void LcOmGridCombo::keyPressEvent(QKeyEvent *event)
{
    if (!HandleKey(event))
        QComboBox::keyPressEvent(event);
}

bool LcOmGridCombo::event(QEvent *event)
{
    // Tab would move the focus before keyPressEvent sees it.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && HandleKey(key))
            return true;
    }
    return QComboBox::event(event);
}

bool LcOmGridCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && !(key->modifiers() & Qt::ControlModifier)) {
            HandleKey(key);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void LcOmGridCombo::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_grid)
        m_grid->OnEditorContextMenu(this, event->globalPos());
    // Accepted even without a grid, so the event does not travel on to the parent widget.
    event->accept();
}
