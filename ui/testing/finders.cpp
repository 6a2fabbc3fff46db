#include "ui/testing/finders.h"

#include <algorithm>
#include <sstream>

#include "ui/widgets/basic.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/text.h"

namespace ui::testing {

Finder::Finder(std::string description, Matcher matcher, bool skipOffstage)
    : description_(std::move(description)),
      matcher_(std::move(matcher)),
      skipOffstage_(skipOffstage) {}

std::vector<Element*> Finder::evaluate(Element* root) const {
  std::vector<Element*> found;
  if (root == nullptr) return found;
  std::vector<Element*> roots;
  if (ancestor_) {
    roots = ancestor_->evaluate(root);
  } else {
    roots.push_back(root);
  }
  std::function<void(Element&, bool)> walk = [&](Element& e, bool isRoot) {
    if (skipOffstage_) {
      if (auto* offstage = dynamic_cast<const Offstage*>(&e.widget())) {
        if (offstage->offstage()) return;
      }
    }
    // Below an ancestor match, the ancestor itself does not count.
    if (!(isRoot && ancestor_) && matcher_(e)) {
      if (std::find(found.begin(), found.end(), &e) == found.end()) found.push_back(&e);
    }
    e.visitChildren([&walk](Element& child) { walk(child, false); });
  };
  for (Element* r : roots) walk(*r, true);
  return select_ ? select_(std::move(found)) : found;
}

Finder Finder::first() const {
  Finder f = *this;
  auto previous = select_;
  f.description_ += " (first)";
  f.select_ = [previous](std::vector<Element*> all) {
    if (previous) all = previous(std::move(all));
    if (all.size() > 1) all.resize(1);
    return all;
  };
  return f;
}

Finder Finder::last() const {
  Finder f = *this;
  auto previous = select_;
  f.description_ += " (last)";
  f.select_ = [previous](std::vector<Element*> all) {
    if (previous) all = previous(std::move(all));
    if (all.size() > 1) all.erase(all.begin(), all.end() - 1);
    return all;
  };
  return f;
}

Finder Finder::at(int index) const {
  Finder f = *this;
  auto previous = select_;
  f.description_ += " (at " + std::to_string(index) + ")";
  f.select_ = [previous, index](std::vector<Element*> all) {
    if (previous) all = previous(std::move(all));
    if (index < 0 || index >= int(all.size())) return std::vector<Element*>{};
    return std::vector<Element*>{all[index]};
  };
  return f;
}

Finder Finder::descendantOf(const Finder& ancestor) const {
  Finder f = *this;
  f.description_ = description_ + " below " + ancestor.description_;
  f.ancestor_ = std::make_shared<const Finder>(ancestor);
  return f;
}

namespace find {

namespace {
std::string textOf(const Element& e, bool* matched) {
  *matched = true;
  if (auto* text = dynamic_cast<const Text*>(&e.widget())) return text->plainText();
  if (auto* rich = dynamic_cast<const RichText*>(&e.widget())) {
    // A RichText built by a Text is found through the Text.
    if (e.parent() == nullptr || dynamic_cast<const Text*>(&e.parent()->widget()) == nullptr) {
      return rich->text().toPlainText();
    }
  }
  *matched = false;
  return {};
}
}  // namespace

Finder text(std::string text, bool skipOffstage) {
  return Finder(
      "text \"" + text + "\"",
      [text](const Element& e) {
        bool matched = false;
        std::string shown = textOf(e, &matched);
        return matched && shown == text;
      },
      skipOffstage);
}

Finder textContaining(std::string part, bool skipOffstage) {
  return Finder(
      "text containing \"" + part + "\"",
      [part](const Element& e) {
        bool matched = false;
        std::string shown = textOf(e, &matched);
        return matched && shown.find(part) != std::string::npos;
      },
      skipOffstage);
}

Finder byKey(KeyPtr key, bool skipOffstage) {
  std::string description = "key " + (key ? key->toString() : std::string("null"));
  return Finder(
      description, [key](const Element& e) { return key && keysEqual(e.widget().key(), key); },
      skipOffstage);
}

Finder byIcon(int codePoint, bool skipOffstage) {
  std::ostringstream os;
  os << "icon 0x" << std::hex << codePoint;
  return Finder(
      os.str(),
      [codePoint](const Element& e) {
        auto* icon = dynamic_cast<const Icon*>(&e.widget());
        return icon && icon->icon() && icon->icon()->codePoint == codePoint;
      },
      skipOffstage);
}

Finder byIcon(const IconData& icon, bool skipOffstage) {
  return byIcon(icon.codePoint, skipOffstage);
}

Finder byWidgetPredicate(std::function<bool(const Widget&)> predicate, std::string description,
                         bool skipOffstage) {
  return Finder(
      std::move(description),
      [predicate = std::move(predicate)](const Element& e) { return predicate(e.widget()); },
      skipOffstage);
}

Finder byElementPredicate(std::function<bool(const Element&)> predicate, std::string description,
                          bool skipOffstage) {
  return Finder(std::move(description), std::move(predicate), skipOffstage);
}

}  // namespace find

}  // namespace ui::testing
