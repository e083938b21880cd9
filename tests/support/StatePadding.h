#pragma once

#include <cstddef>
#include <string>

// What a hostile project file puts into a saved state to grow it (before the
// root's closing tag, with the stated length fixed).
namespace quarne::test
{
    // Empty elements that no state defines, then blanks: `bytes` bytes in all.
    inline std::string emptyElements (std::size_t bytes)
    {
        std::string s;
        s.reserve (bytes);
        while (s.size() + 4 <= bytes)
            s += "<x/>";
        s.append (bytes - s.size(), ' ');
        return s;
    }
}
