#pragma once

#include <gtest/gtest.h>

#include "BrowserSamples.h"

// Drives a browser as a person does: synthetic mouse presses, double clicks,
// wheel turns and keys, and the message loop in between.
namespace browser_test
{
    inline void runLoop (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<int> p, int clicks,
                                        juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, p.toFloat(), now, clicks, false);
    }

    inline void click (zelk::PresetBrowser& b, juce::Point<int> p) { b.mouseDown (mouseEvent (b, p, 1)); }

    // What the framework sends for a double click: a press for each click,
    // then the double click.
    inline void doubleClick (zelk::PresetBrowser& b, juce::Point<int> p)
    {
        b.mouseDown (mouseEvent (b, p, 1));
        b.mouseDown (mouseEvent (b, p, 2));
        b.mouseDoubleClick (mouseEvent (b, p, 2));
    }

    inline void rightClick (zelk::PresetBrowser& b, juce::Point<int> p)
    {
        b.mouseDown (mouseEvent (b, p, 1, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    }

    // Centre of drawn row r, away from the star cell.
    inline juce::Point<int> rowPoint (int r) { return { 400, 140 + 40 * r + 19 }; }
    inline juce::Point<int> starPoint (int r) { return { 278, 140 + 40 * r + 19 }; }
    inline juce::Point<int> categoryPoint (int i) { return { 60, 108 + 31 * i + 14 }; }

    struct Fixture
    {
        explicit Fixture (bool keepOpen = false, bool withKeepOpen = true)
        {
            rec.keepOpen = keepOpen;
            browser = std::make_unique<zelk::PresetBrowser> (rec.callbacks (withKeepOpen));
            browser->setSize (1180, 560);
        }

        zelk::PresetBrowser& b() { return *browser; }

        quarne::test::BrowserRecorder rec;
        std::unique_ptr<zelk::PresetBrowser> browser;
    };

    // Item texts of a menu, headers and separators included as "[name]" and "-".
    inline juce::StringArray menuTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            texts.add (item.isSeparator ? juce::String ("-") : item.isSectionHeader ? "[" + item.text + "]" : item.text);
        }
        return texts;
    }
}
