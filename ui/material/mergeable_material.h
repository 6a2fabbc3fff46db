#pragma once

#include <optional>
#include <variant>
#include <vector>

#include "ui/foundation/color.h"
#include "ui/foundation/duration.h"
#include "ui/foundation/key.h"
#include "ui/widgets/framework.h"

namespace ui {

// A piece of a MergeableMaterial: it joins the slices next to it into one sheet.
struct MaterialSlice {
  KeyPtr key;
  WidgetPtr child;
  std::optional<Color> color;
};

// A space between sheets of a MergeableMaterial.
struct MaterialGap {
  KeyPtr key;
  double size = 16;
};

using MergeableMaterialItem = std::variant<MaterialSlice, MaterialGap>;

// How long a gap takes to open or close.
constexpr Duration kMaterialGapDuration = milliseconds(200);

// A vertical run of material: each run of slices between gaps is one card-like sheet with
// rounded outer corners (radius 2) at `elevation`, optionally with hairline dividers between its
// slices. A keyed gap that comes or goes after the first build opens or closes over 200 ms.
class MergeableMaterial : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    double elevation = 2;
    bool hasDividers = false;
    std::optional<Color> dividerColor = {};
    std::vector<MergeableMaterialItem> children = {};
  };
  explicit MergeableMaterial(Args args) : StatefulWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  std::unique_ptr<StateBase> createState() const override;

 private:
  Args args_;
};

}  // namespace ui
