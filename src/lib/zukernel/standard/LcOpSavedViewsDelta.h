// LcOpSavedViewsDelta: one change of the saved-view tree: insert, remove,
// replace or move the child at an index path (the parent group's path and
// the position in it). Applied, a delta turns into the change back, so
// undo and redo store only the change and watchers learn which node moved.
//
// The view is owned by the delta for an insert and a replace (the view to
// put in, or the one taken out); a move names a view the tree owns.
#pragma once

#include "container/LcUInt32Vector.h"
#include "element/LcOpDelta.h"

class LcOpSavedView;

class LcOpSavedViewsDelta : public LcOpDelta
{
public:
    enum Type
    {
        eNONE = 0,
        eINSERT = 1,
        eREMOVE = 2,
        eREPLACE = 3,
        eMOVE = 4
    };

    LcOpSavedViewsDelta() = default;
    ~LcOpSavedViewsDelta() override;
    LcOpSavedViewsDelta(const LcOpSavedViewsDelta &) = delete;
    LcOpSavedViewsDelta &operator=(const LcOpSavedViewsDelta &) = delete;

    Type GetType() const { return m_type; }
    const LcUInt32Vector &GetPath() const { return m_path; }
    LcOpSavedView *GetView() const { return m_view; }
    // Drops an owned view first.
    void Set(Type type, const LcUInt32Vector &path, LcOpSavedView *view);
    // Gives the view up without deleting it (the tree took it over).
    void ReleaseView() { m_view = nullptr; }
    // A move names another view of the tree (or none).
    void RetargetMove(LcOpSavedView *view)
    {
        if (m_type == eMOVE)
            m_view = view;
    }

    // The view the delta carries (an insert's or a replace's) meets the
    // action; a move's view belongs to the tree.
    void UpdateModel(LcOpModelAction *action) override;

    // Enum type, Int32 path length and the path; an insert or a replace
    // then its view; a move the moved view's own path as it is now.
    void WriteContents(LcOpElementWriteContext *context) const override;
    // A move finds its view at the written path in the saved views of the
    // read context's state; none when the path leads nowhere.
    void ReadContents(LcOpElementReadContext *context) override;

    static int OwnsView(int type) { return type == eINSERT || type == eREPLACE; }

private:
    Type m_type = eNONE;
    LcUInt32Vector m_path;
    LcOpSavedView *m_view = nullptr;
};
