// The preset metadata plate with no display: where its tag row puts chips,
// how typed tags are read, what it reports, what clicks and keys do, how it
// covers its host, and its blurred backdrop.
#include "kit/Compat.h"
#include "kit/Fonts.h"
#include "kit/PresetMetaPlate.h"
#include "kit/Theme.h"

#include "Pixels.h"
#include "UiProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using zelk::PresetMetaPlate;

namespace
{
    // A 912 x 680 host painted blue-grey with an orange block, which gives the plate's backdrop
    // and wash something to show; the wash test compares pixels against this same blue-grey.
    struct Host : juce::Component
    {
        Host() { setSize (912, 680); }
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff304060));
            g.setColour (juce::Colours::orange);
            g.fillRect (100, 100, 200, 80);
        }
    };

    // Five categories with "User" first, and known tags in the order completion searches them:
    // "shimmer" comes before "shine", so "shi" completes to "shimmer".
    PresetMetaPlate::Options knownOptions()
    {
        PresetMetaPlate::Options options;
        options.categories = { "User", "Drums", "Vocals", "Leads", "FX" };
        options.knownTags = { "bright", "dark", "hall", "shimmer", "shine", "wide" };
        return options;
    }

    // A plate opened over its own host, recording what it reports.
    struct Scene
    {
        // By default this opens a new-preset plate named "Vocal Hall" with the tag "hall". The
        // last argument scales the plate by 1/0.9, so an 821-wide plate spans about 912 host
        // pixels.
        Scene (bool isNew = true, PresetMetaPlate::Values v = { "Vocal Hall", "Vocals", { "hall" }, "Clear." },
               PresetMetaPlate::Options options = knownOptions())
        {
            // Every report from the plate is appended to saved, so tests can count reports as well
            // as read them.
            plate = PresetMetaPlate::open (*host, isNew ? "Save preset" : "Edit preset", isNew, v, std::move (options),
                                           [this] (const PresetMetaPlate::Values& r) { saved.push_back (r); }, 1.0f / 0.9f);
        }

        ~Scene()
        {
            // After this the plate pointer is left dangling, so nothing may use it in the
            // destructor.
            host.reset(); // takes the plate with it
        }

        // Sends mouseDown straight to the plate, at a point in the plate's own coordinates; the
        // rectangle overload presses the rectangle's centre.
        void press (juce::Point<float> p) { plate->mouseDown (overlaytest::mouseAt (*plate, p)); }
        void press (juce::Rectangle<int> r) { press (r.getCentre().toFloat()); }

        // Default member initialisers run before the constructor body, so *host already exists
        // when the plate is opened over it.
        std::unique_ptr<Host> host = std::make_unique<Host>();
        PresetMetaPlate* plate = nullptr;
        std::vector<PresetMetaPlate::Values> saved;
    };

    float chipWidth (const juce::String& tag)
    {
        // The expected chip width is the upper-cased tag's text width, rounded up, plus 26; the
        // tag-row test rebuilds the row from these widths.
        return std::ceil (zelk::compat::textWidth (zelk::typeface (1, 11.0f, 0.12f), tag.toUpperCase())) + 26.0f;
    }

    float addChipWidth()
    {
        // The "+ ADD TAG" chip is its text width, rounded up, plus 16.
        return std::ceil (zelk::compat::textWidth (zelk::typeface (1, 11.0f, 0.12f), "+ ADD TAG")) + 16.0f;
    }
}

