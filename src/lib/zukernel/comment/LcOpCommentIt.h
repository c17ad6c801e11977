// LcOpCommentIt: an iterator over the commented items of a comment plug-in,
// made by LcOpCommentPlugin::Begin and deleted by its caller.
#pragma once

class LcOpCommentList;

class LcOpCommentIt
{
public:
    virtual ~LcOpCommentIt() = default;
    // Non-zero while the iterator is on an item.
    virtual int IsOn() const = 0;
    virtual void Next() = 0;
    // The comments of the current item.
    virtual const LcOpCommentList *GetComments() const = 0;
};
