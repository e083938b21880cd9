#pragma once

#include "kit/ShadowCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace zelk
{
    // The card on which a preset is named and described: a name box, a
    // category menu, tag chips with a tag box that completes known tags, and
    // a one-line description, over a blurred snapshot of the component it
    // covers. Reports once through onSave and deletes itself. Message thread only.
    class PresetMetaPlate : public juce::Component,
                            private juce::TextEditor::Listener,
                            private juce::ComponentListener
    {
    public:
        struct Values
        {
            juce::String name;
            juce::String category;
            juce::StringArray tags;
            juce::String description;
        };

        struct Options
        {
            juce::StringArray categories;                                 // empty: "User" only
            std::function<juce::StringArray (const juce::String&)> parseTags; // empty: the plate's own parser
            juce::StringArray knownTags;                                  // completion list, in order
        };

        // A text box that redraws the plate's focus ring when it gains or loses the focus.
        class Box : public juce::TextEditor
        {
        public:
            void focusGained (FocusChangeType cause) override;
            void focusLost (FocusChangeType cause) override;
        };

        // The tag row: the visible chips, then the overflow chip when some
        // tags have none, then the trailing "+ ADD TAG" chip or tag box.
        struct TagRow
        {
            std::vector<juce::Rectangle<float>> chips;
            int visible = 0;
            std::optional<juce::Rectangle<float>> overflow;
            juce::Rectangle<float> trailing;
        };

        static constexpr int cardWidth = 480, cardHeight = 296;

        // The most characters the name box holds: no preset is saved under a
        // longer name (the store keeps file names to 200 bytes).
        static constexpr int maxNameLength = 200;

        // The most characters of a given description the description box
        // shows: far more than one line holds, far fewer than a file may.
        static constexpr int maxDescriptionShown = 1000;

        // The most characters one tag takes in the tag box; a pasted or
        // quickly typed list keeps every tag, each cut to this length.
        static constexpr int maxTagLength = 32;

        // What of newInput the tag box takes in place of the selection of
        // its text: each comma-separated tag, counted with the rest of it
        // already in the box, is cut to maxTagLength characters, and so is
        // what it drops in front of it (white space and "#").
        static juce::String tagInputFor (const juce::String& text, juce::Range<int> selection, const juce::String& newInput);

        // Covers the host with a plate laid out at 1 / scale of the host's
        // size and shown at scale; focuses the name box (new preset) or the
        // description box. The plate belongs to itself.
        static PresetMetaPlate* open (juce::Component& host, juce::String title, bool isNew, const Values& values,
                                      Options options, std::function<void (const Values&)> onSave, float scale);

        PresetMetaPlate (juce::Image backdrop, juce::String title, bool isNew, const Values& values, Options options,
                         std::function<void (const Values&)> onSave);
        ~PresetMetaPlate() override;

        // The current result; text still in the tag box counts.
        Values values() const;
        // One item per category, the current one ticked; an item picks its category.
        juce::PopupMenu categoryMenu();
        void showCategoryMenu();
        // Hides the plate and deletes it from a posted message.
        void close();

        // The tag row for these tags with the card at origin.
        static TagRow tagRects (const juce::StringArray& tags, bool addingTag, juce::Point<int> cardOrigin);

        // Split on ",", trimmed, leading "#" dropped, lower-cased, each once.
        static juce::StringArray parseTagsBuiltIn (const juce::String& text);

        // The 13 x 13 Gaussian blur (radius 6) of an image, zero outside it,
        // done as two one-dimensional passes.
        static juce::Image blurred (const juce::Image& image);

        // The known tag that completes the tag box's text, or empty.
        juce::String tagSuggestion() const;

        juce::Point<int> cardOrigin() const;
        juce::Rectangle<int> saveKeyBounds() const;
        juce::Rectangle<int> cancelKeyBounds() const;
        juce::Rectangle<int> nameField() const;
        juce::Rectangle<int> categoryField() const;
        juce::Rectangle<int> tagField() const;
        juce::Rectangle<int> descriptionField() const;
        TagRow currentTagRow() const { return tagRects (tags, addingTag, cardOrigin()); }

        Box& getNameBox() noexcept { return nameBox; }
        Box& getDescriptionBox() noexcept { return descriptionBox; }
        Box& getTagBox() noexcept { return tagBox; }
        const juce::StringArray& getTags() const noexcept { return tags; }
        int getCategoryIndex() const noexcept { return categoryIndex; }
        bool isAddingTag() const noexcept { return addingTag; }
        bool isClosing() const noexcept { return closing; }
        int getHover() const noexcept { return hover; }
        const juce::Image& getBackdrop() const noexcept { return backdrop; }
        // Where the plate hides what is behind it: all but the edge where its
        // blurred backdrop fades out. Nothing behind needs to be drawn again there.
        juce::Rectangle<int> getOpaqueArea() const noexcept { return opaqueArea; }

        void paint (juce::Graphics& g) override;
        void resized() override;
        bool keyPressed (const juce::KeyPress& key) override;
        void mouseMove (const juce::MouseEvent& e) override;
        void mouseDown (const juce::MouseEvent& e) override;

    private:
        void textEditorTextChanged (juce::TextEditor&) override;
        void textEditorReturnKeyPressed (juce::TextEditor&) override;
        void textEditorEscapeKeyPressed (juce::TextEditor&) override;
        void textEditorFocusLost (juce::TextEditor&) override;
        void componentBeingDeleted (juce::Component&) override;

        juce::StringArray parseTagText (const juce::String& text) const;
        void addTags (const juce::String& text);
        void commitTagBox();
        void commitTagsBeforeLastComma();
        void clearTagBox();
        void commit();
        void startAddingTag();
        int hoverAt (juce::Point<float> p) const;
        void paintField (juce::Graphics& g, juce::Rectangle<int> field, bool focused);
        void paintTagRow (juce::Graphics& g) const;

        juce::Component::SafePointer<juce::Component> host;
        juce::Image backdrop;
        juce::Rectangle<int> opaqueArea;
        juce::Rectangle<int> backdropOpaque;   // in the backdrop's pixels
        ShadowCache shadows;   // the card's, its fields' and its keys', blurred once
        juce::String title;
        bool isNew;
        Options options;
        std::function<void (const Values&)> onSave;
        Box nameBox, descriptionBox, tagBox;
        juce::String givenDescription, shownDescription;   // as given, and as the box got it
        juce::StringArray tags;
        int categoryIndex = 0;
        bool addingTag = false;
        int hover = 0;
        bool closing = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetMetaPlate)
    };
}
