/*
 * Turns scene and template JSON into live objects in two stages. A check walks the parsed file and
 * gathers its problems as text without touching the world; then a Builder creates objects and
 * components and, once they all exist, decodes the component fields. Scenes can be read and
 * checked ahead of time and wait in prepared_ until they are built, while a template is checked
 * and built in one call, starting from a copy of its base when it is a variant. The check and the
 * Builder read the same keys separately, so a change to the format has to be made in both.
 */
#include "engine/data/scene_files.h"

#include <algorithm>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/data/json.h"

namespace engine {
namespace {

// The check reports any key outside this list, so a new object key must be added here as well as
// read in Builder::applyObject.
const char* const kObjectKeys[] = {"name", "tag", "shown", "position", "rotation", "scale",
                                   "components", "children", "template", "override"};

// Prefixes each message with the file and the object's path, as in "scenes/a.json: object
// 'Ship/Gun': ...". It writes through a pointer to the caller's list, which therefore has to
// outlive it; that is also why add can be const.
struct Problem {
  std::vector<std::string>* list;
  std::string file;
  void add(const std::string& objectPath, const std::string& message) const {
    list->push_back(file + ": object '" + objectPath + "': " + message);
  }
};

bool readAsset(const std::string& relative, Value& out, std::string& error) {
  const auto path = Assets::find(relative);
  if (!path) {
    error = relative + ": no such asset";
    return false;
  }
  return readJsonFile(path->string(), out, error);
}

// An empty parent adds no slash: children of a template root that has no name are reported as
// "Gun", not "/Gun".
std::string childPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

// The name a copy of a template gets when its entry names none: the template's root name, which a
// variant takes from its base unless it names itself.
std::string templateRootName(const std::string& templ, int depth = 0) {
  const auto path = Assets::find("templates/" + templ + ".json");
  if (!path) return templ;
  static std::map<std::filesystem::path, std::string> cache;  // by file: tests swap asset folders
  if (auto it = cache.find(*path); it != cache.end()) return it->second;
  std::string name = templ;
  Value root;
  std::string error;
  // Follows the chain of bases until one names itself: if B is a variant of A and only A's file
  // says "Alpha", both get "Alpha". The depth limit ends a chain that loops back on itself; there,
  // or when the file cannot be read, the template's own file name stands in.
  if (depth < 8 && readJsonFile(path->string(), root, error)) {
    if (const Value* n = root.find("name"); n && n->isString()) name = n->asString();
    else if (const Value* base = root.find("template"); base && base->isString()) name = templateRootName(base->asString(), depth + 1);
  }
  cache[*path] = name;
  return name;
}

// A path of names through the file's own object tree. Beyond a template copy the names come from
// the template, so the rest of the path is taken on trust until the scene is built.
bool pathInTree(const Value& objects, std::string_view path) {
  // Takes one name per pass. For "Ship/Gun" the first pass looks for "Ship" among the top objects
  // and the second for "Gun" among Ship's children; the part without a slash after it is the last,
  // and finding it ends the walk.
  const Value* level = &objects;
  while (true) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Value* found = nullptr;
    for (const Value& o : level->items()) {
      const Value* n = o.find("name");
      const Value* t = o.find("template");
      // The name the entry will carry once built: its own, or for a template copy the template's
      // root name. An entry with neither yields an empty name, which no ordinary path part equals.
      const std::string name = n && n->isString() ? n->asString() : (t && t->isString() ? templateRootName(t->asString()) : "");
      if (name == part) {
        found = &o;
        break;
      }
    }
    if (!found) return false;
    if (slash == std::string_view::npos) return true;
    if (found->find("template")) return true;
    const Value* children = found->find("children");
    if (!children || !children->isArray()) return false;
    level = children;
    path = path.substr(slash + 1);
  }
}

// Builds one file's objects: first every object and component, then every field, so that fields
// may refer to any object of the file.
class Builder {
 public:
  Builder(World& world, std::string file, std::vector<std::string>& errors) : world_(world), problem_{&errors, std::move(file)} {}

