// LcOpCutView: a pause inside an animation that holds the preceding frame.
// Its XML element "cutview" holds the name, "comments", then "delay" with
// the seconds as its content.
#pragma once

#include "views/LcOpSavedView.h"

class LcOpCutView : public LcOpSavedView
{
public:
    LcOpCutView() : LcOpSavedView(eCUT) {}
    LcOpCutView(const LcOpCutView &other) = default;
    LcOpCutView &operator=(const LcOpCutView &other) = default;

    LcOpSavedView *Copy() const override { return new LcOpCutView(*this); }
    // Comments; then the larger delay.
    void Merge(LcOpSavedView *other, const unsigned short *suffix) override;
    // The node's name and comments, then Float the delay.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream, LcOaPartition *partition) override;
    void SerialiseXML(LcUXMLStream *stream) override;
    void SerialiseContentsXML(LcUXMLStream *stream) override;
    static void delayCallback(LcUXMLStream *stream, const unsigned short *name, void *cut);

    double GetDelay() const { return m_delay; }
    void SetDelay(double seconds) { m_delay = seconds; }

private:
    double m_delay = 1.0;
};
