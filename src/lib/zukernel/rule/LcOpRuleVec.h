// LcOpRuleVec: a list of rules in order, as the rule editor builds it and a
// rules file keeps it; it owns its rules and copies are deep.
//
// The stream form has no version and no header: the rule count, then per
// rule its creator, enabled flag, name and parameters. A rules file wraps it
// in an object archive and is replaced only when everything was written.
#pragma once

#include <cstddef>

#include "container/LcUOwnPtrVector.h"
#include "rule/LcOpRule.h"

class LcUReadStream;
class LcUWriteStream;
class LcUXMLStream;

class LcOpRuleVec : public LcUOwnPtrVector<LcOpRule>
{
public:
    // A file or document makes at most this many rules, and rules of at
    // most this many parameters.
    static constexpr int kMaxRules = 100000;
    static constexpr int kMaxParams = 1000;

    LcOpRuleVec() = default;
    LcOpRuleVec(const LcOpRuleVec &other) = default;
    LcOpRuleVec &operator=(const LcOpRuleVec &other) = default;

    // Same count and pairwise equal in order.
    bool operator==(const LcOpRuleVec &other) const;
    bool operator!=(const LcOpRuleVec &other) const { return !(*this == other); }

    void WriteContents(LcUWriteStream *stream) const;
    // Appends the rules read; reading stops at a stream error or at counts
    // beyond the limits (a parse error), keeping what was read before.
    void ReadContents(LcUReadStream *stream);

    // path: the file's name. Whether the whole list was written; the old
    // file stays untouched otherwise.
    bool WriteContentsFile(const unsigned short *path) const;
    // Empties the list and reads the file; whether it was read whole.
    bool ReadContentsFile(const unsigned short *path);
    // The same for a rules file's bytes already in memory.
    bool ReadContentsMemory(const unsigned char *data, size_t size);

    // Rules in both lists keep their place here and take other's enabled
    // flag; rules only here end disabled; rules only in other are appended
    // in other's order.
    void MergeInContents(const LcOpRuleVec &other);
    // Empties the list, then copies other's enabled rules in order.
    void CopyEnabledRules(const LcOpRuleVec &other);

    // Element "rules" with one "rule" per rule; reading appends a rule per
    // "rule" child.
    void SerialiseXML(LcUXMLStream *stream);
    static const unsigned short *elementName();
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    static void newruleCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
};
