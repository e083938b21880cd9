/*
 * Runs writers either as child processes of the writer executable or as threads that call the
 * entry point in two dlopen'd copies of the writer library. Each writer gets the path of the go
 * file appended to its arguments. The go file is deleted first and created only after every writer
 * has been launched, so all of them wait on it and start together. The library copies are loaded
 * once per test process by a function-local static. If a copy or a load fails, fewer functions or
 * a null function are left, and the assertions report it.
 */
#include "Writers.h"

#include "ScratchHome.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <thread>

namespace servicestest
{
    namespace
    {
        using WriterFunction = int (*) (int, const char* const*);

        // The library copied under two names: the loader would hand out the
        // same copy twice for one file.
        struct Copies
        {
            Copies()
            {
                const auto folder = scratchHome().getChildFile ("writer-copies");
                folder.createDirectory();
                for (auto* name : { "copy-a.so", "copy-b.so" })
                {
                    const auto copy = folder.getChildFile (name);
                    // A copy that cannot be made is skipped, leaving fewer than two functions for
                    // the size assertion to catch.
                    if (! juce::File (QUARNE_WRITER_LIBRARY).copyFileTo (copy))
                        continue;
                    // RTLD_LOCAL keeps each copy's symbols out of symbol resolution for later
                    // loads, so each copy runs its own settings and log code.
                    if (auto* handle = dlopen (copy.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL))
                        functions.push_back (reinterpret_cast<WriterFunction> (dlsym (handle, "quarneRunSharedFileWriter")));
                }
            }

            std::vector<WriterFunction> functions;
        };

        const Copies& copies()
        {
            // Loaded on first use and never closed, so the function pointers stay valid for the
            // rest of the process.
            static Copies c;
            return c;
        }
    }

    const char* toString (WriterPlace place)
    {
        return place == WriterPlace::processes ? "processes" : "two copies of the code in one process";
    }

    void runWritersTogether (WriterPlace place, const std::vector<juce::StringArray>& writers)
    {
        const auto go = scratchHome().getChildFile ("go");
        // A go file left from an earlier run would let the writers start at once.
        go.deleteFile();

        std::vector<juce::StringArray> commands;
        for (auto args : writers)
        {
            args.add (go.getFullPathName());
            commands.push_back (args);
        }

        if (place == WriterPlace::processes)
        {
            std::vector<std::unique_ptr<juce::ChildProcess>> children;
            for (auto args : commands)
            {
                // The writer executable becomes argv[0] ahead of the writer's arguments.
                args.insert (0, QUARNE_SETTINGS_WRITER);
                children.push_back (std::make_unique<juce::ChildProcess>());
                // A stream-flags value of 0 means the child's output is not read.
                ASSERT_TRUE (children.back()->start (args, 0));
            }

            ASSERT_TRUE (go.create().wasOk());
            for (auto& child : children)
            {
                ASSERT_TRUE (child->waitForProcessToFinish (60000));
                EXPECT_EQ (child->getExitCode(), 0u);
            }
            return;
        }

        ASSERT_EQ (copies().functions.size(), 2u);
        ASSERT_NE (copies().functions[0], nullptr);
        ASSERT_NE (copies().functions[1], nullptr);
        // Different addresses show that the two loads really are separate copies.
        ASSERT_NE (copies().functions[0], copies().functions[1]) << "two copies of the code";

        // Starts at -1 so that a thread that never stored its result counts as a failure.
        std::vector<int> results (commands.size(), -1);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < commands.size(); ++i)
            threads.emplace_back ([&, i] {
                // strings owns the text that argv points into, and lives until the call returns.
                std::vector<std::string> strings;
                for (const auto& a : commands[i])
                    strings.push_back (a.toStdString());
                std::vector<const char*> argv;
                for (const auto& s : strings)
                    argv.push_back (s.c_str());
                // Writer i runs in copy i % 2, so the writers alternate between the two copies.
                results[i] = copies().functions[i % 2] ((int) argv.size(), argv.data());
            });

        // Every thread is off once it spins on the start file.
        EXPECT_TRUE (go.create().wasOk());
        for (auto& t : threads)
            t.join();
        for (auto r : results)
            EXPECT_EQ (r, 0);
    }
}
