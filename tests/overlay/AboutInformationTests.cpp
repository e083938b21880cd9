// The about information: the manual that opens, the web fallback, and the
// update state the about card shows. Nothing real opens: the openers count
// what would have been opened, or run a stand-in script for the desktop's.
#include "editor/AboutInformation.h"
#include "editor/PanelStyle.h"
#include "kit/UrlOpener.h"
#include "HangGuard.h"
#include "MessageLoop.h"
#include "ScratchHome.h"
#include "StandInOpener.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    // Bytes written into every manual file these tests create. They begin with the PDF header and
    // end with its end-of-file marker, so a file holding them is accepted, while the empty and
    // shell-script files in the cases below are refused.
    const char* const pdfBytes = "%PDF-1.7\n1 0 obj << >> endobj\n%%EOF\n";

    // Each test gets its own folder tree under the scratch home. The manual-access hooks and the
    // process-wide URL opener are swapped for recorders, so nothing real opens. TearDown puts both
    // back and removes the tree.
    struct Manual : ::testing::Test
    {
        // documents and programs are the two base folders searched, in that order. root holds
        // both, so one deleteRecursively clears a whole case.
        juce::File root, documents, programs;
        // Paths offered to the document hook and URLs offered to the page opener, in call order.
        // The tests compare either the last entry or the whole list.
        juce::StringArray documentsOpened, pagesOpened;
        juce::StringArray refuse; // paths the desktop's opener fails to open
        // Saved copies of the global hooks, restored in TearDown. The desktop-answer test also
        // takes previousAccess.openDocument to get the desktop's own opener back.
        sotrand::ui::ManualAccess previousAccess;
        zelk::UrlOpener previousOpener;

        void SetUp() override
        {
            // A fresh Uuid per test means nothing left by another test or an earlier run can be
            // found as an installed manual.
            root = quarne::test::scratchHome().getChildFile ("manual-" + juce::Uuid().toString());
            documents = root.getChildFile ("Documents");
            programs = root.getChildFile ("Programs");

            // These copies are taken before the hooks are replaced. Saving them afterwards would
            // keep the recorders, and TearDown would restore nothing.
            previousAccess = sotrand::ui::manualAccess();
            previousOpener = zelk::urlOpener();

            // Documents comes first, which the case where the documents copy wins relies on.
            sotrand::ui::manualAccess().baseFolders = [this] { return juce::Array<juce::File> { documents, programs }; };
            // Records every path the code tries. It then answers through done with false for
            // refused paths, which is what moves the search on to the next folder. A null done
            // gets no answer.
            sotrand::ui::manualAccess().openDocument = [this] (const juce::File& f, zelk::DesktopOpened done) {
                documentsOpened.add (f.getFullPathName());
                if (done)
                    done (! refuse.contains (f.getFullPathName()));
            };
            // Reports every page as opened. The URL is recorded without its GET parameters.
            zelk::urlOpener() = [this] (const juce::URL& url) { pagesOpened.add (url.toString (false)); return true; };
        }

        void TearDown() override
        {
            sotrand::ui::manualAccess() = previousAccess;
            zelk::urlOpener() = previousOpener;
            // Removes everything the cases created, including pipes and links.
            root.deleteRecursively();
        }

        // Asks the code under test for the path, so only the first test spells it out.
        juce::File manualIn (const juce::File& base) const { return sotrand::ui::manualFileIn (base); }

        // Makes the manual's parent folders, writes the PDF bytes there and returns the file,
        // replacing any earlier copy.
        juce::File putPdf (const juce::File& base) const
        {
            auto f = manualIn (base);
            f.getParentDirectory().createDirectory();
            f.replaceWithText (pdfBytes);
            return f;
        }
    };
}

// The manual sits in a maker folder, then a product folder, under a base folder. The web manual
// sits under the maker's site.
TEST_F (Manual, TheManualLivesUnderTheMakersFolder)
{
    EXPECT_EQ (manualIn (documents).getFullPathName(),
               documents.getFullPathName() + "/Zelk DSP/QUARNE/QUARNE-User-Manual.pdf");
    EXPECT_EQ (sotrand::ui::webManualUrl(), "https://www.zelkdsp.com/quarne/manual");
    EXPECT_EQ (sotrand::ui::makerWebsite(), "https://www.zelkdsp.com");
}

