#pragma once
// LcOleDropTarget: the drop side of entity drag and drop, one per control
// (made by the LcOLEDT mixin). As an event filter of the control's window
// it turns drag-enter, -move, -leave and drop events into the owner's
// operations: it reads the headers of the dragged entities once per
// drag, chooses the effect from the owner's overrides or the standard
// rule (keys, same or other process, what the kit lets the target take),
// offers a right-button drop's effects in a menu, and performs the copy,
// move or link.
//
// Entities from another process arrive as new entities read from the
// data; entities of this process are found again by their keys. A move
// into another process copies here, and for each entity the owner took,
// the source process is asked (LcOleMoveServer) to destroy its own.
#include "OLE/LcObject.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <vector>

class LcOLEDT;
class QMimeData;
class QWidget;
struct _LtEntity;

class LcOleDropTarget : public QObject
{
public:
    // Key and button state of a drag.
    static constexpr unsigned kLButton = 1, kRButton = 2, kShift = 4, kCtrl = 8, kAlt = 0x20;
    // Drop flags beside the effect: more entities follow in this drop.
    static constexpr unsigned kMoreFollow = 64, kExtraMask = 0x38;
    // The commands of the right-button drop menu.
    static constexpr unsigned kMenuCopy = 1000, kMenuMove = 1079, kMenuLink = 1001, kMenuCancel = 1002;
    // The application metric that a move within this process sets.
    static constexpr unsigned kMetricMoved = 5;

    explicit LcOleDropTarget(LcOLEDT *owner);
    ~LcOleDropTarget() override;

    void Register(QWidget *window);
    void Revoke();

    // The effect of a drag entering or moving over the window.
    unsigned OnDragEnter(const QMimeData *data, unsigned keys, QPoint point);
    unsigned OnDragOver(const QMimeData *data, unsigned keys, QPoint point);
    void OnDragLeave();
    // Drops the data: the effect performed, 0 for none.
    unsigned OnDrop(const QMimeData *data, unsigned proposed, unsigned keys, QPoint point);

    // Chooses among the menu commands of a right-button drop; the default
    // shows the framework's drop menu at the cursor. 0 or kMenuCancel
    // cancels.
    using MenuChooser = std::function<unsigned(const std::vector<unsigned> &commands, QPoint global)>;
    void SetMenuChooser(MenuChooser chooser) { m_chooser = std::move(chooser); }
    // How a completed cross-process move reaches its source; the default
    // is LcOleMoveServer::SendCompletion.
    using CompletionSender = std::function<bool(int pid, uint64_t serial, uint32_t key)>;
    void SetCompletionSender(CompletionSender sender) { m_sender = std::move(sender); }

    int m_sourceDrag = 0;
    unsigned m_extraDropFlags = 0;

    // The state of the running drag, for the owner and the tests.
    _LtEntity *Target() const { return m_target; }
    bool Recognised() const { return m_recognised; }
    bool SameProcess() const { return m_recognised && m_dropped.SameProcess(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Recognise(const QMimeData *data);
    void ReleaseLists();
    std::vector<_LtEntity *> SourceEntities() const;
    std::vector<_LtEntity *> ListInUse() const;
    unsigned ChooseEffect(unsigned keys, bool enter, QPoint point);
    unsigned StandardEffect(unsigned keys);
    unsigned Accepted(unsigned effect, bool firstTable) const;
    unsigned Perform(const QMimeData *data, unsigned effect);
    unsigned AddEach(_LtEntity *target, const std::vector<_LtEntity *> &sources,
                     const std::vector<_LtEntity *> &entities, unsigned effect, bool same,
                     std::vector<bool> *added);
    bool ReadFull(const QMimeData *data, LcObject::Read *out) const;
    unsigned ChooseFromMenu(QPoint point);

    LcOLEDT *m_owner;
    QWidget *m_window = nullptr;
    bool m_rightDrag = false;
    bool m_recognised = false;
    _LtEntity *m_target = nullptr;
    LcObject::Read m_dropped;
    MenuChooser m_chooser;
    CompletionSender m_sender;
};
