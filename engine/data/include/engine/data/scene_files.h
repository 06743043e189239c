#pragma once
// Scenes and templates as JSON files under assets/: assets/scenes/NAME.json, assets/templates/NAME.json,
// and the build order in assets/scenes/build.json ({"scenes": ["splash", "menu", ...]}).
//
// An object: {"name", "tag", "shown", "position", "rotation" (Euler degrees or quaternion), "scale",
//   "components": [{"type": "Camera", "<field>": value, ...}], "children": [objects]}.
// {"template": "Knight", ...} makes the object a copy of that template; its "components" entries then
// change the copy's components of the same type (the n-th entry of a type the n-th component of that
// type) or add new ones, an entry with "removed": true drops that component, and children with
// "override": true change the copy's child of that name.
// A template file whose root names a "template" is a variant of that template.
// References to objects are paths of names: from the scene's roots ("Canvas/Start panel") in a scene,
// from the template's root in a template ("." is the root itself); {"template": "Name"} is a template.
// A scene may list the templates that may be created over the network while it runs:
// "networkedTemplates": ["Castle", ...]; the room server creates no others.
// A file is checked whole before anything is built: unknown keys, types and fields, values of the
// wrong type, references to objects the file does not have (a variant's paths wait for its base),
// and bindings whose component type or operation does not exist or whose fixed arguments do not
// fit. Each problem names the file, the object path and the field.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/value.h"

namespace engine {

class SceneFiles : public SceneSource, public TemplateSource {
 public:
  bool prepareScene(std::string_view name) override;
  bool buildScene(World& world, std::string_view name, std::vector<Object*>& roots) override;
  Object* loadTemplate(World& world, std::string_view name) override;

  // Checks a scene file completely without building it; every problem goes to `errors`.
  bool checkScene(std::string_view name, std::vector<std::string>& errors);

 private:
  std::map<std::string, Value, std::less<>> prepared_;
  std::vector<std::string> loadingTemplates_;  // detects variants that name each other
};

// The scene names of assets/scenes/build.json, in order; empty (with a logged error) when missing.
std::vector<std::string> loadBuildList();

// The "networkedTemplates" of every scene of the build list, together. False, with `error`
// naming the file, when the list or a scene cannot be read or a scene's list is not names.
bool loadNetworkedTemplates(std::set<std::string, std::less<>>& out, std::string& error);

}  // namespace engine