TEST (Plate, TheTagRowPlacesChipsUntilTheFirstMisfit)
{
    const juce::Point<int> origin (171, 158);
    // The row starts 39 in and ends 441 in from the card origin, 144 down: x runs from 210 to 612,
    // and y is 302.
    const float left = 171.0f + 39.0f, limit = 171.0f + 441.0f, y = 158.0f + 144.0f;

    // A long tag that cannot fit hides every tag after it, even short ones.
    const auto huge = juce::String::repeatedString ("longtag", 12);
    struct Case { juce::StringArray tags; bool adding; };
    const Case cases[] = {
        { {}, false },
        { {}, true },
        { { "hall", "dark" }, false },
        { { "hall", "dark" }, true },
        { { "hall", huge, "a" }, false },
        { { "vocal", "plate", "bright", "long", "smooth", "wide", "shimmer", "dark" }, false },
        { { "vocal", "plate", "bright", "long", "smooth", "wide", "shimmer", "dark" }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tags.joinIntoString (",") + (c.adding ? " adding" : ""));
        const auto row = PresetMetaPlate::tagRects (c.tags, c.adding, origin);
        // Called twice with the same input to check that the layout is deterministic.
        const auto again = PresetMetaPlate::tagRects (c.tags, c.adding, origin);
        EXPECT_EQ (row.chips, again.chips);

        // The same walk, done here from the widths.
        const float f = c.adding ? 120.0f : addChipWidth();
        float x = left;
        int visible = 0;
        for (int i = 0; i < c.tags.size(); ++i)
        {
            const auto w = chipWidth (c.tags[i]);
            // A chip fits only if there is still room after it for the 6-pixel gap and the
            // trailing item, plus 40 for an overflow chip unless it is the last tag. From x = 210,
            // a first tag of width w therefore fits when 216 + w + f + 40 <= 612. The loop stops
            // at the first misfit, so shorter tags after it are never placed.
            if (limit < x + w + 6.0f + f + (i == c.tags.size() - 1 ? 0.0f : 40.0f))
                break;
            ASSERT_LT ((size_t) i, row.chips.size());
            EXPECT_EQ (row.chips[(size_t) i], juce::Rectangle<float> (x, y, w, 20.0f));
            x += w + 6.0f;
            ++visible;
        }
        EXPECT_EQ (row.visible, visible);
        EXPECT_EQ ((int) row.chips.size(), visible);
        // An overflow chip exists exactly when at least one tag is hidden.
        EXPECT_EQ (row.overflow.has_value(), visible < c.tags.size());
        if (row.overflow)
        {
            // The overflow chip is 34 wide, and x moves on by 40 (34 plus a 6-pixel gap) to the
            // trailing item.
            EXPECT_EQ (*row.overflow, juce::Rectangle<float> (x, y, 34.0f, 20.0f));
            x += 40.0f;
        }
        EXPECT_EQ (row.trailing, juce::Rectangle<float> (x, y, f, 20.0f));
        // The trailing item always ends within the row's limit.
        EXPECT_LE (row.trailing.getRight(), limit);
    }

    // The misfit case in words: only "hall" shows, two tags are counted.
    const auto row = PresetMetaPlate::tagRects ({ "hall", huge, "a" }, false, origin);
    EXPECT_EQ (row.visible, 1);
    EXPECT_TRUE (row.overflow.has_value());
}

