/*
 * Supplies the one shared empty list that default handles and null-pointer handles fall back on,
 * so a constructed handle never holds a null list.
 */
#include "ezo/idx/list.h"

namespace ezo::idx {

const std::shared_ptr<List::EmptyList>& List::EmptyList::instance() {
  static const std::shared_ptr<EmptyList> empty = std::make_shared<EmptyList>();
  return empty;
}

List::List() : list_(EmptyList::instance()) {}

List::List(std::shared_ptr<AbstractList> list)
    : list_(list ? std::move(list) : std::shared_ptr<AbstractList>(EmptyList::instance())) {}

List::~List() = default;

}  // namespace ezo::idx
