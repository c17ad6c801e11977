// LcOpViewPhotographer: what makes a picture of a saved view while the view
// tree is written as XML. A writer attaches one to its XML stream; each view
// written then asks it for a picture and, when one was made, writes the
// reference it answers as the view's "href", so that a reader of the
// document can show the view without the model.
#pragma once

class LcOpAnonView;
class LcOpRedlineList;
class LcUWideString;
class LcUXMLStream;

class LcOpViewPhotographer
{
public:
    virtual ~LcOpViewPhotographer() = default;

    // Makes a picture of the view with its redlines drawn over it and sets
    // href to where it can be found; 1 when a picture was made.
    virtual int Photograph(const LcOpAnonView &view, LcUWideString *href,
                           const LcOpRedlineList *redlines) = 0;

    // Keeps the photographer as the stream's user data (the photographer
    // slot); the stream does not own it.
    void AttachToXMLStream(LcUXMLStream *stream);
    // The photographer attached to the stream, or none.
    static LcOpViewPhotographer *GetFromXMLStream(LcUXMLStream *stream);
};
