// The box manager's world list: boxes in the order they were listed, each one's place kept
// so that finding or taking out a box is no search of the list.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace Tillwick::Quillfen {

class Box;

// A box taken out leaves its place empty; the places are closed up in one pass once they
// are the greater part of the list, or before a box is asked for by its position. Walking
// the list skips the empty places and stays safe when boxes come or go meanwhile (one
// listed during a walk may or may not be met by it).
class BoxList {
public:
    struct End {};
    class Iterator {
    public:
        Iterator(const BoxList& list, std::size_t at) : _list(&list), _at(at) { Skip(); }
        Box* operator*() const { return _list->_slots[_at]; }
        Iterator& operator++() {
            ++_at;
            Skip();
            return *this;
        }
        bool operator!=(End) const { return _at < _list->_slots.size(); }
        bool operator==(End end) const { return !(*this != end); }

    private:
        void Skip() {
            while (_at < _list->_slots.size() && !_list->_slots[_at]) ++_at;
        }
        const BoxList* _list;
        std::size_t _at;
    };

    // False when the box was listed already (it keeps its place).
    bool Add(Box* box);
    // False when the box was not listed.
    bool Remove(const Box* box);
    bool Contains(const Box* box) const { return _places.count(box) != 0; }
    void Clear();

    std::size_t size() const { return _places.size(); }
    bool empty() const { return _places.empty(); }
    // The i-th listed box, in listing order.
    Box* operator[](std::size_t i) const;
    std::vector<Box*> ToVector() const;

    Iterator begin() const { return Iterator(*this, 0); }
    End end() const { return {}; }

private:
    void Compact() const;
    mutable std::vector<Box*> _slots;  // listing order, null where a box was taken out
    mutable std::unordered_map<const Box*, std::size_t> _places;
    mutable std::size_t _holes = 0;
};

}  // namespace Tillwick::Quillfen
