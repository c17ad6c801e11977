// LcUStreamByteOrder: little-endian encoding of the fixed-width values that
// binary streams store, whatever the byte order of the host.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

struct LcUStreamByteOrder
{
    template <typename T>
    using Bits = std::conditional_t<
        sizeof(T) == 1, std::uint8_t,
        std::conditional_t<sizeof(T) == 2, std::uint16_t,
                           std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;

    // Stores count values at out, each as sizeof(T) little-endian bytes.
    template <typename T>
    static void Put(unsigned char *out, const T *values, long count)
    {
        static_assert(std::is_arithmetic_v<T>);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, values, (size_t)count * sizeof(T));
        } else {
            for (long i = 0; i < count; ++i) {
                Bits<T> v = std::bit_cast<Bits<T>>(values[i]);
                for (size_t b = 0; b < sizeof(T); ++b)
                    out[i * (long)sizeof(T) + (long)b] = (unsigned char)(v >> (8 * b));
            }
        }
    }

    // Loads count little-endian values of sizeof(T) bytes from in.
    template <typename T>
    static void Get(T *values, const unsigned char *in, long count)
    {
        static_assert(std::is_arithmetic_v<T>);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(values, in, (size_t)count * sizeof(T));
        } else {
            for (long i = 0; i < count; ++i) {
                Bits<T> v = 0;
                for (size_t b = 0; b < sizeof(T); ++b)
                    v |= (Bits<T>)((Bits<T>)in[i * (long)sizeof(T) + (long)b] << (8 * b));
                values[i] = std::bit_cast<T>(v);
            }
        }
    }
};