  // Setting templateRoot_ switches the whole builder to template mode: build fills this object for
  // the entry without a parent instead of creating one, and resolve looks references up beneath
  // it.
  Object* buildRoot(const Value& v, Object* templateRoot) {
    templateRoot_ = templateRoot;
    return build(v, nullptr, v.find("name") && v.find("name")->isString() ? v.find("name")->asString() : "");
  }
  Object* build(const Value& v, Object* parent, const std::string& path);
  void decodeAll();
  void setSceneRoots(std::vector<Object*> roots) { sceneRoots_ = std::move(roots); }

 private:
  // A component whose fields wait for decodeAll. The json pointer leads into the parsed file, so
  // the caller must keep that Value alive and unmoved until decodeAll has returned.
  struct PendingFields {
    Component* component;
    const Value* json;
    std::string objectPath;
  };
  void applyObject(Object* o, const Value& v, const std::string& path);
  void applyComponents(Object* o, const Value& list, const std::string& path);
  Object* resolve(const Value& ref, std::string& error) const;

  World& world_;
  Problem problem_;
  // Null while a scene is being built; build and resolve tell the two modes apart by it.
  Object* templateRoot_ = nullptr;
  // Needed for scenes only, and before decodeAll: resolve matches the first name of a path against
  // these roots.
  std::vector<Object*> sceneRoots_;
  std::vector<PendingFields> pending_;
};

// Makes or finds the object for one entry, then lets applyObject lay the entry's values over it.
// When the template is missing or not allowed here, it records a problem and returns null, and the
// entry's children are not built either; buildScene leaves such a root out of its list.
Object* Builder::build(const Value& v, Object* parent, const std::string& path) {
  Object* o = nullptr;
  const Value* base = v.find("template");
  const bool inTemplate = templateRoot_ != nullptr;
  if (base && base->isString()) {
    Object* original = world_.findTemplate(base->asString());
    if (!original) {
      problem_.add(path, "no template '" + base->asString() + "'");
      return nullptr;
    }
    if (inTemplate) {
      if (parent) {
        problem_.add(path, "templates inside templates are only allowed at the root");
        return nullptr;
      }
      o = templateRoot_;  // the loader made the root a copy of the base already
    } else {
      // The copy starts at the template's own local placement, so an entry without "position" or
      // "rotation" keeps it; applyObject replaces whichever of the two the entry gives.
      o = world_.instantiate(*original, original->localPosition(), original->localRotation(), parent, false);
    }
  } else if (inTemplate && !parent) {
    o = templateRoot_;
  } else {
    const Value* n = v.find("name");
    // The check demands a name for such an entry, so "Object" is no more than a fallback.
    o = world_.create(n && n->isString() ? n->asString() : "Object", parent);
  }
  applyObject(o, v, path);
  return o;
}

// Serves new objects, template copies and overridden children alike. A key that is absent, or
// whose value does not decode, changes nothing, which is how a copy keeps what it brought from its
// template. Calls itself for overridden children and goes through build for added ones.
void Builder::applyObject(Object* o, const Value& v, const std::string& path) {
  if (const Value* n = v.find("name"); n && n->isString()) o->setName(n->asString());
  if (const Value* t = v.find("tag"); t && t->isString()) o->setTag(t->asString());
  DecodeContext ctx;
  if (const Value* p = v.find("position")) {
    Vec3 pos;
    if (Codec<Vec3>::decode(pos, *p, ctx)) o->setLocalPosition(pos);
  }
  if (const Value* r = v.find("rotation")) {
    Quat rot;
    if (Codec<Quat>::decode(rot, *r, ctx)) o->setLocalRotation(rot);
  }
  if (const Value* s = v.find("scale")) {
    Vec3 scale;
    // A single number scales all three axes, so 2 means the same as [2, 2, 2].
    if (s->isNumber()) o->setLocalScale(Vec3(static_cast<float>(s->asDouble())));
    else if (Codec<Vec3>::decode(scale, *s, ctx)) o->setLocalScale(scale);
  }
  if (const Value* list = v.find("components"); list && list->isArray()) applyComponents(o, *list, path);
  if (const Value* children = v.find("children"); children && children->isArray()) {
    for (const Value& child : children->items()) {
      const Value* n = child.find("name");
      const std::string name = n && n->isString() ? n->asString() : "";
      // With "override": true the entry edits the child of that name which the object already has,
      // usually one that came with a template. Without it a new child is added, even beside one of
      // the same name.
      const Value* ov = child.find("override");
      if (ov && ov->isBool() && ov->asBool()) {
        Object* existing = o->findChild(name);
        if (!existing) {
          problem_.add(childPath(path, name), "no child of that name to override");
          continue;
        }
        applyObject(existing, child, childPath(path, name));
      } else {
        build(child, o, childPath(path, name));
      }
    }
  }
  // Shown last: showing runs no moments while building, but keep the file's order of intent.
  if (const Value* s = v.find("shown"); s && s->isBool()) o->setShown(s->asBool());
}

// Pairs each entry with a component by type and order, so that a variant can edit what its base
// brought. Entries that find no partner add a new component, and those marked "removed" drop
// theirs.
void Builder::applyComponents(Object* o, const Value& list, const std::string& path) {
  std::map<std::string, size_t> seen;
  for (const Value& entry : list.items()) {
    const Value* typeName = entry.find("type");
    const ComponentType* type = typeName && typeName->isString() ? registry().find(typeName->asString()) : nullptr;
    if (!type) continue;  // reported by the check
    // nth is how many earlier entries named this type, and the loop below counts it down over the
    // components of that type. If the object has two of them, the first entry edits the first, the
    // second entry the second, and a third finds none and adds one.
    size_t nth = seen[type->name]++;
    Component* target = nullptr;
    for (const auto& c : o->components())
      if (!c->isRemoved() && c->type() == type && nth-- == 0) {
        target = c.get();
        break;
      }
    if (const Value* r = entry.find("removed"); r && r->isBool() && r->asBool()) {
      // A variant drops a component of its base.
      if (target) o->removeComponent(target);
      else problem_.add(path, "no component " + type->name + " to remove");
      // A dropped component must not reach pending_, or decodeAll would write fields into it.
      continue;
    }
    if (!target) {
      // The enabled state is set before the component joins the object, so addComponent already
      // receives it as the file wants it.
      std::unique_ptr<Component> made = registry().make(*type);
      if (const Value* e = entry.find("enabled"); e && e->isBool()) made->setEnabled(e->asBool());
      target = o->addComponent(std::move(made));
    } else if (const Value* e = entry.find("enabled"); e && e->isBool()) {
      target->setEnabled(e->asBool());
    }
    // Fields are not decoded yet because one may refer to an object further down the file that has
    // not been created.
    pending_.push_back({target, &entry, path});
  }
}

// Turns a reference from the data into an object: {"template": name} gives the template itself, a
// string is a path. On failure it returns null with the reason in error, which decodeAll reports
// along with the field's name.
Object* Builder::resolve(const Value& ref, std::string& error) const {
  if (ref.isObject()) {
    const Value* t = ref.find("template");
    if (!t || !t->isString()) {
      error = "a reference object needs a \"template\" name";
      return nullptr;
    }
    Object* found = world_.findTemplate(t->asString());
    if (!found) error = "no template '" + t->asString() + "'";
    return found;
  }
  if (!ref.isString()) {
    error = "a reference is a path string, {\"template\": name} or null";
    return nullptr;
  }
  const std::string& path = ref.asString();
  Object* found = nullptr;
  if (templateRoot_) {
    // Paths in a template start below its root and leave out the root's name; "." is the root
    // itself.
    found = path == "." ? templateRoot_ : templateRoot_->findChild(path);
  } else {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    // For "Ship/Gun" this takes roots named "Ship" and asks each for "Gun". Roots may share a
    // name, so one that lacks the rest of the path does not end the search.
    for (Object* root : sceneRoots_)
      if (!root->isRemoved() && root->name() == first) {
        found = slash == std::string::npos ? root : root->findChild(path.substr(slash + 1));
        if (found) break;
      }
    if (!found) found = world_.findByPath(path);  // objects kept from the previous scene
  }
  if (!found) error = "no object at '" + path + "'";
  return found;
}

// The second half of a build, run once every object and component of the file exists; in a scene
// setSceneRoots must come first. A field that fails is reported and the rest are still decoded, so
// one bad value does not cost the others.
void Builder::decodeAll() {
  for (const PendingFields& p : pending_) {
    const ComponentType* type = p.component->type();
    DecodeContext ctx;
    ctx.resolveObject = [this](const Value& v, std::string& error) { return resolve(v, error); };
    for (size_t i = 0; i < p.json->keys().size(); ++i) {
      const std::string& key = p.json->keys()[i];
      // These three were dealt with by applyComponents and are not fields of the component.
      if (key == "type" || key == "enabled" || key == "removed") continue;
      const FieldDesc* f = type->field(key);
      if (!f) continue;  // reported by the check
      if (!f->decode(type->self(p.component), p.json->member(i), ctx))
        problem_.add(p.objectPath, "component " + type->name + ": field '" + key + "': " + ctx.error);
    }
  }
}

// ---- checking a file before building it

// What references in the file are paths through: a scene's roots, or a template's children
// ("." is the template's root). A variant's paths may run through its base, so they are taken
// on trust until it is built.
struct CheckScope {
  // Held by reference, so the value passed in has to outlive the scope.
  const Value& objects;
  bool inTemplate = false;
  bool variant = false;
};

bool referenceInFile(const CheckScope& scope, const std::string& path) {
  if (scope.inTemplate && (path == "." || scope.variant)) return true;
  return pathInTree(scope.objects, path);
}

// Checks one entry and, through recursion, its children, adding a problem for each fault and
// carrying on, so that one run shows them together. It returns nothing: callers see from the error
// list whether something was added.
void checkObject(const Value& v, const std::string& path, const CheckScope& scope, bool isRoot, const Problem& problem) {
  const bool inTemplate = scope.inTemplate;
  if (!v.isObject()) {
    problem.add(path, "an object must be a JSON object, got " + v.kindName());
    return;
  }
  for (const std::string& key : v.keys())
    if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) == std::end(kObjectKeys))
      problem.add(path, "unknown key '" + key + "'");
  // An absent key passes, since every key is optional at this point; one of the wrong kind is
  // reported, so "tag": 5 gives "'tag' must be a string".
  auto expect = [&](const char* key, bool ok, const char* what) {
    if (v.find(key) && !ok) problem.add(path, std::string("'") + key + "' must be " + what);
  };
  expect("name", v.find("name") && v.find("name")->isString(), "a string");
  expect("tag", v.find("tag") && v.find("tag")->isString(), "a string");
  expect("shown", v.find("shown") && v.find("shown")->isBool(), "true or false");
  expect("template", v.find("template") && v.find("template")->isString(), "a template name");
  expect("override", v.find("override") && v.find("override")->isBool(), "true or false");
  // The placement is decoded only to see whether it has the right form; the results in v3 and q
  // are thrown away.
  DecodeContext shape;
  Vec3 v3;
  Quat q;
  if (const Value* p = v.find("position"); p && !Codec<Vec3>::decode(v3, *p, shape)) problem.add(path, "position: " + shape.error);
  if (const Value* r = v.find("rotation"); r && !Codec<Quat>::decode(q, *r, shape)) problem.add(path, "rotation: " + shape.error);
  if (const Value* s = v.find("scale"); s && !s->isNumber() && !Codec<Vec3>::decode(v3, *s, shape))
    problem.add(path, "scale: " + shape.error);
  if (const Value* t = v.find("template"); t && t->isString()) {
    // Looks only for the file; what the template contains is checked when it is loaded.
    if (!Assets::find("templates/" + t->asString() + ".json")) problem.add(path, "no template '" + t->asString() + "'");
    if (inTemplate && !isRoot) problem.add(path, "templates inside templates are only allowed at the root");
  }
  // A template's root may go without a name because loadTemplate creates it under the template's
  // key, and a copy takes its name from the template.
  if (!v.find("name") && !v.find("template") && !isRoot) problem.add(path, "an object needs a name");

  if (const Value* list = v.find("components")) {
    if (!list->isArray()) {
      problem.add(path, "'components' must be an array");
    } else {
      for (const Value& entry : list->items()) {
        const Value* typeName = entry.find("type");
        if (!entry.isObject() || !typeName || !typeName->isString()) {
          problem.add(path, "a component needs a \"type\"");
          continue;
        }
        const ComponentType* type = registry().find(typeName->asString());
        if (!type) {
          problem.add(path, "unknown component type '" + typeName->asString() + "'");
          continue;
        }
        // Decoding needs a component to write into. This one is never added to an object and is
        // destroyed at the end of the pass.
        std::unique_ptr<Component> scratch = registry().make(*type);
        DecodeContext ctx;
        ctx.checkOnly = true;
        // The file's objects do not exist yet, so a reference is judged by the file's tree and by
        // whether the template's file is there. It accepts the same forms as Builder::resolve and
        // should change together with it. Each failing return uses the comma operator: it sets the
        // message, then yields false.
        ctx.checkReference = [&](const Value& ref, std::string& error) {
          if (ref.isObject()) {
            const Value* t = ref.find("template");
            if (!t || !t->isString()) return error = "a reference object needs a \"template\" name", false;
            if (!Assets::find("templates/" + t->asString() + ".json")) return error = "no template '" + t->asString() + "'", false;
            return true;
          }
          if (!ref.isString()) return error = "a reference is a path string, {\"template\": name} or null", false;
          if (!referenceInFile(scope, ref.asString())) return error = "no object at '" + ref.asString() + "'", false;
          return true;
        };
        for (size_t i = 0; i < entry.keys().size(); ++i) {
          const std::string& key = entry.keys()[i];
          if (key == "type") continue;
          if (key == "enabled" || key == "removed") {
            // Reported here because applyComponents passes over a value that is not a bool without
            // a word.
            if (!entry.member(i).isBool()) problem.add(path, "component " + type->name + ": '" + key + "' must be true or false");
            continue;
          }
          const FieldDesc* f = type->field(key);
          if (!f) {
            problem.add(path, "component " + type->name + ": unknown field '" + key + "'");
            continue;
          }
          if (!f->decode(type->self(scratch.get()), entry.member(i), ctx))
            problem.add(path, "component " + type->name + ": field '" + key + "': " + ctx.error);
        }
      }
    }
  }
  if (const Value* children = v.find("children")) {
    if (!children->isArray()) {
      problem.add(path, "'children' must be an array");
    } else {
      for (const Value& child : children->items()) {
        const Value* n = child.find("name");
        // A child without a name of its own shows as "?" in messages, as in "Ship/?". The scope
        // goes down unchanged because references start at the top of the file, not at the object
        // that holds them.
        checkObject(child, childPath(path, n && n->isString() ? n->asString() : "?"), scope, false, problem);
      }
    }
  }
}

