// LcOpAnimView: an animation: the views and cuts it plays in order, whether
// it loops, and how the position and the orientation of a segment share
// their timing.
#pragma once

#include "views/LcOpGroupView.h"

class LcOpAnimView : public LcOpGroupView
{
public:
    // Unsigned underneath: a document may store any number here, and a
    // caller holding it as a Smoothing must be able to carry it unchanged.
    enum Smoothing : unsigned
    {
        eSMOOTHING_NONE = 0,
        eSMOOTHING_SYNC = 1
    };

    LcOpAnimView() : LcOpGroupView(eANIM) {}
    LcOpAnimView(const LcOpAnimView &other) = default;
    LcOpAnimView &operator=(const LcOpAnimView &other) = default;

    LcOpSavedView *Copy() const override { return new LcOpAnimView(*this); }
    // Only another animation merges: the children by name, then its loop
    // and smoothing.
    void Merge(LcOpSavedView *other, const unsigned short *suffix) override;
    // The node's name and comments, Bitfield loop, Enum smoothing, then the
    // children.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream, LcOaPartition *partition) override;
    // The element "animation": the name, "comments", then one element per child.
    void SerialiseXML(LcUXMLStream *stream) override;

    unsigned GetLoop() const { return m_loop; }
    void SetLoop(unsigned loop) { m_loop = loop; }
    // Stored as read; a value other than 0 and 1 plays as 0.
    unsigned GetSmoothing() const { return m_smoothing; }
    void SetSmoothing(unsigned smoothing) { m_smoothing = smoothing; }

private:
    unsigned m_loop = 0;
    unsigned m_smoothing = eSMOOTHING_SYNC;
};
