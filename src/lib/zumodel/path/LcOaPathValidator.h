// LcOaPathValidator: says whether a link still stands for something a
// holder of per-item data wants to keep.
#pragma once

class LcOaPathLink;

class LcOaPathValidator
{
public:
    virtual ~LcOaPathValidator() = default;
    virtual int IsValid(const LcOaPathLink *link) = 0;
};
