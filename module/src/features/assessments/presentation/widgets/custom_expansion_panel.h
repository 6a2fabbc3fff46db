#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "ui/foundation/color.h"
#include "ui/foundation/duration.h"
#include "ui/foundation/geometry.h"
#include "ui/foundation/key.h"
#include "ui/widgets/framework.h"

namespace velk {

// One panel of a CustomExpansionPanelList: a header built for the open flag, the body shown while
// open, whether it is open, and the indicator's colour while closed.
struct CustomExpansionPanel {
  std::function<ui::WidgetPtr(ui::BuildContext&, bool isExpanded)> headerBuilder = {};
  ui::WidgetPtr body = {};
  bool isExpanded = false;
  ui::Color collapsedIconColor = {};
};

// The accordion of the assessments side: beige cards whose whole header is a tap target and
// whose body cross-fades open and shut. The caller decides which panels are open on every
// build; a tap only reports (index, open flag before the tap) to `expansionCallback`.
class CustomExpansionPanelList : public ui::StatefulWidget {
 public:
  using ExpansionCallback = std::function<void(int panelIndex, bool isExpanded)>;
  struct Args {
    ui::KeyPtr key = {};
    std::vector<CustomExpansionPanel> children = {};
    ExpansionCallback expansionCallback = {};
    ui::Duration animationDuration = ui::milliseconds(200);
    ui::EdgeInsets expandedHeaderPadding = {};
  };
  explicit CustomExpansionPanelList(Args args);
  const Args& args() const { return args_; }
  std::unique_ptr<ui::StateBase> createState() const override;
  std::string typeName() const override { return "CustomExpansionPanelList"; }

 private:
  friend class CustomExpansionPanelListState;
  friend struct SaltedKeyAccess;

  // A local key made of a salt (the list's build context) and a value (a slot number), so that
  // the keys of two lists never collide.
  template <class S, class V>
  class SaltedKey final : public ui::LocalKey {
   public:
    SaltedKey(S salt, V value) : salt_(std::move(salt)), value_(std::move(value)) {}
    static ui::KeyPtr make(S salt, V value) {
      return std::make_shared<const SaltedKey>(std::move(salt), std::move(value));
    }
    const S& salt() const { return salt_; }
    const V& value() const { return value_; }
    bool equalsSameType(const ui::Key& other) const override {
      const auto& o = static_cast<const SaltedKey&>(other);
      return o.salt_ == salt_ && o.value_ == value_;
    }
    std::size_t hashValue() const override {
      std::size_t h = typeid(SaltedKey).hash_code();
      h = h * 31 + std::hash<S>{}(salt_);
      h = h * 31 + std::hash<V>{}(value_);
      return h;
    }
    // "[<salt> <value>]", a text part in single quotes: "[<'a'> <3>]".
    std::string toString() const override { return "[" + part(salt_) + " " + part(value_) + "]"; }

   private:
    template <class T>
    static std::string part(const T& field) {
      if constexpr (std::is_same_v<T, std::string>) {
        return "<'" + field + "'>";
      } else {
        std::ostringstream out;
        out << field;
        return "<" + out.str() + ">";
      }
    }
    S salt_;
    V value_;
  };

  Args args_;
};

}  // namespace velk
