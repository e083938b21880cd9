#include "kit/Dialogs.h"

#include "kit/UrlOpener.h"

namespace zelk
{
    namespace
    {
        // Runs an action for a dialog result once the window has gone, and
        // only while the dialog's owner (when it had one) still exists.
        class OwnedResult
        {
        public:
            explicit OwnedResult (juce::Component* parent) : owner (parent), hadOwner (parent != nullptr) {}

            void runLater (std::function<void()> action) const
            {
                juce::MessageManager::callAsync ([guard = *this, action = std::move (action)] {
                    if (guard.ownerAlive())
                        action();
                });
            }

        private:
            bool ownerAlive() const { return ! hadOwner || owner != nullptr; }

            juce::Component::SafePointer<juce::Component> owner;
            bool hadOwner;
        };

        // An alert that knows its owner only weakly. JUCE's associated
        // component is a plain pointer, and a hidden alert centres itself
        // around it again on every look change, also once the owner has gone
        // and the alert waits to be deleted. It keeps the scale its owner is
        // shown at, as an associated component would give it.
        class OwnedAlert : public juce::AlertWindow
        {
        public:
            OwnedAlert (const juce::String& title, const juce::String& message, juce::Component* parent)
                : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon),
                  owner (parent),
                  scale (parent != nullptr ? getApproximateScaleFactorForComponent (parent) : 1.0f)
            {
            }

            float getDesktopScaleFactor() const override
            {
                return scale * juce::Desktop::getInstance().getGlobalScaleFactor();
            }

            void centreOverOwner() { centreAroundComponent (owner.getComponent(), getWidth(), getHeight()); }

            bool belongsTo (const juce::Component& c) const
            {
                auto* o = owner.getComponent();
                return o != nullptr && (o == &c || c.isParentOf (o));
            }

        private:
            SafePointer<juce::Component> owner;
            float scale;
        };
    }

    std::unique_ptr<juce::AlertWindow> makeAlert (juce::Component* parent, juce::LookAndFeel* look,
                                                  const juce::String& title, const juce::String& message)
    {
        auto alert = std::make_unique<OwnedAlert> (title, message, parent);
        if (look != nullptr && &alert->getLookAndFeel() != look)
            alert->setLookAndFeel (look);
        return alert;
    }

    void showAlert (std::unique_ptr<juce::AlertWindow> alert, juce::ModalComponentManager::Callback* callback)
    {
        if (auto* owned = dynamic_cast<OwnedAlert*> (alert.get()))
            owned->centreOverOwner();
        auto* window = alert.release();
        window->enterModalState (true, callback, true);

        // JUCE puts the focus on the first key; an alert that asks for text
        // takes the typing in its box, the text selected so that it is replaced.
        for (auto* child : window->getChildren())
        {
            if (auto* box = dynamic_cast<juce::TextEditor*> (child))
            {
                box->grabKeyboardFocus();
                box->selectAll();
                break;
            }
        }
    }

    void closeDialogsOf (juce::Component& owner)
    {
        juce::Array<juce::Component::SafePointer<juce::Component>> dialogs;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<OwnedAlert*> (desktop.getComponent (i)); alert != nullptr && alert->belongsTo (owner))
                dialogs.add (alert);

        for (auto& dialog : dialogs)
            delete dialog.getComponent();
    }

    void showMessage (juce::Component* parent, juce::LookAndFeel* look,
                      const juce::String& title, const juce::String& message)
    {
        auto alert = makeAlert (parent, look, title, message);
        alert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        showAlert (std::move (alert), nullptr);
    }

    void askYesNo (juce::Component* parent, juce::LookAndFeel* look,
                   const juce::String& title, const juce::String& message,
                   const juce::String& yesText, const juce::String& noText,
                   std::function<void()> onYes)
    {
        auto alert = makeAlert (parent, look, title, message);
        alert->addButton (yesText, 1, juce::KeyPress (juce::KeyPress::returnKey));
        alert->addButton (noText, 0, juce::KeyPress (juce::KeyPress::escapeKey));

        showAlert (std::move (alert), juce::ModalCallbackFunction::create (
            [result = OwnedResult (parent), onYes = std::move (onYes)] (int choice) {
                if (choice == 1 && onYes != nullptr)
                    result.runLater (onYes);
            }));
    }

    void showUpdateAlert (juce::Component* parent, juce::LookAndFeel* look, const online::UpdateInfo& info)
    {
        auto alert = makeAlert (parent, look, "Update available", online::updateLine (info));

        const bool safe = online::isSafeDownloadUrl (info);
        if (safe)
            alert->addButton ("DOWNLOAD", 1, juce::KeyPress (juce::KeyPress::returnKey));
        alert->addButton ("LATER", 0, juce::KeyPress (juce::KeyPress::escapeKey));

        showAlert (std::move (alert), juce::ModalCallbackFunction::create (
            [result = OwnedResult (parent), link = info.download, safe] (int choice) {
                if (choice == 1 && safe)
                    result.runLater ([link] { openUrl (link); });
            }));
    }
}
