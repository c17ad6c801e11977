// LcOpRuleParam: one parameter of a rule: a number for the rule plug-in's
// own use and a value, which counts as set once it has a type.
#pragma once

#include "value/LcOaData.h"

class LcUReadStream;
class LcUWriteStream;
class LcUXMLStream;

class LcOpRuleParam
{
public:
    LcOpRuleParam() = default;
    LcOpRuleParam(const LcOpRuleParam &other) = default;
    LcOpRuleParam &operator=(const LcOpRuleParam &other) = default;
    ~LcOpRuleParam() = default;

    int GetSpecificData() const { return m_specific_data; }
    void SetSpecificData(int data) { m_specific_data = data; }
    const LcOaData &GetValue() const { return m_value; }
    LcOaData &EditValue() { return m_value; }
    void SetValue(const LcOaData &value) { m_value = value; }
    int IsSet() const { return !m_value.IsNone(); }

    bool operator==(const LcOpRuleParam &other) const;
    bool operator!=(const LcOpRuleParam &other) const { return !(*this == other); }

    // Int32 specific data, then the value's own stream form.
    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

    // Element "ruleparam": the integer "specific_data" and the child
    // element "value" holding the value's "data" element.
    void SerialiseXML(LcUXMLStream *stream);
    static const unsigned short *elementName();
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    static void valueCallback(LcUXMLStream *stream, const unsigned short *name, void *data);

private:
    int m_specific_data = 0;
    LcOaData m_value;
};
