/*
 * Keeps a note visible exactly while a shown list has no child that is itself switched on.
 */
#include "game/campaign/empty_list_note.h"

#include <algorithm>

#include "engine/core/object.h"

namespace game {

void EmptyListNote::describe(engine::Fields<EmptyListNote>& f) {
  f.field("list", &EmptyListNote::list).field("note", &EmptyListNote::note);
}

void EmptyListNote::lateUpdate() {
  engine::Object* n = note.get();
  if (!n) return;
  const engine::Object* l = list.get();
  // A missing or hidden list gives false and hides the note; a shown list without children gives
  // true, because none_of holds for an empty range.
  const bool empty = l && l->shown() &&
                     std::none_of(l->children().begin(), l->children().end(), [](const engine::Object* c) { return c->shownSelf(); });
  if (n->shownSelf() != empty) n->setShown(empty);
}

}  // namespace game
