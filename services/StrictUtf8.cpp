/*
 * Walks the bytes one sequence at a time and stops at the first fault: first the class of the lead
 * byte, then the tighter range of the second byte, then the 10xxxxxx pattern of the rest.
 */
#include "services/StrictUtf8.h"

#include <cstdint>

namespace zelk::support
{
bool isStrictUtf8 (const void* data, std::size_t size) noexcept
{
    // A null pointer passes only with zero size, and empty input counts as valid.
    if (size > 0 && data == nullptr)
        return false;

    const auto* s = static_cast<const std::uint8_t*> (data);
    std::size_t i = 0;

    while (i < size)
    {
        const auto lead = s[i];

        if (lead == 0)
            return false;

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The second byte's allowed range excludes overlong forms (E0, F0),
        // surrogates (ED) and code points above U+10FFFF (F4); C0, C1 and
        // F5..FF never start a sequence.
        std::size_t extra = 0;
        std::uint8_t low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)      extra = 1;
        else if (lead == 0xe0)                 { extra = 2; low = 0xa0; }
        else if (lead == 0xed)                 { extra = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef) extra = 2;
        else if (lead == 0xf0)                 { extra = 3; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3) extra = 3;
        else if (lead == 0xf4)                 { extra = 3; high = 0x8f; }
        else
            return false;

        // The lead and its extra bytes must all fit. With lead E0 at i = 8 and size 10, size - i
        // is 2, which is not more than extra 2, so the sequence is cut off.
        if (size - i <= extra)
            return false;

        if (s[i + 1] < low || s[i + 1] > high)
            return false;

        for (std::size_t k = 2; k <= extra; ++k)
            if ((s[i + k] & 0xc0) != 0x80)
                return false;

        i += extra + 1;
    }

    return true;
}
}
