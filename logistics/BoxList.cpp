// The box manager's world list.
#include "logistics/BoxList.h"

namespace Tillwick::Quillfen {

bool BoxList::Add(Box* box) {
    if (!box || !_places.emplace(box, _slots.size()).second) return false;
    _slots.push_back(box);
    return true;
}

bool BoxList::Remove(const Box* box) {
    auto it = _places.find(box);
    if (it == _places.end()) return false;
    _slots[it->second] = nullptr;
    _places.erase(it);
    ++_holes;
    // Taken out in a run (a clear-up, a teardown), the list closes up now and then, not per box.
    if (_holes >= 32 && _holes * 2 > _slots.size()) Compact();
    return true;
}

void BoxList::Clear() {
    _slots.clear();
    _places.clear();
    _holes = 0;
}

Box* BoxList::operator[](std::size_t i) const {
    if (_holes) Compact();
    return _slots.at(i);
}

std::vector<Box*> BoxList::ToVector() const {
    std::vector<Box*> out;
    out.reserve(_places.size());
    for (Box* b : *this) out.push_back(b);
    return out;
}

void BoxList::Compact() const {
    std::size_t live = 0;
    for (Box* b : _slots)
        if (b) {
            _places[b] = live;
            _slots[live++] = b;
        }
    _slots.resize(live);
    _holes = 0;
}

}  // namespace Tillwick::Quillfen
