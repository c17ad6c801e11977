#pragma once
// LcApplicationWindow: the framework's hidden top-level window. It keeps
// the entities of the last clipboard object or drag, destroys one of them
// when another process reports a move-drop done (message 0xC005F), and
// runs the online-help pointer mode: while it is on, the window under the
// pointer (the deepest registered widget, else the top-level frame or
// dialog) is outlined in red, and a click sends that window LFM_OnlineHelp
// with the click's screen position.
#include "CWidgets/LcCWnd.h"

#include <QPointer>
#include <QPoint>
#include <vector>

class LcApplicationWindow : public LcCWnd
{
public:
    // The user message of a finished move-drop in another process: the
    // second parameter is the index of the moved entity.
    static constexpr unsigned kMoveCompleted = 0xC005F;

    LcApplicationWindow();
    ~LcApplicationWindow() override;

    // The entities the clipboard object or drag was made from (copied: the
    // caller keeps its list). Each index of the list names one entity for
    // good; a later move completion cannot name another.
    void SetDraggedEntities(const _LtEntityRef *list);

    void StartHelpMode();
    bool InHelpMode() const { return m_helpMode; }
    QWidget *Highlighted() const { return m_highlighted.data(); }

    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Dragged
    {
        _LtEntity *entity;
        bool done;
    };
    void Track(const QPoint &global);
    void Highlight(QWidget *window);
    void EndHelpMode(const QPoint &global);

    std::vector<Dragged> m_dragged;
    bool m_helpMode = false;
    QPointer<QWidget> m_topLevel, m_deepest, m_highlighted;
    QPointer<QWidget> m_outline;
};