TEST (Plate, TypedTagsAreSplitTrimmedLowerCasedAndKeptOnce)
{
    // Tags are split on commas only, so spaces and ";" stay inside a tag. Leading "#" signs go,
    // each tag is trimmed and lower-cased, empty tags are dropped, and each tag is kept once in
    // first-seen order: "#A, b,,a" gives a, b.
    const std::pair<const char*, juce::StringArray> cases[] = {
        { "#A, b,,a", { "a", "b" } },
        { "  ##Dark , dark,DARK", { "dark" } },
        { "# wide ,#", { "wide" } },
        { "", {} },
        { " , ,", {} },
        { "lo fi;tape", { "lo fi;tape" } },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (PresetMetaPlate::parseTagsBuiltIn (text), expected) << text;
}

// The tag box holds at most 32 characters per tag, not in all: a pasted or
// quickly typed list reaches the box whole before its commas split it.
TEST (Plate, TheTagBoxLimitsEachTagNotTheWholeBox)
{
    // Builds runs of repeated text for the length cases.
    const auto rep = [] (const char* piece, int times) { return juce::String::repeatedString (piece, times); };
    const juce::String list ("vocal, plate, bright, shimmer, long tail, ballad");

    // text is what the box already holds, selection is the range the input replaces, input is what
    // arrives, and taken is what tagInputFor is expected to let in.
    struct Case { const char* name; juce::String text; juce::Range<int> selection; juce::String input, taken; };
    // Each tag is cut at 32 characters, counting what the box already holds around the caret.
    // "ambient" at its end leaves room for 25 more p's, "tail" after the caret leaves 28 b's, and
    // "a" before ",b" leaves 31 z's. The "# " in front of a tag is not counted against it, but a
    // run of " #" is itself cut to 32 characters. 100000 empty "#," tags all pass, because the
    // limit is per tag, not per box.
    const Case cases[] {
        { "a list into an empty box", "", {}, list, list },
        { "a long tag is cut, the next kept", "", {}, rep ("a", 40) + ", dub", rep ("a", 32) + ", dub" },
        { "typed text counts toward its tag", "ambient", { 7, 7 }, rep ("p", 40) + ",x", rep ("p", 25) + ",x" },
        { "so does the text after the caret", "tail", { 0, 0 }, "x," + rep ("b", 40), "x," + rep ("b", 28) },
        { "the selection is replaced", rep ("s", 31), { 0, 31 }, rep ("c", 40), rep ("c", 32) },
        { "between a tag and a comma", "a,b", { 1, 1 }, rep ("z", 40), rep ("z", 31) },
        { "a full tag takes no more", rep ("f", 32), { 32, 32 }, "g, h", ", h" },
        { "what a tag drops in front is not counted", "", {}, "a, ## " + rep ("d", 40), "a, ## " + rep ("d", 32) },
        { "but is limited too", "", {}, rep (" #", 100) + "e", rep (" #", 16) + "e" },
        { "many short tags all stay", "", {}, rep ("#,", 100000), rep ("#,", 100000) },
        { "one huge tag", "", {}, rep ("x", 1000000), rep ("x", 32) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetMetaPlate::tagInputFor (c.text, c.selection, c.input), c.taken) << c.name;
}

// The box reports a change through the message queue, after the keys typed
// since: a comma commits only the tags before the last comma. What follows
// it stays in the box, caret at its end, still counted against the tag
// limit, for Return, focus loss or SAVE to commit; Ctrl+Z cannot bring the
// committed text back.
TEST (Plate, ACommaCommitsTheTagsBeforeItAndLeavesTheRestInTheBox)
{
    // Joins tags with "|" so a failed check prints a readable list.
    const auto text = [] (const juce::StringArray& tags) { return tags.joinIntoString ("|").toStdString(); };
    // typed is inserted first and more is inserted before any message runs. tags is the expected
    // committed list, which starts with "hall" from the default scene, and left is what should
    // stay in the box.
    struct Case { const char* name; const char* typed; const char* more; const char* tags; const char* left; };
    // Only text before the last comma is committed: "a, b" commits "a" and leaves "b". "long t"
    // then "ail, " commits "long tail" and leaves nothing. The leading space before the rest is
    // dropped, but a "#" stays in the box until the tag is committed.
    const Case cases[] {
        { "a key after the comma", "vocal,", " p", "hall|vocal", "p" },
        { "two tags and half a word", "vocal, plate,", " bri", "hall|vocal|plate", "bri" },
        { "a list typed at once", "a, b", "", "hall|a", "b" },
        { "half a word, then its comma", "long t", "ail, ", "hall|long tail", "" },
        { "a \"#\" in front stays", "dark,", " #lo", "hall|dark", "#lo" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Scene scene;
        auto& box = scene.plate->getTagBox();
        scene.press (scene.plate->tagField());
        box.insertTextAtCaret (c.typed); // as keys type it: its notice waits in the queue...
        box.insertTextAtCaret (c.more);  // ...while more is typed
        overlaytest::runMessages (20);

        EXPECT_EQ (text (scene.plate->getTags()), c.tags);
        EXPECT_EQ (box.getText().toStdString(), c.left);
        EXPECT_EQ (box.getCaretPosition(), box.getTotalNumChars());

        // Command+Z asks the box to undo; the committed text must not come back.
        box.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
        overlaytest::runMessages (20);
        EXPECT_EQ (box.getText().toStdString(), c.left) << "undo brings nothing back";
        EXPECT_EQ (text (scene.plate->getTags()), c.tags);

        // With nothing left in the box, Return would commit the plate itself, so that part is
        // skipped.
        if (juce::String (c.left).isEmpty())
            continue;
        const juce::Component::SafePointer<PresetMetaPlate> plate (scene.plate);
        box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        overlaytest::runMessages (20);
        ASSERT_NE (plate, nullptr) << "Return in a box with text commits the text, not the plate";
        // Return adds the rest as parsed tags after the ones already committed; for example, "#lo"
        // is added as "lo".
        EXPECT_EQ (text (scene.plate->getTags()), std::string (c.tags) + "|" + text (PresetMetaPlate::parseTagsBuiltIn (c.left)));
    }

    // The rest counts toward its tag: two letters left, thirty more fit.
    Scene scene;
    auto& box = scene.plate->getTagBox();
    scene.press (scene.plate->tagField());
    // "vocal," commits and " pl" leaves "pl", two characters, in the box.
    box.insertTextAtCaret ("vocal,");
    box.insertTextAtCaret (" pl");
    overlaytest::runMessages (20);
    box.insertTextAtCaret (juce::String::repeatedString ("a", 40));
    // So only 30 of the 40 a's are taken: 2 + 30 = 32.
    EXPECT_EQ (box.getText().toStdString(), ("pl" + juce::String::repeatedString ("a", 30)).toStdString());
}

TEST (Plate, ItCoversItsHostAtNineTenthsOfItsSize)
{
    // A scale on the host must not change the plate's own bounds, which follow only the host's
    // size.
    for (float viewScale : { 1.0f, 0.9f })
    {
        Scene scene;
        scene.host->setTransform (juce::AffineTransform::scale (viewScale)); // the editor's own scale changes nothing here
        auto& plate = *scene.plate;
        // 912 x 0.9 = 820.8, rounded to 821, and 680 x 0.9 = 612.
        EXPECT_EQ (plate.getBounds(), juce::Rectangle<int> (0, 0, 821, 612));
        const auto covered = plate.getBoundsInParent(); // 821 x 1.111 is 912.2: one pixel more at most
        EXPECT_TRUE (covered.contains (scene.host->getLocalBounds()));
        EXPECT_LE (covered.getWidth(), 913);
        EXPECT_LE (covered.getHeight(), 681);
        EXPECT_EQ (plate.getParentComponent(), scene.host.get());
        // The card origin matches the one the tag-row test uses.
        EXPECT_EQ (plate.cardOrigin(), juce::Point<int> (171, 158));
        // The backdrop is half the host in each direction: 912 / 2 = 456 and 680 / 2 = 340.
        EXPECT_EQ (plate.getBackdrop().getBounds(), juce::Rectangle<int> (0, 0, 456, 340));
        EXPECT_EQ (plate.getNameBox().getBounds(), juce::Rectangle<int> (171 + 35, 158 + 82, 248, 28));
        EXPECT_EQ (plate.getDescriptionBox().getBounds(), juce::Rectangle<int> (171 + 35, 158 + 198, 410, 28));
        const auto save = plate.saveKeyBounds(), cancel = plate.cancelKeyBounds();
        EXPECT_EQ (save.getRight(), 171 + 446);
        EXPECT_EQ (save.getY(), 158 + 248);
        // CANCEL ends 8 pixels left of SAVE, and SAVE ends 446 in from the card's left edge.
        EXPECT_EQ (cancel.getRight(), save.getX() - 8);
        // The SAVE key is its label's text width, rounded up, plus 28.
        EXPECT_EQ (save.getWidth(), (int) std::ceil (zelk::compat::textWidth (zelk::typeface (2, 10.0f, 0.2f), "SAVE")) + 28);
    }
}

TEST (Plate, TheResultIsTrimmedAndHoldsTagTextNotYetCommitted)
{
    // The name and description have spaces at both ends, and the result is expected trimmed.
    Scene scene (true, { "  Vocal Hall ", "Vocals", { "hall" }, "  Clear.  " });
    EXPECT_FALSE (scene.plate->isAddingTag());
    scene.press (scene.plate->tagField());
    ASSERT_TRUE (scene.plate->isAddingTag());
    // Passing true makes setText send a change notice, so the comma commits "#Wide" as "wide" once
    // messages run.
    scene.plate->getTagBox().setText ("#Wide, ", true);   // the comma commits at once
    overlaytest::runMessages (20);
    EXPECT_EQ (scene.plate->getTags(), juce::StringArray ({ "hall", "wide" }));
    // With no comma, "dark" stays in the box as uncommitted text.
    scene.plate->getTagBox().setText ("dark", true);      // no comma: still typed
    overlaytest::runMessages (20);
    EXPECT_EQ (scene.plate->getTags(), juce::StringArray ({ "hall", "wide" }));

    const auto v = scene.plate->values();
    EXPECT_EQ (v.name, "Vocal Hall");
    EXPECT_EQ (v.category, "Vocals");
    // values() adds the box's uncommitted tag after the committed ones.
    EXPECT_EQ (v.tags, juce::StringArray ({ "hall", "wide", "dark" }));
    EXPECT_EQ (v.description, "Clear.");
}

// A name or description from a file or a host state may be of any length
// and hold line breaks: the boxes show one line, the name box no more than a
// preset can be saved under, and a description left alone comes back whole.
TEST (Plate, BoxesShowOneLineAndNoMoreThanTheyCanUse)
{
    // 200,000 characters, far past the name limit.
    const auto longName = juce::String::repeatedString ("Long name ", 20000);
    const auto longDescription = juce::String::repeatedString ("Described at length. ", 10000);
    // Each control character is expected to become one space: "\r\n" becomes two spaces and the
    // escape character becomes one.
    const auto brokenName = juce::String ("One\nTwo\r\nThree\tFour") + juce::String::charToString (0x1b) + "Five";

    struct Case { juce::String name, description, shownName, shownDescription; };
    const Case cases[] {
        { longName, longDescription, longName.substring (0, PresetMetaPlate::maxNameLength),
          longDescription.substring (0, PresetMetaPlate::maxDescriptionShown) },
        { brokenName, "Text\nwith\x01 breaks", "One Two  Three Four Five", "Text with  breaks" },
        { "Vocal Hall", "Clear.", "Vocal Hall", "Clear." },
    };
    for (const auto& c : cases)
    {
        Scene scene (true, { c.name, "Vocals", { "hall" }, c.description });
        auto& nameBox = scene.plate->getNameBox();
        auto& descriptionBox = scene.plate->getDescriptionBox();
        EXPECT_EQ (nameBox.getText(), c.shownName);
        EXPECT_EQ (descriptionBox.getText(), c.shownDescription);

        // Untouched, the description is reported as given; the name as shown.
        auto v = scene.plate->values();
        // The name is reported as the box shows it, trimmed. The description is reported as given,
        // trimmed, so a long description comes back whole.
        EXPECT_EQ (v.name, c.shownName.trim());
        EXPECT_EQ (v.description, c.description.trim());

        // What the user changes is what the box holds.
        descriptionBox.moveCaretToEnd();
        descriptionBox.insertTextAtCaret ("!");
        // Once edited, the description is read from the box, so the cut text plus "!" is what gets
        // reported.
        EXPECT_EQ (scene.plate->values().description, (c.shownDescription + "!").trim());

        // The name box takes no more than a preset's name.
        nameBox.moveCaretToEnd();
        nameBox.insertTextAtCaret (juce::String::repeatedString ("x", 300));
        // Whatever the box started with, it never holds more than maxNameLength characters.
        EXPECT_EQ (nameBox.getTotalNumChars(), PresetMetaPlate::maxNameLength);
    }
}

TEST (Plate, CategoriesFallBackToTheFirstAndToUser)
{
    // A category not in the list, or an empty one, falls back to the first category. With no
    // categories at all, "User" is shown.
    struct Case { juce::StringArray categories; juce::String given, shown; };
    const Case cases[] = {
        { { "User", "Drums", "FX" }, "FX", "FX" },
        { { "User", "Drums", "FX" }, "Pads", "User" },
        { { "User", "Drums", "FX" }, "", "User" },
        { {}, "Drums", "User" },
    };
    for (const auto& c : cases)
    {
        auto options = knownOptions();
        options.categories = c.categories;
        Scene scene (true, { "A", c.given, {}, "" }, options);
        EXPECT_EQ (scene.plate->values().category, c.shown) << c.given;
    }
}

TEST (Plate, SaveReportsOnceAndClosesButANewPresetNeedsAName)
{
    struct Case { bool isNew; juce::String name; bool reported; };
    // A new preset with a blank name reports nothing and stays open. When editing, an empty name
    // is still reported.
    const Case cases[] = {
        { true, "Vocal Hall", true },
        { true, "   ", false },      // stays open for a name
        { false, "", true },         // editing: the name is not the plate's to ask
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name + (c.isNew ? " new" : " edit"));
        Scene scene (c.isNew, { c.name, "User", {}, "" });
        juce::Component::SafePointer<PresetMetaPlate> plate (scene.plate);
        scene.press (scene.plate->saveKeyBounds());
        // The second press finds the plate already closing or still waiting for a name, and adds
        // no second report.
        scene.press (scene.plate->saveKeyBounds()); // a second press reports nothing more
        EXPECT_EQ (scene.saved.size(), c.reported ? 1u : 0u);
        // A reporting plate is closing and hidden at once, but it is deleted only when messages
        // run.
        EXPECT_EQ (scene.plate->isClosing(), c.reported);
        EXPECT_EQ (scene.plate->isVisible(), ! c.reported);
        overlaytest::runMessages (30);
        EXPECT_EQ (plate == nullptr, c.reported) << "a closed plate deletes itself";
        // Clears Scene's pointer once the plate has deleted itself, so no dangling pointer is
        // kept.
        if (plate == nullptr)
            scene.plate = nullptr;
    }
}

TEST (Plate, KeysOnThePlateCommitCloseAndAreAllTaken)
{
    using K = juce::KeyPress;
    // Only plain Return (report and close) and plain Escape (close without a report) act. Modified
    // keys, letters and Tab do nothing here, but keyPressed still reports every one as taken.
    struct Case { int key, mods; size_t saved; bool closing; };
    const Case cases[] = {
        { K::returnKey, 0, 1, true },
        { K::returnKey, juce::ModifierKeys::shiftModifier, 0, false },
        { K::returnKey, juce::ModifierKeys::ctrlModifier, 0, false },
        { K::escapeKey, 0, 0, true },
        { K::escapeKey, juce::ModifierKeys::altModifier, 0, false },
        { 'x', 0, 0, false },
        { K::tabKey, 0, 0, false },
    };
    for (const auto& c : cases)
    {
        Scene scene;
        EXPECT_TRUE (scene.plate->keyPressed (K (c.key, c.mods, 0)));
        EXPECT_EQ (scene.saved.size(), c.saved) << c.key;
        EXPECT_EQ (scene.plate->isClosing(), c.closing) << c.key;
    }
}

TEST (Plate, AClickOnAChipRemovesThatTag)
{
    // All three chips fit the row, so chip 1 is "dark".
    Scene scene (true, { "A", "User", { "hall", "dark", "wide" }, "" });
    const auto row = scene.plate->currentTagRow();
    ASSERT_EQ (row.visible, 3);
    scene.press (row.chips[1].getCentre());
    EXPECT_EQ (scene.plate->getTags(), juce::StringArray ({ "hall", "wide" }));
    // A press on a chip removes its tag without starting tag entry, and the hover is reset to
    // none.
    EXPECT_FALSE (scene.plate->isAddingTag());
    EXPECT_EQ (scene.plate->getHover(), 0);
}

TEST (Plate, TabCompletesAKnownTagThatIsNotChosenYet)
{
    struct Case { juce::String typed; juce::String suggestion; juce::StringArray after; };
    // The suggestion is the first known tag, in options order, that starts with the typed text in
    // any letter case and is not already chosen. Tab with no suggestion is still taken but changes
    // nothing.
    const Case cases[] = {
        { "shi", "shimmer", { "hall", "shimmer" } }, // first known tag in list order
        { "SHIN", "shine", { "hall", "shine" } },    // any letter case
        { "ha", "", { "hall" } },                    // hall is chosen already
        { "hall", "", { "hall" } },
        { "zzz", "", { "hall" } },
        { "  ", "", { "hall" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        Scene scene;
        scene.press (scene.plate->tagField());
        scene.plate->getTagBox().setText (c.typed, false);
        EXPECT_EQ (scene.plate->tagSuggestion(), c.suggestion);
        EXPECT_TRUE (scene.plate->keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
        EXPECT_EQ (scene.plate->getTags(), c.after);
        if (c.suggestion.isNotEmpty())
            EXPECT_TRUE (scene.plate->getTagBox().isEmpty());
    }
}

TEST (Plate, CompletionKeepsTheKnownTagsSpelling)
{
    auto options = knownOptions();
    options.knownTags = { "LoFi", "Tape" };
    // This parser keeps letter case, so the check is on whether completion uses the known tag's
    // spelling rather than the typed one.
    options.parseTags = [] (const juce::String& text) {
        juce::StringArray tags;
        for (auto t : juce::StringArray::fromTokens (text, ",", ""))
            if (t.trim().isNotEmpty())
                tags.addIfNotAlreadyThere (t.trim());
        return tags;
    };

    for (const juce::String typed : { "lo", "LOF", "lOf" })
    {
        Scene scene (true, { "A", "User", {}, "" }, options);
        scene.press (scene.plate->tagField());
        scene.plate->getTagBox().setText (typed, false);
        EXPECT_EQ (scene.plate->tagSuggestion(), "LoFi") << typed;
        scene.plate->keyPressed (juce::KeyPress (juce::KeyPress::tabKey));
        EXPECT_EQ (scene.plate->getTags(), juce::StringArray ({ "LoFi" })) << typed;
        scene.plate->getTagBox().setText ("lofi", false); // already chosen, in another case
        // The already-chosen check ignores letter case, so "lofi" gets no suggestion once "LoFi"
        // is chosen.
        EXPECT_EQ (scene.plate->tagSuggestion(), "") << typed;
    }
}

TEST (Plate, APressRightOfTheTagBoxTakesTheSuggestion)
{
    Scene scene;
    scene.press (scene.plate->tagField());
    scene.plate->getTagBox().setText ("shi", false);
    const auto trailing = scene.plate->currentTagRow().trailing;
    // 30 pixels right of the trailing box and on its bottom edge; the press takes "shimmer" and
    // leaves the plate in tag entry.
    scene.press (juce::Point<float> (trailing.getRight() + 30.0f, trailing.getBottom())); // the bottom edge counts
    EXPECT_EQ (scene.plate->getTags(), juce::StringArray ({ "hall", "shimmer" }));
    EXPECT_TRUE (scene.plate->isAddingTag());
}

TEST (Plate, EscapeInTheTagBoxClearsItFirstThenCloses)
{
    Scene scene;
    auto& plate = *scene.plate;
    scene.press (plate.tagField());
    plate.getTagBox().setText ("dar", false);
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    // The first Escape only clears the typed "dar" and leaves the plate open.
    plate.getTagBox().keyPressed (escape);
    overlaytest::runMessages (20);
    EXPECT_TRUE (plate.getTagBox().isEmpty());
    EXPECT_FALSE (plate.isClosing());
    juce::Component::SafePointer<PresetMetaPlate> alive (&plate);
    // With the box empty, Escape closes the plate, which deletes itself without a report.
    plate.getTagBox().keyPressed (escape);
    overlaytest::runMessages (50);
    EXPECT_EQ (alive, nullptr) << "closed, and so deleted";
    EXPECT_TRUE (scene.saved.empty());
}

TEST (Plate, ReturnInTheTagBoxCommitsTheTagAndInTheOtherBoxesThePlate)
{
    Scene scene;
    auto& plate = *scene.plate;
    const juce::KeyPress enter (juce::KeyPress::returnKey);
    scene.press (plate.tagField());
    plate.getTagBox().setText ("Wide", false);
    // Return with text in the tag box commits "Wide" as "wide" and reports nothing.
    plate.getTagBox().keyPressed (enter);
    overlaytest::runMessages (20);
    EXPECT_EQ (plate.getTags(), juce::StringArray ({ "hall", "wide" }));
    EXPECT_TRUE (scene.saved.empty());
    plate.getTagBox().keyPressed (enter); // empty now: the plate commits
    overlaytest::runMessages (20);
    ASSERT_EQ (scene.saved.size(), 1u);
    EXPECT_EQ (scene.saved[0].tags, juce::StringArray ({ "hall", "wide" }));
}

TEST (Plate, EditingShowsTheNameDimmedAndReadOnly)
{
    Scene editing (false);
    auto& name = editing.plate->getNameBox();
    // When editing, the name cannot be changed: it is read-only, shows no caret, and is drawn at
    // alpha 140 of the plate's text colour.
    EXPECT_TRUE (name.isReadOnly());
    EXPECT_FALSE (name.isCaretVisible());
    EXPECT_EQ (name.findColour (juce::TextEditor::textColourId), zelk::kPlateText.withAlpha ((juce::uint8) 140));

    Scene naming (true);
    EXPECT_FALSE (naming.plate->getNameBox().isReadOnly());
    EXPECT_EQ (naming.plate->getNameBox().findColour (juce::TextEditor::textColourId), zelk::kPlateText);
    // A new preset starts with the whole name selected: "Vocal Hall" is 10 characters.
    EXPECT_EQ (naming.plate->getNameBox().getHighlightedRegion(), juce::Range<int> (0, 10)) << "the name is selected";
}

TEST (Plate, DeletingTheHostTakesThePlateWithoutAReport)
{
    Scene scene;
    juce::Component::SafePointer<PresetMetaPlate> plate (scene.plate);
    scene.plate->getTagBox().setText ("dark", false);
    // The plate is deleted right away with its host, and the uncommitted "dark" is not reported.
    scene.host.reset();
    EXPECT_EQ (plate, nullptr);
    EXPECT_TRUE (scene.saved.empty());
    // Runs messages so any notice still queued from the box arrives after the plate is gone.
    overlaytest::runMessages (20);
}

TEST (Plate, ACloseThenTheHostGoingIsClean)
{
    Scene scene;
    // close() posts the plate's deletion, and the host's reset deletes the plate before it
    // arrives; the posted deletion then has to do nothing.
    scene.plate->close();
    scene.host.reset(); // deletes the plate before the posted deletion arrives
    overlaytest::runMessages (30);
    EXPECT_TRUE (scene.saved.empty());
}

TEST (Plate, TheBlurIsTheGaussianKernelDoneInTwoPasses)
{
    // A fixed seed gives the same random colours and alphas on every run. The odd 61 x 37 size
    // covers edges that do not line up with the blur.
    std::mt19937 random (7);
    juce::Image image (juce::Image::ARGB, 61, 37, true, juce::SoftwareImageType());
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random()).withAlpha ((juce::uint8) (random() & 0xff)));

    // The reference is a 13-tap kernel from createGaussianBlur (6.0f), applied in one pass.
    juce::ImageConvolutionKernel kernel (13);
    kernel.createGaussianBlur (6.0f);
    juce::Image expected (juce::Image::ARGB, image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
    kernel.applyToImage (expected, image, image.getBounds());

    const auto blurred = PresetMetaPlate::blurred (image);
    ASSERT_EQ (blurred.getBounds(), image.getBounds());

    const juce::Image::BitmapData a (expected, juce::Image::BitmapData::readOnly), b (blurred, juce::Image::BitmapData::readOnly);
    int worst = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth() * 4; ++x)
            worst = std::max (worst, std::abs ((int) a.getLinePointer (y)[x] - (int) b.getLinePointer (y)[x]));
    // The two-pass blur must match the reference within 1 per byte everywhere.
    EXPECT_LE (worst, 1);
    // Blurring an invalid image returns an invalid image.
    EXPECT_FALSE (PresetMetaPlate::blurred ({}).isValid());
}

TEST (Plate, TheCardShowsOverTheWashedHost)
{
    Scene scene;
    auto& plate = *scene.plate;
    // Snapshots the plate with its children at scale 1.
    const auto image = plate.createComponentSnapshot (plate.getLocalBounds(), true, 1.0f);
    const auto o = plate.cardOrigin();

    // Outside the card: the host, darkened by the wash, never the raw colour.
    const auto outside = image.getPixelAt (20, 300);
    EXPECT_FALSE (overlaytest::near (outside, juce::Colour (0xff304060), 10)) << overlaytest::hex (outside);
    EXPECT_LT (outside.getBrightness(), juce::Colour (0xff304060).getBrightness());

    // The labels, the title and the keys' text hold ink where they should.
    const auto labelFont = zelk::typeface (1, 9.0f, 0.3f);
    // Label positions are offsets from the card origin. Each area is the label's width plus 4 and
    // 12 pixels tall, and it must hold a pixel within 40 of the label colour.
    for (auto [text, x, y] : { std::tuple<const char*, int, int> { "NAME", 34, 64 }, { "CATEGORY", 298, 64 },
                                                                    { "TAGS", 34, 122 }, { "DESCRIPTION", 34, 180 } })
    {
        const juce::Rectangle<int> area (o.x + x, o.y + y, (int) zelk::compat::textWidth (labelFont, text) + 4, 12);
        EXPECT_TRUE (kittest::anyPixelNear (image, area, zelk::kPlateLabel, 40)) << text;
    }
    // Insetting by 6 keeps the key's edges out of the check, so only its label is tested.
    EXPECT_TRUE (kittest::anyPixelNear (image, plate.saveKeyBounds().reduced (6), zelk::kThemeHighlight, 30));
    EXPECT_TRUE (kittest::anyPixelNear (image, plate.cancelKeyBounds().reduced (6), zelk::kPlateText, 30));

    // The "+ ADD TAG" chip's dashes: lit and dark pixels alternate along its top edge.
    const auto chip = plate.currentTagRow().trailing.toNearestInt();
    int changes = 0;
    // Skips 6 pixels at each end and counts each place where a pixel is brighter than its right
    // neighbour by more than 0.02. Five or more falls mean the top edge is dashed, not solid.
    for (int x = chip.getX() + 6; x < chip.getRight() - 6; ++x)
        changes += (image.getPixelAt (x, chip.getY()).getBrightness() > image.getPixelAt (x + 1, chip.getY()).getBrightness() + 0.02f);
    EXPECT_GE (changes, 5);
}

TEST (Plate, TheOverflowChipCountsTheHiddenTags)
{
    Scene scene (true, { "A", "User", { "vocal", "plate", "bright", "long", "smooth", "wide", "shimmer", "dark" }, "" });
    auto& plate = *scene.plate;
    const auto row = plate.currentTagRow();
    ASSERT_TRUE (row.overflow.has_value());
    // Eight tags cannot all fit the row, so at least one is hidden.
    const int hidden = 8 - row.visible;

    // The chip shows "+N" in ink.
    const auto image = plate.createComponentSnapshot (plate.getLocalBounds(), true, 1.0f);
    const auto area = row.overflow->toNearestInt();
    // Inset by 8 and 5 to leave out the chip's border. The pixel 3 in from the chip's left edge is
    // used as the reference colour, and more than 8 pixels must be inked.
    EXPECT_GT (kittest::inkedPixels (image, area.reduced (8, 5), image.getPixelAt (area.getX() + 3, area.getCentreY())), 8);
    EXPECT_GE (hidden, 1);
}

TEST (Plate, TheCategoryMenuListsTheChoicesAndPicksOne)
{
    Scene scene (true, { "A", "Vocals", {}, "" });
    auto menu = scene.plate->categoryMenu();
    juce::StringArray names, ticked;
    std::vector<std::function<void()>> actions;
    // Collects each item's text, tick and action in menu order.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        names.add (item.text);
        if (item.isTicked)
            ticked.add (item.text);
        actions.push_back (item.action);
    }
    EXPECT_EQ (names, juce::StringArray ({ "User", "Drums", "Vocals", "Leads", "FX" }));
    EXPECT_EQ (ticked, juce::StringArray ({ "Vocals" }));

    // Item 4 is "FX", and running its action changes the category straight away.
    actions[4]();
    EXPECT_EQ (scene.plate->values().category, "FX");

    juce::Component::SafePointer<PresetMetaPlate> plate (scene.plate);
    scene.host.reset();
    ASSERT_EQ (plate, nullptr);
    // The action was copied out before the host was deleted, and running it now must do nothing.
    actions[1](); // a pick after the plate went does nothing
}

TEST (Plate, TheMouseLightsWhatItIsOver)
{
    Scene scene (true, { "A", "User", { "hall", "dark" }, "" });
    auto& plate = *scene.plate;
    const auto row = plate.currentTagRow();
    // Hover codes: 1 is SAVE, 2 is CANCEL, 3 is the "+ ADD TAG" chip, 4 is the category field, 10
    // + i is chip i, and 0 is anything else, the description field included.
    const std::pair<juce::Point<float>, int> cases[] = {
        { plate.saveKeyBounds().getCentre().toFloat(), 1 },
        { plate.cancelKeyBounds().getCentre().toFloat(), 2 },
        { row.trailing.getCentre(), 3 },
        { plate.categoryField().getCentre().toFloat(), 4 },
        { row.chips[0].getCentre(), 10 },
        { row.chips[1].getCentre(), 11 },
        { plate.descriptionField().getCentre().toFloat(), 0 },
        { { 5.0f, 5.0f }, 0 },
    };
    for (const auto& [at, hover] : cases)
    {
        plate.mouseMove (overlaytest::mouseAt (plate, at));
        EXPECT_EQ (plate.getHover(), hover) << at.toString();
    }

    // While a tag is typed, its box is no "+ ADD TAG" chip.
    scene.press (plate.tagField());
    // During tag entry the trailing area is the tag box, so hovering over it gives 0.
    plate.mouseMove (overlaytest::mouseAt (plate, plate.currentTagRow().trailing.getCentre()));
    EXPECT_EQ (plate.getHover(), 0);
}
