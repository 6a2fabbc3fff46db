/*
 * Lays out a vertical list of slices and gaps as cards: each run of slices between gaps becomes
 * one Material sheet, and each gap becomes an AnimatedGap spacer. MergeableMaterialState keeps its
 * own entries_ list, built from the widget's children. didUpdateWidget rebuilds that list and
 * re-inserts, as closing entries, any keyed gaps that left the children. build turns the entries
 * into the column. When a closing gap finishes, its onClosed callback calls removeClosed, which
 * drops the entry and rebuilds. Gaps present at the first build appear at full size, while later
 * ones grow from zero.
 */
#include "ui/material/mergeable_material.h"

#include <algorithm>

#include "ui/animation/animation_controller.h"
#include "ui/animation/curves.h"
#include "ui/material/material.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/ticker_provider.h"

namespace ui {
namespace {

// Null keys never match, not even each other, so an unkeyed item is never treated as kept and
// never serves as an anchor for a closing gap.
bool sameKey(const KeyPtr& a, const KeyPtr& b) { return a && b && *a == *b; }

const KeyPtr& keyOf(const MergeableMaterialItem& item) {
  // Both variant alternatives have a key field, so one generic lambda covers slices and gaps.
  return std::visit([](const auto& i) -> const KeyPtr& { return i.key; }, item);
}

// A gap that opens from nothing when `animateIn`, and closes (then calls onClosed) when
// `closing`.
class AnimatedGap : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    double size = 16;
    bool animateIn = false;
    bool closing = false;
    std::function<void()> onClosed = {};
  };
  explicit AnimatedGap(Args args) : StatefulWidget(args.key), args_(std::move(args)) {}
  const Args& args() const { return args_; }
  std::unique_ptr<StateBase> createState() const override;

 private:
  Args args_;
};

class AnimatedGapState : public State<AnimatedGap> {
 public:
  void initState() override {
    const AnimatedGap::Args& a = widget().args();
    // The controller starts at 0 (collapsed) when the gap should open and at 1 (full size)
    // otherwise; animateIn is read only here, so later changes to it have no effect.
    controller_ = AnimationController::make(
        {.vsync = &vsync_, .value = a.animateIn ? 0.0 : 1.0, .duration = kMaterialGapDuration});
    listener_ = controller_->addListener([this] { setState(); });
    // The listener reads widget() when the status fires, not when it subscribes, so it sees the
    // closing flag and onClosed as they stand after the latest didUpdateWidget.
    status_ = controller_->addStatusListener([this](AnimationStatus s) {
      if (s == AnimationStatus::dismissed && widget().args().closing && widget().args().onClosed) {
        widget().args().onClosed();
      }
    });
  }
  void didChangeDependencies() override {
    vsync_.update(context());
    // The first forward waits until here because vsync_ only gets its context in this call;
    // started_ stops later dependency changes from restarting it.
    if (!started_) {
      started_ = true;
      if (controller_->value() < 1 && !widget().args().closing) controller_->forward();
    }
  }
  // Reversing on the false-to-true edge of closing runs the gap down to 0, where the status
  // listener fires onClosed; the true-to-false edge reopens a gap whose key came back.
  void didUpdateWidget(const AnimatedGap& old) override {
    if (widget().args().closing && !old.args().closing) controller_->reverse();
    if (!widget().args().closing && old.args().closing) controller_->forward();
  }
  void dispose() override {
    listener_ = {};
    status_ = {};
    controller_->dispose();
  }
  WidgetPtr build(BuildContext&) override {
    // At controller value 0 the height is 0, and at 1 it is the full size, e.g. 16; the clamp
    // keeps the curve's input within 0..1.
    double t = Curves::fastOutSlowIn->transform(std::clamp(controller_->value(), 0.0, 1.0));
    return make<SizedBox>({.height = widget().args().size * t});
  }

 private:
  StateTickerProvider vsync_;
  std::shared_ptr<AnimationController> controller_;
  Subscription listener_;
  Subscription status_;
  bool started_ = false;
};

std::unique_ptr<StateBase> AnimatedGap::createState() const {
  return std::make_unique<AnimatedGapState>();
}

class MergeableMaterialState : public State<MergeableMaterial> {
 public:
  // An item as it is shown; closing marks a gap that is no longer among the widget's children and
  // is kept only for its closing animation.
  struct Entry {
    MergeableMaterialItem item;
    bool closing = false;
  };

  void initState() override {
    for (const auto& item : widget().args().children) entries_.push_back({item});
  }

