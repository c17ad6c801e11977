// The toolbars with a slider, an edit box and a list among their buttons.
#include "toolbar/LcOmSliderToolBar.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>

#include "dialog/LcOmEditCommit.h"
#include "frame/LcOmFrame.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"
#include "viewer/LcOaViewer.h"

LcOmSliderToolBar::LcOmSliderToolBar(LcOmFrame *frame)
    : LcOmBasicToolBar(frame ? frame->GetModule() : nullptr, frame)
{}

// The edit is a child widget and is destroyed only later, in the QWidget base. Its filter goes now
// because a commit calls OnEditKillFocus, whose implementation belongs to a derived class that is
// already destroyed at this point.
LcOmSliderToolBar::~LcOmSliderToolBar()
{
    if (m_edit)
        m_edit->removeEventFilter(this);
}

int LcOmSliderToolBar::CreateControls(LcOmFrame *frame, unsigned controlId, unsigned resourceId,
                                      const Controls &controls)
{
    // The bar must be loaded first: the buttons that the three controls replace come from its
    // resource.
    if (!CreateBar(frame, controlId, resourceId))
        return 0;
    m_slider = PlaceSlider(controls.sliderId, controls.sliderWidth, controls.sliderMin, controls.sliderMax,
                           QString::fromUtf8(controls.sliderName));
    if (!m_slider)
        return 0;
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::fromUtf8(controls.editName));
    // On failure m_edit must go back to null, because the destructor calls removeEventFilter on
    // any edit it still finds.
    if (!ReplaceButton(controls.editId, controls.editWidth, m_edit)) {
        // ReplaceButton deleted it.
        m_edit = nullptr;
        return 0;
    }
    m_edit->installEventFilter(this);
    m_list = new QComboBox(this);
    m_list->setObjectName(QString::fromUtf8(controls.listName));
    if (!ReplaceButton(controls.listId, controls.listWidth, m_list)) {
        m_list = nullptr;
        return 0;
    }
    // Set last, so ActiveView and ActiveViewer give null until all three controls are in place,
    // and also after a failed creation.
    m_frame = frame;
    return 1;
}

LcOmView *LcOmSliderToolBar::ActiveView() const
{
    return m_frame ? m_frame->GetActiveOmView() : nullptr;
}

LcOaViewer *LcOmSliderToolBar::ActiveViewer() const
{
    LcOmView *view = ActiveView();
    return view ? view->GetViewer() : nullptr;
}

bool LcOmSliderToolBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes
        // the key arrive at the edit as an ordinary key press.
        if (event->type() == QEvent::ShortcutOverride) {
            // Delete edits the text: no shortcut of the frame may take it.
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Delete) {
                event->accept();
                return true;
            }
        } else if (LcOmEditCommitFilter(m_edit, event, [this] { OnEditKillFocus(); })) {
            return true;
        }
    }
    // Reached by the events of other watched objects, by other keys' ShortcutOverride and by
    // whatever the commit filter did not take.
    return LcOmBasicToolBar::eventFilter(watched, event);
}

void LcOmSliderToolBar::DelayShow(int show)
{
    setVisible(show != 0);
    // Without a frame, an active view or a viewer only the visibility changes and no redraw is
    // asked for.
    if (LcOaViewer *viewer = ActiveViewer())
        viewer->RequestDelayedRedraw(LcOaViewer::eREDRAW_VIEWER);
}
