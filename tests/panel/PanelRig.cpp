/*
 * Test helpers that pair a QuarneProcessor with its panel, record the host notifications the
 * processor sends, and drive the panel's controls with synthetic mouse and wheel events. HostEars
 * keeps one Count per parameter index, raised by gesture begins and lowered by ends, so nested or
 * unmatched gestures show up. press records the down position and time in downAt and downTime,
 * which dragBy, release and every built event read, so a press must come before a drag or release
 * on the same control. render, pixelAt and hashOf let tests compare snapshots at 1x and 2x by
 * single pixel or by whole image.
 */
#include "PanelRig.h"

namespace panel_test
{
    void runLoop (int milliseconds)
    {
        // Pumps the message loop for the given time so that queued asynchronous work runs before a
        // test checks its results.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    HostEars::Count& HostEars::of (juce::AudioProcessor& p, const char* id)
    {
        // Finds the parameter by its ID and keys the count by that parameter's index, the same
        // index the listener callbacks receive.
        for (auto* parameter : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == id)
                return counts[parameter->getParameterIndex()];
        ADD_FAILURE() << "no parameter " << id;
        // After reporting the failure, it hands back an entry under key -1 so the caller still has
        // a reference to write into.
        return counts[-1];
    }

    int HostEars::deepestAnywhere() const
    {
        int deepest = 0;
        for (auto& [index, c] : counts)
            deepest = std::max (deepest, c.deepest);
        return deepest;
    }

    int HostEars::openAnywhere() const
    {
        int open = 0;
        for (auto& [index, c] : counts)
            open += c.open;
        return open;
    }

    void HostEars::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
    {
        auto& c = counts[index];
        ++c.begins;
        // open rises on each begin and deepest keeps its highest value, so a begin inside an
        // unended gesture shows as a depth of 2.
        c.deepest = std::max (c.deepest, ++c.open);
    }

    void HostEars::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
    {
        auto& c = counts[index];
        ++c.ends;
        // An end with no matching begin takes open below 0, and openAnywhere sums that value as it
        // stands.
        --c.open;
    }

    PanelRig::PanelRig()
    {
        // The panel gets a tooltip source that prefixes each ID with tip:, so tests can recognise
        // a tooltip by its text.
        panel = std::make_unique<Panel> (processor, [] (const juce::String& id) { return "tip:" + id; });
        processor.addListener (&ears);
    }

    PanelRig::~PanelRig()
    {
        // The panel goes first, while the processor is still alive. The listener is removed before
        // the members are destroyed, since ears would be destroyed before the processor.
        panel.reset();
        processor.removeListener (&ears);
    }

    Control& PanelRig::control (const juce::String& key) const
    {
        for (auto& c : panel->getControls())
            if (c->key == key)
                return *c;
        // An unknown key throws, so the calling test fails at once.
        throw std::runtime_error ("no control " + key.toStdString());
    }

    juce::RangedAudioParameter& PanelRig::param (const char* id) const
    {
        return *processor.parameters.getParameter (id);
    }

    void PanelRig::setPlain (const char* id, float plainValue)
    {
        auto& p = param (id);
        // Converts the plain value into the parameter's 0..1 range and notifies the host, so
        // HostEars sees the change.
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    float PanelRig::plain (const char* id) const
    {
        auto& p = param (id);
        return p.convertFrom0to1 (p.getValue());
    }

    juce::MouseEvent PanelRig::event (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, int clicks) const
    {
        // Down position and time come from the last press. The event counts as a drag only when
        // its position differs from downAt.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, juce::Time::getCurrentTime(), downAt, downTime, clicks, at != downAt);
    }

    void PanelRig::press (Control& c, juce::ModifierKeys mods, int clicks)
    {
        // Pressing at the control's centre sets the origin that dragBy offsets from and release
        // returns to.
        downAt = c.getLocalBounds().toFloat().getCentre();
        downTime = juce::Time::getCurrentTime();
        c.mouseDown (event (c, downAt, mods, clicks));
    }

    void PanelRig::dragBy (Control& c, float dx, float dy, juce::ModifierKeys mods)
    {
        c.mouseDrag (event (c, downAt + juce::Point<float> (dx, dy), mods, 1));
    }

    void PanelRig::release (Control& c, juce::ModifierKeys mods)
    {
        // The control is released at the down point, so the mouse-up never counts as a drag, even
        // after dragBy.
        c.mouseUp (event (c, downAt, mods, 1));
    }

    void PanelRig::wheel (Control& c, float deltaY, juce::ModifierKeys mods, bool reversed, float deltaX)
    {
        juce::MouseWheelDetails w;
        w.deltaX = deltaX;
        w.deltaY = deltaY;
        w.isReversed = reversed;
        w.isSmooth = false;
        w.isInertial = false;
        // A wheel move also resets downAt to the centre, and its event carries no buttons and a
        // click count of 0.
        downAt = c.getLocalBounds().toFloat().getCentre();
        c.mouseWheelMove (event (c, downAt, mods.withoutMouseButtons(), 0), w);
    }

    void PanelRig::doubleClick (Control& c, juce::ModifierKeys mods)
    {
        // As the framework delivers it: two clicks, then the double-click
        // after the second release.
        click (c, mods);
        press (c, mods, 2);
        release (c, mods);
        c.mouseDoubleClick (event (c, downAt, mods, 2));
    }

    void PanelRig::clickPanel (juce::Point<float> down, juce::Point<float> up, juce::ModifierKeys mods)
    {
        downAt = down;
        downTime = juce::Time::getCurrentTime();
        // Down and up may differ, which lets a test release the panel away from where it was
        // pressed.
        panel->mouseDown (event (*panel, down, mods, 1));
        panel->mouseUp (event (*panel, up, mods, 1));
    }

    juce::Image PanelRig::render (float scale)
    {
        // Snapshots the whole panel at the given scale, so a 2x render doubles the panel's width
        // in pixels.
        return panel->createComponentSnapshot (panel->getLocalBounds(), true, scale);
    }

    juce::uint32 pixelAt (const juce::Image& image, float x, float y, float scale)
    {
        // Panel coordinates are scaled and floored, so (224, 567) at 2x reads pixel (448, 1134).
        return image.getPixelAt ((int) std::floor (x * scale), (int) std::floor (y * scale)).getARGB();
    }

    int64_t hashOf (const juce::Image& image)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        int64_t h = 1469598103934665603LL;
        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                h = (h ^ (int64_t) data.getPixelColour (x, y).getARGB()) * 1099511628211LL;
        return h;
    }
}
