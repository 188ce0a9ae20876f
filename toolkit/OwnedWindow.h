#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace kvn
{
// Closes a window that its owner holds in `slot`, asked from inside the window's own close
// button: the window hides at once and is destroyed once the click has been handled, since
// destroying it here would delete the button whose click is still running. If the owner has
// replaced or destroyed the window meanwhile, nothing more happens.
template <typename Window>
void closeOwnedWindow(std::unique_ptr<Window>& slot, Window& window)
{
    window.setVisible(false);
    juce::Component::SafePointer<Window> alive(&window);
    // The window dies with its owner, so while it is alive, so is the slot.
    juce::MessageManager::callAsync([&slot, alive] {
        if (alive != nullptr && slot.get() == alive.getComponent())
            slot.reset();
    });
}

// Destroys the window of a kind that slot still holds and puts a new one in its place, whose
// close function closes it as above.
template <typename Window>
Window& replaceOwnedWindow(std::unique_ptr<Window>& slot)
{
    slot.reset();
    slot = std::make_unique<Window>();
    auto& window = *slot;
    window.onClose = [&slot, &window] { closeOwnedWindow(slot, window); };
    return window;
}

// Puts a new window on the screen, centred at its final size, with its content as given.
inline void showCentred(juce::DocumentWindow& window, juce::Component* ownedContent, int width, int height)
{
    window.setContentOwned(ownedContent, false);
    window.centreWithSize(width, height);
    window.setVisible(true);
}
} // namespace kvn
