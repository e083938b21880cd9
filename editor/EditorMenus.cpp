// The editor's two popup menus: the main menu behind the top bar's MENU key
// and the control menu of a right-clicked panel control. Both are built from
// the current state each time they open and hold none of their own: every
// item carries its action.

#include "editor/QuarneEditor.h"

#include "editor/AboutInformation.h"
#include "editor/HelpTexts.h"
#include "kit/Dialogs.h"
#include "kit/MenuItems.h"
#include "kit/PresetBrowser.h"
#include "presets/UserPresets.h"
#include "processor/QuarneProcessor.h"
#include "services/Log.h"
#include "services/Settings.h"
#include "services/UpdateChecker.h"

#include <cmath>

namespace
{
    // Character limits for getName and getText: 32 for names in the learn list and in the mapping
    // rows, 40 for the control menu's header, and 24 to cut the default value's text.
    constexpr int kMenuNameLength = 32;
    constexpr int kHeaderLength = 40;
    constexpr int kDefaultTextLength = 24;
    // A size is ticked only when the scale is that size: a corner drag to
    // 1300 px (1.50046) is no table size and ticks none.
    constexpr float kSizeTickTolerance = 1.0e-4f;

    // Builds the string from UTF-8, so the multi-byte characters in the tip texts and some labels
    // are read as UTF-8 and not byte by byte.
    juce::String tip (const char* utf8) { return juce::String::fromUTF8 (utf8); }

    // Rounds the scale to a whole percent: 1.25 gives "125 %" and 0.754 gives 75.4, which rounds
    // to "75 %".
    juce::String percentText (float scale)
    {
        return juce::String (juce::roundToInt (scale * 100.0f)) + " %";
    }

    // A setting shown as "ON" / "OFF" in the hint; picking it writes the inverse.
    juce::PopupMenu::Item settingItem (const juce::String& text, bool on, std::function<void()> action)
    {
        // Throughout this file the fourth and fifth arguments of zelk::menuItem are used as
        // enabled and ticked. A setting is always enabled and never ticked, because its state is
        // shown in the hint.
        return zelk::menuItem (text, on ? "ON" : "OFF", std::move (action), true, false);
    }

