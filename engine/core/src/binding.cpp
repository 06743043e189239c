/*
 * Stores a call to a component operation as data and runs it later by name. Binding::check tests
 * the names and stored arguments against the registry while data is decoded. Binding::invoke looks
 * up the live target, joins the arguments and hands over to invokeOperation, which finds the
 * component and runs the operation. Failures at run time are logged and reported as false.
 */
#include "engine/core/binding.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace engine {

void Binding::describe(Fields<Binding>& f) {
  f.field("target", &Binding::target).field("component", &Binding::component).field("op", &Binding::op).field("args", &Binding::args);
}

bool Binding::check(const Binding& b, DecodeContext& ctx) {
  const ComponentType* type = registry().find(b.component);
  if (!type) {
    ctx.fail("no component type '" + b.component + "'");
    return ctx.prefix("component");
  }
  const OpDesc* op = type->op(b.op);
  if (!op) {
    ctx.fail(b.component + " has no operation '" + b.op + "'");
    return ctx.prefix("op");
  }
  std::string error;
  // Just the leading arguments can be checked here, since invoke appends the caller's extra ones
  // later.
  if (!op->checkLeading(b.args, error)) {
    ctx.fail(b.component + "." + b.op + " " + error);
    return ctx.prefix("args");
  }
  return true;
}

bool invokeOperation(Object& target, std::string_view component, std::string_view op, const std::vector<Value>& args,
                     std::string& error) {
  for (const auto& c : target.components()) {
    // The first component still present with this type name decides the result; a second one of
    // the same type is not tried, even when the call fails.
    if (c->isRemoved() || !c->type() || c->type()->name != component) continue;
    const OpDesc* desc = c->type()->op(op);
    if (!desc) {
      error = std::string(component) + " has no operation '" + std::string(op) + "'";
      return false;
    }
    if (!desc->invoke(*c, args, error)) {
      error = std::string(component) + "." + std::string(op) + ": " + error;
      return false;
    }
    return true;
  }
  error = "'" + target.name() + "' has no component " + std::string(component);
  return false;
}

bool Binding::invoke(const std::vector<Value>& extra) const {
  Object* t = target.get();
  if (!t) {
    log::warning("bound action " + component + "." + op + " has no target");
    return false;
  }
  std::vector<Value> all = args;
  // Stored arguments come first: args [5] with extra [2, 3] calls the operation with [5, 2, 3].
  all.insert(all.end(), extra.begin(), extra.end());
  std::string error;
  if (!invokeOperation(*t, component, op, all, error)) {
    log::error(error);
    return false;
  }
  return true;
}

void invokeAll(const std::vector<Binding>& bindings, const std::vector<Value>& extra) {
  // A call may remove the list's owner; work on a copy.
  const std::vector<Binding> copy = bindings;
  for (const Binding& b : copy) b.invoke(extra);
}

}  // namespace engine
