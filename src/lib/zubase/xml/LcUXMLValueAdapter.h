#pragma once
// LcUXMLValueAdapter: the bridge for a value whose stored form differs from
// its XML form.
//
// A type derives an adapter that points at the object and holds a copy of
// its values in their XML form; the description binds the copy's values, and
// Apply converts the copy back into the object once a reader has filled it.
// The adapter is handed to the stream with LcUXMLStream::AddValueAdapter; the
// stream owns it from then on and deletes it through this virtual destructor.

class LcUXMLValueAdapter
{
public:
    virtual ~LcUXMLValueAdapter() {}
    // Converts the values that a reader has filled back into the object.
    virtual void Apply() = 0;
};
