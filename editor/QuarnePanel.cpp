/*
 * Builds the panel's controls from the layout's parts and turns presses, drags, wheel turns and
 * typed text into parameter changes, each wrapped in a host change gesture. Every Control is one
 * child component of one kind. Knobs, stepped knobs, toggles and choice options write their
 * parameter through setValue. Actions run the onClick, onDrag and isOn callbacks that the
 * constructor binds to processor and platform calls. A Ctrl+click on a plain knob opens a
 * typed-value box, which commits through setParameterFromText and is deleted from a posted
 * message. A 33 ms timer runs tickAt and tick, which ease the lamp and level glows, drain the
 * processor's meter peaks, and repaint only the part of the panel that coveredArea does not hide.
 */
#include "editor/QuarnePanel.h"

#include "editor/PanelLayout.h"
#include "editor/PanelStyle.h"
#include "kit/KeyboardFocus.h"
#include "processor/QuarneProcessor.h"

#include <cmath>

namespace sotrand::ui
{
    namespace
    {
        // Every rounding of the panel takes halves to the even neighbour.
        int roundEven (double v) noexcept { return (int) std::nearbyint (v); }

        float clamp01 (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

        // Maps a plain value, such as a choice index or a step, to the parameter's 0..1 value
        // through its own range.
        float normalisedOf (const juce::RangedAudioParameter& p, int plain)
        {
            return p.convertTo0to1 ((float) plain);
        }

        // Text that names a value: it starts with a decimal number, or the
        // parameter reads it back as its own text ("Inf", "HQ", "On"). Any
        // other text would be read as 0 and send the parameter to its minimum.
        bool textNamesAValue (const juce::RangedAudioParameter& p, const juce::String& text)
        {
            auto s = text.trim();
            // The sign is dropped for the digit test and for the read-back below, so "-3.5" is
            // tested as "3.5".
            if (s.startsWithChar ('+') || s.startsWithChar ('-'))
                s = s.substring (1);
            // ".5" passes here; a lone "." does not, because s[1] is then the terminating zero,
            // and it falls through to the read-back.
            if (juce::CharacterFunctions::isDigit (s[0]) || (s[0] == '.' && juce::CharacterFunctions::isDigit (s[1])))
                return true;
            // The text is read as a value and that value is turned back into text; only when the
            // two match, ignoring case, does the text name a value. So "hq" passes for a parameter
            // whose text is "HQ".
            return s.isNotEmpty() && p.getText (p.getValueForText (s), 0).equalsIgnoreCase (s);
        }

        // The value box. While it is in a window, a press anywhere in that
        // window outside it calls pressedOutside: a click on a part that takes
        // no keyboard focus (a knob, the background, the top bar) leaves the
        // focus, and so the typing, in the box, and with no window manager no
        // other window takes it either.
        class ValueBox final : public juce::TextEditor
        {
        public:
            explicit ValueBox (std::function<void()> onPressOutside)
                : watch (*this, std::move (onPressOutside))
            {
            }

            // A box that moves into another window must listen to that window instead.
            void parentHierarchyChanged() override
            {
                juce::TextEditor::parentHierarchyChanged();
                watch.follow();
            }

        private:
            struct Watch final : juce::MouseListener
            {
                // The click counter at construction identifies the press that opened the box, so
                // mouseDown can ignore that press.
                Watch (juce::Component& b, std::function<void()> f)
                    : box (b), pressedOutside (std::move (f)),
                      // A Ctrl+click opens the box inside its own press.
                      openingPress (juce::Desktop::getInstance().getMouseButtonClickCounter())
                {
                }

                ~Watch() override { stop(); }

                // Removes any earlier listener first, so at most one window is watched. The
                // listener is added with nested children included, so a press on any part of the
                // window reaches mouseDown.
                void follow()
                {
                    stop();
                    if (box.getParentComponent() != nullptr)
                    {
                        window = box.getTopLevelComponent();
                        window->addMouseListener (this, true);
                    }
                }

                // The SafePointer skips a window that has already been deleted.
                void stop()
                {
                    if (auto* w = window.getComponent())
                        w->removeMouseListener (this);
                    window = nullptr;
                }

                // Presses on the box or its children, and the press that opened it, leave the box
                // alone; any other press in the window counts as outside.
                void mouseDown (const juce::MouseEvent& e) override
                {
                    auto* pressed = e.originalComponent;
                    if (pressed == &box || box.isParentOf (pressed)
                        || juce::Desktop::getInstance().getMouseButtonClickCounter() == openingPress)
                        return;
                    if (pressedOutside != nullptr)
                        pressedOutside();
                }

                juce::Component& box;
                const std::function<void()> pressedOutside;
                const int openingPress;
                juce::Component::SafePointer<juce::Component> window;
            };

            // Owned by the box, so the window listener goes away when the box is destroyed.
            Watch watch;
        };

        // These four arrays pair by index: knobKeys[i] is the layout key and knobIds[i] the
        // parameter id, and the same holds for the toggle arrays ("listen" goes with
        // "duckListen"). The loops take the length from the key arrays, so both arrays of a pair
        // must keep the same length and order.
        const char* const knobKeys[] { "decay", "predelay", "size", "density", "modrate", "moddepth", "warp", "feedback",
                                       "lowcut", "highcut", "lowmult", "mudguard", "duck", "gate", "mix", "width" };
        const char* const knobIds[] { "decay", "preDelay", "size", "density", "modRate", "modDepth", "warp", "feedback",
                                      "lowCut", "highCut", "lowMult", "mudGuard", "duck", "gate", "mix", "width" };
        const char* const toggleKeys[] { "active", "freeze", "reverse", "modsync", "bloom", "dark", "air", "listen", "killdry", "mixlock" };
        const char* const toggleIds[] { "active", "freeze", "reverse", "modSync", "bloom", "dark", "air", "duckListen", "killDry", "mixLock" };
    }

