#pragma once

// The largest host state read, in bytes, in both plug-in formats; anything
// larger is refused before it is parsed. (No framework header here, so that
// the test hosts, which link no framework code, can share the number.)
//
// Why this number: the largest state this build writes of itself (every
// parameter, a mapping on every parameter, the MORPH rows, the longest user
// preset name) is under 10 KB. A preset file from anywhere may hand over a
// name of up to its 256 KiB cap; that name, with 64 KiB for all the rest,
// gives 320 KiB. Parsing costs more than linear time in the number of
// distinct names a text holds, so the cap stays this close. The writer never
// goes past it: a state that would (a restored state's other versions'
// parameters or a preset's name grow when written, escaped) is written from
// the build's own values and, if need be, with the name shortened.
namespace zelk::support
{
    inline constexpr int kMaxHostStateBytes = 320 * 1024;
}
