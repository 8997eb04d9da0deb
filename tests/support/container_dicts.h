/*
 * Implements a container dictionary over a std::map from id to a container and an optional name,
 * so ids come out in ascending order. Lookups by name scan the entries in id order. A missing id
 * or name yields std::nullopt, false or a default-constructed BaseContainer rather than throwing.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ezo/attr/abstract_container_dict.h"
#include "ezo/attr/container.h"
#include "ezo/idx/lib/list.h"
#include "ezo/idx/list.h"

namespace support {

// A container dictionary as the host builds one: containers by id in increasing order, each
// optionally named. Base chooses the id space (a domain base) when a test needs one.
template <typename Base = ezo::attr::AbstractContainerDict>
class MapContainerDict : public Base {
 public:
  // Adds or replaces the container of id.
  MapContainerDict& put(int id, ezo::attr::BaseContainer container,
                        std::optional<std::string> name = std::nullopt) {
    // Replacing an entry also replaces its name, so putting again without a name drops the old
    // one.
    entries_[id] = Entry{std::move(container), std::move(name)};
    return *this;
  }

  int size() const override { return static_cast<int>(entries_.size()); }
  // Walks the map in key order, so the returned list is ascending even though it is built as a
  // plain list.
  ezo::idx::List ids() const override {
    std::vector<int> ids;
    for (const auto& [id, entry] : entries_) {
      ids.push_back(id);
    }
    return ezo::idx::List(std::make_shared<ezo::idx::lib::List>(std::move(ids)));
  }
  std::optional<std::string> name(int id) const override {
    const auto found = entries_.find(id);
    return found == entries_.end() ? std::nullopt : found->second.name;
  }
  // The scan runs in id order, so when two entries share a name the lowest id wins. Unnamed
  // entries never match, since an empty optional never equals a string.
  std::optional<int> id(std::string_view name) const override {
    for (const auto& [id, entry] : entries_) {
      if (entry.name == name) {
        return id;
      }
    }
    return std::nullopt;
  }
  bool has(int id) const override { return entries_.contains(id); }
  bool has(std::string_view name) const override { return id(name).has_value(); }
  ezo::attr::BaseContainer container(int id) const override {
    const auto found = entries_.find(id);
    // An unknown id gives an empty BaseContainer instead of throwing.
    return found == entries_.end() ? ezo::attr::BaseContainer() : found->second.container;
  }
  ezo::attr::BaseContainer container(std::string_view name) const override {
    const auto found = id(name);
    return found ? container(*found) : ezo::attr::BaseContainer();
  }

 private:
  struct Entry {
    ezo::attr::BaseContainer container;
    std::optional<std::string> name;
  };
  std::map<int, Entry> entries_;
};

}  // namespace support
