/*
 * Turns the frame's pointer and keyboard state into events for interface components. Each frame it
 * lays out the canvases, collects the elements that can be hit, finds the topmost one under the
 * pointer, and then sends hover, press, drag and release events in that order before handing typed
 * text to the focused field. An event goes to the nearest object, from the hit one upwards, that
 * has a component taking that kind. Targets are held as references and looked up again before use,
 * because handlers may remove objects at any step.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text_input.h"
#include "layout_pass.h"

namespace engine::ui {
namespace {

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// A convex quad in either winding (mirrored elements turn it round); a flat one holds nothing.
bool insideQuad(const Vec2 (&c)[4], Vec2 p) {
  // Twice the signed area, whose sign tells the winding: a unit square gives 2 counter-clockwise
  // and -2 clockwise.
  float area = 0;
  for (int i = 0; i < 4; ++i) area += cross(c[i], c[(i + 1) % 4]);
  if (area == 0) return false;
  // A point on the outer side of an edge has a cross product of the opposite sign to the area. A
  // product of zero passes, so points on the border count as inside.
  for (int i = 0; i < 4; ++i)
    if (cross(c[(i + 1) % 4] - c[i], p - c[i]) * area < 0) return false;
  return true;
}

// Events stay inside the interface: they climb no higher than the canvas root.
Object* interfaceParent(const Object* o) {
  // A canvas nested in another, such as an open Dropdown list, still passes events to its parent;
  // only the outermost canvas ends the climb.
  if (!o->get<Canvas>()) return o->parent();
  for (const Object* p = o->parent(); p; p = p->parent())
    if (p->get<Canvas>()) return o->parent();
  return nullptr;
}

bool holds(const std::vector<ObjectRef>& chain, const Object* o) {
  return std::any_of(chain.begin(), chain.end(), [o](const ObjectRef& r) { return r.get() == o; });
}

bool within(const Object* hit, const Object* target) {
  return hit && target && (hit == target || hit->isDescendantOf(target));
}

PointerHandler* takerOf(Component& c, PointerEventKind kind) {
  if (c.isRemoved() || !c.active()) return nullptr;
  auto* handler = dynamic_cast<PointerHandler*>(&c);
  return handler && handler->handlesPointer(kind) ? handler : nullptr;
}
}  // namespace

EventSystem::EventSystem() : layout_(std::make_unique<LayoutPass>()) {}

EventSystem::~EventSystem() = default;

EventSystem* EventSystem::current() {
  Engine* e = Engine::currentOrNull();
  return e ? e->system<EventSystem>() : nullptr;
}

void EventSystem::runPhase(FramePhase phase, Engine& engine) {
  if (phase != FramePhase::InterfaceEvents) return;
  layout_->run(engine.world(), {static_cast<float>(engine.screenWidth()), static_cast<float>(engine.screenHeight())},
               false);
  targets_.clear();
  // World-space elements are left out, so only those placed on the screen can be hit. The order of
  // the layout is kept, and searches run from the back to meet the topmost first.
  for (const LaidOutElement* element : layout_->elements())
    if (!element->worldSpace && element->blocksRaycasts && element->graphic)
      targets_.push_back({element->object, element->graphic,
                          {element->screenCorners[0], element->screenCorners[1], element->screenCorners[2],
                           element->screenCorners[3]}});
  const InputState& in = Input::state();
  PointerEvent e;
  e.position = in.pointer();
  e.pressPosition = pressPosition_;
  // After a finger lifts, the pointer keeps its last position; it counts as present again once it
  // moves or a new press begins.
  if (e.position != lastPointer_ || in.mouseButtonDown(0)) pointerGone_ = false;
  lastPointer_ = e.position;

  Object* hit = pointerGone_ ? nullptr : topmostAt(e.position);
  hovered_ = hit;
  updateHover(hit, e);
  if (in.mouseButtonDown(0)) press(hit, e);
  // The release frame is included, so movement made in that last frame reaches the drag target
  // before its Up event.
  if (pressing_ && (in.mouseButton(0) || in.mouseButtonUp(0))) drag(e);
  if (in.mouseButtonUp(0)) {
    release(hit, e);
    const auto& touches = in.touches();
    const bool lifted = std::any_of(touches.begin(), touches.end(), [](const Touch& t) {
      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    if (lifted) {
      // A finger that left the glass hovers nothing; this frame still counts as over what it touched.
      pointerGone_ = true;
      // Sends the Exit events but leaves hovered_ as it was for the rest of this frame.
      updateHover(nullptr, e);
    }
  }
  deliverTyping();
}

Object* EventSystem::topmostAt(Vec2 p) const {
  for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
    if (it->takesRays() && insideQuad(it->corners, p))
      if (Object* o = it->object.get()) return o;
  return nullptr;
}

std::vector<Object*> EventSystem::raycastAll(Vec2 screenPoint) const {
  std::vector<Object*> hits;
  for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
    if (it->takesRays() && insideQuad(it->corners, screenPoint))
      if (Object* o = it->object.get()) hits.push_back(o);
  return hits;
}

bool EventSystem::isPointerOverInterface(int touchId) const {
  for (const Touch& t : Input::state().touches())
    if (t.id == touchId) return topmostAt(t.position) != nullptr;
  // A touch id that is not among the current touches is over nothing.
  return false;
}

InputField* EventSystem::focused() const { return focused_.get(); }

// Asking for a field that is not usable clears the focus instead of keeping the old one.
void EventSystem::focus(InputField* field) { focused_ = field && field->usable() ? field : nullptr; }

void EventSystem::updateHover(Object* hit, const PointerEvent& e) {
  // The chain runs from the hit object up to its canvas root. Moving between two buttons of one
  // panel sends Exit to the first and Enter to the second; the panel is in both chains and hears
  // nothing.
  nextChain_.clear();
  for (Object* o = hit; o; o = interfaceParent(o)) nextChain_.emplace_back(o);
  for (const ObjectRef& ref : hoverChain_)
    if (Object* o = ref.get(); o && !holds(nextChain_, o)) deliver(o, PointerEventKind::Exit, e);
  // Outermost first, as the pointer crosses into the parent before the child.
  for (auto it = nextChain_.rbegin(); it != nextChain_.rend(); ++it)
    if (Object* o = it->get(); o && !holds(hoverChain_, o)) deliver(o, PointerEventKind::Enter, e);
  // Swapping keeps the storage of both vectors for the next frame.
  hoverChain_.swap(nextChain_);
}

void EventSystem::press(Object* hit, PointerEvent& e) {
  pressing_ = true;
  // The event is updated as well, so a drag or release later in this frame sees the new press
  // position.
  pressPosition_ = lastDragPosition_ = e.pressPosition = e.position;
  // Pressing inside the focused field keeps its focus; pressing anywhere else drops it before the
  // Down event goes out.
  if (const InputField* field = focused_.get(); field && !within(hit, &field->object())) focused_ = nullptr;
  // Looked up separately because different ancestors may take each kind. They stay fixed until
  // release, so a slider keeps following a pointer that has left it.
  pressTarget_ = nearestTaker(hit, PointerEventKind::Down);
  clickTarget_ = nearestTaker(hit, PointerEventKind::Click);
  dragTarget_ = nearestTaker(hit, PointerEventKind::Drag);
  deliver(pressTarget_.get(), PointerEventKind::Down, e);
}

void EventSystem::drag(PointerEvent& e) {
  Object* target = dragTarget_.get();
  if (!target || e.position == lastDragPosition_) return;
  e.delta = e.position - lastDragPosition_;
  lastDragPosition_ = e.position;
  deliver(target, PointerEventKind::Drag, e);
  // The same event goes on to the release, which must not carry this movement.
  e.delta = {0, 0};
}

void EventSystem::release(Object* hit, const PointerEvent& e) {
  if (!pressing_) return;  // the press came before this system saw the pointer
  pressing_ = false;
  deliver(pressTarget_.get(), PointerEventKind::Up, e);
  Object* clicked = clickTarget_.get();
  // A click needs the release to land on the pressed target or something inside it. The Up
  // handlers have just run and may have removed the hit object, hence the second check.
  if (clicked && hit && !hit->isRemoved() && within(hit, clicked)) deliver(clicked, PointerEventKind::Click, e);
  pressTarget_ = clickTarget_ = dragTarget_ = nullptr;
}

void EventSystem::deliverTyping() {
  // Fetched even when no field has the focus; otherwise old text would pile up and land in the
  // next field focused.
  takeTypedText(typed_);
  InputField* field = focused_.get();
  if (field && !(field->active() && field->usable())) focused_ = field = nullptr;
  if (!field) return;
  if (!typed_.empty()) field->type(typed_);
  const InputState& in = Input::state();
  if (in.keyDown("backspace")) field->eraseLast();
  // Comes last, so text typed in the same frame as return still enters the field.
  if (in.keyDown("return")) focused_ = nullptr;
}

Object* EventSystem::nearestTaker(Object* from, PointerEventKind kind) {
  for (Object* o = from; o; o = interfaceParent(o))
    for (const auto& c : o->components())
      if (takerOf(*c, kind)) return o;
  return nullptr;
}

void EventSystem::deliver(Object* target, PointerEventKind kind, const PointerEvent& e) {
  if (!target) return;
  // Collected before any call, because a handler that adds or removes components would disturb a
  // loop over the object's own list.
  handlers_.clear();
  for (const auto& c : target->components())
    if (takerOf(*c, kind)) handlers_.emplace_back(c.get());
  // A handler may hide or remove its object or the next handler; each is checked before its call.
  for (const Ref<Component>& ref : handlers_) {
    Component* c = ref.get();
    PointerHandler* h = c ? takerOf(*c, kind) : nullptr;
    if (!h) continue;
    switch (kind) {
      case PointerEventKind::Enter: h->onPointerEnter(e); break;
      case PointerEventKind::Exit: h->onPointerExit(e); break;
      case PointerEventKind::Down: h->onPointerDown(e); break;
      case PointerEventKind::Up: h->onPointerUp(e); break;
      case PointerEventKind::Click: h->onPointerClick(e); break;
      case PointerEventKind::Drag: h->onPointerDrag(e); break;
    }
  }
}

}  // namespace engine::ui