    // Falls back to the raw id when the tree has no parameter with it, so an armed or mapped id
    // that names no parameter still gets a label.
    juce::String parameterName (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
    {
        if (auto* p = tree.getParameter (id))
            return p->getName (kMenuNameLength);
        return id;
    }

    // One host gesture around one value, so the host and the undo history
    // each see a single change.
    void setInGesture (juce::RangedAudioParameter& p, float normalised)
    {
        p.beginChangeGesture();
        p.setValueNotifyingHost (normalised);
        p.endChangeGesture();
    }
}

//==============================================================================
juce::PopupMenu QuarneEditor::buildMainMenu()
{
    // The menu is built again each time showMainMenu runs. Every state below (update result,
    // settings, scale, learn state) is read when the menu opens and is captured by value into the
    // items.
    auto& platform = processor.platform;
    auto& learn = platform.midiLearn;
    juce::PopupMenu menu;

    // The update row is added only when readResult returns true. When clicked, its alert reads the
    // checker's result() again and does not use this copy.
    zelk::online::UpdateInfo update;
    if (zelk::online::UpdateChecker::instance().readResult (update))
        menu.addItem (zelk::tipRow (zelk::menuItem ("Update available: " + update.latest + juce::String::fromUTF8 ("\xe2\x80\xa6"), {},
                                                    act (*this, [] (QuarneEditor& e) {
                                                        zelk::showUpdateAlert (&e, &e.menuLook, zelk::online::UpdateChecker::instance().result());
                                                    }),
                                                    true, false),
                                    tip ("UPDATE \xc2\xb7 what is new, and the download link")));

    // Loads factory preset index 0 as the init sound. The browser and the quick start pass true as
    // the second argument; this passes false.
    menu.addItem (zelk::tipRow (zelk::menuItem ("Init preset", {}, act (*this, [] (QuarneEditor& e) {
                                                    e.processor.platform.loadFactoryPreset (0, false);
                                                }), true, false),
                                tip ("INIT \xc2\xb7 every musical control back to its default (the session settings stay)")));
    menu.addItem (zelk::tipRow (zelk::menuItem (tip ("Load preset file\xe2\x80\xa6"), {}, act (*this, [] (QuarneEditor& e) { e.loadPresetFile(); }), true, false),
                                tip ("LOAD FILE \xc2\xb7 opens a .quarne preset file from anywhere")));
    menu.addItem (zelk::tipRow (zelk::menuItem (tip ("Save preset file\xe2\x80\xa6"), {}, act (*this, [] (QuarneEditor& e) { e.savePresetFile(); }), true, false),
                                tip ("SAVE FILE \xc2\xb7 saves the current settings as a .quarne file to share")));
    menu.addItem (zelk::tipRow (zelk::menuItem ("Open presets folder", {}, [] { sotrand::ui::openFolder (sotrand::presets::presetFolder()); }, true, false),
                                tip ("PRESETS FOLDER \xc2\xb7 opens the folder with your user presets")));

    // The current value is captured, so picking the item writes its inverse. A refresh of an open
    // browser makes hidden presets appear or vanish at once.
    const bool hiddenOn = readSetting ("showHiddenPresets", false);
    menu.addItem (zelk::tipRow (settingItem ("Show hidden presets", hiddenOn, act (*this, [hiddenOn] (QuarneEditor& e) {
                                    QuarneEditor::writeSetting ("showHiddenPresets", ! hiddenOn);
                                    if (e.browser != nullptr)
                                        e.browser->refresh();
                                })),
                                tip ("HIDDEN PRESETS \xc2\xb7 show the factory presets you hid (right-click a preset > Hide)")));

    // Uses the same captured-inverse pattern, but writes through the editor's own setter instead
    // of writeSetting.
    const bool keepOpen = presetKeepOpen();
    menu.addItem (zelk::tipRow (settingItem ("Keep preset list open", keepOpen, act (*this, [keepOpen] (QuarneEditor& e) {
                                    e.setPresetKeepOpen (! keepOpen);
                                })),
                                tip ("KEEP OPEN \xc2\xb7 on: a click in the preset list loads the preset and the list stays open (audition); off: a click loads it and closes the list")));
    menu.addSeparator();

    // There is one entry per table size. A pick first applies the scale to the editor, then stores
    // e.uiScale on the platform, which is the value the editor ended with, not the raw size.
    juce::PopupMenu sizes;
    for (const auto size : kUiSizes)
        sizes.addItem (zelk::menuItem (percentText (size), {}, act (*this, [size] (QuarneEditor& e) {
            e.setUiScale (size, false);
            e.processor.platform.setUiSize (e.uiScale);
        }), true, std::abs (size - uiScale) < kSizeTickTolerance));

    // The hint shows the current scale even when no entry is ticked, for example 113 % after a
    // free corner drag.
    menu.addItem (zelk::tipRow (zelk::subMenuItem ("UI size", sizes, percentText (uiScale)),
                                tip ("UI SIZE \xc2\xb7 window size from 75 to 200 % (100 % by default); the corner grip resizes freely")));

    // Tooltips default to on when the setting has never been written.
    const bool tooltipsOn = readSetting ("tooltips", true);
    menu.addItem (zelk::tipRow (settingItem ("Tooltips", tooltipsOn, act (*this, [tooltipsOn] (QuarneEditor& e) { e.setTooltips (! tooltipsOn); })),
                                tip ("TOOLTIPS \xc2\xb7 show or hide these help balloons")));
    menu.addSeparator();

    // MIDI learn: pick a control to learn, forget one mapping, or all.
    const auto armed = learn.learningParameterId();
    // The mappings are taken once here, so the submenu's CC count, the forget rows and the enabled
    // state of Clear all agree for this opening.
    const auto mappings = learn.getMappings();

    juce::PopupMenu learnList;
    // Only ranged, automatable parameters are offered for learning. A row shows its CC in the hint
    // when ccForParameter gives 0 or more, and it is ticked when it is the armed parameter.
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr || ! ranged->isAutomatable())
            continue;

