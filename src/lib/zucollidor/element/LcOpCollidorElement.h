// LcOpCollidorElement: the review element that keeps a document's
// interference tests, in test order, with their results.
//
// Chunk form: a magic number of ours, a format version, the number of tests
// and each test. A chunk that is not ours, of a newer version or damaged
// (cut short, a count beyond what follows, a bad selection) is skipped as a
// whole with one warning: the element stays empty and the document still
// opens.
//
// The automation layer finds the class by name and reads the test vector
// through the inline accessors only, so it needs none of this library's
// symbols.
#pragma once

#include <cstdint>

#include "container/LcUOwnPtrVector.h"
#include "element/LcOpElementT.h"
#include "test/LcOcdCollidorTest.h"

class LcUComponent;

class LcOpCollidorElement : public LcOpElementT<LcOpCollidorElement>
{
public:
    static constexpr const char *kClassName = "LcOpCollidorElement";
    static const unsigned short *ClassUserName();
    // Undone, written into review documents, and a change modifies them.
    static constexpr unsigned kClassFlags = eELEMENT_UNDO | eELEMENT_TKD | eELEMENT_MODIFIES;
    static constexpr Part kClassPart = ePART_NONE;
    static constexpr LockType kClassLockType = eLOCK_ELEMENT;

    // "TKCD" in the order the bytes stand in a document.
    static constexpr std::uint32_t kMagic = 0x44434B54u;
    static constexpr std::uint32_t kVersion = 1;

    LcOpCollidorElement() = default;
    LcOpCollidorElement(const LcOpCollidorElement &other) = default;
    LcOpCollidorElement &operator=(const LcOpCollidorElement &other) = default;
    ~LcOpCollidorElement() override;

    const LcUOwnPtrVector<LcOcdCollidorTest> &GetTests() const { return m_tests; }
    LcUOwnPtrVector<LcOcdCollidorTest> &EditTests() { return m_tests; }

    void CopyFrom(const LcOpElement *other) override;
    void WriteContents(LcOpElementWriteContext *context, void *detail) const override;
    void ReadContents(LcOpElementReadContext *context, void *detail) override;
    void UpdateModel(LcOpModelAction *action) override;

    // Reads the chunk's contents from stream into tests; 0 with the reason
    // in why (a static text) when the chunk is not one this code takes.
    static int ReadTests(LcUReadStream *stream, LcUOwnPtrVector<LcOcdCollidorTest> *tests, const char **why);

    // Registers the class (counted), and the component its warnings are
    // posted under, "LcOpCollidorElement".
    static int Initialise();
    static int Terminate();
    static LcUComponent *GetComponent();

private:
    LcUOwnPtrVector<LcOcdCollidorTest> m_tests;
};
