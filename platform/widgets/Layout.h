// Panels laid out by authored data. A layout file holds a tree of widgets, each with a
// unique name, a rectangle and the parts it has (image, text, localised term, button,
// slider, with "whole" for one that moves in steps, toggle, canvas group, particles, a list
// that stacks its rows). Several files build one canvas: each hangs its widgets under a named
// widget of the files before it, so panels are authored apart.
//
//   {"parent": "SafeArea", "widgets": [
//     {"name": "EndDayButton", "anchor": [1, 1], "pivot": [1, 1], "pos": [-24, -24], "size": [200, 64],
//      "image": {"color": "#D97326F2", "radius": 10}, "button": {},
//      "children": [{"name": "EndDayLabel", "stretch": true, "text": {"size": 30}, "term": "EndDay"}]}]}
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Math.h"
#include "platform/widgets/Sprites.h"

namespace Tillwick::Engine {

class Runtime;

// The canvas: the root of the widgets, their names, and the size they are authored at.
class UICanvas : public Component {
public:
    Vector2 referenceSize{1280, 720};
    // Screen pixels per canvas unit as last drawn: whoever draws the canvas fits it to its
    // window (and the player's UI scale) and says so here; 1 where nothing draws it.
    float scaleFactor = 1;
    // The pictures its images name; shared with whoever draws them.
    std::shared_ptr<SpriteLibrary> sprites;

    GameObject* Find(const std::string& name) const;
    template <class T>
    T* Get(const std::string& name) const {
        GameObject* o = Find(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // Widgets in the order they were built (parents before children).
    const std::vector<GameObject*>& widgets() const { return _order; }

    void Add(const std::string& name, GameObject* object);
    // Forgets widgets destroyed since (rows built at run time).
    void Forget(GameObject* object);
    // Forgets a widget and every widget below it.
    void ForgetTree(GameObject* root);

private:
    std::map<std::string, GameObject*, std::less<>> _byName;
    std::vector<GameObject*> _order;
};

// Builds the widgets of one layout file's text onto the canvas. Problems are collected as
// "file: widget Name: what is wrong"; a widget with a problem is still built where it can
// be, so one typo does not take a whole panel away.
void BuildLayout(Runtime& runtime, UICanvas& canvas, const std::string& json, const std::string& origin, std::vector<std::string>& errors);
// The "*.json" files of an authored-data folder, in name order; a folder that cannot be listed
// is reported in `errors`.
std::vector<std::filesystem::path> JsonFilesIn(const std::filesystem::path& folder, std::vector<std::string>& errors);
// Each image whose sprite the canvas's library lacks, as "widget NAME: sprite 'S' is not among
// the sprites"; images without a sprite are plain panels.
void CheckSprites(const UICanvas& canvas, std::vector<std::string>& errors);
// Every "*.json" of a folder, in name order.
void BuildLayoutFolder(Runtime& runtime, UICanvas& canvas, const std::filesystem::path& folder, std::vector<std::string>& errors);

// A widget tree cloned from a template widget (a row of a list), under `parent`, with the
// clone's names suffixed "#N" so they stay unique.
GameObject* CloneWidget(Runtime& runtime, UICanvas& canvas, const GameObject& source, GameObject* parent, int number);

}  // namespace Tillwick::Engine