        const auto id = ranged->getParameterID();
        const auto cc = learn.ccForParameter (id);
        learnList.addItem (zelk::menuItem (ranged->getName (kMenuNameLength), cc >= 0 ? "CC " + juce::String (cc) : juce::String(),
                                           act (*this, [id] (QuarneEditor& e) { e.processor.platform.midiLearn.armLearn (id); }),
                                           true, id == armed));
    }

    juce::PopupMenu midi;
    midi.addItem (zelk::tipRow (zelk::subMenuItem ("Learn", learnList, {}),
                                tip ("LEARN \xc2\xb7 pick a control, then move a knob or fader on your MIDI controller")));
    // Cancel is listed only while a parameter is armed, and its hint names that parameter.
    if (armed.isNotEmpty())
        midi.addItem (zelk::menuItem ("Cancel learn", parameterName (processor.parameters, armed),
                                      act (*this, [] (QuarneEditor& e) { e.processor.platform.midiLearn.cancelLearn(); }), true, false));
    midi.addSeparator();

    // With nothing to forget, a disabled row with a null action stands in its place.
    if (mappings.empty())
        midi.addItem (zelk::menuItem ("No mappings yet", "Right-click a control", nullptr, false, false));

    // The id = id capture copies the structured binding by value, because a structured binding
    // cannot be captured by name before C++20.
    for (const auto& [cc, id] : mappings)
        midi.addItem (zelk::tipRow (zelk::menuItem ("Forget CC " + juce::String (cc) + "  " + parameterName (processor.parameters, id), {},
                                                    act (*this, [id = id] (QuarneEditor& e) { e.processor.platform.midiLearn.forget (id); }),
                                                    true, false),
                                    tip ("FORGET \xc2\xb7 removes this controller from the control")));
    midi.addSeparator();
    // Clear all stays in the menu but is disabled when there are no mappings.
    midi.addItem (zelk::menuItem ("Clear all", {}, act (*this, [] (QuarneEditor& e) { e.processor.platform.midiLearn.clear(); }),
                                  ! mappings.empty(), false));

    // The hint reads "3 CC" for three mappings and is empty for none.
    menu.addItem (zelk::tipRow (zelk::subMenuItem ("MIDI learn", midi, mappings.empty() ? juce::String() : juce::String ((int) mappings.size()) + " CC"),
                                tip ("MIDI \xc2\xb7 learn a controller for a control, forget one, or clear them all (right-click a control too)")));
    menu.addSeparator();

    // This setting is read and written through UpdateChecker's static calls. Its action needs no
    // editor, so it is not wrapped in act.
    const bool checksOn = zelk::online::UpdateChecker::checkForUpdates();
    menu.addItem (zelk::tipRow (settingItem ("Check for updates", checksOn, [checksOn] {
                                    zelk::online::UpdateChecker::setCheckForUpdates (! checksOn);
                                }),
                                tip ("UPDATES \xc2\xb7 once a day at most, when the plug-in opens; a plain request, no personal data")));
    // Check now goes through the editor's link member, which is also the path the about card's
    // check uses.
    menu.addItem (zelk::tipRow (zelk::menuItem ("Check now", {}, act (*this, [] (QuarneEditor& e) { e.link.checkNow(); }), true, false),
                                tip ("CHECK NOW \xc2\xb7 look for a newer version right away")));
    menu.addSeparator();

    menu.addItem (zelk::tipRow (zelk::menuItem ("User manual", {}, [] { sotrand::ui::openManual(); }, true, false),
                                tip ("MANUAL \xc2\xb7 opens the PDF user manual")));
    menu.addItem (zelk::tipRow (zelk::menuItem ("Copy system info", {}, act (*this, [] (QuarneEditor& e) {
                                                    juce::SystemClipboard::copyTextToClipboard (sotrand::ui::setupLine (e.processor));
                                                }), true, false),
                                tip ("SYSTEM INFO \xc2\xb7 copies version, format, host, OS, sample rate, buffer and latency for support (no personal data)")));
    menu.addItem (zelk::tipRow (zelk::menuItem ("Open log folder", {}, [] { sotrand::ui::openFolder (zelk::support::logFolder()); }, true, false),
                                tip ("LOG FOLDER \xc2\xb7 quarne.log: what the plug-in did (load, sample rate, errors); attach it to a support e-mail")));
    menu.addItem (zelk::tipRow (zelk::menuItem ("About QUARNE", "v1.0.2", act (*this, [] (QuarneEditor& e) { e.showAbout(); }), true, false),
                                tip ("ABOUT \xc2\xb7 version and build, credits, the user manual and the update check")));
    return menu;
}

// The look-and-feel is set before showing. The menu opens asynchronously at the top bar's menu key
// with a minimum width of 236, so this returns at once and the item actions run later.
void QuarneEditor::showMainMenu()
{
    auto menu = buildMainMenu();
    menu.setLookAndFeel (&menuLook);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&topBar.menuKey).withMinimumWidth (236));
}

