/*
 * Shows a modal plate, drawn over a blurred snapshot of its host, for editing a preset's name,
 * category, tags and description. open() snapshots and blurs the host, sizes the plate to cover it
 * under a scale transform, and listens to the host so that the plate is deleted along with it.
 * Text typed into the tag box becomes committed tags at each comma, on Return, on Tab or a click
 * that accepts a suggestion, and when the box loses focus; tagRects lays those tags out as chips.
 * Every position is an offset from cardOrigin(), so resized, hit testing and paint always agree.
 * commit() hands values() to onSave and then close(), which hides the plate and deletes it later;
 * the closing flag stops both from running twice.
 */
#include "kit/PresetMetaPlate.h"

#include "kit/Compat.h"
#include "kit/Drawing.h"
#include "kit/Fonts.h"
#include "kit/ImageFilters.h"
#include "kit/KeyboardFocus.h"
#include "kit/Theme.h"

#include <array>
#include <cmath>
#include <unordered_set>

namespace zelk
{
    namespace
    {
        // Measuring and drawing share these fonts, so the chip and key widths worked out in
        // tagRects and saveKeyBounds match the text that paint draws.
        juce::Font chipFont() { return typeface (1, 11.0f, 0.12f); }
        juce::Font keyFont() { return typeface (2, 10.0f, 0.2f); }

        // Rounds up so that an integer rectangle never cuts off the measured text: a width of 37.2
        // gives 38.
        int ceilWidth (const juce::Font& font, const juce::String& text)
        {
            return (int) std::ceil (compat::textWidth (font, text));
        }

        // Label of the trailing slot; while no tag is being added, its measured width plus 16 sets
        // the slot's width.
        juce::String addTagText() { return "+ ADD TAG"; }

        // The tag box's limit is per tag: commas split tags only once the
        // box reports its change, after a whole paste or burst of keys is in.
        struct TagInputFilter : juce::TextEditor::InputFilter
        {
            // Passes the box's text, the selection the input will replace and the input itself;
            // whatever tagInputFor returns is what gets inserted.
            juce::String filterNewText (juce::TextEditor& box, const juce::String& newInput) override
            {
                return PresetMetaPlate::tagInputFor (box.getText(), box.getHighlightedRegion(), newInput);
            }
        };

        // Halves away from zero, as the card's origin is rounded.
        int roundHalfAway (double v) { return (int) (v < 0.0 ? -std::floor (-v + 0.5) : std::floor (v + 0.5)); }