    //==============================================================================
    QuarnePanel::Control::Control (QuarnePanel& o, juce::RangedAudioParameter* p, Kind k, juce::String keyIn, int opt)
        : owner (o), parameter (p), kind (k), key (std::move (keyIn)), option (opt)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // Hover repaints are asked of the whole panel in mouseEnter and mouseExit instead.
        setRepaintsOnMouseActivity (false);
    }

    QuarnePanel::Control::~Control()
    {
        // A control that goes mid-drag (the editor closed) must not leave the
        // host's gesture, and with it the undo step, open.
        endGesture();
    }

    // The gestureOpen flag keeps begin and end paired: a second begin while a gesture is open does
    // nothing, and an end without an open gesture does nothing.
    void QuarnePanel::Control::beginGesture()
    {
        if (parameter != nullptr && ! gestureOpen)
        {
            gestureOpen = true;
            parameter->beginChangeGesture();
        }
    }

    void QuarnePanel::Control::endGesture()
    {
        if (parameter != nullptr && gestureOpen)
        {
            gestureOpen = false;
            parameter->endChangeGesture();
        }
    }

    // A wheel turn or reset made while no press is open gets its own one-change gesture.
    void QuarnePanel::Control::changeOnce (float normalised)
    {
        // Inside a press the press's gesture carries the change.
        const bool own = ! gestureOpen;
        if (own)
            beginGesture();
        setValue (normalised);
        if (own)
            endGesture();
    }

    // Converts the normalised value to the plain range, snaps it to a legal value and rounds
    // halves to even. For example, 1/3 on a 0..3 range gives index 1.
    int QuarnePanel::Control::currentIndex() const
    {
        if (parameter == nullptr)
            return 0;
        const auto& range = parameter->getNormalisableRange();
        return roundEven (range.snapToLegalValue (range.convertFrom0to1 (clamp01 (parameter->getValue()))));
    }

    // Knobs are never lit. An action is lit only when it has an isOn callback and that callback
    // returns true.
    bool QuarnePanel::Control::isLit() const
    {
        switch (kind)
        {
            case toggle:       return parameter != nullptr && parameter->getValue() >= 0.5f;
            case choiceOption: return currentIndex() == option;
            case action:       return isOn != nullptr && isOn();
            case knob:
            case steppedKnob:  break;
        }
        return false;
    }

    // Changes smaller than 1e-7 send nothing to the host, so a press that leaves the value as it
    // was adds no automation. The panel repaints either way.
    void QuarnePanel::Control::setValue (float normalised)
    {
        if (parameter != nullptr && std::abs (normalised - parameter->getValue()) > 1.0e-7f)
            parameter->setValueNotifyingHost (normalised);
        owner.repaint();
    }

