// LcOaShader: a named rendering shader with its arguments in order (owned).
#pragma once

#include <string>
#include <vector>

#include "vistrel/LcOaShaderArg.h"

class LcOaShader
{
public:
    LcOaShader() = default;
    LcOaShader(const LcOaShader &other) { *this = other; }
    LcOaShader &operator=(const LcOaShader &other);
    ~LcOaShader() { Clear(); }

    void SetName(const char *name) { m_name = name ? name : ""; }
    const char *GetName() const { return m_name.c_str(); }
    const std::vector<LcOaShaderArg *> &GetArgs() const { return m_args; }
    std::vector<LcOaShaderArg *> &EditArgs() { return m_args; }

    // Takes the argument.
    void AddArg(LcOaShaderArg *arg) { m_args.push_back(arg); }
    // Replaces (and deletes) the first argument of the same name, else
    // appends.
    void AddArgUnique(LcOaShaderArg *arg);
    void AddFloatArg(const char *name, double value);
    void AddBooleanArg(const char *name, int value);
    void AddStringArg(const char *name, const unsigned short *text);
    void AddColorArg(const char *name, double r, double g, double b);

    int IsEmpty() const { return m_name.empty() && m_args.empty(); }
    void Clear();

    bool operator==(const LcOaShader &other) const;
    bool operator!=(const LcOaShader &other) const { return !(*this == other); }

    void WriteContents(LcUWriteStream *stream) const;
    void ReadContents(LcUReadStream *stream);

    // Room reserved for an argument count read from a document.
    static constexpr int kMaxReserveArgs = 50;

private:
    std::string m_name;
    std::vector<LcOaShaderArg *> m_args;
};
