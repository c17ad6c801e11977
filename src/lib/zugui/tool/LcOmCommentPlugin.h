#pragma once
// LcOmCommentPlugin: the desktop layer's comment plug-in. A kernel comment
// plug-in that also hands out the icons of its tags as an image list; its
// tag iterators (LcOmCommentIt) say which of those icons each tag takes.
//
// The constructor adds the image-list bit (0x1) and the required-plug-in
// bit (0x1000000) to the bits given.

#include "comment/LcOpCommentIt.h"
#include "comment/LcOpCommentPlugin.h"

class LcOmImageList;
class LcOpCommentRenumberer;
class LcOpState;

class LcOmCommentIt : public LcOpCommentIt
{
public:
    explicit LcOmCommentIt(LcOpCommentPlugin *creator) : LcOpCommentIt(creator) {}
    LcOmCommentIt(const LcOmCommentIt &other) = default;

    // A copy standing on the same tag; the caller deletes it.
    virtual LcOmCommentIt *Clone() const = 0;
    // The tag's icon within the plug-in's image list; -1 when it has none.
    virtual int GetIconMapping() const { return -1; }
    // Makes the current tag current where it is shown (its bar or the view)
    // with its comment at index current (the last one when negative). A
    // source that brings its tag forward through Prepare keeps the default.
    virtual void MakeCurrent(int comment)
    {
        (void)comment;
        Prepare(0);
    }
    // Gives every comment of every holder from the current one to the end
    // the new id the renumberer answers, under a write lock on the
    // source's element.
    virtual void Renumber(LcOpState *state, LcOpCommentRenumberer *renumberer) = 0;
    // The tag's display name.
    void GetName(LcUWideStringBuffer *name) const { GetText(name); }
};

class LcOmCommentPlugin : public LcOpCommentPlugin
{
public:
    // Marks a plug-in the program cannot do without.
    static constexpr unsigned kRequiredPlugin = 0x1000000u;

    LcOmCommentPlugin(unsigned flags, const char *name, int version);

    // The icons of the plug-in's tags; the plug-in keeps it (may be null).
    virtual const LcOmImageList *GetImageList() = 0;

    // The desktop plug-in behind a plug-in of the comment type; null for
    // another kind.
    static LcOmCommentPlugin *FromPlugin(LcOpPlugin *plugin);

    // Component "LcOmCommentPlugin": starts LcOpCommentPlugin.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
};
