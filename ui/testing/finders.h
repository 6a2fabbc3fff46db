#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ui/foundation/key.h"
#include "ui/widgets/framework.h"
#include "ui/widgets/icon.h"

namespace ui::testing {

// Describes which elements of the current tree a test means, evaluated each time it is used.
// Elements inside offstage subtrees (routes hidden under an opaque one) are skipped unless the
// finder was made with skipOffstage false.
class Finder {
 public:
  using Matcher = std::function<bool(const Element&)>;

  Finder(std::string description, Matcher matcher, bool skipOffstage = true);

  // The matching elements below `root`, in tree order (depth first, children in order).
  std::vector<Element*> evaluate(Element* root) const;
  const std::string& description() const { return description_; }

  // Narrowed to one of the matches.
  Finder first() const;
  Finder last() const;
  Finder at(int index) const;
  // Matches found below a match of `ancestor`.
  Finder descendantOf(const Finder& ancestor) const;

 private:
  std::string description_;
  Matcher matcher_;
  bool skipOffstage_ = true;
  // Picks from the full list of matches; identity when unset.
  std::function<std::vector<Element*>(std::vector<Element*>)> select_;
  std::shared_ptr<const Finder> ancestor_;
};

namespace find {

// Text widgets (and RichText not built by a Text) showing exactly `text`.
Finder text(std::string text, bool skipOffstage = true);
// Text widgets whose text contains `part`.
Finder textContaining(std::string part, bool skipOffstage = true);
// Widgets with a key equal to `key`.
Finder byKey(KeyPtr key, bool skipOffstage = true);
// Widgets whose concrete type is T.
template <class T>
Finder byType(bool skipOffstage = true) {
  return Finder(
      std::string("type ") + typeid(T).name(),
      [](const Element& e) {
        const Widget& widget = e.widget();
        return typeid(widget) == typeid(T);
      },
      skipOffstage);
}
// Widgets that are T or derive from it.
template <class T>
Finder bySubtype(bool skipOffstage = true) {
  return Finder(
      std::string("subtype ") + typeid(T).name(),
      [](const Element& e) { return dynamic_cast<const T*>(&e.widget()) != nullptr; },
      skipOffstage);
}
// Icon widgets showing the icon with code point `codePoint` (the platform's numbering).
Finder byIcon(int codePoint, bool skipOffstage = true);
Finder byIcon(const IconData& icon, bool skipOffstage = true);
// Widgets for which `predicate` holds.
Finder byWidgetPredicate(std::function<bool(const Widget&)> predicate,
                         std::string description = "widget predicate", bool skipOffstage = true);
Finder byElementPredicate(std::function<bool(const Element&)> predicate,
                          std::string description = "element predicate", bool skipOffstage = true);

}  // namespace find

}  // namespace ui::testing