// The scene's "networkedTemplates", none when it has no such list; false when it is not a list of names.
bool networkedTemplatesOf(const Value& scene, std::vector<std::string>& out) {
  const Value* list = scene.find("networkedTemplates");
  if (!list) return true;
  if (!list->isArray()) return false;
  for (const Value& name : list->items()) {
    // An empty name counts as wrong too. Names ahead of the bad one are already in out by then, so
    // callers must not use the list after a false.
    if (!name.isString() || name.asString().empty()) return false;
    out.push_back(name.asString());
  }
  return true;
}

// Success means that this call added no problems. It compares the list's size before and after, so
// a caller may gather several scenes' problems in one list.
bool checkSceneValue(const Value& scene, const std::string& file, std::vector<std::string>& errors) {
  const Problem problem{&errors, file};
  const size_t before = errors.size();
  const Value* objects = scene.find("objects");
  if (!scene.isObject() || !objects || !objects->isArray()) {
    errors.push_back(file + ": a scene is an object with an \"objects\" array");
    return false;
  }
  std::vector<std::string> networked;
  // Only the form of the list matters here; the names read are dropped and not looked up.
  if (!networkedTemplatesOf(scene, networked))
    errors.push_back(file + ": \"networkedTemplates\" must be an array of template names");
  const CheckScope scope{*objects};
  for (const Value& o : objects->items()) {
    const Value* n = o.find("name");
    checkObject(o, n && n->isString() ? n->asString() : "?", scope, false, problem);
  }
  return errors.size() == before;
}

}  // namespace

