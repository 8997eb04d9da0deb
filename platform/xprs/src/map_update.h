#pragma once

// Changes of several keys of a map that are made all or none: the nodes of new keys are made
// aside first, and what follows allocates nothing, so that a call that runs out of memory changes
// no key.

#include <cstddef>
#include <map>

namespace xprs_impl {

// Sets keys[i] to valueOf(i) for i below count; of a key given twice, the later value holds.
template <typename Key, typename Value, typename ValueOf>
void assignAll(std::map<Key, Value>& map, const Key* keys, std::size_t count,
               const ValueOf& valueOf) {
  std::map<Key, Value> added;
  for (std::size_t i = 0; i < count; ++i) {
    if (!map.contains(keys[i])) {
      added.insert_or_assign(keys[i], valueOf(i));
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (const auto it = map.find(keys[i]); it != map.end()) {
      it->second = valueOf(i);
    }
  }
  map.merge(added);
}

}  // namespace xprs_impl
