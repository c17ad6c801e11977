#pragma once
// ZurenderModelDropZone: the base of the zones that stand for model items
// (the 3D view, the selection tree, the selection sets) onto which a
// material dragged from a module list or archive tree is dropped to map it
// to the selected items.
//
// There is no window over the target: the zone watches the target's own
// drag events (an event filter on the viewer's QWindow or on a bar's list)
// and reads the framework's entity drag data through the framework's drop
// target, which finds the dragged entities by their keys and hands the zone
// a copy on the drop. While the drag moves, the concrete zone selects the
// item under the pointer (TrackTarget); when the drag leaves or ends, the
// selection the user had when it entered comes back.
//
// Drop table (DZHDropEntity):
//  - nothing under the drop point: refused (2), the saved selection back;
//  - nothing selected: the saved selection back, 0;
//  - a right-button drag asks the path/node menu (no command: everything
//    as before); a left-button drag maps to the nodes (every instance)
//    with Ctrl, else to the paths;
//  - a material the document lacks is added to it through the material
//    list; one it has, dragged from an archive tree, asks: Yes keeps the
//    document's material, No adds the dropped one under a free name (the
//    added entry's own name), Cancel leaves everything as before;
//  - the material goes onto every selected item as one undo step, and the
//    saved selection comes back.
//
// GUI thread only.
#include "OLE/LcOLEDT.h"

#include "panels/ZurenderWidgetDropZone.h"
#include "view/ZurenderTarnwickDropZone.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class LcOpSelection;
class LcOpState;
class QEvent;
class ZurenderListCtrl;
struct ZurenderStateFacade;
struct _LtEntity;

class ZurenderModelDropZone : public ZurenderWidgetDropZone, public LcOLEDT, public ZurenderTarnwickDropZone
{
public:
    // The right-button menu's command that maps to the nodes; any other
    // command maps to the paths.
    static constexpr unsigned kMenuByNode = 40020, kMenuByPath = 40021;
    // The answers of the question asked for a name the document has.
    enum Answer
    {
        eANSWER_YES = 1,
        eANSWER_NO = 2,
        eANSWER_CANCEL = 3
    };
    // The selection write of the tracking: no undo step.
    static constexpr unsigned kTrackWriteFlags = 0x1000;
    // The undo step of a drop's assignment.
    static constexpr int kAssignEdit = 1;

    // Shows the path/node menu at a screen point; the command, 0 for none.
    using MenuChooser = std::function<unsigned(QPoint global)>;
    // Asks whether to keep the document's material of that name.
    using Question = std::function<Answer(const std::string &name)>;

    explicit ZurenderModelDropZone(ZurenderStateFacade *facade);
    ZurenderModelDropZone(const ZurenderModelDropZone &) = delete;
    ZurenderModelDropZone &operator=(const ZurenderModelDropZone &) = delete;

    // The framework's drop-zone steps.
    _LtEntity *DZHDragEnter(QPoint point) override;
    unsigned DZHDragLeave() override;
    unsigned DZHDragDrop() override;
    _LtEntity *DZHInDragDrop(QPoint point) override;
    unsigned DZHDropEntity(_LtEntity *parent, _LtEntity *entity, unsigned effect) override;

    // The entity drop target's steps, passed to the ones above.
    _LtEntity *ODTDragEnter(const QPoint &point) override { return DZHDragEnter(point); }
    unsigned ODTDragLeave() override { return DZHDragLeave(); }
    unsigned ODTDragDrop() override { return DZHDragDrop(); }
    _LtEntity *ODTInDragDrop(const QPoint &point) override { return DZHInDragDrop(point); }
    unsigned ODTAddLcObjects(_LtEntity *target, _LtEntity *entity, unsigned flags) override
    {
        return DZHDropEntity(target, entity, flags);
    }

    // The session view's operations.
    void Release() override;
    bool IsEnabled() const override { return m_enabled; }
    void SetEnabled(bool enabled) override;
    void Place() override;
    void BringToTop() override {}

    // A drag event of the watched target (enter, move, leave, drop), in the
    // target's coordinates: true when the zone took it. A disabled zone
    // takes none, so the target's own handling runs.
    bool HandleDragEvent(QEvent *event);
    // Whether the zone watches a target's drag events.
    bool IsWatching() const { return !m_watched.isNull(); }

    // The copy of the selection from when the drag entered, or null.
    const LcOpSelection *GetSavedSelection() const { return m_saved.get(); }
    _LtEntity *GetDummyDirectory() const { return m_dummy; }
    QPoint GetDropPoint() const { return m_point; }
    bool IsRightButtonDrag() const { return m_rightDrag; }

    // What the drop asks the user, and where a material goes into the
    // document: the defaults show a menu and a message box on the main
    // window and use the material page's list.
    void SetMenuChooser(MenuChooser chooser) { m_chooser = std::move(chooser); }
    void SetQuestion(Question question) { m_question = std::move(question); }
    void SetMaterialList(ZurenderListCtrl *list)
    {
        m_list = list;
        m_listGiven = true;
    }

    // How many zones exist (made and not yet gone).
    static int GetLiveCount();

    virtual void SaveSelection();
    virtual void ForgetSelection();
    virtual void RestoreSelection(int forget);
    // Non-zero when a model item is under the point (the target's
    // coordinates); may select it.
    virtual int TrackTarget(int x, int y) = 0;

protected:
    // Zones go through Release.
    ~ZurenderModelDropZone() override;

    LcOpState *GetState() const;
    ZurenderStateFacade *GetFacade() const { return m_facade; }
    // Replaces the review selection by the given one without an undo step,
    // clearing the selection's search paths; false when the write was
    // refused.
    bool WriteSelection(const LcOpSelection &selection);
    // Watches the target's drag events; null stops watching.
    void Watch(QObject *target);
    QObject *GetWatched() const { return m_watched.data(); }
    // The point of the target in screen coordinates.
    virtual QPoint ToGlobal(QPoint point) const;

    // While a handler of the zone runs, Release waits for it.
    class Busy
    {
    public:
        explicit Busy(ZurenderModelDropZone *zone);
        ~Busy();
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        ZurenderModelDropZone *m_zone;
    };

private:
    class Filter;

    unsigned Drop(_LtEntity *entity);
    // Adds the dropped entity to the document (through the material list
    // when there is one) under newName; the name the document has it by.
    std::string AddToDocument(_LtEntity *entity, const std::string &newName);
    ZurenderListCtrl *MaterialList() const;
    unsigned ChooseCommand();
    Answer Ask(const std::string &name);

    ZurenderStateFacade *m_facade;
    _LtEntity *m_dummy = nullptr;
    QPoint m_point;
    std::unique_ptr<LcOpSelection> m_saved;
    bool m_rightDrag = false;
    bool m_enabled = true;
    // The keys of the last drag event (the drop target's key bits).
    unsigned m_keys = 0;
    // The zone took the entity of the running drop.
    bool m_dropTaken = false;
    int m_busy = 0;
    bool m_releasePending = false;
    MenuChooser m_chooser;
    Question m_question;
    ZurenderListCtrl *m_list = nullptr;
    bool m_listGiven = false;
    std::unique_ptr<Filter> m_filter;
    QPointer<QObject> m_watched;
};
