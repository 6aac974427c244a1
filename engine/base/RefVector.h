/*
 * Keeps an ordered list of raw pointers in which each stored entry accounts for one reference.
 * Adding retains before storing, and removing takes the pointer out before releasing it, so an
 * object destroyed by that release is already off the list. Copies take references of their own,
 * and the destructor returns them through clear().
 */
#pragma once
// The engine's list of reference-counted objects: it holds a reference to every member.
#include "engine/base/Ref.h"

#include <algorithm>
#include <vector>

namespace eng {

template <class T> class RefVector {
public:
    RefVector() = default;
    RefVector(const RefVector& o) : items_(o.items_) {
        for (T* t : items_)
            t->retain();
    }
    // The copy retains the new members before the old ones are released, so an object in both
    // lists cannot drop to zero in between.
    RefVector& operator=(const RefVector& o) {
        if (this != &o) {
            RefVector copy(o);
            items_.swap(copy.items_);
        }
        return *this;
    }
    ~RefVector() { clear(); }

    // t must not be null. Adding the same object twice takes two references.
    void pushBack(T* t) {
        t->retain();
        items_.push_back(t);
    }
    void insert(size_t index, T* t) {
        t->retain();
        items_.insert(items_.begin() + index, t);
    }
    void erase(size_t index) {
        T* t = items_[index];
        items_.erase(items_.begin() + index);
        t->release();
    }
    // Removes the first occurrence; false when absent.
    bool eraseObject(T* t) {
        auto it = std::find(items_.begin(), items_.end(), t);
        if (it == items_.end()) return false;
        erase(size_t(it - items_.begin()));
        return true;
    }
    void clear() {
        std::vector<T*> old;
        old.swap(items_);
        for (T* t : old)
            t->release();
    }
    T* at(size_t i) const { return items_.at(i); }
    T* operator[](size_t i) const { return items_[i]; }
    T* front() const { return items_.front(); }
    T* back() const { return items_.back(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool contains(T* t) const { return std::find(items_.begin(), items_.end(), t) != items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    const std::vector<T*>& raw() const { return items_; }

private:
    std::vector<T*> items_;
};

} // namespace eng