    // A knob takes presses only inside the circle whose diameter is its width. On a 60 px knob, a
    // press at (0,0) is 42.4 px from the centre (30,30), which is more than 30, so the press is
    // not taken by the knob.
    bool QuarnePanel::Control::hitTest (int x, int y)
    {
        if (! isKnob())
            return true;
        const auto centre = getLocalBounds().toFloat().getCentre();
        return centre.getDistanceFrom ({ (float) x, (float) y }) <= (float) getWidth() * 0.5f;
    }

    // The order matters. A right press opens the menu for any kind. An action only records where
    // its drag starts. Ctrl opens the value box only for a plain knob, and Alt resets both knob
    // kinds. Every other press opens a gesture that mouseUp closes. Toggles and choice options
    // change on the press itself, while knobs change only when dragged.
    void QuarnePanel::Control::mouseDown (const juce::MouseEvent& e)
    {
        if (e.mods.isRightButtonDown())
        {
            if (owner.onControlMenu != nullptr && parameter != nullptr)
                owner.onControlMenu (parameter->getParameterID());
            return;
        }

        if (kind == action)
        {
            dragStartX = e.position.x;
            dragged = false;
            return;
        }

        if (parameter == nullptr)
            return;

        if (kind == knob && e.mods.isCtrlDown())
        {
            owner.showValueEditor (parameter->getParameterID());
            return;
        }

        if (isKnob() && e.mods.isAltDown())
        {
            changeOnce (parameter->getDefaultValue());
            return;
        }

        beginGesture();
        pressed = true;
        startValue = parameter->getValue();
        startIndex = currentIndex();

        if (kind == toggle)
            setValue (parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
        else if (kind == choiceOption)
            setValue (normalisedOf (*parameter, option));
    }

    void QuarnePanel::Control::mouseDrag (const juce::MouseEvent& e)
    {
        if (e.mods.isRightButtonDown())
            return;

        if (kind == action)
        {
            // Moving no more than 3 px counts as a click; past that, the horizontal distance is
            // passed as a blend offset, 120 px per full range, so 60 px right gives 0.5.
            if (onDrag != nullptr && std::abs (e.position.x - dragStartX) > 3.0f)
            {
                dragged = true;
                onDrag ((e.position.x - dragStartX) / 120.0f);
            }
            return;
        }

        if (! pressed)
            return;

        // Travel is measured from the press, not from the last event, so the value follows the
        // pointer without drifting.
        const auto dy = roundEven (e.position.y - e.mouseDownPosition.y);

        if (kind == knob)
        {
            dragging = true;
            // Upward movement raises the value: 200 px cover the full range, or 1000 px with
            // Shift. From 0.5, a drag 50 px up gives 0.5 + 50/200 = 0.75.
            const auto travel = e.mods.isShiftDown() ? 1000.0f : 200.0f;
            setValue (clamp01 (startValue - (float) dy / travel));
        }
        else if (kind == steppedKnob)
        {
            dragging = true;
            // 16 px per step. From index 11, a drag 20 px up gives steps = round(1.25) = 1, and
            // the index wraps to 0.
            const auto steps = roundEven (-dy / 16.0);
            // The +12 and second modulo keep negative sums inside 0..11; for example, (0 - 1) % 12
            // = -1 becomes 11.
            const auto index = ((startIndex + steps) % 12 + 12) % 12;
            setValue (normalisedOf (*parameter, index));
        }
    }

    // For an action, a press without a drag is a click. After a drag, NaN tells onDrag that the
    // drag has ended, which is how a MORPH blend closes its gesture.
    void QuarnePanel::Control::mouseUp (const juce::MouseEvent& e)
    {
        if (kind == action)
        {
            // A right-click never fires an action: CLEAR would empty the tank, UNDO undo.
            if (e.mods.isRightButtonDown())
                return;

            if (! dragged)
            {
                if (onClick != nullptr)
                    onClick();
            }
            else if (onDrag != nullptr)
            {
                onDrag (std::numeric_limits<float>::quiet_NaN());
            }
            dragged = false;
            owner.repaint();
            return;
        }

        // Closes the gesture that mouseDown opened for knobs, toggles and choice options.
        if (pressed)
        {
            endGesture();
            pressed = false;
            dragging = false;
            owner.repaint();
        }
    }

    // Only a plain knob resets on a double click. The gesture of the first click has already
    // closed by then, so changeOnce opens its own.
    void QuarnePanel::Control::mouseDoubleClick (const juce::MouseEvent& e)
    {
        if (kind == knob && parameter != nullptr && ! e.mods.isRightButtonDown())
            changeOnce (parameter->getDefaultValue());
    }

    void QuarnePanel::Control::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
    {
        if (! isKnob() || parameter == nullptr)
            return;

        // Horizontal wheel movement is used only when there is no vertical movement.
        auto d = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
        if (wheel.isReversed)
            d = -d;
        if (d == 0.0f)
            return;

        // A stepped knob moves one step per wheel event, whatever the event's size, and wraps over
        // 12 positions.
        if (kind == steppedKnob)
        {
            const auto index = ((currentIndex() + (d > 0.0f ? 1 : -1)) % 12 + 12) % 12;
            changeOnce (normalisedOf (*parameter, index));
        }
        else
        {
            // A plain knob moves 2% per wheel event, or 0.4% with Shift, clamped to 0..1.
            const auto step = e.mods.isShiftDown() ? 0.004f : 0.02f;
            changeOnce (clamp01 (parameter->getValue() + (d > 0.0f ? step : -step)));
        }
    }

    void QuarnePanel::Control::mouseEnter (const juce::MouseEvent&)
    {
        hovered = true;
        owner.repaint();
    }

    void QuarnePanel::Control::mouseExit (const juce::MouseEvent&)
    {
        hovered = false;
        owner.repaint();
    }

    //==============================================================================
    QuarnePanel::QuarnePanel (QuarneProcessor& p, const TooltipFunction& tooltips)
        : processor (p), tooltipFor (tooltips)
    {
        // The controls vector keeps the order in which they are added here, and findControl walks
        // it in that order.
        setOpaque (true);
        setSize (panelWidth, panelHeight);

        const auto& parts = layout()["parts"];
        const auto& screen = layout()["screen"];

        // "algo" is the only stepped knob; the wrap over 12 in mouseDrag and mouseWheelMove is for
        // this control.
        addControl ("algo", Control::steppedKnob, "algo", knobBoundsFromPart (parts, "algo"), -1, {});
        for (size_t i = 0; i < std::size (knobKeys); ++i)
            addControl (knobIds[i], Control::knob, knobKeys[i], knobBoundsFromPart (parts, knobKeys[i]), -1, {});
        for (size_t i = 0; i < std::size (toggleKeys); ++i)
            addControl (toggleIds[i], Control::toggle, toggleKeys[i], partBox (parts, toggleKeys[i]), -1, {});

        // CLEAR only raises a flag on the processor; the panel itself clears nothing.
        addControl ({}, Control::action, "clear", partBox (parts, "clear"), -1,
                    juce::String::fromUTF8 ("CLEAR \xc2\xb7 empties the tank: the tail stops at once"))
            .onClick = [this] { processor.clearTankRequested = true; };

        // Each count must match the layout's parts, such as "sync0" to "sync3", and option i
        // selects plain value i.
        addChoiceRow ("sync", "sync", 4);
        addChoiceRow ("shimmer", "shimmer", 3);
        addChoiceRow ("eqPos", "eqpos", 2);
        addChoiceRow ("duckKey", "dkey", 2);
        addChoiceRow ("layers", "layers", 3);
        addChoiceRow ("quality", "quality", 2);
        addChoiceRow ("input", "input", 2);

        for (int n = 0; n < 4; ++n)
        {
            // The four source buttons share the single tooltip given for "source".
            auto& c = addControl ({}, Control::action, "source" + juce::String (n), partBox (parts, "source" + juce::String (n)),
                                  n, tooltipFor != nullptr ? tooltipFor ("source") : juce::String());
            c.onClick = [this, n] { processor.applySourcePreset (n); };
            // The raw value is rounded and limited to 0..3, so an out-of-range value lights button
            // 0 or button 3.
            c.isOn = [this, n] { return juce::jlimit (0, 3, roundEven (processor.getRawValue ("source"))) == n; };
        }

        addChoiceRow ("space", "space", 3);

        const auto morphTip = juce::String::fromUTF8 ("MORPH \xc2\xb7 click: edit snapshot A or B. Drag across A | B: blend them (MORPH, automatable)");
        for (int n = 0; n < 2; ++n)
        {
            auto& c = addControl ({}, Control::action, "morph" + juce::String (n), partBox (parts, "morph" + juce::String (n)), n, morphTip);
            c.onClick = [this, n] { processor.selectSnapshot (n); };
            c.isOn = [this, n] { return processor.editSlot.load() == n; };
            // Each MORPH button has its own MorphDrag state, so each button's drag gesture is
            // tracked on its own.
            c.onDrag = [this, n] (float distance) { morphDrag (morphDrags[(size_t) n], distance); };
        }

        const auto snapTip = juce::String::fromUTF8 ("SNAPSHOT \xc2\xb7 four sound slots to compare; an empty slot starts as a copy (not saved with the session)");
        for (int n = 0; n < 4; ++n)
        {
            auto& c = addControl ({}, Control::action, "snap" + juce::String (n), partBox (parts, "snap" + juce::String (n)), n, snapTip);
            c.onClick = [this, n] { processor.platform.selectSlot (n); };
            c.isOn = [this, n] { return processor.platform.currentSlot() == n; };
        }

        addControl ({}, Control::action, "undo0", partBox (parts, "undo0"), -1, juce::String::fromUTF8 ("UNDO \xc2\xb7 the last change back"))
            .onClick = [this] { processor.platform.undo(); };
        addControl ({}, Control::action, "undo1", partBox (parts, "undo1"), -1, juce::String::fromUTF8 ("REDO \xc2\xb7 the change you undid"))
            .onClick = [this] { processor.platform.redo(); };
        // PREV and NEXT take their bounds from the layout's screen entry rather than from its
        // parts.
        addControl ({}, Control::action, "prev", varToRect (screen["prev"]), -1, juce::String::fromUTF8 ("PRESET \xc2\xb7 the previous preset"))
            .onClick = [this] { processor.platform.step (-1); };
        addControl ({}, Control::action, "next", varToRect (screen["next"]), -1, juce::String::fromUTF8 ("PRESET \xc2\xb7 the next preset"))
            .onClick = [this] { processor.platform.step (1); };

        // The function serves the build only.
        tooltipFor = nullptr;
        // About 30 Hz, the same rate that tickAt assumes for its first tick.
        startTimer (33);
    }

    QuarnePanel::~QuarnePanel()
    {
        // Stopped first, so no tick reads the processor while the panel is being torn down.
        stopTimer();

        // A MORPH blend still being dragged closes its gesture with the panel.
        for (auto& state : morphDrags)
            morphDrag (state, std::numeric_limits<float>::quiet_NaN());

        // The value box goes before the controls, while the control it was opened over still
        // exists.
        valueEditor.reset();
        controls.clear();
    }

    QuarnePanel::Control& QuarnePanel::addControl (const juce::String& parameterId, Control::Kind kind, const juce::String& key,
                                                   juce::Rectangle<float> bounds, int option, const juce::String& tooltip)
    {
        // An empty id, or an id the processor does not know, leaves the control with no parameter;
        // such a control ignores every press except as an action.
        auto* parameter = parameterId.isEmpty() ? nullptr : processor.parameters.getParameter (parameterId);
        auto control = std::make_unique<Control> (*this, parameter, kind, key, option);

        auto tip = tooltip;
        if (tip.isEmpty() && tooltipFor != nullptr)
            tip = tooltipFor (parameterId);
        control->setTooltip (tip);
        control->setBounds (bounds.getSmallestIntegerContainer());
        addAndMakeVisible (*control);

        controls.push_back (std::move (control));
        // The control is allocated on the heap, so the returned reference stays valid as the
        // vector grows.
        return *controls.back();
    }

    void QuarnePanel::addChoiceRow (const juce::String& parameterId, const juce::String& keyPrefix, int count)
    {
        const auto& parts = layout()["parts"];
        for (int i = 0; i < count; ++i)
            addControl (parameterId, Control::choiceOption, keyPrefix + juce::String (i), partBox (parts, keyPrefix + juce::String (i)), i, {});
    }

    // A negative start means no drag is open. The first call records the MORPH value and begins a
    // gesture, each later call sets start + distance, and NaN ends the gesture. From 0.3, a drag
    // 60 px right gives 0.8; 120 px gives 1.3, which is clamped to 1.
    void QuarnePanel::morphDrag (MorphDrag& state, float distance)
    {
        auto* morph = processor.parameters.getParameter ("morph");
        if (morph == nullptr)
            return;

        if (std::isnan (distance))
        {
            if (state.start >= 0.0f)
                morph->endChangeGesture();
            state.start = -1.0f;
            return;
        }

        if (state.start < 0.0f)
        {
            state.start = morph->getValue();
            morph->beginChangeGesture();
        }

        morph->setValueNotifyingHost (clamp01 (state.start + distance));
        repaint();
    }

    // A control of any other kind wins over choice options; for a choice row, the first option
    // added is returned.
    QuarnePanel::Control* QuarnePanel::findControl (const juce::String& parameterId) const
    {
        Control* anyKind = nullptr;
        for (auto& c : controls)
        {
            if (c->parameter == nullptr || c->parameter->getParameterID() != parameterId)
                continue;
            if (c->kind != Control::choiceOption)
                return c.get();
            if (anyKind == nullptr)
                anyKind = c.get();
        }
        return anyKind;
    }

    void QuarnePanel::setMidiLearnState (const juce::String& target, Mappings mappings)
    {
        learnTargetId = target;
        midiMappings = std::move (mappings);
        repaint();
    }

    //==============================================================================
    void QuarnePanel::showValueEditor (const juce::String& parameterId)
    {
        // The value box is placed over the control found for the id, so an id with no control, or
        // a control without a parameter, opens nothing.
        auto* control = findControl (parameterId);
        if (control == nullptr || control->parameter == nullptr)
            return;

        // The old editor goes first and quietly: its focus-lost close must
        // never reach the new one.
        if (auto old = std::move (valueEditor))
        {
            // The old box's callbacks are cleared, and it is destroyed when this scope ends.
            old->onReturnKey = nullptr;
            old->onEscapeKey = nullptr;
            old->onFocusLost = nullptr;
        }

        valueEditor = std::make_unique<ValueBox> ([this] { pressedOutsideValueEditor(); });
        auto& editor = *valueEditor;
        editor.setFont (panelFont (1, 14.0f, 0.04f));
        editor.setJustification (juce::Justification::centred);
        editor.setText (control->parameter->getCurrentValueAsText(), false);
        editor.selectAll();

        const auto b = control->getBounds();
        // An 80 x 22 box centred on the control.
        editor.setBounds (b.getX() + b.getWidth() / 2 - 40, b.getY() + b.getHeight() / 2 - 11, 80, 22);

        // The callbacks capture the box by reference; closeValueEditor deletes the box only
        // through the member that owns it.
        editor.onReturnKey = [this, &editor, parameterId] { commitValueEditor (editor, parameterId); };
        editor.onEscapeKey = [this, &editor] { closeValueEditor (editor); };
        editor.onFocusLost = [this, &editor] { closeValueEditor (editor); };

        addAndMakeVisible (editor);
        zelk::takeKeyboardFocus (editor);
    }

    void QuarnePanel::commitValueEditor (juce::TextEditor& editor, const juce::String& parameterId)
    {
        // Empty or blank text closes the box without changing anything.
        if (const auto text = editor.getText().trim(); text.isNotEmpty())
            setParameterFromText (parameterId, text);
        closeValueEditor (editor);
    }

    void QuarnePanel::closeValueEditor (juce::TextEditor& editor)
    {
        // Deleted later, never inside its own callback, and only the instance
        // that closed: a newer editor in the member stays.
        juce::MessageManager::callAsync ([panel = juce::Component::SafePointer<QuarnePanel> (this),
                                          closing = juce::Component::SafePointer<juce::Component> (&editor)]
        {
            if (panel != nullptr && closing != nullptr && panel->valueEditor.get() == closing.getComponent())
                panel->valueEditor.reset();
        });
    }

    void QuarnePanel::pressedOutsideValueEditor()
    {
        // As a loss of focus: hidden at once, the box gives the focus away
        // (its close follows), so the keys typed next never reach it.
        if (valueEditor == nullptr || ! valueEditor->isVisible())
            return;
        valueEditor->setVisible (false);
        closeValueEditor (*valueEditor);
    }

    // Returns false, changing nothing, for text that names no value or that reads as a value that
    // is not finite. Otherwise it makes one change inside its own gesture, clamped to 0..1.
    bool QuarnePanel::setParameterFromText (const juce::String& parameterId, const juce::String& text)
    {
        auto* parameter = processor.parameters.getParameter (parameterId);
        if (parameter == nullptr || ! textNamesAValue (*parameter, text))
            return false;

        const auto v = parameter->getValueForText (text.trim());
        if (! std::isfinite (v))
            return false;

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (clamp01 (v));
        parameter->endChangeGesture();
        repaint();
        return true;
    }

    //==============================================================================
    void QuarnePanel::mouseUp (const juce::MouseEvent& e)
    {
        // Only a left click with no movement between press and release counts.
        if (e.position != e.mouseDownPosition || e.mods.isRightButtonDown())
            return;

        const auto logo = varToRect (layout()["logo"]);
        const auto p = e.position;
        // The logo's right and bottom edges are exclusive.
        if (p.x >= logo.getX() && p.y >= logo.getY() && p.x < logo.getRight() && p.y < logo.getBottom() && onLogoClick != nullptr)
            onLogoClick();
    }

    //==============================================================================
    void QuarnePanel::timerCallback()
    {
        // The tick time is taken in seconds.
        tickAt (juce::Time::getMillisecondCounterHiRes() * 0.001);
    }

    double QuarnePanel::tickAt (double now)
    {
        // The first tick assumes 1/30 s; later gaps are limited to 0..0.1 s, so a stall or a clock
        // that goes back causes no jump.
        const auto dt = anim.lastTickTime <= 0.0 ? 1.0 / 30.0 : juce::jlimit (0.0, 0.1, now - anim.lastTickTime);
        anim.lastTickTime = now;
        tick (dt);
        return dt;
    }

    void QuarnePanel::tick (double dt)
    {
        // The lamp dims to 0.15 while bypass is on or "active" is off.
        const bool off = processor.getRawValue ("bypass") >= 0.5f || processor.getRawValue ("active") < 0.5f;
        const auto target = off ? 0.15f : 1.0f;
        // Moves towards the target with a 60 ms time constant. At dt = 0.033 s the factor is 1 -
        // exp(-0.55), about 0.42 of the remaining gap.
        anim.lampGlow += (target - anim.lampGlow) * (float) (1.0 - std::exp (-dt / 0.06));

        for (size_t k = 0; k < anim.meterLevels.size(); ++k)
        {
            // The peak is taken and reset in one step, so each peak reaches the meter once.
            const auto peak = processor.meterPeaks[k].exchange (0.0f);
            // A peak that is not a number never lands on the meter; an
            // infinite one reads as full scale, so the meter falls again.
            float level = -90.0f;
            if (std::isinf (peak) && peak > 0.0f)
                level = 0.0f;
            else if (peak > 0.0f && std::isfinite (peak))
                level = juce::jmax (-90.0f, 20.0f * std::log10 (peak));

            auto& meter = anim.meterLevels[k];
            // The meter rises at once to a higher level and falls by at most 24 dB per second.
            meter = juce::jmax (meter - 24.0f * (float) dt, level);
        }

        // Meters 2 and 3 drive the level glow. -48 dB maps to 0 and -6 dB to 1, and the glow eases
        // there with a time constant of 0.25 s.
        const auto out = juce::jmax (anim.meterLevels[2], anim.meterLevels[3]);
        anim.levelGlow += (juce::jlimit (0.0f, 1.0f, (out + 48.0f) / 42.0f) - anim.levelGlow) * (float) (1.0 - std::exp (-4.0 * dt));

        ++anim.tickCount;
        // Only the parts that no overlay or plate hides are repainted.
        for (const auto& r : frameArea())
            repaint (r);
    }

    juce::RectangleList<int> QuarnePanel::frameArea() const
    {
        juce::RectangleList<int> area (getLocalBounds());
        if (coveredArea)
            area.subtract (coveredArea());
        return area;
    }
}
