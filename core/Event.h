// Typed multicast events: handlers run synchronously, in subscription order. A raise works
// on a snapshot, so handlers may subscribe or unsubscribe (themselves or others) meanwhile.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace Tillwick::Quillfen {

template <class... Args>
class Event {
public:
    using Token = std::uint64_t;

    // A member-function handler; unsubscribing with the same pair removes it.
    template <class T>
    void Subscribe(T* owner, void (T::*method)(Args...)) {
        _handlers.push_back(Handler{++_nextToken, KeyOf(owner, method), [owner, method](Args... a) { (owner->*method)(a...); }});
    }
    template <class T>
    void Unsubscribe(T* owner, void (T::*method)(Args...)) {
        Key key = KeyOf(owner, method);
        // Like a delegate: removes the last equal handler; absent handlers are harmless.
        for (auto it = _handlers.rbegin(); it != _handlers.rend(); ++it)
            if (it->key == key) {
                _handlers.erase(std::next(it).base());
                return;
            }
    }

    Token Subscribe(std::function<void(Args...)> handler) {
        _handlers.push_back(Handler{++_nextToken, Key{}, std::move(handler)});
        return _nextToken;
    }
    void Unsubscribe(Token token) {
        for (auto it = _handlers.begin(); it != _handlers.end(); ++it)
            if (it->token == token) {
                _handlers.erase(it);
                return;
            }
    }

    bool HasSubscribers() const { return !_handlers.empty(); }
    std::size_t SubscriberCount() const { return _handlers.size(); }
    void Clear() { _handlers.clear(); }

    void Raise(Args... args) const {
        if (_handlers.empty()) return;
        std::vector<std::function<void(Args...)>> snapshot;
        snapshot.reserve(_handlers.size());
        for (auto& h : _handlers) snapshot.push_back(h.call);
        for (auto& call : snapshot) call(args...);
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
    };
    std::vector<Handler> _handlers;
    Token _nextToken = 0;
};

}  // namespace Tillwick::Quillfen