// Each case gives what sits at the manual path in each base folder and whether the hook refuses
// the documents copy. It also gives which folder's copy must be opened last and whether the web
// manual must open.
TEST_F (Manual, OpensTheFirstInstalledPdfElseTheWebManual)
{
    // none leaves the path absent. pdf is the one regular, non-executable file with PDF content.
    // Each of the others must be passed over, except link, which must be followed to its target.
    enum What { none, pdf, folder, executable, script, empty, pipe, link };
    struct Case { const char* name; What inDocuments, inPrograms; bool documentsRefuses; const char* opened; bool web; };
    const Case cases[] = {
        { "both installed: the documents copy wins", pdf, pdf, false, "Documents", false },
        { "only in program files", none, pdf, false, "Programs", false },
        { "a folder named like the manual is skipped", folder, pdf, false, "Programs", false },
        { "an executable named like the manual is never opened", executable, none, false, nullptr, true },
        { "an executable in documents, the PDF in program files", executable, pdf, false, "Programs", false },
        { "a text file named like the manual is no PDF", script, none, false, nullptr, true },
        { "an empty file is no PDF", empty, none, false, nullptr, true },
        { "a pipe named like the manual is not read", pipe, none, false, nullptr, true },
        { "a link to a PDF is followed", link, none, false, "Documents", false },
        { "the documents copy does not open: next folder", pdf, pdf, true, "Programs", false },
        { "nothing installed", none, none, false, nullptr, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Deleting root removes both base folders, so every case rebuilds its own entries on an
        // empty tree, with empty recorders and an empty refusal list.
        root.deleteRecursively();
        documentsOpened.clear();
        pagesOpened.clear();
        refuse.clear();

        // One pass per base folder. The parent folder is made even for none, so cases differ only
        // in the entry at the manual path.
        for (auto [what, base] : { std::pair { c.inDocuments, documents }, { c.inPrograms, programs } })
        {
            const auto f = manualIn (base);
            f.getParentDirectory().createDirectory();
            switch (what)
            {
                case none: break;
                case pdf: putPdf (base); break;
                case folder: f.createDirectory(); break;
                // The content is a valid PDF; only the execute bit differs from pdf, so the
                // refusal comes from the permission alone.
                case executable: putPdf (base); f.setExecutePermission (true); break;
                case script: f.replaceWithText ("#!/bin/sh\necho opened\n"); break;
                case empty: f.create(); break;
                // A named pipe. A read from it would block with no writer, so this case would hang
                // if the code read it.
                case pipe: ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0644), 0); break;
                case link:
                {
                    // The target lies outside both base folders. The expected opened path is still
                    // the link's own path under documents, not the target.
                    const auto target = root.getChildFile ("elsewhere.pdf");
                    target.replaceWithText (pdfBytes);
                    ASSERT_TRUE (target.createSymbolicLink (f, true));
                    break;
                }
            }
        }

        // Registered after the files exist and before openManual, so the hook answers false only
        // for the documents copy.
        if (c.documentsRefuses)
            refuse.add (manualIn (documents).getFullPathName());

        sotrand::ui::openManual();

        // Only the last attempt decides the case. For example, with a refused documents copy the
        // list holds the documents path and then the programs path, and the program-files copy
        // must end the search.
        const auto lastOpened = documentsOpened.isEmpty() ? juce::String() : documentsOpened[documentsOpened.size() - 1];
        if (c.opened != nullptr)
        {
            EXPECT_EQ (lastOpened, manualIn (root.getChildFile (c.opened)).getFullPathName());
        }
        // Every path ever offered, not just the last, must pass isOpenablePdf. So a folder,
        // executable, script, empty file or pipe is never even tried.
        for (const auto& path : documentsOpened)
            EXPECT_TRUE (sotrand::ui::isOpenablePdf (juce::File (path))) << path;
        // The web manual opens exactly when no local copy was accepted, and then only once.
        EXPECT_EQ (pagesOpened, c.web ? juce::StringArray ("https://www.zelkdsp.com/quarne/manual") : juce::StringArray());
    }
}

