#pragma once
// LcOmVPDialog: the saved viewpoints bar's comment sources and its
// navigation between redline tags by number.
//
// Starting the component registers the two comment sources of the saved
// views (LcOmVPCommentPlugin, LcOmRedlineTagCommentPlugin) in the plug-in
// database, once per process: a later start finds them by name.
//
// Tags are visited in the tag source's order; a tag's index is its place
// in that order. Three references follow the user: the current tag and the
// tags that previous and next lead to. The next tag is the following tag
// with the same number if there is one, else the first tag with the
// smallest larger number; the previous tag is the nearest earlier tag with
// the same number, else the first with the largest smaller number (tags
// numbered 0 are never previous). Next past the last leads to the first
// tag, previous before the first to the last. The current tag is kept
// across changes of the saved views only while the tag at its index still
// carries its number; the bar refreshes after each of its notifications.
//
// GUI thread only.

#include <cstdint>
#include <functional>

#include "string/LcUWideStringBuffer.h"

class LcOmFindTagDlg;
class LcOmRedlineTagCommentPlugin;
class QWidget;

// A tag as navigation remembers it.
struct LcOmVPTagRef
{
    std::uint64_t m_id = 0;
    // The tag's index in the order of tags; -1: no tag.
    int m_index = -1;
    LcUWideStringBuffer m_text;

    void Empty()
    {
        m_id = 0;
        m_index = -1;
        m_text.SetFromUTF8String("");
    }
};

class LcOmVPDialog
{
public:
    // The tag commands of the saved viewpoints bar.
    static constexpr unsigned kCmdTagFind = 43496;
    static constexpr unsigned kCmdTagPrev = 43497;
    static constexpr unsigned kCmdTagNext = 43498;
    static constexpr unsigned kCmdTagCurrent = 43499;
    static constexpr unsigned kCmdTagFirst = 43500;
    static constexpr unsigned kCmdTagLast = 43501;
    // Find's ids for the first and the last tag: tags with these numbers
    // cannot be found by number.
    static constexpr std::uint64_t kFindFirst = UINT64_MAX;
    static constexpr std::uint64_t kFindLast = UINT64_MAX - 1;
    // Next looks for larger numbers only below this one: a tag numbered
    // this or more is reached by next only from a tag of its own number.
    static constexpr std::uint64_t kNextLimit = 999999999;
    // The message that no tag has the number asked for.
    static constexpr unsigned kStringNotFound = 13141;

    // Counted component "LcOmVPDialog"; the first start makes the tag
    // references and registers the comment sources.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    // The tag source (null before the first start).
    static LcOmRedlineTagCommentPlugin *GetTagPlugin();

    // The three references (an empty one while the component is ended).
    static const LcOmVPTagRef &GetCurrentTag();
    static const LcOmVPTagRef &GetPrevTag();
    static const LcOmVPTagRef &GetNextTag();
    // Whether the last refresh or find saw any tag.
    static int GetAnyTags();

    // Makes target the current tag again and finds its previous and next
    // tags; with select the tag is recalled in the bar. A target whose
    // index no longer holds its number empties all three.
    static void Refresh(const LcOmVPTagRef &target, int select);
    // The bar's refresh after a notification: the current tag, not
    // selected. Nothing while the component is ended.
    static void RefreshCurrent();
    // Makes the tag with id current (or the first or the last, by
    // kFindFirst and kFindLast) and recalls it; 1 when found, else the
    // three references are empty.
    static int Find(std::uint64_t id);

    static void OnTagFirst();
    static void OnTagLast();
    static void OnTagNext();
    static void OnTagPrev();
    static void OnTagCurrent();
    // Runs the find-tag dialog (run stands in for its modal loop: 1 for
    // OK) and finds the typed number; a number no tag has shows the
    // not-found message.
    using DialogRun = std::function<int(LcOmFindTagDlg *dialog)>;
    static void OnTagFind(QWidget *parent, const DialogRun &run = {});

    // 1 when id is a tag command, with enabled set as its entry shows.
    static int OnUpdateCommand(unsigned id, int *enabled);
    // 1 when id was a tag command and ran.
    static int OnCommand(unsigned id, QWidget *parent);

private:
    LcOmVPDialog() = delete;
};