// Collects problems for the caller without logging them, and neither builds nor keeps anything.
bool SceneFiles::checkScene(std::string_view name, std::vector<std::string>& errors) {
  const std::string file = "scenes/" + std::string(name) + ".json";
  Value scene;
  std::string error;
  if (!readAsset(file, scene, error)) {
    errors.push_back(error);
    return false;
  }
  return checkSceneValue(scene, file, errors);
}

// Reads and checks a scene ahead of time, so that buildScene later has only the building to do.
// Problems go to the log, and a scene that has any is not kept.
bool SceneFiles::prepareScene(std::string_view name) {
  const std::string file = "scenes/" + std::string(name) + ".json";
  Value scene;
  std::string error;
  if (!readAsset(file, scene, error)) {
    log::error("cannot load scene '" + std::string(name) + "': " + error);
    return false;
  }
  std::vector<std::string> errors;
  if (!checkSceneValue(scene, file, errors)) {
    for (const auto& e : errors) log::error(e);
    return false;
  }
  // Only a scene that passed the check gets here, which is why buildScene can use "objects"
  // without testing for it. Preparing the same name again replaces the earlier copy.
  prepared_[std::string(name)] = std::move(scene);
  return true;
}

// Builds a prepared scene, preparing it now if nobody did. New roots are appended to the caller's
// list. A false after building has begun does not undo it: the objects made so far stay in the
// world and in roots.
bool SceneFiles::buildScene(World& world, std::string_view name, std::vector<Object*>& roots) {
  auto it = prepared_.find(name);
  if (it == prepared_.end() && !prepareScene(name)) return false;
  it = prepared_.find(name);
  // Moved into a local because the builder's pending fields point into it until decodeAll is done.
  // Each preparation serves one build; the next build of this scene reads the file again.
  const Value scene = std::move(it->second);
  prepared_.erase(it);
  std::vector<std::string> errors;
  Builder builder(world, "scenes/" + std::string(name) + ".json", errors);
  for (const Value& o : scene.find("objects")->items()) {
    const Value* n = o.find("name");
    if (Object* root = builder.build(o, nullptr, n && n->isString() ? n->asString() : "?")) roots.push_back(root);
  }
  // Has to stand between the last build and decodeAll: the list is complete only now, and
  // resolving references needs it.
  builder.setSceneRoots(roots);
  builder.decodeAll();
  for (const auto& e : errors) log::error(e);
  return errors.empty();
}

