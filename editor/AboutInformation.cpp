/*
 * Builds the about card's record and opens the user manual. aboutInfo fills the card with embedded
 * SVG logos from svgDrawable, and its lambdas call aboutUpdate and openManual only when the card
 * asks. openManual collects the manual files under manualAccess's base folders that pass
 * isOpenablePdf. openFirstOf then offers them one at a time through manualAccess's opener and
 * falls back to the web manual. openManual and openFolder both go through the one process-wide
 * ManualAccess.
 */
#include "editor/AboutInformation.h"

#include "editor/PanelStyle.h"
#include "kit/DesktopOpener.h"
#include "kit/Resources.h"
#include "kit/UrlOpener.h"

#include <filesystem>

namespace sotrand::ui
{
    namespace
    {
        const char* const kManualFolder = "Zelk DSP/QUARNE";
        const char* const kManualName = "QUARNE-User-Manual.pdf";

        // Offers the installed manuals one after the other as the desktop
        // answers; when none opened, the web manual goes to the browser.
        void openFirstOf (juce::Array<juce::File> candidates)
        {
            const auto& open = manualAccess().openDocument;

            // An empty list or an unset opener sends the web manual to the browser, and this is
            // also where the recursion ends.
            if (candidates.isEmpty() || ! open)
            {
                zelk::openUrl (webManualUrl());
                return;
            }

            const auto candidate = candidates.removeAndReturn (0);
            // The remaining candidates move into the callback. A false answer, even one that
            // arrives after an earlier true, retries with them, while a true answer ends the
            // chain.
            open (candidate, [rest = std::move (candidates)] (bool opened) {
                if (! opened)
                    openFirstOf (rest);
            });
        }
    }

    juce::String makerWebsite() { return "https://www.zelkdsp.com"; }
    juce::String webManualUrl() { return makerWebsite() + "/quarne/manual"; }

    zelk::AboutUpdate aboutUpdate (const zelk::online::UpdateChecker& checker)
    {
        zelk::online::UpdateInfo found;
        // A readable result always gives state 2 with the latest version. Otherwise up-to-date and
        // update-found both map to 1, a failed check maps to 3 and any other state maps to 0.
        if (checker.readResult (found))
            return { 2, found.latest };

        switch (checker.state())
        {
            case zelk::online::kUpToDate:
            case zelk::online::kUpdateFound: return { 1, {} };
            case zelk::online::kCheckFailed: return { 3, {} };
            default:                         return { 0, {} };
        }
    }

    zelk::AboutInfo aboutInfo()
    {
        zelk::AboutInfo info;
        info.product = "QUARNE";
        info.tagline = "ALGORITHMIC SPACE REVERB";
        info.monogram = svgDrawable ("monogram-cream.svg");
        info.wordmark = svgDrawable ("wordmark-cream.svg");
        info.makerLogo = svgDrawable ("zelk-horizontal-reversed.svg");
        info.version = "1.0.2";
        info.build = 41;
        info.trademark = "QUARNE and Zelk DSP are trademarks of Zelk DSP.";
        info.manualUrl = webManualUrl();
        info.website = makerWebsite();
        info.accent = kPanelGold;
        // Both lambdas run when the card calls them, so each one reads the checker's state at that
        // moment.
        info.update = [] { return aboutUpdate (zelk::online::UpdateChecker::instance()); };
        info.openManual = [] { openManual(); };
        return info;
    }

    ManualAccess& manualAccess()
    {
        // Built once, on the first call. The base folders are the user's documents folder, then
        // the global applications folder.
        static ManualAccess access {
            [] {
                return juce::Array<juce::File> { juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                 juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory) };
            },
            [] (const juce::File& file, zelk::DesktopOpened done) {
                // A manual taken as shown while the desktop still searched
                // for a viewer is offered elsewhere when the search fails.
                zelk::openWithDesktop (file, std::move (done), zelk::LateFailure::heard);
            }
        };
        return access;
    }

    juce::File manualFileIn (const juce::File& baseFolder)
    {
        return baseFolder.getChildFile (kManualFolder).getChildFile (kManualName);
    }

    bool isOpenablePdf (const juce::File& file)
    {
        namespace fs = std::filesystem;
        std::error_code error;
        const auto status = fs::status (file.getFullPathName().toStdString(), error);

        // Checked before reading: a pipe or device named like the manual would block the read.
        if (error || ! fs::is_regular_file (status))
            return false;

        // Any execute bit, whether for owner, group or others, rejects the file.
        const auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        if ((status.permissions() & exec) != fs::perms::none)
            return false;

        juce::FileInputStream in (file);
        char head[5] = {};
        // All five bytes must be read and must equal "%PDF-", so a file shorter than five bytes
        // fails.
        return in.openedOk() && in.read (head, 5) == 5 && std::memcmp (head, "%PDF-", 5) == 0;
    }

    void openFolder (const juce::File& folder)
    {
        // A default File means no folder. A folder that still isn't a directory after
        // createDirectory is left alone, and the opener is given an empty callback.
        if (folder == juce::File())
            return;
        if (! folder.isDirectory())
            folder.createDirectory();
        if (folder.isDirectory())
            if (auto& open = manualAccess().openDocument)
                open (folder, {});
    }

    void openManual()
    {
        juce::Array<juce::File> candidates;

        if (const auto& baseFolders = manualAccess().baseFolders)
            for (const auto& base : baseFolders())
                if (const auto candidate = manualFileIn (base); isOpenablePdf (candidate))
                    candidates.add (candidate);

        openFirstOf (std::move (candidates));
    }

    std::unique_ptr<juce::Drawable> svgDrawable (const char* fileName)
    {
        if (fileName == nullptr)
            return {};

        const juce::String wanted (fileName);
        // Walks the file-name and resource-name lists in step, up to the shorter one. An entry
        // with the wanted name but no data or unparseable SVG is skipped, so a later entry with
        // the same name can still match.
        for (size_t i = 0; i < zelk::resourceFileNames.size() && i < zelk::resourceNames.size(); ++i)
        {
            if (wanted != zelk::resourceFileNames[i])
                continue;

            int size = 0;
            const auto* data = zelk::findResource (zelk::resourceNames[i], size);
            if (data == nullptr || size <= 0)
                continue;

            if (auto xml = juce::parseXML (juce::String::fromUTF8 (data, size)))
                if (auto drawable = juce::Drawable::createFromSVG (*xml))
                    return drawable;
        }

        return {};
    }
}