//==============================================================================
juce::PopupMenu QuarneEditor::buildControlMenu (const juce::String& parameterId)
{
    // An unknown id gives an empty menu, which showControlMenu then does not open.
    juce::PopupMenu menu;
    auto* p = processor.parameters.getParameter (parameterId);
    if (p == nullptr)
        return menu;

    menu.addSectionHeader (p->getName (kHeaderLength));

    // Value actions find the parameter again through the editor: a menu
    // that outlives the editor changes nothing.
    const auto setValue = [this, parameterId] (float normalised) {
        return act (*this, [parameterId, normalised] (QuarneEditor& e) {
            if (auto* target = e.processor.parameters.getParameter (parameterId))
                setInGesture (*target, normalised);
        });
    };

    // Choice parameters list every choice and tick the current index. convertTo0to1 maps an index
    // to its normalised value: with three choices, index 1 gives 0.5 and index 2 gives 1.0.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p))
    {
        for (int i = 0; i < choice->choices.size(); ++i)
            menu.addItem (zelk::menuItem (choice->choices[i], {}, setValue (choice->convertTo0to1 ((float) i)), true, choice->getIndex() == i));
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
    {
        // A bool counts as on above 0.5, and it is set with the exact ends, 0 and 1.
        const bool on = p->getValue() > 0.5f;
        menu.addItem (zelk::menuItem ("Off", {}, setValue (0.0f), true, ! on));
        menu.addItem (zelk::menuItem ("On", {}, setValue (1.0f), true, on));
    }
    else
    {
        // Any other parameter gets a reset to its default value, shown as text cut to 24
        // characters. It also gets an entry that opens the panel's value editor for this id.
        const auto defaultText = p->getText (p->getDefaultValue(), 1024).substring (0, kDefaultTextLength);
        menu.addItem (zelk::menuItem ("Default (" + defaultText + ")", "Dbl-click", setValue (p->getDefaultValue()), true, false));
        menu.addItem (zelk::menuItem (juce::String::fromUTF8 ("Type a value\xe2\x80\xa6"), {},
                                      act (*this, [parameterId] (QuarneEditor& e) { e.panel.showValueEditor (parameterId); }), true, false));
    }

    menu.addSeparator();

    // If this id is armed, the row cancels learning. Otherwise the row arms it, and the label
    // names the current CC when cc is 0 or more.
    auto& learn = processor.platform.midiLearn;
    const auto cc = learn.ccForParameter (parameterId);
    if (learn.learningParameterId() == parameterId)
        menu.addItem (zelk::menuItem ("Cancel MIDI learn", {}, act (*this, [] (QuarneEditor& e) { e.processor.platform.midiLearn.cancelLearn(); }), true, false));
    else
        menu.addItem (zelk::menuItem (cc < 0 ? juce::String ("MIDI learn") : "MIDI learn (now CC " + juce::String (cc) + ")", {},
                                      act (*this, [parameterId] (QuarneEditor& e) { e.processor.platform.midiLearn.armLearn (parameterId); }), true, false));

    // The clear row appears only when this parameter already has a CC.
    if (cc >= 0)
        menu.addItem (zelk::menuItem ("Clear MIDI (CC " + juce::String (cc) + ")", {},
                                      act (*this, [parameterId] (QuarneEditor& e) { e.processor.platform.midiLearn.forget (parameterId); }), true, false));

    // When helpText has a sentence for this id, it closes the menu as a disabled row after a
    // separator.
    if (const auto help = sotrand::ui::helpText (parameterId); help.isNotEmpty())
    {
        menu.addSeparator();
        menu.addItem (zelk::menuItem (help, {}, nullptr, false, false));
    }

    return menu;
}

void QuarneEditor::showControlMenu (const juce::String& parameterId)
{
    // The menu is shown only if it has at least one item that is not a separator. The empty menu
    // from an unknown id therefore returns here.
    auto menu = buildControlMenu (parameterId);

    bool hasItem = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        hasItem = hasItem || ! it.getItem().isSeparator;
    if (! hasItem)
        return;

    // A zero-sized target at the mouse: the menu opens where the click was.
    const auto mouse = juce::Desktop::getMousePosition();
    menu.setLookAndFeel (&menuLook);
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&panel)
                            .withTargetScreenArea ({ mouse.x, mouse.y, 0, 0 }));
}