// Checks and builds one template, returning null when the file is missing, fails the check or has
// no usable base. Problems found later, while building, are logged but the template is still
// returned.
Object* SceneFiles::loadTemplate(World& world, std::string_view name) {
  const std::string key(name);
  // Holds the templates whose base is being looked up right now. If A is based on B and B on A,
  // the list is [A, B] when A is asked for again, and the search stops here instead of recursing
  // without end.
  if (std::find(loadingTemplates_.begin(), loadingTemplates_.end(), key) != loadingTemplates_.end()) {
    log::error("template '" + key + "' is a variant of itself");
    return nullptr;
  }
  const std::string file = "templates/" + key + ".json";
  Value root;
  std::string error;
  if (!readAsset(file, root, error)) {
    log::error("cannot load template '" + key + "': " + error);
    return nullptr;
  }
  std::vector<std::string> errors;
  const Value* children = root.find("children");
  // Gives the scope's reference something to bind to when the template has no children array, so
  // it must live as long as the scope.
  const Value noChildren = Value::array();
  const CheckScope scope{children && children->isArray() ? *children : noChildren, true, root.find("template") != nullptr};
  checkObject(root, key, scope, true, Problem{&errors, file});
  if (!errors.empty()) {
    for (const auto& e : errors) log::error(e);
    return nullptr;
  }
  loadingTemplates_.push_back(key);
  Object* made = nullptr;
  if (const Value* base = root.find("template"); base && base->isString()) {
    // A variant begins as a copy of its base and its own file is then laid over it; a template
    // without a base begins as a bare root. If the base cannot be had, made stays null.
    if (Object* original = world.findTemplate(base->asString())) made = world.copyAsTemplate(*original, key);
  } else {
    made = world.makeTemplateRoot(key);
  }
  // Popped before the test of made, so a failed base does not leave the name behind and block
  // later loads.
  loadingTemplates_.pop_back();
  if (!made) return nullptr;
  // Both building steps run between beginBuild and endBuild, so nothing in between may return
  // early.
  world.beginBuild();
  Builder builder(world, file, errors);
  builder.buildRoot(root, made);
  builder.decodeAll();
  world.endBuild();
  for (const auto& e : errors) log::error(e);
  return made;
}

