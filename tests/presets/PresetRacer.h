#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// Another instance acting on the user presets at the same moment as one in
// the test: another process (the racer executable) or a thread of the test.
// The racers meet the test on a board in a shared file, race by rounds and
// say how each round went there. Arguments:
//   BOARD SLOT rename FROM TO   renames preset FROM to TO each round
//   BOARD SLOT edit NAME        writes a new description into preset NAME
//   BOARD SLOT appear NAME      makes the file NAME.quarne where none is, as
//                               another program would, and writes into it
// Each round, the racers come to the start line when the test has made the
// round ready; both start when the second comes, each after the pause the
// test gave its slot, so that the two meet at every moment of each other's
// work. Returns 0 when the test stopped it.
namespace presets_test
{
    enum Outcome : int
    {
        notYet = 0,
        succeeded = 1,
        refusedAsTaken = 2, // a rename refused because the name is another preset's
        failed = 3
    };

    struct RaceBoard
    {
        std::atomic<int> armed;      // rounds made ready: the racers come to the start line
        std::atomic<int> stop;
        std::atomic<int> arrived;    // arrivals at the start line, all rounds
        std::atomic<int> finished;   // races run, all rounds
        std::atomic<int> pause[2];   // each slot's, in microseconds, before the next round
        std::atomic<int> outcome[2]; // each slot's in the last round
    };
    static_assert (std::atomic<int>::is_always_lock_free, "the board is shared by processes");

    // The board in a file, shared by every process that maps it. A new file
    // starts with every count 0.
    class MappedBoard
    {
    public:
        explicit MappedBoard (const juce::File& file);
        ~MappedBoard();

        RaceBoard* get() const noexcept { return board; }

    private:
        int fd = -1;
        RaceBoard* board = nullptr;

        JUCE_DECLARE_NON_COPYABLE (MappedBoard)
    };

    // The description an edit writes in a round.
    juce::String editedDescription (int round);

    // What the appearing program writes.
    juce::String appearedText();

    int runPresetRacer (const juce::StringArray& args);
}