// An opener still running at its answer time counts as showing the manual;
// when it then fails all the same (xdg-open with no application for PDFs
// gives up only after seconds), the next copy and then the web manual open,
// once. One that runs on, or ends well, leaves it at that.
TEST_F (Manual, TheDesktopAnswersLaterAndAFailedOpenFallsBackToTheWebManual)
{
    // The desktop's own opener, running a stand-in program in place of xdg-open.
    sotrand::ui::manualAccess().openDocument = previousAccess.openDocument;
    // Both folders hold a valid copy, so a failed first open has a second local copy to try before
    // the web manual.
    putPdf (documents);
    putPdf (programs);

    // Expected entries of standIn.arguments(), one per copy the program is asked to open.
    const auto inDocuments = "1:" + manualIn (documents).getFullPathName();
    const auto inPrograms = "1:" + manualIn (programs).getFullPathName();
    // Each case gives the program's exit code and whether it is missing. It also says whether the
    // program outlives the answer time, whether it ends within the case, which copies it is asked
    // to open, and whether the web manual follows.
    const struct { const char* name; int exitCode; bool missing, runsPastAnswer, ends; juce::StringArray tried; bool web; } cases[] {
        { "it opens: the documents copy, nothing more", 0, false, false, true, { inDocuments }, false },
        { "it fails: the program-files copy, then the web manual", 1, false, false, true, { inDocuments, inPrograms }, true },
        { "no opener program: the web manual", 0, true, false, true, {}, true },
        { "it fails after its answer time: the program-files copy, then the web manual", 3, false, true, true, { inDocuments, inPrograms }, true },
        { "it ends well after its answer time: nothing more", 0, false, true, true, { inDocuments }, false },
        { "it runs on: nothing more", 0, false, true, false, { inDocuments }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        pagesOpened.clear();

        // Held until the call has returned: waiting for it would hang the call.
        quarne::test::StandInOpener standIn (c.exitCode, true, c.runsPastAnswer ? 300 : 3600 * 1000);
        // Points the desktop opener at a path that does not exist, so no program starts and the
        // web manual is the only outcome.
        if (c.missing)
            zelk::desktopOpenerSettings().program = root.getChildFile ("no-such-opener").getFullPathName();

        // openManual must return within the hang limit while the program is still held, so it
        // cannot wait for the program to exit.
        quarne::test::timedCall ([] { sotrand::ui::openManual(); }, "opening the manual", quarne::test::kHangLimit);
        // The outcome waits for the desktop's later answer, so no page is open right after the
        // call, even when the program is missing.
        EXPECT_TRUE (pagesOpened.isEmpty()) << "nothing is decided before the desktop answers";

        // Runs the loop well past the answer time and then the timers. Only the documents copy has
        // been tried, and no page has opened while the program still runs.
        if (c.runsPastAnswer)
        {
            ASSERT_TRUE (standIn.waitForStarts (1));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (800); // well past the answer time
            ASSERT_TRUE (quarne::test::runTimers (250)) << "and the opener's watch has looked since";
            EXPECT_TRUE (pagesOpened.isEmpty()) << "taken as shown while it runs";
            EXPECT_EQ (standIn.arguments(), juce::StringArray (inDocuments));
        }

        // release lets the program exit with its code. pumpUntil waits until every expected
        // attempt has started, none is left running, and the web state matches. The extra timer
        // run gives a second fallback the chance to appear.
        if (c.ends)
        {
            standIn.release();
            ASSERT_TRUE (quarne::test::pumpUntil ([&] {
                return standIn.pids().size() >= c.tried.size() && ! standIn.anyLeft() && pagesOpened.isEmpty() != c.web;
            }));
            ASSERT_TRUE (quarne::test::runTimers (250)); // a second fallback would come now
        }
        // Checked after that extra run, so a duplicate attempt or page would show here.
        EXPECT_EQ (standIn.arguments(), c.tried);
        EXPECT_EQ (pagesOpened, c.web ? juce::StringArray ("https://www.zelkdsp.com/quarne/manual") : juce::StringArray());
    }
}

TEST_F (Manual, OpenablePdfsAreRegularNonExecutableFiles)
{
    const auto f = putPdf (documents);
    EXPECT_TRUE (sotrand::ui::isOpenablePdf (f));

    // Executable by anyone at all is enough to refuse it.
    for (auto mode : { 0744, 0654, 0645 })
    {
        ::chmod (f.getFullPathName().toRawUTF8(), (mode_t) mode);
        EXPECT_FALSE (sotrand::ui::isOpenablePdf (f)) << std::oct << mode;
    }
    ::chmod (f.getFullPathName().toRawUTF8(), 0644);
    // With every execute bit cleared, the same file is accepted again, so the refusals came from
    // the mode alone.
    EXPECT_TRUE (sotrand::ui::isOpenablePdf (f));

    // A missing path and a folder are both refused.
    EXPECT_FALSE (sotrand::ui::isOpenablePdf (documents.getChildFile ("missing.pdf")));
    EXPECT_FALSE (sotrand::ui::isOpenablePdf (documents));
}

// With nothing installed, the record's openManual opens the web manual. After a copy appears under
// programs, the second call opens that file and adds no page, so one page stays recorded.
TEST_F (Manual, TheAboutRecordOpensTheManualThroughTheSameSteps)
{
    const auto info = sotrand::ui::aboutInfo();
    ASSERT_TRUE (info.openManual != nullptr);
    EXPECT_EQ (info.manualUrl, sotrand::ui::webManualUrl());

    info.openManual();
    EXPECT_EQ (pagesOpened, juce::StringArray ("https://www.zelkdsp.com/quarne/manual"));

    putPdf (programs);
    info.openManual();
    EXPECT_EQ (documentsOpened, juce::StringArray (manualIn (programs).getFullPathName()));
    EXPECT_EQ (pagesOpened.size(), 1);
}

TEST (AboutInformation, TheRecordNamesTheProduct)
{
    const auto info = sotrand::ui::aboutInfo();
    EXPECT_EQ (info.product, "QUARNE");
    EXPECT_EQ (info.tagline, "ALGORITHMIC SPACE REVERB");
    EXPECT_EQ (info.version, "1.0.2");
    EXPECT_EQ (info.build, 41);
    EXPECT_EQ (info.website, "https://www.zelkdsp.com");
    EXPECT_FALSE (info.website.endsWith ("/"));
    // The manual URL is the website plus a path, which is why the website must not end in a slash.
    EXPECT_EQ (info.manualUrl, info.website + "/quarne/manual");
    EXPECT_EQ (info.accent, juce::Colour (0xffd9b23a));
    EXPECT_EQ (info.accent, sotrand::ui::kPanelGold);
    EXPECT_TRUE (info.trademark.contains ("QUARNE") && info.trademark.contains ("Zelk DSP"));
    EXPECT_TRUE (info.update != nullptr);
    EXPECT_TRUE (info.checkForUpdates == nullptr); // the editor's to fill
}

namespace
{
    // A checker that reads the signed sample feed (version 1.0.2) from
    // memory, or gets no answer.
    struct Checker
    {
        explicit Checker (const juce::String& installed)
        {
            checker.currentVersion = installed;
            // Ignores the request's arguments and returns whatever answer holds at call time, so
            // check can switch between the sample feed and an empty body.
            checker.httpRequest = [this] (const juce::URL&, const juce::String&, int) { return juce::MemoryBlock (answer.toRawUTF8(), answer.getNumBytesAsUTF8()); };
        }

        void check (bool reachable)
        {
            // An empty body when unreachable. The checker then reports kCheckFailed, as the
            // failed-check cases below show.
            answer = reachable ? juce::File (QUARNE_SERVICES_TEST_DATA).getChildFile ("signed-feed-sample.json").loadFileAsString()
                               : juce::String();
            checker.check (true);
        }

        zelk::online::UpdateChecker checker;
        juce::String answer;
    };

    // aboutUpdate gives the about card's numbers: 0 nothing checked, 1 up to date, 2 a newer
    // version with its version string, 3 a failed check.
    void expectState (const zelk::online::UpdateChecker& checker, int state, const juce::String& version)
    {
        const auto u = sotrand::ui::aboutUpdate (checker);
        EXPECT_EQ (u.state, state);
        EXPECT_EQ (u.version, version);
    }
}

TEST (AboutInformation, UpdateStateFollowsTheChecker)
{
    {
        SCOPED_TRACE ("nothing checked yet");
        Checker c ("1.0.2");
        expectState (c.checker, 0, {});
    }
    {
        SCOPED_TRACE ("the installed version is current");
        Checker c ("1.0.2");
        c.check (true);
        expectState (c.checker, 1, {});
    }
    {
        SCOPED_TRACE ("a newer version, then a failed check");
        Checker c ("1.0.1");
        c.check (true);
        expectState (c.checker, 2, "1.0.2");
        // The checker now reports kCheckFailed, yet the about state stays 2 with 1.0.2, so an
        // update already found outlasts a later failure.
        c.check (false);
        EXPECT_EQ (c.checker.state(), zelk::online::kCheckFailed);
        expectState (c.checker, 2, "1.0.2");
    }
    {
        SCOPED_TRACE ("the check failed");
        Checker c ("1.0.2");
        c.check (false);
        expectState (c.checker, 3, {});
    }
}

TEST (AboutInformation, TheRecordReadsTheProcessWideChecker)
{
    // The process-wide checker's transport and version are saved here and put back at the end, so
    // later tests see them as before.
    auto& shared = zelk::online::UpdateChecker::instance();
    const auto transport = shared.httpRequest;
    const auto installed = shared.currentVersion;

    shared.currentVersion = "1.0.1";
    shared.httpRequest = [] (const juce::URL&, const juce::String&, int) {
        juce::MemoryBlock body;
        juce::File (QUARNE_SERVICES_TEST_DATA).getChildFile ("signed-feed-sample.json").loadFileAsData (body);
        return body;
    };
    shared.check (true);

    // aboutInfo().update reads the process-wide checker, not one handed in.
    const auto u = sotrand::ui::aboutInfo().update();
    EXPECT_EQ (u.state, 2);
    EXPECT_EQ (u.version, "1.0.2");

    shared.httpRequest = transport;
    shared.currentVersion = installed;
}

TEST (AboutInformation, EmbeddedLogosBecomeDrawables)
{
    // Every listed embedded SVG must give a drawable with non-zero width and height.
    for (const char* name : { "lockup-cream.svg", "lockup-dark.svg", "monogram-cream.svg", "monogram-dark.svg",
                              "zelk-horizontal-reversed.svg", "wordmark-cream.svg", "wordmark-dark.svg" })
    {
        SCOPED_TRACE (name);
        const auto drawable = sotrand::ui::svgDrawable (name);
        ASSERT_NE (drawable, nullptr);
        EXPECT_GT (drawable->getDrawableBounds().getWidth(), 0.0f);
        EXPECT_GT (drawable->getDrawableBounds().getHeight(), 0.0f);
    }

    // Names match exactly, so wrong case, a missing extension, an unknown name, the empty string
    // and a non-SVG resource all give nullptr, as does null below.
    for (const char* name : { "Monogram-Cream.svg", "monogram-cream", "missing.svg", "", "Barlow-Bold.ttf" })
        EXPECT_EQ (sotrand::ui::svgDrawable (name), nullptr) << name;
    EXPECT_EQ (sotrand::ui::svgDrawable (nullptr), nullptr);

    const auto info = sotrand::ui::aboutInfo();
    EXPECT_NE (info.monogram, nullptr);
    EXPECT_NE (info.wordmark, nullptr);
    EXPECT_NE (info.makerLogo, nullptr);
    // Two calls give different pointers, so each record carries drawables of its own.
    EXPECT_NE (info.monogram, sotrand::ui::aboutInfo().monogram); // new drawables every call
}