// Gives the names in the build list in file order. A missing file or array is logged and yields an
// empty list; entries that are not strings are passed over.
std::vector<std::string> loadBuildList() {
  Value list;
  std::string error;
  std::vector<std::string> out;
  if (!readAsset("scenes/build.json", list, error)) {
    log::error("no scene list: " + error);
    return out;
  }
  const Value* scenes = list.find("scenes");
  if (!scenes || !scenes->isArray()) {
    log::error("scenes/build.json: needs a \"scenes\" array of names");
    return out;
  }
  for (const Value& s : scenes->items())
    if (s.isString()) out.push_back(s.asString());
  return out;
}

// Gathers the networked templates of the scenes in the build list; a name used by several scenes
// is kept once. The first scene that cannot be read or has a malformed list ends the search with
// false and a reason in error, with the names of earlier scenes already in out.
bool loadNetworkedTemplates(std::set<std::string, std::less<>>& out, std::string& error) {
  Value list;
  if (!readAsset("scenes/build.json", list, error)) return false;
  const Value* scenes = list.find("scenes");
  if (!scenes || !scenes->isArray()) {
    error = "scenes/build.json: needs a \"scenes\" array of names";
    return false;
  }
  for (const Value& name : scenes->items()) {
    if (!name.isString()) continue;
    const std::string file = "scenes/" + name.asString() + ".json";
    Value scene;
    std::vector<std::string> names;
    if (!readAsset(file, scene, error)) return false;
    if (!networkedTemplatesOf(scene, names)) {
      error = file + ": \"networkedTemplates\" must be an array of template names";
      return false;
    }
    out.insert(names.begin(), names.end());
  }
  return true;
}

}  // namespace engine