  // Keeps the gaps that went away (closing) next to the item they followed.
  void didUpdateWidget(const MergeableMaterial&) override {
    std::vector<Entry> next;
    for (const auto& item : widget().args().children) next.push_back({item});
    // This walks the old entries in order, including gaps that are already closing, so a gap keeps
    // closing across several rebuilds until removeClosed drops it.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const Entry& old = entries_[i];
      // Slices and unkeyed gaps are skipped, so only keyed gaps are ever carried over.
      if (!std::holds_alternative<MaterialGap>(old.item) || !keyOf(old.item)) continue;
      const KeyPtr& key = keyOf(old.item);
      // A gap whose key is back among the children stays an ordinary entry; its AnimatedGap then
      // sees closing go false and opens again.
      bool kept = std::any_of(next.begin(), next.end(),
                              [&key](const Entry& e) { return sameKey(keyOf(e.item), key); });
      if (kept) continue;
      // Place it after the nearest earlier item that is still there (or first).
      std::size_t at = 0;
      // Example: old [A slice, G gap, B slice], new [A, B]. G is missing; j=0 finds A at index 0,
      // so at = 1 and next becomes [A, G closing, B]. Because next already holds gaps re-inserted
      // earlier in this loop, those gaps can act as anchors too.
      for (std::size_t j = i; j-- > 0;) {
        const KeyPtr& before = keyOf(entries_[j].item);
        auto it = std::find_if(next.begin(), next.end(), [&before](const Entry& e) {
          return sameKey(keyOf(e.item), before);
        });
        if (it != next.end()) {
          at = std::size_t(it - next.begin()) + 1;
          break;
        }
      }
      // If no earlier entry survives, at stays 0 and the gap goes first.
      next.insert(next.begin() + std::ptrdiff_t(at), Entry{old.item, true});
    }
    entries_ = std::move(next);
  }

  WidgetPtr build(BuildContext& context) override {
    const MergeableMaterial::Args& args = widget().args();
    const ThemeData& theme = Theme::of(context);
    Color divider = args.dividerColor.value_or(theme.dividerColor);
    WidgetList column;
    WidgetList run;
    std::optional<Color> runColor;
    // Step 1: close a run of slices into one sheet.
    auto flush = [&] {
      if (run.empty()) return;
      column.push_back(make<Material>({
          .type = MaterialType::card,
          .elevation = args.elevation,
          .color = runColor.value_or(theme.cardColor),
          .borderRadius = BorderRadius::circular(2),
          .child = make<Column>({.mainAxisSize = MainAxisSize::min,
                                 .crossAxisAlignment = CrossAxisAlignment::stretch,
                                 .children = run}),
      }));
      // Clearing both the run and its colour lets the next run start fresh after a gap.
      run.clear();
      runColor.reset();
    };
    // Step 2: walk the entries; gaps end runs.
    for (const Entry& entry : entries_) {
      if (const auto* gap = std::get_if<MaterialGap>(&entry.item)) {
        flush();
        KeyPtr key = gap->key;
        // The callback captures the state pointer and this gap's key, so removeClosed targets
        // exactly this entry.
        auto self = this;
        // animateIn is built_, which is false during the first build, so initial gaps appear at
        // full size and only gaps added later grow.
        column.push_back(make<AnimatedGap>({
            .key = key,
            .size = gap->size,
            .animateIn = built_,
            .closing = entry.closing,
            .onClosed = [self, key] { self->removeClosed(key); },
        }));
        continue;
      }
      const auto& slice = std::get<MaterialSlice>(entry.item);
      // The sheet colour is the first colour set among the run's slices; if none is set, flush
      // falls back to the theme's card colour.
      if (!runColor) runColor = slice.color;
      WidgetPtr child = slice.child ? slice.child : SizedBox::shrink();
      // Every slice except the first of its run gets a 0.5-wide top border in the divider colour,
      // so a run of three slices shows two dividers.
      if (args.hasDividers && !run.empty()) {
        child = make<Container>({
            .decoration = BoxDecoration{.border = Border{.top = BorderSide{divider, 0.5},
                                                         .right = BorderSide::none(),
                                                         .bottom = BorderSide::none(),
                                                         .left = BorderSide::none()}},
            .child = child,
        });
      }
      run.push_back(child);
    }
    // The last run has no gap after it, so it has to be flushed here.
    flush();
    built_ = true;
    return make<Column>({.mainAxisSize = MainAxisSize::min,
                         .crossAxisAlignment = CrossAxisAlignment::stretch,
                         .children = column});
  }

 private:
  void removeClosed(const KeyPtr& key) {
    // Only entries still marked closing are erased, so a gap whose key came back in the meantime
    // (closing false) survives.
    setState([this, key] {
      std::erase_if(entries_,
                    [&key](const Entry& e) { return e.closing && sameKey(keyOf(e.item), key); });
    });
  }

  std::vector<Entry> entries_;
  // This is set at the end of the first build; until then, gaps do not animate in.
  bool built_ = false;
};

}  // namespace

std::unique_ptr<StateBase> MergeableMaterial::createState() const {
  return std::make_unique<MergeableMaterialState>();
}

}  // namespace ui
