// Typed multicast events: handlers run synchronously, in subscription order. A raise works
// on the handlers there were when it began, so handlers may subscribe or unsubscribe
// (themselves or others) meanwhile: one added first runs at the next raise, one removed still
// runs in the raises already under way. A raise copies nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace Tillwick::Quillfen {

template <class... Args>
class Event {
public:
    using Token = std::uint64_t;

    // A member-function handler; unsubscribing with the same pair removes it.
    template <class T>
    void Subscribe(T* owner, void (T::*method)(Args...)) {
        Add(KeyOf(owner, method), [owner, method](Args... a) { (owner->*method)(a...); });
    }
    template <class T>
    void Unsubscribe(T* owner, void (T::*method)(Args...)) {
        Key key = KeyOf(owner, method);
        // Like a delegate: removes the last equal handler; absent handlers are harmless.
        for (auto it = _handlers.rbegin(); it != _handlers.rend(); ++it)
            if (!(*it)->removedAt && (*it)->key == key) {
                Remove(std::next(it).base());
                return;
            }
    }

    Token Subscribe(std::function<void(Args...)> handler) { return Add(Key{}, std::move(handler)); }
    void Unsubscribe(Token token) {
        for (auto it = _handlers.begin(); it != _handlers.end(); ++it)
            if (!(*it)->removedAt && (*it)->token == token) {
                Remove(it);
                return;
            }
    }

    bool HasSubscribers() const { return SubscriberCount() != 0; }
    std::size_t SubscriberCount() const { return _handlers.size() - _removed; }
    void Clear() {
        if (_raising == 0) {
            _handlers.clear();
            return;
        }
        for (auto it = _handlers.begin(); it != _handlers.end(); ++it)
            if (!(*it)->removedAt) Remove(it);
    }

    void Raise(Args... args) const {
        if (_handlers.empty()) return;
        // Each handler lives on its own, so the list may grow under a running handler; removals
        // wait until the outermost raise has finished, marked with the raise they came in.
        RaiseScope scope(*this);
        const std::uint64_t raise = scope.serial;
        const std::size_t count = _handlers.size();
        for (std::size_t i = 0; i < count; ++i) {
            const Handler& h = *_handlers[i];
            if (h.removedAt == 0 || raise <= h.removedAt) h.call(args...);
        }
    }
    void operator()(Args... args) const { Raise(args...); }

private:
    struct Key {
        const void* owner = nullptr;
        std::array<unsigned char, 2 * sizeof(void*)> method{};
        bool operator==(const Key&) const = default;
    };
    template <class T, class M>
    static Key KeyOf(T* owner, M method) {
        static_assert(sizeof(M) <= sizeof(Key::method));
        Key k;
        k.owner = owner;
        std::memcpy(k.method.data(), &method, sizeof(M));
        return k;
    }
    struct Handler {
        Token token;
        Key key;
        std::function<void(Args...)> call;
        std::uint64_t removedAt = 0;  // the last raise begun before it was removed
    };
    using List = std::vector<std::unique_ptr<Handler>>;

    Token Add(Key key, std::function<void(Args...)> call) {
        _handlers.push_back(std::make_unique<Handler>(Handler{++_nextToken, key, std::move(call)}));
        return _nextToken;
    }
    void Remove(typename List::iterator it) {
        if (_raising == 0) {
            _handlers.erase(it);
            return;
        }
        (*it)->removedAt = _serial;
        ++_removed;
    }
    struct RaiseScope {
        const Event& event;
        std::uint64_t serial;
        explicit RaiseScope(const Event& e) : event(e), serial(++e._serial) { ++event._raising; }
        ~RaiseScope() {
            if (--event._raising == 0 && event._removed != 0) {
                std::erase_if(event._handlers, [](const std::unique_ptr<Handler>& h) { return h->removedAt != 0; });
                event._removed = 0;
            }
        }
    };

    mutable List _handlers;
    mutable int _raising = 0;
    mutable std::uint64_t _serial = 0;  // raises begun
    mutable std::size_t _removed = 0;
    Token _nextToken = 0;
};

}  // namespace Tillwick::Quillfen
