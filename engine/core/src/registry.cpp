/*
 * Keeps the component types, searchable by name and by C++ type, and uses their descriptions to
 * build components and to encode fields into a Value. Look-ups return null when nothing matches.
 */
#include "engine/core/registry.h"

#include "engine/core/object.h"

namespace engine {

ComponentRegistry& registry() {
  // Built on the first call, so it is ready even if that call comes during static initialisation
  // of another file.
  static ComponentRegistry instance;
  return instance;
}

const FieldDesc* ComponentType::field(std::string_view n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpDesc* ComponentType::op(std::string_view n) const {
  for (const auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::unique_ptr<Component> ComponentRegistry::make(const ComponentType& type) const {
  std::unique_ptr<Component> c = type.make();
  // With type_ set here, World::onComponentAdded can skip its look-up by C++ type.
  c->type_ = &type;
  return c;
}

Value ComponentRegistry::encodeFields(const Component& component) const {
  Value out = Value::object();
  // Without a type there is no field list, so the result is an empty object.
  if (!component.type()) return out;
  for (const FieldDesc& f : component.type()->fields) out.set(f.name, f.encode(component.type()->constSelf(&component)));
  return out;
}

}  // namespace engine
