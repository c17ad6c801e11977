// LcOpSmartTags: the short property texts shown beside a model item, for
// example in the tooltip of the item under the pointer.
//
// The user chooses, in the options, a list of tags - each a property of a
// category, with find-condition flags - and whether category names are
// shown (LcOpSmartTagsProps in the state's global properties, read afresh
// at every call). For each tag the text is the property's value on the item
// or, failing that, on its nearest ancestor that has it; tags found nowhere
// add nothing, not even a separator. Each value is looked up by a search
// over the single path, so the find caches answer at once for a category or
// property that occurs nowhere in the model; nothing is cached between
// calls.
#pragma once

class LcOaPathLink;
class LcOpState;
class LcUWideStringBuffer;

class LcOpSmartTags
{
public:
    // Sets text to the smart-tag text of the item at the end of path, the
    // tags joined by separator (empty when there is none).
    static void GetSmartTagsForPath(LcOpState *state, const LcOaPathLink *path,
                                    const unsigned short *separator, LcUWideStringBuffer *text);

    // Component "LcOpSmartTags"; starts the string, data, global-properties
    // and find components.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    LcOpSmartTags() = delete;
    ~LcOpSmartTags() = delete;
};
