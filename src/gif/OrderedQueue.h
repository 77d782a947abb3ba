#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel::gif {

// Work done in parallel and delivered in order, with a bound on what is in flight (the
// shape of gifski's ordqueue). A producer admits items one by one and gets their indices
// 0, 1, 2, ...; whoever does the work pushes (index, item) when it is done, in any order
// and from any thread; the consumer takes the items in index order, each once it has
// been pushed. An admitted item counts against the bound until it is taken, so a full
// queue holds the producer back until the consumer has taken enough.
//
// The bound is a number of items and a total cost (in units the user chooses, the bytes
// an item holds for one); an item of any cost is admitted into an empty queue, so one
// larger than the budget still goes, alone. Pushing takes no memory (the slots are made
// with the queue), so workers that must stay off the heap may push. Whatever is
// admitted must be pushed and taken before the queue goes.
template <class Item>
class OrderedQueue {
public:
    // Throws std::bad_alloc when there is no memory for the slots.
    OrderedQueue(std::size_t maxItems, std::size_t maxCost)
        : m_slots(std::max<std::size_t>(1, maxItems)), m_maxCost(maxCost) {}
    OrderedQueue(const OrderedQueue&) = delete;
    OrderedQueue& operator=(const OrderedQueue&) = delete;

    // Whether an item of `cost` would be admitted now without waiting.
    bool hasRoomFor(std::size_t cost) const {
        const std::lock_guard lock(m_mutex);
        return roomFor(cost);
    }

    // Admits an item of `cost` and returns its index, once there is room: a producer that
    // is not also the consumer waits here for items to be taken.
    std::size_t admit(std::size_t cost) {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] { return roomFor(cost); });
        Slot& slot = m_slots[m_next % m_slots.size()];
        slot.cost = cost;
        m_cost += cost;
        return m_next++;
    }

    // Delivers the item of `index`, admitted and not yet pushed.
    void push(std::size_t index, Item item) {
        // Notified under the lock: once it is released, the consumer may take the item
        // and end the queue.
        const std::lock_guard lock(m_mutex);
        m_slots[index % m_slots.size()].item.emplace(std::move(item));
        if (index == m_first) m_ready.notify_all();
    }

    // The next item in order, waiting until it is admitted (by another thread) and pushed.
    Item take() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_slots[m_first % m_slots.size()].item.has_value(); });
        return takeFirst();
    }

    // The next item in order when it has been pushed; nothing otherwise (or when nothing
    // is admitted).
    std::optional<Item> tryTake() {
        const std::lock_guard lock(m_mutex);
        if (m_first == m_next || !m_slots[m_first % m_slots.size()].item) return std::nullopt;
        return takeFirst();
    }

    // Items admitted and not yet taken.
    std::size_t size() const {
        const std::lock_guard lock(m_mutex);
        return m_next - m_first;
    }
    bool empty() const { return size() == 0; }

private:
    struct Slot {
        std::optional<Item> item;
        std::size_t cost = 0;
    };

    bool roomFor(std::size_t cost) const {
        const std::size_t count = m_next - m_first;
        return count == 0 || (count < m_slots.size() && m_cost + cost <= m_maxCost);
    }

    Item takeFirst() {
        Slot& slot = m_slots[m_first % m_slots.size()];
        Item item = std::move(*slot.item);
        slot.item.reset();
        m_cost -= slot.cost;
        ++m_first;
        m_room.notify_all();
        return item;
    }

    std::vector<Slot> m_slots;  // item `index` in slot index % size
    const std::size_t m_maxCost;
    mutable std::mutex m_mutex;       // guards what follows and the slots
    std::condition_variable m_ready;  // the first item was pushed
    std::condition_variable m_room;   // an item was taken
    std::size_t m_first = 0;          // the next index to take
    std::size_t m_next = 0;           // the next index to admit
    std::size_t m_cost = 0;           // of the items admitted and not taken
};

}  // namespace vantrel::gif
