#pragma once

#include <array>
#include <memory>
#include <mutex>

// The results of a costly computation for the last few keys it was asked for,
// shared between threads. A result is immutable once built and lives as long as
// anyone holds it, so a caller keeps using its result while another thread
// replaces the entry. Building happens outside the lock: a slow build holds up
// nobody, and two threads asking for a new key at once may both build it.
template <typename Key, typename Value, size_t capacity>
class RecentResults
{
public:
    template <typename Build>
    std::shared_ptr<const Value> get (const Key& key, Build&& build)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);

            for (const auto& entry : entries)
                if (entry.value != nullptr && entry.key == key)
                    return entry.value;
        }

        std::shared_ptr<const Value> value = build();

        const std::lock_guard<std::mutex> lock (mutex);
        entries[next] = { key, value };
        next = (next + 1) % capacity;
        return value;
    }

private:
    struct Entry
    {
        Key key {};
        std::shared_ptr<const Value> value;
    };

    std::mutex mutex;                       // guards both below
    std::array<Entry, capacity> entries {};
    size_t next = 0;                        // the entry replaced next: the oldest
};
