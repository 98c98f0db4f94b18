// The handles a C interface gives out: positive ids, counted up and never
// reused, each naming an object behind a shared pointer. A call works on its
// own copy of the pointer, so a handle closed while another thread is inside
// a call on it keeps its object alive until that call is done.
#pragma once

#include <atomic>
#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace core {

template <typename T>
class HandleTable {
public:
    // Ids from the table's own sequence, or from `sharedIds` (which must
    // outlive the table).
    HandleTable() = default;
    explicit HandleTable(std::atomic<int>& sharedIds) : ids_(&sharedIds) {}

    // A new handle for the object; 0 when the ids are used up or the object
    // is null.
    int Add(std::shared_ptr<T> object) {
        if (!object) return 0;
        std::lock_guard<std::mutex> lock(mutex_);
        int id = ids_->load();
        do {
            if (id == INT_MAX) return 0;
        } while (!ids_->compare_exchange_weak(id, id + 1));
        objects_.emplace(id + 1, std::move(object));
        return id + 1;
    }

    // The object of a handle; null for an unknown one.
    std::shared_ptr<T> Get(int handle) const {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = objects_.find(handle);
        return found == objects_.end() ? nullptr : found->second;
    }

    // Forgets the handle and hands its object to the caller; null for an
    // unknown one.
    std::shared_ptr<T> Remove(int handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = objects_.find(handle);
        if (found == objects_.end()) return nullptr;
        std::shared_ptr<T> object = std::move(found->second);
        objects_.erase(found);
        return object;
    }

    // Forgets every handle, in the order they were made.
    std::vector<std::shared_ptr<T>> RemoveAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::shared_ptr<T>> objects;
        objects.reserve(objects_.size());
        for (auto& entry : objects_) objects.push_back(std::move(entry.second));
        objects_.clear();
        return objects;
    }

private:
    mutable std::mutex mutex_;
    std::map<int, std::shared_ptr<T>> objects_;
    std::atomic<int> ownIds_{0};
    std::atomic<int>* ids_ = &ownIds_;
};

}  // namespace core
