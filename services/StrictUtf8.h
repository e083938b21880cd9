#pragma once

#include <cstddef>

// Text from outside (host states, preset and settings files, the update feed)
// reaches the framework's XML and JSON readers only when every byte is valid
// UTF-8: their decoder reads a stray continuation byte as its low seven bits
// ('&', ';', '<'...) and can step past the end of malformed text.
namespace zelk::support
{
    // True when the bytes are well-formed UTF-8 and hold no zero byte: no
    // stray continuation bytes, no overlong forms, no surrogates, nothing
    // above U+10FFFF, no sequence cut off at the end.
    bool isStrictUtf8 (const void* data, std::size_t size) noexcept;
}
