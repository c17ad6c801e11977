// LcOpCommentIt: an iterator over the items of one comment source, made by
// LcOpCommentPlugin::Begin and deleted by its caller. It holds an activation
// reference on the plug-in that made it for as long as it lives, so the
// source stays active while anyone walks it; a copy holds a reference of
// its own.
#pragma once

class LcLBox3f;
class LcLPos3f;
class LcOpCommentList;
class LcOpCommentPlugin;
class LcUWideStringBuffer;

class LcOpCommentIt
{
public:
    explicit LcOpCommentIt(LcOpCommentPlugin *creator);
    LcOpCommentIt(const LcOpCommentIt &other);
    virtual ~LcOpCommentIt();

    LcOpCommentPlugin *GetCreator() const { return m_creator; }

    // Nonzero while the iterator stands on an item.
    virtual int IsOn() const = 0;
    virtual void Next() = 0;
    // An opaque handle of the current item, to come back to it later.
    virtual void *GetItem() const = 0;
    // The comments of the current item, each with its identity.
    virtual const LcOpCommentList *GetComments() const = 0;
    // Called with 0 on an item before its text is read.
    virtual void Prepare(int flags) = 0;
    // Nonzero when the item has a position, written to position.
    virtual int GetPosition(LcLPos3f *position) const = 0;
    // Nonzero when the item has a bounding box, written to box.
    virtual int GetBounds(LcLBox3f *box) const = 0;
    virtual void GetText(LcUWideStringBuffer *text) const = 0;
    // Kept for sources that answer more; no caller of this system asks.
    virtual int GetExtra() const = 0;

private:
    LcOpCommentIt &operator=(const LcOpCommentIt &) { return *this; }

    LcOpCommentPlugin *m_creator;
};
