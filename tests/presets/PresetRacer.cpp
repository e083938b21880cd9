/*
 * Racer side of the race tests. MappedBoard maps a RaceBoard from a shared file, so two processes
 * or two threads can coordinate through its atomics. runPresetRacer runs one slot's action
 * (rename, edit or appear) once per round. In each round it waits for the test to arm the round,
 * counts its own arrival and waits for both racers, spins for its pause, stores its outcome and
 * bumps finished. It returns 0 when told to stop, 2 for bad arguments or no board, and 3 on a
 * stall.
 */
#include "PresetRacer.h"

#include "OwnProcessor.h"
#include "Patience.h"

#include "presets/UserPresets.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace presets_test
{
MappedBoard::MappedBoard (const juce::File& file)
{
    // On any failure below, board stays null, so callers must check get().
    fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;

    struct stat info {};
    // The file is grown only when it is smaller than RaceBoard. The zero bytes ftruncate adds make
    // every counter start at zero.
    if (::fstat (fd, &info) != 0 || (info.st_size < (off_t) sizeof (RaceBoard) && ::ftruncate (fd, sizeof (RaceBoard)) != 0))
        return;

    // MAP_SHARED makes each store visible to every other process mapping the same file.
    auto* mapped = ::mmap (nullptr, sizeof (RaceBoard), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped != MAP_FAILED)
        board = static_cast<RaceBoard*> (mapped);
}

MappedBoard::~MappedBoard()
{
    if (board != nullptr)
        ::munmap (board, sizeof (RaceBoard));
    if (fd >= 0)
        ::close (fd);
}

juce::String editedDescription (int round)
{
    return "Edited in round " + juce::String (round);
}

juce::String appearedText()
{
    return "<QUARNEPRESET mix=\"33\" presetDescription=\"Appeared\"/>";
}

namespace
{
    using namespace sotrand::presets;

    Outcome appear (const juce::String& name)
    {
        const auto file = presetFolder().getChildFile (name + kPresetExtension);
        // O_EXCL makes creation fail when the name already exists, so an existing file is never
        // replaced; EEXIST is reported as refusedAsTaken.
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return errno == EEXIST ? refusedAsTaken : failed;

        const auto text = appearedText();
        const auto bytes = (ssize_t) text.getNumBytesAsUTF8();
        // A short write counts as a failure.
        const bool written = ::write (fd, text.toRawUTF8(), (size_t) bytes) == bytes;
        return ::close (fd) == 0 && written ? succeeded : failed;
    }
}

int runPresetRacer (const juce::StringArray& args)
{
    // At least the board file, the slot, the action and one name are needed.
    if (args.size() < 4)
        return 2;

    const MappedBoard mapped { juce::File (args[0]) };
    auto* board = mapped.get();
    const int slot = args[1].getIntValue();
    const auto what = args[2];
    if (board == nullptr || slot < 0 || slot > 1)
        return 2;

    std::function<Outcome (int)> race;
    if (what == "rename" && args.size() == 5)
        race = [from = args[3], to = args[4]] (int)
        {
            // An empty result from renamePreset means no rename was made.
            if (renamePreset (from, to).isNotEmpty())
                return succeeded;
            // What the browser then asks to tell the user why.
            return isPresetNameTaken (from, to) ? refusedAsTaken : failed;
        };
    else if (what == "edit" && args.size() == 4)
        race = [name = args[3]] (int round)
        {
            PresetMeta meta;
            meta.category = "Pads";
            meta.tags = { "warm" };
            meta.description = editedDescription (round);
            return updatePresetMeta (name, meta) ? succeeded : failed;
        };
    else if (what == "appear" && args.size() == 4)
        race = [name = args[3]] (int) { return appear (name); };
    else
        return 2;

    quarne::test::keepToOwnProcessor (slot);

    // The first use of the folders costs more than a race: it is paid before the start.
    presetFolder().isDirectory();

    for (int round = 0;; ++round)
    {
        // Far enough that only a stalled test runs into it.
        const auto stall = std::chrono::steady_clock::now() + quarne::test::kStall;
        // Returns false when the test sets stop or when the stall deadline passes.
        const auto waitFor = [&] (const std::atomic<int>& count, int atLeast, std::chrono::microseconds spin)
        {
            // Awake for a moment, so that both start at one moment; then
            // asleep, leaving the processor to the other.
            const auto awake = std::chrono::steady_clock::now() + spin;
            while (count.load() < atLeast && board->stop.load() == 0)
            {
                const auto now = std::chrono::steady_clock::now();
                if (now > stall)
                    return false;
                if (now > awake)
                    std::this_thread::sleep_for (std::chrono::microseconds (20));
            }
            return board->stop.load() == 0;
        };

        // The test sets armed to round + 1. A zero spin means sleeping between checks from the
        // start.
        if (! waitFor (board->armed, round + 1, {}))
            return board->stop.load() != 0 ? 0 : 3;
        board->arrived.fetch_add (1);
        // arrived counts both racers across all rounds, so round r is full at 2 * (r + 1); for
        // example, round 0 needs 2 and round 3 needs 8. The 2 ms spin lets both leave within
        // microseconds of each other.
        if (! waitFor (board->arrived, 2 * (round + 1), std::chrono::milliseconds (2)))
            return board->stop.load() != 0 ? 0 : 3;

        // The pause is this slot's delay for the round, so one racer starts later than the other.
        quarne::test::spinFor (board->pause[slot].load());
        board->outcome[slot].store (race (round));
        // The test waits for finished to reach 2 * (round + 1) before it reads the outcomes.
        board->finished.fetch_add (1);
    }
}
}
