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

        void show (std::unique_ptr<juce::AlertWindow> alert, juce::ModalComponentManager::Callback* callback)
        {
            alert.release()->enterModalState (true, callback, true);
        }
    }

    std::unique_ptr<juce::AlertWindow> makeAlert (juce::Component* parent, juce::LookAndFeel* look,
                                                  const juce::String& title, const juce::String& message)
    {
        auto alert = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, parent);
        if (look != nullptr && &alert->getLookAndFeel() != look)
            alert->setLookAndFeel (look);
        return alert;
    }

    void showMessage (juce::Component* parent, juce::LookAndFeel* look,
                      const juce::String& title, const juce::String& message)
    {
        auto alert = makeAlert (parent, look, title, message);
        alert->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        show (std::move (alert), nullptr);
    }

    void askYesNo (juce::Component* parent, juce::LookAndFeel* look,
                   const juce::String& title, const juce::String& message,
                   const juce::String& yesText, const juce::String& noText,
                   std::function<void()> onYes)
    {
        auto alert = makeAlert (parent, look, title, message);
        alert->addButton (yesText, 1, juce::KeyPress (juce::KeyPress::returnKey));
        alert->addButton (noText, 0, juce::KeyPress (juce::KeyPress::escapeKey));

        show (std::move (alert), juce::ModalCallbackFunction::create (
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

        show (std::move (alert), juce::ModalCallbackFunction::create (
            [result = OwnedResult (parent), link = info.download, safe] (int choice) {
                if (choice == 1 && safe)
                    result.runLater ([link] { openUrl (link); });
            }));
    }
}