        // Makes the editor draw only its text: background, outlines and shadow are set transparent
        // because paintField draws the field behind the box. applyFontToAllText also restyles any
        // text already in the box.
        void styleBox (juce::TextEditor& box, const juce::Font& font, juce::Colour colour)
        {
            box.setFont (font);
            box.applyFontToAllText (font, true);
            box.setJustification (juce::Justification::centredLeft);
            box.setIndents (10, 0);
            box.setBorder ({});
            for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                             juce::TextEditor::focusedOutlineColourId, juce::TextEditor::shadowColourId })
                box.setColour (id, juce::Colours::transparentBlack);
            box.setColour (juce::TextEditor::textColourId, colour);
            box.setColour (juce::TextEditor::highlightedTextColourId, colour);
            box.setColour (juce::TextEditor::highlightColourId, kThemeAccent.withAlpha ((juce::uint8) 0x4c));
            box.setColour (juce::CaretComponent::caretColourId, kThemeHighlight);
        }

        void drawOneLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                          juce::Justification justification, const juce::Font& font, juce::Colour colour)
        {
            g.setFont (font);
            g.setColour (colour);
            compat::drawText (g, text, area, justification, false);
        }

        // Shadow, then a vertical gradient that the hover lightens by 0.06 (0.10 to 0.22 instead
        // of 0.04 to 0.16), then a one-pixel inner highlight, the border (accent for the primary
        // key) and the centred label.
        void drawPlateKey (juce::Graphics& g, ShadowCache& shadows, juce::Rectangle<float> r, const juce::String& text,
                           bool hovered, bool primary)
        {
            juce::Path shape;
            shape.addRoundedRectangle (r, 5.0f);
            shadows.drawShadow (g, shape, juce::Colours::black.withAlpha ((juce::uint8) 0x73), 0.0f, 2.0f, 6.0f);

            const float lift = hovered ? 0.06f : 0.0f;
            g.setGradientFill (juce::ColourGradient (kThemeLine.withAlpha (0.04f + lift), 0.0f, r.getY(),
                                                     kThemeLine.withAlpha (0.16f + lift), 0.0f, r.getBottom(), false));
            g.fillPath (shape);
            shadows.drawInnerShadow (g, shape, kThemeLine.withAlpha ((juce::uint8) 0x40), 0.0f, 1.0f, 0.0f);

            g.setColour (primary ? kThemeAccent.withAlpha ((juce::uint8) 0x73) : kThemeLine.withAlpha ((juce::uint8) 0x2e));
            g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, 5.0f, 1.0f);

            drawOneLine (g, text, r, juce::Justification::centred, keyFont(), primary ? kThemeHighlight : kPlateText);
        }

        // Normalised one-dimensional weights of the 13-tap Gaussian of radius 6:
        // their outer product is the 13 x 13 kernel.
        std::array<float, 13> gaussianTaps()
        {
            // Each weight is exp(-d*d / 72) for d from -6 to 6, so the outermost taps start at
            // about 0.61 of the centre. Dividing by the sum makes the weights add up to 1, so a
            // uniform area away from the edges keeps its value.
            std::array<float, 13> taps {};
            float sum = 0.0f;
            for (int i = 0; i < 13; ++i)
            {
                const auto d = (double) (i - 6);
                taps[(size_t) i] = (float) std::exp (-d * d / (2.0 * 6.0 * 6.0));
                sum += taps[(size_t) i];
            }
            for (auto& t : taps)
                t /= sum;
            return taps;
        }
    }

    //==============================================================================
    void PresetMetaPlate::Box::focusGained (FocusChangeType cause)
    {
        juce::TextEditor::focusGained (cause);
        if (auto* parent = getParentComponent())
            parent->repaint();
    }

    void PresetMetaPlate::Box::focusLost (FocusChangeType cause)
    {
        juce::TextEditor::focusLost (cause);
        if (auto* parent = getParentComponent())
            parent->repaint();
    }

    //==============================================================================
    juce::Image PresetMetaPlate::blurred (const juce::Image& image)
    {
        // An invalid snapshot yields a null image and nothing is blurred.
        if (! image.isValid())
            return {};

        // After the conversion to ARGB the loops can read four channels per pixel; pixelStride is
        // still used to step between pixels.
        const auto source = image.convertedToFormat (juce::Image::ARGB);
        const int w = source.getWidth(), h = source.getHeight();
        // The taps do not change, so they are computed once and reused by every call.
        static const auto taps = gaussianTaps();

        // Rows into a float buffer, then columns back into bytes; pixels
        // outside the image count as transparent black.
        std::vector<float> rows ((size_t) w * (size_t) h * 4);
        {
            // This read access sits in its own block, so it is released once the horizontal pass
            // is done.
            const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < h; ++y)
            {
                const auto* line = src.getLinePointer (y);
                auto* out = rows.data() + (size_t) y * (size_t) w * 4;
                for (int x = 0; x < w; ++x)
                {
                    float c[4] = {};
                    // Taps that would land outside the image are skipped, not renormalised. At x =
                    // 0 only taps 6 to 12 add in, so edge pixels come out fainter and more
                    // transparent than inner ones.
                    const int from = std::max (0, x - 6), to = std::min (w - 1, x + 6);
                    for (int sx = from; sx <= to; ++sx)
                    {
                        const auto k = taps[(size_t) (sx - x + 6)];
                        const auto* p = line + sx * src.pixelStride;
                        c[0] += k * p[0]; c[1] += k * p[1]; c[2] += k * p[2]; c[3] += k * p[3];
                    }
                    // The sums are kept as unrounded floats, so the image is rounded only once, at
                    // the end of the vertical pass.
                    std::copy (c, c + 4, out + (size_t) x * 4);
                }
            }
        }

        // Created without clearing, because the loop below writes every channel of every pixel.
        juce::Image result (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
        const juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);
        // Accumulates one output row: for every pixel, four channel sums built from the up to 13
        // rows around y.
        std::vector<float> column ((size_t) w * 4);
        for (int y = 0; y < h; ++y)
        {
            std::fill (column.begin(), column.end(), 0.0f);
            const int from = std::max (0, y - 6), to = std::min (h - 1, y + 6);
            for (int sy = from; sy <= to; ++sy)
            {
                const auto k = taps[(size_t) (sy - y + 6)];
                const auto* in = rows.data() + (size_t) sy * (size_t) w * 4;
                for (size_t i = 0; i < column.size(); ++i)
                    column[i] += k * in[i];
            }

            auto* line = dst.getLinePointer (y);
            for (int x = 0; x < w; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    line[x * dst.pixelStride + ch] = (juce::uint8) juce::jmin (255, juce::roundToInt (column[(size_t) (x * 4 + ch)]));
        }
        return result;
    }

    // Splits on commas, then trims each piece, strips every leading "#", trims again and
    // lowercases. Empty pieces and repeats are dropped, and first appearances keep their order: "
    // #Bass, bass ,,##Pad" gives "bass", "pad".
    juce::StringArray PresetMetaPlate::parseTagsBuiltIn (const juce::String& text)
    {
        juce::StringArray result;
        std::unordered_set<juce::String> kept;
        for (auto piece : juce::StringArray::fromTokens (text, ",", ""))
        {
            piece = piece.trim().trimCharactersAtStart ("#").trim().toLowerCase();
            if (piece.isNotEmpty() && kept.insert (piece).second)
                result.add (piece);
        }
        return result;
    }

    // Returns the part of newInput that may go in without any tag in the box passing maxTagLength
    // body characters; its leading run of "#" and blanks is capped at maxTagLength on its own.
    // Every comma always gets through.
    juce::String PresetMetaPlate::tagInputFor (const juce::String& text, juce::Range<int> selection, const juce::String& newInput)
    {
        // What a tag drops in front of it (white space and "#") is counted
        // apart from the tag, and limited the same way.
        const auto isLead = [] (juce::juce_wchar c) { return c == '#' || juce::CharacterFunctions::isWhitespace (c); };

        struct Piece
        {
            int lead = 0, body = 0;
        };

        // The input replaces the selection, so only the text on either side of it counts.
        const auto before = text.substring (0, selection.getStart());
        const auto after = text.substring (selection.getEnd());

        // The piece the input starts in, as far as it is before the input,
        // and the characters of the piece it ends in that follow it.
        Piece piece;
        // Counts the piece the caret sits in, starting after the last comma. For "pad, #ba" the
        // comma resets the count, the blank and the "#" add to lead, and "b" and "a" add to body:
        // lead 2, body 2.
        for (auto p = before.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c == ',')
                piece = {};
            else if (piece.body == 0 && isLead (c))
                ++piece.lead;
            else
                ++piece.body;
        }
        // Characters after the selection, up to its first comma, all belong to the piece the input
        // ends in and are counted as body, blanks included.
        const int firstComma = after.indexOfChar (',');
        const int tail = firstComma < 0 ? after.length() : firstComma;

        // One pass over the input, however long and however many commas.
        const int lastComma = newInput.lastIndexOfChar (',');
        std::vector<juce::juce_wchar> kept;
        kept.reserve ((size_t) newInput.length() + 1);
        // With no comma in the input, the input's only piece runs on into the tail, so room for
        // the tail is kept back. With a tail of 3, the input may add maxTagLength minus 3 minus
        // the body already before it. A limit at or below zero lets no body character in.
        int bodyLimit = maxTagLength - (lastComma < 0 ? tail : 0);
        int index = 0;
        for (auto p = newInput.getCharPointer(); ! p.isEmpty(); ++index)
        {
            const auto c = p.getAndAdvance();
            if (c == ',')
            {
                // A comma starts a new piece. Only the piece after the input's last comma runs
                // into the tail, so only that piece gives up room for it.
                kept.push_back (c);
                piece = {};
                bodyLimit = maxTagLength - (index == lastComma ? tail : 0);
            }
            else if (piece.body == 0 && isLead (c))
            {
                // "#" and blanks count as lead only until the piece's first body character; a
                // blank after that counts as body.
                if (piece.lead < maxTagLength)
                {
                    kept.push_back (c);
                    ++piece.lead;
                }
            }
            else if (piece.body < bodyLimit)
            {
                kept.push_back (c);
                ++piece.body;
            }
        }
        // The terminating zero lets the buffer be read as a UTF-32 string.
        kept.push_back (0);
        return juce::String (juce::CharPointer_UTF32 (kept.data()));
    }

    // Chips run left to right from 39 px into the card at height 144, up to 441 px. The trailing
    // slot f is 120 px wide while a tag is being typed; otherwise it is as wide as its label plus
    // 16. A chip fits only if, after it, there is room for a 6 px gap and the trailing slot, plus
    // 40 px for the overflow chip unless it is the last tag.
    PresetMetaPlate::TagRow PresetMetaPlate::tagRects (const juce::StringArray& tags, bool addingTag, juce::Point<int> origin)
    {
        const auto font = chipFont();
        const float f = addingTag ? 120.0f : (float) (ceilWidth (font, addTagText()) + 16);
        const float y = (float) origin.y + 144.0f, limit = (float) origin.x + 441.0f;
        float x = (float) origin.x + 39.0f;

        TagRow row;
        for (int i = 0; i < tags.size(); ++i)
        {
            // Measured only as far as the row could show: a tag may be of any length.
            const auto w = (float) (ceilWidth (font, compat::oneLine (tags[i], font, limit - (float) origin.x).toUpperCase()) + 26);
            // The first chip that does not fit ends the row, so every tag after it is counted by
            // the overflow chip, even a shorter one. Example with origin (0, 0) and f = 80: a 60
            // px chip that is not the last needs 39 + 60 + 6 + 80 + 40 = 225, which is within 441,
            // so it is placed and x becomes 105.
            if (limit < x + w + 6.0f + f + (i == tags.size() - 1 ? 0.0f : 40.0f))
                break;
            row.chips.push_back ({ x, y, w, 20.0f });
            x += w + 6.0f;
        }
        row.visible = (int) row.chips.size();

        // The overflow chip is 34 px wide; x moves on by 40 so that the trailing slot follows it
        // after a 6 px gap.
        if (row.visible < tags.size())
        {
            row.overflow = juce::Rectangle<float> (x, y, 34.0f, 20.0f);
            x += 40.0f;
        }
        row.trailing = { x, y, f, 20.0f };
        return row;
    }

    //==============================================================================
    PresetMetaPlate* PresetMetaPlate::open (juce::Component& host, juce::String title, bool isNew, const Values& values,
                                            Options options, std::function<void (const Values&)> onSave, float scale)
    {
        // The snapshot is taken at half resolution and later drawn stretched over the whole plate,
        // so on screen the blur spans about twice its 6 px radius.
        auto snapshot = host.createComponentSnapshot (host.getLocalBounds(), true, 0.5f);
        auto* plate = new PresetMetaPlate (blurred (snapshot), std::move (title), isNew, values, std::move (options),
                                           std::move (onSave));

        // The plate's own size is the host's size divided by scale, so once the scale transform is
        // applied it covers the host exactly: a 960 x 600 host at scale 1.5 gives 640 x 400.
        plate->setBounds (0, 0, juce::roundToInt ((float) host.getWidth() / scale), juce::roundToInt ((float) host.getHeight() / scale));
        plate->setTransform (juce::AffineTransform::scale (scale));
        host.addAndMakeVisible (plate);
        // Listening to the host lets componentBeingDeleted remove the plate together with the
        // host.
        plate->host = &host;
        host.addComponentListener (plate);
        plate->toFront (false);

        // For a new preset the whole name is selected, so the first key typed replaces it.
        if (isNew)
            plate->nameBox.selectAll();

        // An existing preset's name is read-only, so the description box takes the focus instead.
        if (plate->isShowing())
        {
            zelk::takeKeyboardFocus (isNew ? plate->nameBox : plate->descriptionBox);
        }
        return plate;
    }

    PresetMetaPlate::PresetMetaPlate (juce::Image b, juce::String t, bool n, const Values& values, Options o,
                                      std::function<void (const Values&)> save)
        : backdrop (std::move (b)), backdropOpaque (opaquePart (backdrop)), title (std::move (t)), isNew (n),
          options (std::move (o)), onSave (std::move (save))
    {
        // The plate itself takes keyboard focus, so Return, Escape and Tab reach keyPressed when
        // no box has focus.
        setWantsKeyboardFocus (true);
        // A click on the plate leaves the keyboard focus where it is: the tag
        // box must still be open when a click on its suggestion arrives.
        setMouseClickGrabsKeyboardFocus (false);

        // With at least one category, values() and paint always have a valid entry to read.
        if (options.categories.isEmpty())
            options.categories.add ("User");

        // An existing preset's name is dimmed, read-only and shown without a caret.
        styleBox (nameBox, typeface (2, 15.0f, 0.02f), isNew ? kPlateText : kPlateText.withAlpha ((juce::uint8) 140));
        if (! isNew)
        {
            nameBox.setReadOnly (true);
            nameBox.setCaretVisible (false);
        }

        styleBox (descriptionBox, typeface (4, 13.0f, 0.0f), kPlateField);
        descriptionBox.setTextToShowWhenEmpty ("One line, optional", kPlateLabel.withAlpha ((juce::uint8) 153));

        // The tag box draws in the chip font so typed text looks like the chips; it has a smaller
        // indent, and the box takes ownership of the filter (the true argument).
        styleBox (tagBox, chipFont(), kPlateField);
        tagBox.setIndents (6, 0);
        tagBox.setInputFilter (new TagInputFilter(), true);
        tagBox.setTextToShowWhenEmpty ("tag", kPlateLabel.withAlpha ((juce::uint8) 153));

        // One line, and never more than a preset can be saved under: a name
        // from a file or a host state may be of any length.
        nameBox.setInputRestrictions (maxNameLength);
        nameBox.setText (compat::oneLine (values.name, maxNameLength), false);
        // One line too; a description left alone comes back as it was given.
        givenDescription = values.description;
        shownDescription = compat::oneLine (values.description, maxDescriptionShown);
        descriptionBox.setText (shownDescription, false);

        // All three boxes are added hidden; the tag box stays hidden until startAddingTag.
        for (auto* box : { &nameBox, &descriptionBox, &tagBox })
        {
            box->addListener (this);
            addChildComponent (box);
        }
        nameBox.setVisible (true);
        descriptionBox.setVisible (true);

        // Given tags go through the active parser, so the built-in one lowercases them and removes
        // repeats.
        tags = parseTagText (values.tags.joinIntoString (","));
        // A category not in the list selects the first one.
        categoryIndex = juce::jmax (0, options.categories.indexOf (values.category));
    }

    // The host may already be gone, in which case there is no listener left to remove.
    PresetMetaPlate::~PresetMetaPlate()
    {
        if (auto* h = host.getComponent())
            h->removeComponentListener (this);
        for (auto* box : { &nameBox, &descriptionBox, &tagBox })
            box->removeListener (this);
    }

    //==============================================================================
    juce::Point<int> PresetMetaPlate::cardOrigin() const
    {
        // Centres the card, rounding halves away from zero: a width of 961 gives 480.5 - 240 =
        // 240.5, which becomes 241.
        return { roundHalfAway (getWidth() / 2.0 - 240.0), roundHalfAway (getHeight() / 2.0 - 148.0) };
    }

    juce::Rectangle<int> PresetMetaPlate::saveKeyBounds() const
    {
        const auto o = cardOrigin();
        // The save key's right edge sits at 446 px, the same x as the right edge of the tag and
        // description fields (34 + 412).
        const int w = ceilWidth (keyFont(), "SAVE") + 28;
        return { o.x + 446 - w, o.y + 248, w, 26 };
    }

    juce::Rectangle<int> PresetMetaPlate::cancelKeyBounds() const
    {
        const auto save = saveKeyBounds();
        // Cancel sits 8 px to the left of save, on the same row and at the same height.
        const int w = ceilWidth (keyFont(), "CANCEL") + 28;
        return { save.getX() - (w + 8), save.getY(), w, 26 };
    }

    // Field rectangles in card coordinates. resized places each box 1 px inside its field, and
    // paintField draws the field's frame around it.
    juce::Rectangle<int> PresetMetaPlate::nameField() const { return juce::Rectangle<int> (34, 81, 250, 30) + cardOrigin(); }
    juce::Rectangle<int> PresetMetaPlate::categoryField() const { return juce::Rectangle<int> (298, 81, 148, 30) + cardOrigin(); }
    juce::Rectangle<int> PresetMetaPlate::tagField() const { return juce::Rectangle<int> (34, 139, 412, 30) + cardOrigin(); }
    juce::Rectangle<int> PresetMetaPlate::descriptionField() const { return juce::Rectangle<int> (34, 197, 412, 30) + cardOrigin(); }

    //==============================================================================
    juce::StringArray PresetMetaPlate::parseTagText (const juce::String& text) const
    {
        // When options.parseTags is set it replaces the built-in parser for every tag parse.
        return options.parseTags ? options.parseTags (text) : parseTagsBuiltIn (text);
    }

    PresetMetaPlate::Values PresetMetaPlate::values() const
    {
        Values v;
        v.name = nameBox.getText().trim();
        // jlimit keeps the index within the category list.
        v.category = options.categories[juce::jlimit (0, options.categories.size() - 1, categoryIndex)];
        v.tags = tags;
        // Text still in the tag box is saved as tags as well, without being committed; tags
        // already present are not added again.
        if (tagBox.getText().trim().isNotEmpty())
            for (const auto& tag : parseTagText (tagBox.getText()))
                v.tags.addIfNotAlreadyThere (tag);
        const auto typed = descriptionBox.getText();
        // If the description box still shows the shortened text it was given, the original full
        // description comes back; anything else is taken as typed. Both are trimmed.
        v.description = (typed == shownDescription ? givenDescription : typed).trim();
        return v;
    }

    juce::String PresetMetaPlate::tagSuggestion() const
    {
        // Any letter case finds a known tag, which keeps its own spelling.
        const auto typed = tagBox.getText().trim().toLowerCase();
        if (typed.isEmpty())
            return {};

        // Returns the first known tag, in options order, whose lowercase form starts with what was
        // typed without being equal to it and which is not already a tag (ignoring case). Typing
        // "Ba" with "Bass" known gives "Bass".
        for (const auto& known : options.knownTags)
        {
            const auto lower = known.toLowerCase();
            if (lower.startsWith (typed) && lower != typed && ! tags.contains (known, true))
                return known;
        }
        return {};
    }

    void PresetMetaPlate::clearTagBox()
    {
        tagBox.clear(); // also forgets its undo history
    }

    void PresetMetaPlate::addTags (const juce::String& text)
    {
        // Each tag the parser returns is parsed once more, and every resulting tag not already
        // present is appended.
        for (const auto& piece : parseTagText (text))
            for (const auto& tag : parseTagText (piece))
                tags.addIfNotAlreadyThere (tag);
    }

    void PresetMetaPlate::commitTagBox()
    {
        addTags (tagBox.getText());
        clearTagBox();
        // Committed tags change the chip row, and with it the tag box's slot, so the layout is
        // redone.
        resized();
        repaint();
    }

    void PresetMetaPlate::commitTagsBeforeLastComma()
    {
        // The box reports a change through the message queue, so keys typed
        // since may follow the comma: only the tags before it are finished.
        const auto text = tagBox.getText();
        const auto lastComma = text.lastIndexOfChar (',');
        if (lastComma < 0)
            return;

        addTags (text.substring (0, lastComma));
        // Leading blanks go, as the parser drops them anyway; setText also
        // forgets the undo history, so committed text cannot come back.
        tagBox.setText (text.substring (lastComma + 1).trimStart(), false);
        tagBox.moveCaretToEnd();
        resized();
        repaint();
    }

    // A new preset with a blank name is not saved: the name box gets the focus and the plate stays
    // open.
    void PresetMetaPlate::commit()
    {
        if (closing)
            return;

        const auto result = values();
        if (isNew && result.name.isEmpty())
        {
            nameBox.grabKeyboardFocus();
            return;
        }

        if (onSave)
        {
            const SafePointer<PresetMetaPlate> self (this);
            onSave (result);
            if (self == nullptr) // the callback took the host, and the plate, away
                return;
        }
        close();
    }

    // The plate is hidden at once but deleted from the message queue, so the key, mouse or menu
    // handler that called close can return first; if the plate is already gone by then, the
    // SafePointer is null and nothing is deleted.
    void PresetMetaPlate::close()
    {
        if (closing)
            return;

        closing = true;
        setVisible (false);
        juce::MessageManager::callAsync ([self = SafePointer<PresetMetaPlate> (this)] {
            delete self.getComponent();
        });
    }

    // host is cleared so the destructor does not touch the component being deleted; the plate then
    // deletes itself with its host.
    void PresetMetaPlate::componentBeingDeleted (juce::Component& c)
    {
        c.removeComponentListener (this);
        host = nullptr;
        delete this;
    }

    void PresetMetaPlate::startAddingTag()
    {
        // resized runs before the box is shown, so the box appears in the 120 px slot that adding
        // a tag gives it.
        addingTag = true;
        resized();
        tagBox.setVisible (true);
        tagBox.grabKeyboardFocus();
        repaint();
    }

    // Each item's callback holds a SafePointer, so a choice made after the plate is gone does
    // nothing; the index is clamped again when it is applied.
    juce::PopupMenu PresetMetaPlate::categoryMenu()
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel (&getLookAndFeel());
        for (int i = 0; i < options.categories.size(); ++i)
            menu.addItem (options.categories[i], true, i == categoryIndex, [self = SafePointer<PresetMetaPlate> (this), i] {
                if (auto* plate = self.getComponent())
                {
                    plate->categoryIndex = juce::jlimit (0, plate->options.categories.size() - 1, i);
                    plate->repaint();
                }
            });
        return menu;
    }

    void PresetMetaPlate::showCategoryMenu()
    {
        // In the plate's own look, so that whoever owns that look can close it.
        auto menu = categoryMenu();
        menu.setLookAndFeel (&getLookAndFeel());
        menu.showMenuAsync (juce::PopupMenu::Options()
                                .withTargetScreenArea (localAreaToGlobal (categoryField()))
                                .withMinimumWidth (148));
    }

    //==============================================================================
    void PresetMetaPlate::resized()
    {
        // The boxes follow the card origin; the tag box moves with the chip row's trailing slot.
        const auto o = cardOrigin();
        nameBox.setBounds (o.x + 35, o.y + 82, 248, 28);
        descriptionBox.setBounds (o.x + 35, o.y + 198, 410, 28);
        tagBox.setBounds (currentTagRow().trailing.toNearestInt());
        opaqueArea = opaqueWhenStretched (backdropOpaque, { backdrop.getWidth(), backdrop.getHeight() }, getWidth(), getHeight());
    }

    bool PresetMetaPlate::keyPressed (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isCommandDown() || mods.isAltDown());

        // Only keys without modifiers act. Every key is reported as used, so none reaches the host
        // while the plate is open; Tab without a suggestion is also swallowed.
        if (key.getKeyCode() == juce::KeyPress::returnKey && plain)
            commit();
        else if (key.getKeyCode() == juce::KeyPress::escapeKey && plain)
            close();
        else if (key.getKeyCode() == juce::KeyPress::tabKey && plain && addingTag)
        {
            if (const auto suggestion = tagSuggestion(); suggestion.isNotEmpty())
            {
                tagBox.setText (suggestion, false);
                commitTagBox();
            }
        }
        return true;
    }

    void PresetMetaPlate::textEditorTextChanged (juce::TextEditor& box)
    {
        // Every change to the tag box commits the tags before its last comma.
        if (&box == &tagBox)
            commitTagsBeforeLastComma();
        repaint();
    }

    void PresetMetaPlate::textEditorReturnKeyPressed (juce::TextEditor& box)
    {
        // Return in a tag box with text commits the tag; otherwise Return saves the plate.
        if (&box == &tagBox && tagBox.getText().trim().isNotEmpty())
            commitTagBox();
        else
            commit();
    }

    void PresetMetaPlate::textEditorEscapeKeyPressed (juce::TextEditor& box)
    {
        // The first Escape clears a tag box that has text in it; Escape on an empty box closes the
        // plate.
        if (&box == &tagBox && tagBox.getText().isNotEmpty())
        {
            clearTagBox();
            repaint();
        }
        else
        {
            close();
        }
    }

    void PresetMetaPlate::textEditorFocusLost (juce::TextEditor& box)
    {
        // Skipped while closing, so a plate on its way out neither commits the typed tag nor
        // redoes its layout.
        if (&box != &tagBox || closing)
            return;

        // Clicks on the plate do not take the focus, so the box loses focus only to another box, a
        // window or a focus change made in code.
        if (tagBox.getText().trim().isNotEmpty())
            commitTagBox();
        addingTag = false;
        tagBox.setVisible (false);
        resized();
        repaint();
    }

    //==============================================================================
    int PresetMetaPlate::hoverAt (juce::Point<float> p) const
    {
        if (saveKeyBounds().toFloat().contains (p))
            return 1;
        if (cancelKeyBounds().toFloat().contains (p))
            return 2;
        if (categoryField().toFloat().contains (p))
            return 4;

        const auto row = currentTagRow();
        if (! addingTag && row.trailing.contains (p))
            return 3;
        for (size_t i = 0; i < row.chips.size(); ++i)
            if (row.chips[i].contains (p))
                return 10 + (int) i;
        return 0;
    }

    void PresetMetaPlate::mouseMove (const juce::MouseEvent& e)
    {
        if (const auto h = hoverAt (e.position); h != hover)
        {
            hover = h;
            repaint();
        }
    }

    // Chip i belongs to tags[i], because chips are laid out from the first tag onward.
    void PresetMetaPlate::mouseDown (const juce::MouseEvent& e)
    {
        const auto p = e.position;
        if (saveKeyBounds().toFloat().contains (p))
            return commit();
        if (cancelKeyBounds().toFloat().contains (p))
            return close();
        if (categoryField().toFloat().contains (p))
            return showCategoryMenu();

        const auto row = currentTagRow();
        for (size_t i = 0; i < row.chips.size(); ++i)
        {
            if (row.chips[i].contains (p))
            {
                tags.remove ((int) i);
                hover = 0;
                resized();
                repaint();
                return;
            }
        }

        if (addingTag)
        {
            // The suggestion is drawn 8 px to the right of the input slot, so a click on the
            // slot's row to the right of it accepts the suggestion; with no suggestion the typed
            // text is committed as it is.
            if (p.y >= row.trailing.getY() && p.y <= row.trailing.getBottom() && p.x > row.trailing.getRight())
            {
                if (const auto suggestion = tagSuggestion(); suggestion.isNotEmpty())
                    tagBox.setText (suggestion, false);
                commitTagBox();
            }
        }
        else if (row.trailing.contains (p) || tagField().toFloat().contains (p))
        {
            startAddingTag();
        }
    }

    //==============================================================================
    void PresetMetaPlate::paintField (juce::Graphics& g, juce::Rectangle<int> field, bool focused)
    {
        const auto r = field.toFloat();
        juce::Path shape;
        shape.addRoundedRectangle (r, 5.0f);
        g.setColour (kCardInk.withAlpha ((juce::uint8) 0x8c));
        g.fillPath (shape);
        shadows.drawInnerShadow (g, shape, juce::Colours::black.withAlpha ((juce::uint8) 0x73), 0.0f, 1.0f, 3.0f);

        // A focused field gets a faint outer ring 1 px outside its edge as well as an accent
        // border.
        if (focused)
        {
            g.setColour (kThemeAccent.withAlpha ((juce::uint8) 0x1f));
            g.drawRoundedRectangle (r.expanded (1.0f), 6.0f, 2.0f);
        }
        g.setColour (focused ? kThemeAccent.withAlpha ((juce::uint8) 0x8c) : kThemeLine.withAlpha ((juce::uint8) 0x17));
        g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, 5.0f, 1.0f);
    }

    void PresetMetaPlate::paintTagRow (juce::Graphics& g) const
    {
        const auto row = currentTagRow();
        const auto font = chipFont();

        for (size_t i = 0; i < row.chips.size(); ++i)
        {
            const auto r = row.chips[i];
            const bool hovered = hover == 10 + (int) i;
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (kThemeLine.withAlpha (hovered ? 0.24f : 0.12f));
            g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
            drawOneLine (g, tags[(int) i].toUpperCase(), r.withTrimmedLeft (8.0f), juce::Justification::centredLeft, font, kPlateField);
            drawTextAt (g, juce::String::fromUTF8 ("\xc3\x97"), r.getRight() - 9.0f, r.getY(), r.getHeight(), 1,
                        typeface (4, 12.0f, 0.0f), hovered ? kThemeHighlight : kPlateLabel);
        }

        if (row.overflow)
        {
            const auto r = *row.overflow;
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (kThemeLine.withAlpha (0.12f));
            g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
            // The overflow chip shows how many tags did not fit into the row.
            drawOneLine (g, "+" + juce::String (tags.size() - row.visible), r, juce::Justification::centred, font, kPlateLabel);
        }

        const auto r = row.trailing;
        if (addingTag)
        {
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (kThemeAccent.withAlpha ((juce::uint8) 0x73));
            g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);

            // The suggestion is shown to the right of the input slot, where a click or Tab accepts
            // it.
            if (const auto suggestion = tagSuggestion(); suggestion.isNotEmpty())
                drawTextAt (g, juce::String::fromUTF8 ("\xe2\x87\xa5 ") + suggestion.toUpperCase(), r.getRight() + 8.0f,
                            r.getY(), r.getHeight(), 0, font, kPlateLabel);
        }
        else
        {
            const bool hovered = hover == 3;
            juce::Path outline;
            outline.addRoundedRectangle (r.reduced (0.5f), 4.0f);
            juce::Path dashed;
            const float dashes[] = { 3.0f, 2.0f };
            juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
            g.setColour (kThemeLine.withAlpha (hovered ? 0.35f : 0.2f));
            g.fillPath (dashed);
            drawOneLine (g, addTagText(), r, juce::Justification::centred, font, hovered ? kPlateField : kPlateLabel);
        }
    }

    void PresetMetaPlate::paint (juce::Graphics& g)
    {
        const auto whole = getLocalBounds().toFloat();
        const auto o = cardOrigin();
        const auto cx = (float) o.x, cy = (float) o.y;
        const juce::Rectangle<float> card (cx, cy, (float) cardWidth, (float) cardHeight);

        // 1. The blurred host, washed dark.
        g.drawImage (backdrop, whole, juce::RectanglePlacement::stretchToFit);
        g.setColour (kCardInk.withAlpha (0.6f));
        g.fillRect (whole);

        // 2. The card: shadow, then inside its clip the backdrop, its tint, a sheen and fine lines.
        juce::Path cardShape;
        cardShape.addRoundedRectangle (card, 10.0f);
        // The shadow is drawn before the clip is set, so it falls outside the card as well.
        shadows.drawShadow (g, cardShape, juce::Colours::black.withAlpha (0.73f), 0.0f, 18.0f, 40.0f);
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (cardShape);
            // The backdrop is drawn again inside the card's clip, so the card's own tint replaces
            // the darker page wash there.
            g.drawImage (backdrop, whole, juce::RectanglePlacement::stretchToFit);
            g.setGradientFill (juce::ColourGradient (kCardNavy.withAlpha (0.72f), 0.0f, cy,
                                                     kCardInk.withAlpha (0.82f), 0.0f, card.getBottom(), false));
            g.fillRect (card);
            g.setGradientFill (juce::ColourGradient (kThemeLine.withAlpha (0.1f), cx, cy,
                                                     kThemeLine.withAlpha (0.0f), cx + 62.016f, cy + 105.7312f, false));
            g.fillRect (card);
            g.setColour (kThemeLine.withAlpha (0.015f));
            // Faint one-pixel vertical lines every 3 px across the card.
            for (float x = cx; x < card.getRight(); x += 3.0f)
                g.fillRect (x, cy, 1.0f, card.getHeight());
        }

        // 3. Edges.
        shadows.drawInnerShadow (g, cardShape, kThemeLine.withAlpha (0.28f), 0.0f, 1.0f, 0.0f);
        g.setColour (kThemeLine.withAlpha (0.12f));
        g.drawRoundedRectangle (cx + 1.5f, cy + 1.5f, 477.0f, 293.0f, 9.0f, 1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawRoundedRectangle (cx + 0.5f, cy + 0.5f, 479.0f, 295.0f, 10.0f, 1.0f);

        // 4. Screw heads 17 px in from each corner.
        for (const auto centre : { juce::Point<float> (cx + 17.0f, cy + 17.0f), juce::Point<float> (card.getRight() - 17.0f, cy + 17.0f),
                                   juce::Point<float> (cx + 17.0f, card.getBottom() - 17.0f),
                                   juce::Point<float> (card.getRight() - 17.0f, card.getBottom() - 17.0f) })
        {
            const auto disc = [centre] (float d) { return juce::Rectangle<float> (d, d).withCentre (centre); };
            g.setColour (kThemeLine.withAlpha ((juce::uint8) 0x0f));
            g.fillEllipse (disc (18.0f));
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
            g.fillEllipse (disc (13.0f).translated (0.0f, 2.0f));
            const auto head = disc (12.0f);
            juce::ColourGradient bead (kPlateBeadLight, 0.0f, head.getY(), kPlateBeadDark, 0.0f, head.getBottom(), false);
            bead.addColour (0.5625, kPlateBeadMid);
            g.setGradientFill (bead);
            g.fillEllipse (head);
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
            g.drawEllipse (disc (11.0f), 1.0f);
        }

        // 5. Title and the rule under it.
        const auto titleFont = typeface (2, 15.0f, 0.16f);
        const auto titleText = title.toUpperCase();
        drawOneLine (g, titleText, { cx + 34.0f, cy + 24.0f, compat::textWidth (titleFont, titleText) + 4.0f, 18.0f },
                     juce::Justification::centredLeft, titleFont, kPlateText);
        juce::ColourGradient rule (kThemeLine.withAlpha (0.0f), cx + 1.0f, 0.0f, kThemeLine.withAlpha (0.0f), card.getRight() - 1.0f, 0.0f, false);
        rule.addColour (0.5, kThemeLine.withAlpha (0.22f));
        g.setGradientFill (rule);
        g.fillRect (cx + 1.0f, cy + 50.0f, (float) cardWidth - 2.0f, 1.0f);

        // 6. Labels.
        const auto labelFont = typeface (1, 9.0f, 0.3f);
        const std::pair<const char*, juce::Point<float>> labels[] = {
            { "NAME", { cx + 34.0f, cy + 64.0f } }, { "CATEGORY", { cx + 298.0f, cy + 64.0f } },
            { "TAGS", { cx + 34.0f, cy + 122.0f } }, { "DESCRIPTION", { cx + 34.0f, cy + 180.0f } } };
        for (const auto& [text, at] : labels)
            drawOneLine (g, text, { at.x, at.y, compat::textWidth (labelFont, text) + 4.0f, 12.0f },
                         juce::Justification::centredLeft, labelFont, kPlateLabel);

        // 7. Fields.
        paintField (g, nameField(), isNew && nameBox.hasKeyboardFocus (false));
        paintField (g, categoryField(), hover == 4);
        paintField (g, tagField(), tagBox.hasKeyboardFocus (false));
        paintField (g, descriptionField(), descriptionBox.hasKeyboardFocus (false));

        // 8. Category.
        const auto category = categoryField().toFloat();
        // The field keeps 24 px free on the right for the mark drawn 12 px in from its right edge.
        drawOneLine (g, options.categories[categoryIndex], category.withTrimmedLeft (10.0f).withTrimmedRight (24.0f),
                     juce::Justification::centredLeft, typeface (2, 15.0f, 0.02f), kPlateText);
        drawTextAt (g, juce::String::fromUTF8 ("\xe2\x96\xbe"), category.getRight() - 12.0f, category.getY(),
                    category.getHeight(), 1, typeface (4, 13.0f, 0.0f), kThemeHighlight);

        // 9. Tags.
        paintTagRow (g);

        // 10. Keys.
        drawPlateKey (g, shadows, cancelKeyBounds().toFloat(), "CANCEL", hover == 2, false);
        drawPlateKey (g, shadows, saveKeyBounds().toFloat(), "SAVE", hover == 1, true);
    }
}
