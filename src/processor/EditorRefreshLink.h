#pragma once

#include <atomic>
#include <thread>

// Lets the processor's parameter listener (message or audio thread) and its
// impulse-response handler (worker thread, inside the engine mutex) ask the open
// editor to refresh its labels, without waiting for JUCE's active-editor lock,
// which JUCE holds while it builds an editor whose attachments take parameter
// listener locks.
//
// The editor attaches itself as the last step of its construction and detaches
// as the first step of its destruction (message thread). Detaching waits until
// no request that may have seen the editor is still running; a request only
// posts, so that wait is a few instructions long and never involves a lock.
class EditorRefreshLink
{
public:
    struct Target
    {
        virtual ~Target() = default;
        virtual void refreshLabelsAsync() = 0; // must only post, from any thread
    };

    ~EditorRefreshLink() { detach(); }

    void attach (Target& editor) noexcept { target.store (&editor); }

    void detach() noexcept
    {
        target.store (nullptr);

        while (requestsRunning.load() != 0)
            std::this_thread::yield();
    }

    // Message thread or worker: posts the refresh to the open editor.
    void requestRefresh() noexcept
    {
        requestsRunning.fetch_add (1);

        if (auto* editor = target.load())
            editor->refreshLabelsAsync();

        requestsRunning.fetch_sub (1);
    }

    // Any other thread (the host's audio thread): posting would allocate and lock,
    // so this only raises a flag that the editor's timer takes on its next tick.
    void markRefreshPending() noexcept { refreshPending.store (true); }

    // Message thread (the editor's timer): true once for each run of marks.
    bool takePendingRefresh() noexcept { return refreshPending.exchange (false); }

private:
    std::atomic<Target*> target { nullptr };
    std::atomic<int> requestsRunning { 0 };
    std::atomic<bool> refreshPending { false };
};
