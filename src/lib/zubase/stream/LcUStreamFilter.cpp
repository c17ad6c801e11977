// The filter base: forwards a flush to the next sink of the chain.
#include "stream/LcUStreamFilter.h"

LcUStreamFilter::~LcUStreamFilter() = default;

int LcUStreamFilter::WriteFlush()
{
    return m_sink ? m_sink->WriteFlush() : 0;
}

LcUStreamFilter::SegmentEncoder::~SegmentEncoder() = default;

std::shared_ptr<const LcUStreamFilter::SegmentEncoder> LcUStreamFilter::MakeSegmentEncoder() const
{
    return nullptr;
}

LcUStreamFilter::SegmentDecoder::~SegmentDecoder() = default;

std::shared_ptr<const LcUStreamFilter::SegmentDecoder> LcUStreamFilter::MakeSegmentDecoder() const
{
    return nullptr;
}

void LcUStreamFilter::SetWriteThread(int) {}

void LcUStreamFilter::SetReadThread(int) {}
